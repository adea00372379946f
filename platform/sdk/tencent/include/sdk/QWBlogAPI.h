// The Tencent microblog library (libQWBlogAPI.so in the program folder,
// linked by the poster program): signed requests with an ordered parameter
// list, two predefined service calls and the code-page converters.
//
// Signing: OAuth 1.0 HMAC-SHA1 with the oauth parameters in the query string.
// The parameters "strCustomKey", "strCustomSecrect" (consumer pair) and
// "strTokenKey", "strTokenSecrect" (token pair) are signing keys and are never
// sent; other parameters named "oauth_..." (oauth_callback, oauth_verifier)
// join the oauth parameters. A GET carries every parameter in the query; a
// POST carries them form-encoded (signed), or, with a picture, as a multipart
// body (not signed).
//
// Predefined calls use [Tencent] Api of Services.ini (default
// https://open.t.qq.com/api):
//   29  GET  <api>/user/info     the user's own information
//   20  POST <api>/t/add_pic     a text with a picture (multipart)
#pragma once

#include <string>
#include <utility>
#include <vector>

#ifndef QWBLOG_API
#define QWBLOG_API __attribute__((visibility("default")))
#endif

enum EHttpMethod {
  EHttpMethod_Get = 0,
  EHttpMethod_Post = 1,
};

// 0 = the service answered with status 200.
enum HTTP_RESULTCODE {
  HTTPRESULT_OK = 0,
  HTTPRESULT_CONNECT_ERROR = 1,  // no HTTP answer (refused, unreachable, timed out, TLS)
  HTTPRESULT_HTTP_ERROR = 2,     // answered with another status
  HTTPRESULT_PARAM_ERROR = 3,    // no consumer key or secret, an unknown option, no address
  HTTPRESULT_FILE_ERROR = 4,     // a picture that cannot be read
};

enum Txwb_api_option {
  TXWB_T_ADD_PIC = 20,    // post a text with a picture
  TXWB_USER_INFO = 29,    // the user's own information
};

// An ordered list of request parameters (narrow strings, the system code page).
// Copyable: the request functions take their own copy.
class QWBLOG_API CWeiboParam {
 public:
  void AddParam(const char* name, const char* value);
  // A file to upload under `name`.
  void AddPicNameParam(const char* name, const char* filePath);

  struct Item {
    std::string name;
    std::string value;  // the file path for a picture
    bool picture = false;
  };
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::vector<Item> items_;
};

// The request-complete notification; the synchronous calls never use it.
class VWeiboCallback {
 public:
  virtual ~VWeiboCallback() = default;
  virtual void OnRequestComplete(HTTP_RESULTCODE result, const char* url, const char* data, int length) = 0;
};

// Sends a signed request and waits for its reply. On HTTPRESULT_OK, *data is
// the reply (zero-terminated, freed with ReleaseData) and *length its size in
// bytes; otherwise *data is null and *length 0.
QWBLOG_API HTTP_RESULTCODE SyncRequest(const char* url, EHttpMethod method, CWeiboParam param, char** data,
                                       int* length);
QWBLOG_API HTTP_RESULTCODE SyncRequestByOption(Txwb_api_option option, CWeiboParam param, char** data,
                                               int* length);
// Frees a reply or a converted string; null is allowed.
QWBLOG_API void ReleaseData(void* data);

namespace Util {
class QWBLOG_API String {
 public:
  // New strings converted between the system code page and wide text, freed
  // with ReleaseData; null for a null text.
  static wchar_t* MbcsToUnicode(const char* text);
  static char* UnicodeToMbcs(const wchar_t* text);
};
}  // namespace Util
