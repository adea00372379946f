// The Sina microblog library (libWeiBoU.so in the program folder, linked by
// the poster program). A request handle carries the application's key and
// secret; a request is selected with a request type and its record, run
// synchronously, and its reply handed to the record's result call-back.
//
// Wire form (base address = [Sina] Api of Services.ini, default
// https://api.t.sina.com.cn; OAuth 1.0 HMAC-SHA1 in an "Authorization: OAuth"
// header):
//   46 POST <base>/oauth/request_token       consumer pair, oauth_callback=oob
//   47 POST <base>/oauth/authorize           unsigned form: oauth_token, userId, passwd, display=json
//   48 POST <base>/oauth/access_token        request token pair, oauth_verifier
//   16 POST <base>/statuses/upload.json      access pair, multipart status + pic
//   39 POST <base>/account/end_session.json  access pair
//
// Records hold dynamic strings (std::string), so a 140-character Chinese
// text or a long path fits whole. A record is prepared with its type's
// initialiser from `loWeibo_request_initialisers` (empties the strings and
// fills the three call-back slots from `loWeibo_request_callbacks`).
#pragma once

#include <string>

#ifndef LOWEIBO_API
#define LOWEIBO_API __attribute__((visibility("default")))
#endif

// ---- request types ------------------------------------------------------------
// Types run 1..81; this library carries the rows of the types below.
enum {
  LOWEIBO_REQUEST_TYPE_COUNT = 81,
  LOWEIBO_BASE = 1,                     // only the initialiser: empties a base record
  LOWEIBO_PUTSTATUSES_UPLOAD = 16,      // a picture with a text
  LOWEIBO_PUTACCOUNT_QUITSESSION = 39,  // log out
  LOWEIBO_OAUTH_REQUEST_TOKEN = 46,     // request token
  LOWEIBO_OAUTH_AUTHORIZE = 47,         // authorisation with account and password (verifier)
  LOWEIBO_OAUTH_ACCESS_TOKEN = 48,      // access token
};

// ---- options of loWeibo_request_setopt ----------------------------------------
enum {
  LOWEIBO_OPTION_REQUEST = 2,    // (int type, record*): selects the request
  LOWEIBO_OPTION_USERDATA = 3,   // (void*): handed to the result call-back as its last argument
  LOWEIBO_OPTION_COOKIE = 5,     // (int): 0 = OAuth signing (the only mode)
  LOWEIBO_OPTION_DEBUG = 6,      // (int): kept, no effect
  LOWEIBO_OPTION_APPKEY = 7,     // (const char*): the application key
  LOWEIBO_OPTION_APPSECRET = 8,  // (const char*): the application secret
};

// ---- call-backs ---------------------------------------------------------------
// Call-back 1: run just before the request is sent (an empty function for
// every type carried here).
typedef void (*loWeibo_fun_begin)(void* userData);
// Result call-back: HTTP status (0 = no HTTP answer: the service could not be
// reached), the reply text (zero-terminated; "" when none), its length in
// bytes, and the user data of option 3.
typedef void (*loWeibo_fun_result)(int status, const char* reply, int length, void* userData);
// Call-back 3: none for every type carried here.
typedef void (*loWeibo_fun_extra)(const char* reply, int length, void* userData);

struct loWeibo_callbacks {
  loWeibo_fun_begin begin;
  loWeibo_fun_result result;
  loWeibo_fun_extra extra;
};

// ---- request records ------------------------------------------------------------
// Base record (types 1, 39, 46, 48).
struct loWeibo_oauth {
  std::string oauth_token;
  std::string oauth_token_secret;
  std::string reserved;  // not used
  std::string oauth_verifier;
  loWeibo_fun_begin fun_begin = nullptr;
  loWeibo_fun_result fun_result = nullptr;
  loWeibo_fun_extra fun_extra = nullptr;
};

// Type 16: a picture path and a text, both in the system code page (UTF-8).
struct loWeibo_upload : loWeibo_oauth {
  std::string pic_path;
  std::string status;
};

// Type 47: account name and password, in the system code page.
struct loWeibo_authorize : loWeibo_oauth {
  std::string user_id;
  std::string passwd;
};

// An initialiser takes the record of its type; 0 = prepared, -1 = the type has
// no record here.
typedef int (*loWeibo_initialiser)(loWeibo_oauth* record);

extern "C" {

// Indexed by request type - 1; rows of types not carried are null.
LOWEIBO_API extern const loWeibo_initialiser loWeibo_request_initialisers[LOWEIBO_REQUEST_TYPE_COUNT];
LOWEIBO_API extern const loWeibo_callbacks loWeibo_request_callbacks[LOWEIBO_REQUEST_TYPE_COUNT];

// A handle for any number of requests, one at a time. Null only when out of memory.
LOWEIBO_API void* loWeibo_request_create();
LOWEIBO_API void loWeibo_request_destroy(void* handle);
// Options as above; 0 = taken, -1 = unknown option or handle. Option 2 takes
// the request type and the address of a record of that type's struct.
LOWEIBO_API int loWeibo_request_setopt(void* handle, int option, ...);
// Runs the selected request to its end (the second argument must be 0: only
// synchronous requests) and calls the record's result call-back. Returns the
// HTTP status (0 = the service could not be reached), or -1 when no request
// of a carried type is selected or the handle is unknown (no call-back then).
LOWEIBO_API int loWeibo_request_start(void* handle, int async);
// Ends the selected request: the handle forgets its record and user data.
LOWEIBO_API int loWeibo_request_stop(void* handle);
// Copies the OAuth token and its secret from source to destination.
LOWEIBO_API int loWeibo_oauth_copy(loWeibo_oauth* destination, const loWeibo_oauth* source);

}  // extern "C"

// Reply readers of the result call-backs, also used by the tests.
namespace loweibo {
// "k=v&k=v": oauth_token_secret (18 characters, any case) into the secret,
// oauth_token (11) into the token; an empty value leaves the field as it is.
LOWEIBO_API void ParseTokenReply(const char* reply, loWeibo_oauth* record);
// The value after "oauth_verifier":" up to its closing quote (the character
// before the next comma, or before the reply's last 2 characters). False, with
// nothing written, when the key is missing or no quoted value fits the reply.
LOWEIBO_API bool ParseVerifier(const char* reply, std::string* verifier);
}  // namespace loweibo
