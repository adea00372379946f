// The Sina library's request handle: the application pair, the selected
// request and its user data. A request runs on the caller's thread.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <set>

#include "kernel/CodePage.h"
#include "kernel/ServiceSettings.h"
#include "sdk/OAuth.h"
#include "sdk/WeiboSina.h"

namespace {

constexpr char kDefaultApi[] = "https://api.t.sina.com.cn";

// Holds the caller's record and user data as bare pointers. Both belong to the caller and must
// stay alive until the request has ended or other values are set.
struct Handle {
  std::string appKey;
  std::string appSecret;
  int cookie = 0;
  int debug = 0;
  int type = 0;
  loWeibo_oauth* record = nullptr;
  void* userData = nullptr;
};

// Handles made here and not yet destroyed: an unknown pointer is refused.
std::mutex g_lock;
std::set<Handle*> g_handles;

// The pointer is only compared with the known handles, not followed, so an unknown or null one
// gives null. The lock covers the lookup alone; a handle must not be destroyed while another call
// still uses it.
Handle* Find(void* handle) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto* h = static_cast<Handle*>(handle);
  return g_handles.count(h) ? h : nullptr;
}

std::string ApiBase() {
  std::string base = platform::ToUtf8(platform::ServiceSetting(L"Sina", L"Api"));
  if (base.empty()) base = kDefaultApi;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// ---- the rows of the request-type table ------------------------------------------

void Nothing(void*) {}

void Trace(const char* name, int status, int length) {
  std::printf("%s: status %d, %d bytes\n", name, status, length);
  // Flushed at once, so the line is visible even when the output goes to a file or pipe.
  std::fflush(stdout);
}

// For the upload and log-out types the user data is an int that the caller sets to 0 beforehand;
// it becomes 1 on status 200 and is left alone otherwise.
void SetFlagOn200(int status, void* userData) {
  if (status == 200 && userData) *static_cast<int*>(userData) = 1;
}

void UploadDone(int status, const char*, int length, void* userData) {
  Trace("PUTSTATUSES_UPLOAD", status, length);
  SetFlagOn200(status, userData);
}

void QuitDone(int status, const char*, int length, void* userData) {
  Trace("PUTACCOUNT_QUITSESSION", status, length);
  SetFlagOn200(status, userData);
}

// For the token types the user data is a record, not an int: the token pair of the reply is
// written into it. It may be a different record from the one that was sent.
void RequestTokenDone(int status, const char* reply, int length, void* userData) {
  Trace("OAUTH_REQUEST_TOKEN", status, length);
  if (status == 200 && userData) loweibo::ParseTokenReply(reply, static_cast<loWeibo_oauth*>(userData));
}

void AuthorizeDone(int status, const char* reply, int length, void* userData) {
  Trace("OAUTH_ACCESS_TOKEN", status, length);
  // Only the verifier is written, and it keeps its old value when the reply has none.
  if (status == 200 && userData) loweibo::ParseVerifier(reply, &static_cast<loWeibo_oauth*>(userData)->oauth_verifier);
}

void AccessTokenDone(int status, const char* reply, int length, void* userData) {
  Trace("OAUTH_ACCESS_TOKEN", status, length);
  if (status == 200 && userData) loweibo::ParseTokenReply(reply, static_cast<loWeibo_oauth*>(userData));
}

void Empty(loWeibo_oauth* record) {
  record->oauth_token.clear();
  record->oauth_token_secret.clear();
  record->reserved.clear();
  record->oauth_verifier.clear();
}

// Type 16 reads row 15. `type` must lie in 1..81, as nothing is checked here.
void Fill(loWeibo_oauth* record, int type) {
  const loWeibo_callbacks& row = loWeibo_request_callbacks[type - 1];
  record->fun_begin = row.begin;
  record->fun_result = row.result;
  record->fun_extra = row.extra;
}

// Leaves the call-backs null, unlike the other initialisers, since a base record belongs to no
// request of its own.
int InitBase(loWeibo_oauth* record) {
  if (!record) return -1;
  Empty(record);
  record->fun_begin = nullptr;
  record->fun_result = nullptr;
  record->fun_extra = nullptr;
  return 0;
}

// The record must really be a loWeibo_upload: the cast below is unchecked and its extra strings
// are cleared. A null record is turned away before that.
int InitUpload(loWeibo_oauth* record) {
  if (!record) return -1;
  Empty(record);
  auto* upload = static_cast<loWeibo_upload*>(record);
  upload->pic_path.clear();
  upload->status.clear();
  Fill(record, LOWEIBO_PUTSTATUSES_UPLOAD);
  return 0;
}

int InitAuthorize(loWeibo_oauth* record) {
  if (!record) return -1;
  Empty(record);
  auto* authorize = static_cast<loWeibo_authorize*>(record);
  authorize->user_id.clear();
  authorize->passwd.clear();
  Fill(record, LOWEIBO_OAUTH_AUTHORIZE);
  return 0;
}

// For types that use the base record alone. The type is a template argument because the table's
// function pointers take nothing but the record.
template <int Type>
int InitPlain(loWeibo_oauth* record) {
  if (!record) return -1;
  Empty(record);
  Fill(record, Type);
  return 0;
}

constexpr loWeibo_callbacks Row(loWeibo_fun_result result) { return {Nothing, result, nullptr}; }

// ---- the wire -----------------------------------------------------------------------

oauth::HttpRequest SignedPost(const std::string& url, const oauth::Keys& keys, const oauth::Params& extra) {
  oauth::HttpRequest request;
  request.method = "POST";
  request.url = url;
  // `extra` is both signed and put into the header. No body parameters are given to the signature,
  // so a caller that adds a form-encoded body would have to sign its fields as well.
  const oauth::Params signedWith = oauth::SignRequest("POST", url, {}, keys, extra);
  request.headers.push_back("Authorization: " + oauth::AuthorizationHeader(signedWith));
  return request;
}

}  // namespace

extern "C" {

// Rows by request type - 1; the rows past the last listed are empty.
const loWeibo_initialiser loWeibo_request_initialisers[LOWEIBO_REQUEST_TYPE_COUNT] = {
    InitBase, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 1-10
    nullptr, nullptr, nullptr, nullptr, nullptr, InitUpload, nullptr, nullptr, nullptr, nullptr,  // 11-20
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 21-30
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    InitPlain<LOWEIBO_PUTACCOUNT_QUITSESSION>, nullptr,  // 31-40
    nullptr, nullptr, nullptr, nullptr, nullptr, InitPlain<LOWEIBO_OAUTH_REQUEST_TOKEN>, InitAuthorize,
    InitPlain<LOWEIBO_OAUTH_ACCESS_TOKEN>,  // 41-48
};

// Indexed like the table above, and the two must agree: a type with an initialiser needs its row
// here, or its records get null call-backs and the reply is dropped.
const loWeibo_callbacks loWeibo_request_callbacks[LOWEIBO_REQUEST_TYPE_COUNT] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},                  // 1-10
    {}, {}, {}, {}, {}, Row(UploadDone), {}, {}, {}, {},     // 11-20
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},                  // 21-30
    {}, {}, {}, {}, {}, {}, {}, {}, Row(QuitDone), {},       // 31-40
    {}, {}, {}, {}, {}, Row(RequestTokenDone), Row(AuthorizeDone), Row(AccessTokenDone),  // 41-48
};

void* loWeibo_request_create() {
  auto* h = new (std::nothrow) Handle;
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(g_lock);
  g_handles.insert(h);
  return h;
}

void loWeibo_request_destroy(void* handle) {
  Handle* h = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto* candidate = static_cast<Handle*>(handle);
    // erase reports whether the handle was known, so a second destroy finds nothing and deletes
    // null, which does nothing. Removing it under the lock makes sure only one caller gets to
    // delete.
    if (g_handles.erase(candidate)) h = candidate;
  }
  delete h;
}

int loWeibo_request_setopt(void* handle, int option, ...) {
  Handle* h = Find(handle);
  if (!h) return -1;
  va_list args;
  va_start(args, option);
  int result = 0;
  switch (option) {
    case LOWEIBO_OPTION_REQUEST: {
      // The arguments must be read in the order they were passed, type before record. Neither is
      // checked here; a type that is not carried is refused when the request is started.
      const int type = va_arg(args, int);
      h->type = type;
      h->record = static_cast<loWeibo_oauth*>(va_arg(args, void*));
      break;
    }
    case LOWEIBO_OPTION_USERDATA:
      h->userData = va_arg(args, void*);
      break;
    case LOWEIBO_OPTION_COOKIE:
      h->cookie = va_arg(args, int);
      break;
    case LOWEIBO_OPTION_DEBUG:
      h->debug = va_arg(args, int);
      break;
    case LOWEIBO_OPTION_APPKEY:
    case LOWEIBO_OPTION_APPSECRET: {
      // The text is copied, so the caller may free it afterwards; null counts as empty.
      const char* text = va_arg(args, const char*);
      (option == LOWEIBO_OPTION_APPKEY ? h->appKey : h->appSecret) = text ? text : "";
      break;
    }
    default:
      result = -1;
  }
  va_end(args);
  return result;
}

// Blocks until the reply or the failure is in. The record's type must match the selected request
// type, because it is cast to that type's struct unchecked.
int loWeibo_request_start(void* handle, int async) {
  Handle* h = Find(handle);
  if (!h || async != 0 || !h->record) return -1;
  loWeibo_oauth* record = h->record;
  const std::string base = ApiBase();
  // The first step has no token yet. Its empty token keeps "oauth_token" out of the header even if
  // the record still holds an old one.
  const oauth::Keys consumer{h->appKey, h->appSecret, {}, {}};
  const oauth::Keys withToken{h->appKey, h->appSecret, record->oauth_token, record->oauth_token_secret};
  oauth::HttpRequest request;
  switch (h->type) {
    case LOWEIBO_OAUTH_REQUEST_TOKEN:
      request = SignedPost(base + "/oauth/request_token", consumer, {{"oauth_callback", "oob"}});
      break;
    case LOWEIBO_OAUTH_AUTHORIZE: {
      const auto* authorize = static_cast<const loWeibo_authorize*>(record);
      request.method = "POST";
      request.url = base + "/oauth/authorize";
      // Sent as a plain form without an Authorization header, so the application pair takes no
      // part in this step.
      request.form = oauth::FormEncode({{"oauth_token", authorize->oauth_token},
                                        {"userId", authorize->user_id},
                                        {"passwd", authorize->passwd},
                                        {"display", "json"}});
      break;
    }
    case LOWEIBO_OAUTH_ACCESS_TOKEN:
      // Signed with the request token and its secret, so the record must hold both, and the
      // verifier from the authorisation step, before this runs.
      request = SignedPost(base + "/oauth/access_token", withToken,
                           {{"oauth_verifier", record->oauth_verifier}});
      break;
    case LOWEIBO_PUTSTATUSES_UPLOAD: {
      const auto* upload = static_cast<const loWeibo_upload*>(record);
      request = SignedPost(base + "/statuses/upload.json", withToken, {});
      // The text and the picture are not part of the signature: OAuth 1.0 signs body parameters
      // only when the body is form-encoded.
      request.multipart = {{"status", upload->status, false}, {"pic", upload->pic_path, true}};
      break;
    }
    case LOWEIBO_PUTACCOUNT_QUITSESSION:
      request = SignedPost(base + "/account/end_session.json", withToken, {});
      break;
    default:
      // Reached before any call-back has run, so the caller hears of an unknown type through the
      // return value alone.
      return -1;
  }
  // Taken before the call-backs run. The handle is not used after this line, so a call-back may
  // select another request or stop this one without changing what is passed on here.
  void* userData = h->userData;
  if (record->fun_begin) record->fun_begin(userData);
  const oauth::HttpReply reply = oauth::Perform(request);
  if (record->fun_result) {
    // The reply text belongs to `reply` and is gone once this function returns; a call-back that
    // needs it later has to copy it.
    record->fun_result(reply.status, reply.body.c_str(), static_cast<int>(reply.body.size()), userData);
  }
  return reply.status;
}

// Only the selection is dropped; the application key and secret stay for the next request.
// Starting again without selecting a request gives -1.
int loWeibo_request_stop(void* handle) {
  Handle* h = Find(handle);
  if (!h) return -1;
  h->type = 0;
  h->record = nullptr;
  h->userData = nullptr;
  return 0;
}

// Only the token pair is copied. The verifier and the call-backs of the destination stay, so a
// prepared record keeps the call-backs of its own type.
int loWeibo_oauth_copy(loWeibo_oauth* destination, const loWeibo_oauth* source) {
  if (!destination || !source) return -1;
  destination->oauth_token = source->oauth_token;
  destination->oauth_token_secret = source->oauth_token_secret;
  return 0;
}

}  // extern "C"
