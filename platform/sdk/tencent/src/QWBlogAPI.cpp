// The Tencent library's signed requests: the signing keys are taken out of
// the parameter list, the oauth parameters join the query string.
#include "sdk/QWBlogAPI.h"

#include <cstdlib>
#include <cstring>

#include "kernel/CodePage.h"
#include "kernel/ServiceSettings.h"
#include "sdk/OAuth.h"

namespace {

// Turns a parameter list into one signed HTTP exchange and hands the reply back in malloc memory.
// The predefined calls only pick an address and a method, then go through SyncRequest, which sorts
// the parameters, builds the query or body, signs, sends and maps the outcome to a result code.
// This code keeps no state between calls; the base address is asked for again on each predefined
// call.
constexpr char kDefaultApi[] = "https://open.t.qq.com/api";

// Trailing slashes go because the callers append paths that start with one: ".../api/" plus
// "/user/info" must not give a double slash.
std::string ApiBase() {
  std::string base = platform::ToUtf8(platform::ServiceSetting(L"Tencent", L"Api"));
  if (base.empty()) base = kDefaultApi;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void ClearOut(char** data, int* length) {
  if (data) *data = nullptr;
  if (length) *length = 0;
}

// Uses malloc because ReleaseData frees with std::free. The size comes from the string, so zero
// bytes inside a reply survive; the extra byte holds the terminator.
char* CopyOut(const std::string& text) {
  auto* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

}  // namespace

void CWeiboParam::AddParam(const char* name, const char* value) {
  items_.push_back({name ? name : "", value ? value : "", false});
}

void CWeiboParam::AddPicNameParam(const char* name, const char* filePath) {
  items_.push_back({name ? name : "", filePath ? filePath : "", true});
}

HTTP_RESULTCODE SyncRequest(const char* url, EHttpMethod method, CWeiboParam param, char** data, int* length) {
  ClearOut(data, length);
  if (!url || !*url) return HTTPRESULT_PARAM_ERROR;
  oauth::Keys keys;
  oauth::Params oauthExtra, plain;
  std::vector<oauth::Part> pictures;
  for (const CWeiboParam::Item& item : param.Items()) {
    if (item.picture) {
      pictures.push_back({item.name, item.value, true});
    } else if (item.name == "strCustomKey") {
      keys.consumerKey = item.value;
    } else if (item.name == "strCustomSecrect") {
      keys.consumerSecret = item.value;
    } else if (item.name == "strTokenKey") {
      keys.token = item.value;
    } else if (item.name == "strTokenSecrect") {
      keys.tokenSecret = item.value;
    } else if (item.name.compare(0, 6, "oauth_") == 0) {
      oauthExtra.emplace_back(item.name, item.value);
    } else {
      plain.emplace_back(item.name, item.value);
    }
  }
  // The token pair may be empty, since a request for the first token has none yet.
  if (keys.consumerKey.empty() || keys.consumerSecret.empty()) return HTTPRESULT_PARAM_ERROR;

  // A picture forces a POST even when the caller asked for a GET.
  const bool post = method == EHttpMethod_Post || !pictures.empty();
  oauth::HttpRequest request;
  request.method = post ? "POST" : "GET";
  std::string address = url;
  const bool multipart = !pictures.empty();
  // A GET's parameters are in its query, a form body's are signed too; a
  // multipart body is not.
  oauth::Params signedParams;
  if (!post) {
    const std::string query = oauth::FormEncode(plain);
    // An address that already has a query is extended: "/a?x=1" with y=2 becomes "/a?x=1&y=2".
    if (!query.empty()) address += (address.find('?') == std::string::npos ? "?" : "&") + query;
  } else if (!multipart) {
    signedParams = plain;
    request.form = oauth::FormEncode(plain);
  } else {
    for (const auto& [name, value] : plain) request.multipart.push_back({name, value, false});
    for (const oauth::Part& picture : pictures) request.multipart.push_back(picture);
  }
  // Signs after a GET's parameters have joined the address but before the oauth ones do; those are
  // appended afterwards.
  const oauth::Params signedWith = oauth::SignRequest(request.method, address, signedParams, keys, oauthExtra);
  request.url = address + (address.find('?') == std::string::npos ? "?" : "&") + oauth::FormEncode(signedWith);

  const oauth::HttpReply reply = oauth::Perform(request);
  if (reply.fileError) return HTTPRESULT_FILE_ERROR;
  if (reply.status == 0) return HTTPRESULT_CONNECT_ERROR;
  if (reply.status != 200) return HTTPRESULT_HTTP_ERROR;
  if (data) {
    *data = CopyOut(reply.body);
    // *length is still 0 here, from ClearOut, so a failed copy leaves both outputs empty.
    if (!*data) return HTTPRESULT_CONNECT_ERROR;
  }
  if (length) *length = static_cast<int>(reply.body.size());
  return HTTPRESULT_OK;
}

HTTP_RESULTCODE SyncRequestByOption(Txwb_api_option option, CWeiboParam param, char** data, int* length) {
  switch (option) {
    case TXWB_USER_INFO:
      // The temporary address string lives until the end of this statement, which covers the whole
      // synchronous call.
      return SyncRequest((ApiBase() + "/user/info").c_str(), EHttpMethod_Get, std::move(param), data, length);
    case TXWB_T_ADD_PIC:
      return SyncRequest((ApiBase() + "/t/add_pic").c_str(), EHttpMethod_Post, std::move(param), data, length);
  }
  // Reached by an option value outside the two cases; on the other paths SyncRequest does the
  // clearing.
  ClearOut(data, length);
  return HTTPRESULT_PARAM_ERROR;
}

void ReleaseData(void* data) { std::free(data); }

namespace Util {

// The first call only measures: with length -1 the count includes the terminator, so "hi" gives 3.
// The second must write exactly that many, or the buffer is freed and null returned.
wchar_t* String::MbcsToUnicode(const char* text) {
  if (!text) return nullptr;
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return nullptr;
  auto* out = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * static_cast<size_t>(n)));
  if (!out) return nullptr;
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, out, n) != n) {
    std::free(out);
    return nullptr;
  }
  return out;
}

char* String::UnicodeToMbcs(const wchar_t* text) {
  if (!text) return nullptr;
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return nullptr;
  auto* out = static_cast<char*>(std::malloc(static_cast<size_t>(n)));
  if (!out) return nullptr;
  if (WideCharToMultiByte(CP_ACP, 0, text, -1, out, n, nullptr, nullptr) != n) {
    std::free(out);
    return nullptr;
  }
  return out;
}

}  // namespace Util
