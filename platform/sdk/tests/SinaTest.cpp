// The Sina library as the poster program drives it: records prepared by
// their initialisers, options, synchronous requests and the result
// call-backs, against a local service that checks every signature.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ServiceFixture.h"
#include "sdk/WeiboSina.h"
#include "testkit/TestFolders.h"

namespace {

using namespace sdktest;

// Drives the library through its request calls while a local HTTP server plays the service.
// SinaService points Services.ini at itself and records wrong requests in its faults list;
// RunLogin takes one handle through the three login steps, where each result call-back fills a
// record that later code reads. The tests then compare statuses, records and the requests the
// server saw. A service must be constructed before the login meant to reach it, because its
// constructor rewrites the settings file. The two reply parsers are also tested directly, without
// a server.
constexpr char kKey[] = "1234567890";
constexpr char kSecret[] = "0123456789abcdef0123456789abcdef";

// The service: request token rt/rts, verifier v-1 for 宝宝/密码, access pair at/ats.
class SinaService {
 public:
  SinaService() {
    // The address ends in a slash while the handlers have single-slash paths, so a login works
    // only if the library drops it before adding a path.
    WriteServices("[Sina]\nApi=" + Base() + "/\n");
    // No token exists yet at this step, so the signature is checked with an empty token secret.
    // The type is written sdktest::Signed because the member function Signed hides it inside the
    // class.
    Signed("/oauth/request_token", "", [](const sdktest::Signed& s) {
      return s.Get("oauth_callback") == "oob" ? Answer(200, "oauth_token=rt&oauth_token_secret=rts&oauth_callback_confirmed=true")
                                             : Answer(400, "no callback");
    });
    // Registered directly, not through Signed, because this step must arrive without an
    // Authorization header; account and password travel in the form body.
    server_.ServeWith("/sina/oauth/authorize", [this](const Request& r) {
      const oauth::Params form = oauth::FormDecode(r.body);
      if (!r.Header("authorization").empty()) faults.Add("authorize carries a signature");
      if (oauth::Find(form, "oauth_token") != "rt" || oauth::Find(form, "display") != "json") {
        faults.Add("authorize form: " + r.body);
      }
      // The blank, & and = in the password would alter or split the form if they were sent
      // unencoded.
      if (oauth::Find(form, "userId") != "宝宝" || oauth::Find(form, "passwd") != "密 码&=") {
        return Answer(403, "{\"error\":\"refused\"}");
      }
      // No comma follows the verifier here, so the parser has to find its end from the closing
      // characters of the reply.
      return Answer(200, "{\"oauth_token\":\"rt\",\"oauth_verifier\":\"v-1\"}");
    });
    // From here on a token is in use: this step is verified with the request token's secret, the
    // later ones with the access token's secret.
    Signed("/oauth/access_token", "rts", [this](const sdktest::Signed& s) {
      if (s.Get("oauth_token") != "rt" || s.Get("oauth_verifier") != "v-1") return Answer(401, "bad verifier");
      return Answer(200, accessReply);
    });
    Signed("/statuses/upload.json", "ats", [this](const sdktest::Signed& s) {
      if (s.Get("oauth_token") != "at") return Answer(401, "bad token");
      return Answer(200, "{\"id\":1}");
    });
    Signed("/account/end_session.json", "ats", [](const sdktest::Signed& s) {
      return s.Get("oauth_token") == "at" ? Answer(200, "{}") : Answer(401, "bad token");
    });
  }

  std::string Base() const { return server_.Root() + "/sina"; }
  std::vector<Request> Requests() const { return server_.Requests(); }

  Faults faults;
  // Read when the request arrives, so a test can replace it between two logins on the same
  // service.
  std::string accessReply = "oauth_token=at&oauth_token_secret=ats&user_id=42";

 private:
  // A POST signed in its Authorization header with the consumer pair and `tokenSecret`.
  void Signed(const std::string& path, const std::string& tokenSecret,
              std::function<Response(const sdktest::Signed&)> answer) {
    // A mismatch is both recorded and answered with 401, so it shows up in the faults list
    // whatever status the test looks at. The answer function runs only for a request that
    // verified, and need not check the signature itself.
    server_.ServeWith("/sina" + path, [this, path, tokenSecret, answer](const Request& r) {
      const sdktest::Signed s = ReadSigned(r);
      if (r.method != "POST" || !s.inHeader || s.Get("oauth_consumer_key") != kKey ||
          !oauth::Verify("POST", Base() + path, s.all, kSecret, tokenSecret)) {
        faults.Add("bad signature on " + path);
        return Answer(401, "signature");
      }
      return answer(s);
    });
  }

  // Declared last, so it is destroyed first, before the faults list and the reply text that its
  // handlers use.
  testkit::HttpServer server_;
};

// The program's login: options, then request token, authorisation, access token.
struct Login {
  // -2 marks a step that was never started: the library itself gives -1 for a refused start, 0 for
  // no connection and otherwise the HTTP status.
  int requestStatus = -2, authorizeStatus = -2, accessStatus = -2;
  // The token record collects the request pair and the verifier; app receives the final access
  // pair.
  loWeibo_oauth app, token;
};

Login RunLogin(void* h, const char* account, const char* password, const char* secret = kSecret) {
  Login out;
  loWeibo_request_setopt(h, LOWEIBO_OPTION_DEBUG, 0);
  loWeibo_request_setopt(h, LOWEIBO_OPTION_APPKEY, kKey);
  loWeibo_request_setopt(h, LOWEIBO_OPTION_APPSECRET, secret);
  loWeibo_request_setopt(h, LOWEIBO_OPTION_COOKIE, 0);
  // Types count from 1 and the table from 0, hence the - 1 on each lookup.
  loWeibo_request_initialisers[LOWEIBO_BASE - 1](&out.app);
  loWeibo_oauth request;
  loWeibo_request_initialisers[LOWEIBO_OAUTH_REQUEST_TOKEN - 1](&request);
  // Prepared before the first request, not just before the step that sends it: an initialiser
  // empties the strings, so a later call would wipe the token pair and verifier stored here.
  loWeibo_request_initialisers[LOWEIBO_OAUTH_ACCESS_TOKEN - 1](&out.token);
  loWeibo_request_setopt(h, LOWEIBO_OPTION_REQUEST, LOWEIBO_OAUTH_REQUEST_TOKEN, &request);
  // The user data is the record into which the result call-back puts the parsed reply.
  loWeibo_request_setopt(h, LOWEIBO_OPTION_USERDATA, &out.token);
  out.requestStatus = loWeibo_request_start(h, 0);
  loWeibo_request_stop(h);
  // The record decides, not the status: a refusing or unreachable service leaves the token empty,
  // and the later statuses stay at -2.
  if (out.token.oauth_token.empty()) return out;
  loWeibo_authorize authorize;
  loWeibo_request_initialisers[LOWEIBO_OAUTH_AUTHORIZE - 1](&authorize);
  authorize.oauth_token = out.token.oauth_token;
  authorize.user_id = account;
  authorize.passwd = password;
  loWeibo_request_setopt(h, LOWEIBO_OPTION_REQUEST, LOWEIBO_OAUTH_AUTHORIZE, &authorize);
  loWeibo_request_setopt(h, LOWEIBO_OPTION_USERDATA, &out.token);
  out.authorizeStatus = loWeibo_request_start(h, 0);
  if (out.token.oauth_verifier.empty()) return out;
  // The same record now acts as the request, supplying token, secret and verifier, while the reply
  // goes to app. The request pair is therefore still there afterwards for the tests to compare.
  loWeibo_request_setopt(h, LOWEIBO_OPTION_REQUEST, LOWEIBO_OAUTH_ACCESS_TOKEN, &out.token);
  loWeibo_request_setopt(h, LOWEIBO_OPTION_USERDATA, &out.app);
  out.accessStatus = loWeibo_request_start(h, 0);
  loWeibo_request_stop(h);
  return out;
}

class SinaTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each has its own handle, released
  // here.
  void TearDown() override { loWeibo_request_destroy(handle_); }
  void* handle_ = loWeibo_request_create();
};

TEST_F(SinaTest, TableCarriesSixRowsAndInitialisersFillTheSlots) {
  const std::set<int> carried = {1, 16, 39, 46, 47, 48};
  for (int type = 1; type <= LOWEIBO_REQUEST_TYPE_COUNT; ++type) {
    EXPECT_EQ(loWeibo_request_initialisers[type - 1] != nullptr, carried.count(type) == 1) << type;
    // Type 1 has an initialiser but no result call-back, hence the extra condition.
    EXPECT_EQ(loWeibo_request_callbacks[type - 1].result != nullptr, type != 1 && carried.count(type) == 1) << type;
    EXPECT_EQ(loWeibo_request_callbacks[type - 1].extra, nullptr) << type;
  }
  loWeibo_upload upload;
  upload.oauth_token = upload.oauth_verifier = upload.pic_path = upload.status = "old";
  ASSERT_EQ(loWeibo_request_initialisers[LOWEIBO_PUTSTATUSES_UPLOAD - 1](&upload), 0);
  // The joined string is empty only if all four fields were emptied.
  EXPECT_EQ(upload.oauth_token + upload.oauth_verifier + upload.pic_path + upload.status, "");
  EXPECT_EQ(upload.fun_result, loWeibo_request_callbacks[LOWEIBO_PUTSTATUSES_UPLOAD - 1].result);
  EXPECT_NE(upload.fun_begin, nullptr);
  // Type 1 only empties.
  ASSERT_EQ(loWeibo_request_initialisers[LOWEIBO_BASE - 1](&upload), 0);
  // The upload initialiser filled these slots just above, so null here shows that the base one
  // resets them.
  EXPECT_EQ(upload.fun_begin, nullptr);
  EXPECT_EQ(upload.fun_result, nullptr);

  // The credentials copy: token and secret, nothing else.
  loWeibo_oauth from, to;
  from.oauth_token = "t";
  from.oauth_token_secret = "s";
  from.oauth_verifier = "v";
  EXPECT_EQ(loWeibo_oauth_copy(&to, &from), 0);
  // The bars keep the fields apart; nothing after the last one means the verifier "v" was not
  // copied.
  EXPECT_EQ(to.oauth_token + "|" + to.oauth_token_secret + "|" + to.oauth_verifier, "t|s|");

  // Bad calls are refused, nothing is sent.
  EXPECT_EQ(loWeibo_request_setopt(handle_, 99, 0), -1);
  EXPECT_EQ(loWeibo_request_start(handle_, 0), -1);  // nothing selected
  loWeibo_oauth record;
  loWeibo_request_setopt(handle_, LOWEIBO_OPTION_REQUEST, 22, &record);
  EXPECT_EQ(loWeibo_request_start(handle_, 0), -1);  // a type not carried
  // Its address was never handed out as a handle; both calls must notice that and return -1.
  int unknown = 0;
  EXPECT_EQ(loWeibo_request_setopt(&unknown, LOWEIBO_OPTION_COOKIE, 0), -1);
  EXPECT_EQ(loWeibo_request_start(&unknown, 0), -1);
}

TEST(SinaRepliesTest, TokenReplyParser) {
  // "keep" is put in both fields beforehand, so expecting it means the parser left that field
  // alone. In "oauth_token=a=b&x=1" the split is at the first "=", which gives "a=b".
  const struct {
    const char* reply;
    const char* token;
    const char* secret;
  } cases[] = {
      {"oauth_token=t1&oauth_token_secret=s1&user_id=42", "t1", "s1"},
      {"OAUTH_TOKEN_SECRET=S2&Oauth_Token=T2", "T2", "S2"},  // any case, any order
      {"  oauth_token=t3", "t3", "keep"},                     // leading blanks
      {"oauth_token=&oauth_token_secret=s4", "keep", "s4"},   // an empty value copies nothing
      {"user_id=1&oauth_token", "keep", "keep"},              // a pair without "=" ends it
      {"oauth_token=a=b&x=1", "a=b", "keep"},
      {"oauth_token=longer5&oauth_token=t6&", "t6", "keep"},  // a later, shorter value replaces the whole
      {"", "keep", "keep"},
      {"&&&", "keep", "keep"},
  };
  for (const auto& c : cases) {
    loWeibo_oauth record;
    record.oauth_token = record.oauth_token_secret = "keep";
    loweibo::ParseTokenReply(c.reply, &record);
    EXPECT_EQ(record.oauth_token, c.token) << c.reply;
    EXPECT_EQ(record.oauth_token_secret, c.secret) << c.reply;
  }
  // Passes by returning: null arguments must not be read or written.
  loweibo::ParseTokenReply(nullptr, nullptr);
}

TEST(SinaRepliesTest, VerifierStaysInsideTheReply) {
  // In the second case the text after the opening quote is v2"} and dropping its last 2 characters
  // leaves v2. A reply cut short must give no value rather than a partial one.
  const struct {
    const char* reply;
    const char* verifier;  // null: no value
  } cases[] = {
      {"{\"oauth_verifier\":\"v1\",\"oauth_token\":\"t\"}", "v1"},
      {"{\"oauth_token\":\"t\",\"oauth_verifier\":\"v2\"}", "v2"},  // no comma: before the last 2 characters
      {"{\"oauth_verifier\":\"长值\",", "长值"},
      {"abc", nullptr},                                           // 3 bytes
      {"\"oauth_verifier\":", nullptr},                           // nothing after the key
      {"\"oauth_verifier\":\"", nullptr},
      {"{\"oauth_verifier\":\"abc", nullptr},                      // cut short: no closing quote
      {"{\"oauth_verifier\":123,\"x\":1}", nullptr},               // not a quoted value
      {"{\"oauth_verifier\":\"\",\"x\":1}", nullptr},              // empty
      {"{\"verifier\":\"v\"}", nullptr},
  };
  for (const auto& c : cases) {
    // A failed parse must leave the output as it was, so the old value is expected wherever the
    // table has null.
    std::string verifier = "keep";
    EXPECT_EQ(loweibo::ParseVerifier(c.reply, &verifier), c.verifier != nullptr) << c.reply;
    EXPECT_EQ(verifier, c.verifier ? c.verifier : "keep") << c.reply;
  }
}

TEST_F(SinaTest, LoginPostAndLogOutAgainstASigningService) {
  SinaService service;
  const Login login = RunLogin(handle_, "宝宝", "密 码&=");
  EXPECT_EQ(login.requestStatus, 200);
  EXPECT_EQ(login.authorizeStatus, 200);
  EXPECT_EQ(login.accessStatus, 200);
  EXPECT_EQ(login.token.oauth_token + "|" + login.token.oauth_token_secret + "|" + login.token.oauth_verifier,
            "rt|rts|v-1");
  EXPECT_EQ(login.app.oauth_token + "|" + login.app.oauth_token_secret, "at|ats");

  // A picture with every byte value and a 140-character Chinese text.
  testkit::TempDir dir;
  std::string picture;
  // 768 bytes, each value three times, including zero, CR and LF: an upload that treated the file
  // as text would cut or change it.
  for (int i = 0; i < 3 * 256; ++i) picture += static_cast<char>(i & 255);
  const std::string path = dir.Write("分享 1.jpg", picture);
  std::string text;
  for (int i = 0; i < 140; ++i) text += "微";
  // The character takes 3 bytes in UTF-8, so 140 of them make 420; this guards the later check
  // that the text arrived whole.
  ASSERT_EQ(text.size(), 420u);
  loWeibo_upload upload;
  loWeibo_request_initialisers[LOWEIBO_PUTSTATUSES_UPLOAD - 1](&upload);
  upload.pic_path = path;
  upload.status = text;
  // Comes after the initialiser, which would otherwise empty the copied token and secret again.
  loWeibo_oauth_copy(&upload, &login.app);
  // For this request the user data is a plain int, which the library's own result call-back sets
  // to 1 on success.
  int posted = 0;
  loWeibo_request_setopt(handle_, LOWEIBO_OPTION_REQUEST, LOWEIBO_PUTSTATUSES_UPLOAD, &upload);
  loWeibo_request_setopt(handle_, LOWEIBO_OPTION_USERDATA, &posted);
  EXPECT_EQ(loWeibo_request_start(handle_, 0), 200);
  loWeibo_request_stop(handle_);
  EXPECT_EQ(posted, 1);

  loWeibo_oauth quit;
  loWeibo_request_initialisers[LOWEIBO_PUTACCOUNT_QUITSESSION - 1](&quit);
  loWeibo_oauth_copy(&quit, &login.app);
  int loggedOut = 0;
  loWeibo_request_setopt(handle_, LOWEIBO_OPTION_REQUEST, LOWEIBO_PUTACCOUNT_QUITSESSION, &quit);
  loWeibo_request_setopt(handle_, LOWEIBO_OPTION_USERDATA, &loggedOut);
  EXPECT_EQ(loWeibo_request_start(handle_, 0), 200);
  loWeibo_request_stop(handle_);
  EXPECT_EQ(loggedOut, 1);

  // An empty list means that every signature verified and the authorisation form was as expected.
  EXPECT_EQ(service.faults.List(), std::vector<std::string>());
  const auto requests = service.Requests();
  std::vector<std::string> paths;
  for (const auto& r : requests) paths.push_back(r.method + " " + r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"POST /sina/oauth/request_token", "POST /sina/oauth/authorize",
                                             "POST /sina/oauth/access_token", "POST /sina/statuses/upload.json",
                                             "POST /sina/account/end_session.json"}));
  // Stops the test before the fixed index 3, the upload, could run past the end of the list.
  ASSERT_EQ(requests.size(), 5u);
  const auto fields = MultipartFields(requests[3]);
  ASSERT_EQ(fields.count("status"), 1u);
  ASSERT_EQ(fields.count("pic"), 1u);
  EXPECT_EQ(fields.at("status").value, text);  // whole, 420 bytes
  EXPECT_EQ(fields.at("pic").value, picture);
  EXPECT_EQ(fields.at("pic").filename, "分享 1.jpg");
  // The password goes only to the authorisation step.
  for (const auto& r : requests) {
    // The searched text is the first character of the password, percent-encoded as UTF-8.
    if (r.path != "/sina/oauth/authorize") {
      EXPECT_EQ(r.body.find("%E5%AF%86"), std::string::npos) << r.path;
    }
  }
}

TEST_F(SinaTest, RefusedPasswordAndAnAccessReplyWithoutSecret) {
  SinaService service;
  Login login = RunLogin(handle_, "宝宝", "wrong");
  EXPECT_EQ(login.requestStatus, 200);
  EXPECT_EQ(login.authorizeStatus, 403);
  EXPECT_EQ(login.token.oauth_verifier, "");
  EXPECT_EQ(login.accessStatus, -2);  // never asked
  // Request token and authorisation only: without a verifier RunLogin returns before the access
  // step.
  EXPECT_EQ(service.Requests().size(), 2u);

  // The access step answers a token without its secret: the program's
  // record gets no secret, so the login does not count.
  service.accessReply = "oauth_token=at&user_id=42";
  // Returns a fresh Login, so the empty secret checked below cannot be a leftover from the first
  // attempt.
  login = RunLogin(handle_, "宝宝", "密 码&=");
  EXPECT_EQ(login.accessStatus, 200);
  EXPECT_EQ(login.app.oauth_token, "at");
  EXPECT_EQ(login.app.oauth_token_secret, "");
  EXPECT_EQ(service.faults.List(), std::vector<std::string>());
}

// A result call-back of the program's own, to see the status it gets.
struct Seen {
  // Starts at -1 so that a 0 seen later was really delivered by the call-back.
  int status = -1;
  std::string reply;
};
void Record(int status, const char* reply, int length, void* user) {
  auto* seen = static_cast<Seen*>(user);
  seen->status = status;
  // Copies by the given length and does not look for a terminator. The user pointer must be a
  // Seen, set through the user data option.
  seen->reply.assign(reply, static_cast<size_t>(length));
}

TEST_F(SinaTest, NoServiceIsStatusZeroAndABadSignatureIsRefused) {
  // Nothing is expected to listen on this port, so the connection fails. The fixture's handle
  // already exists, so the library has to read the address after creating it.
  WriteServices("[Sina]\nApi=http://127.0.0.1:" + std::to_string(testkit::FreePort()) + "\n");
  Login login = RunLogin(handle_, "宝宝", "密 码&=");
  EXPECT_EQ(login.requestStatus, 0);  // the program tells "cannot connect" from "refused"
  EXPECT_EQ(login.token.oauth_token, "");
  loWeibo_oauth record;
  loWeibo_request_initialisers[LOWEIBO_OAUTH_REQUEST_TOKEN - 1](&record);
  // Set after the initialiser, which fills this slot with the library's own call-back.
  record.fun_result = Record;
  Seen seen;
  loWeibo_request_setopt(handle_, LOWEIBO_OPTION_REQUEST, LOWEIBO_OAUTH_REQUEST_TOKEN, &record);
  loWeibo_request_setopt(handle_, LOWEIBO_OPTION_USERDATA, &seen);
  EXPECT_EQ(loWeibo_request_start(handle_, 0), 0);
  EXPECT_EQ(seen.status, 0);
  EXPECT_EQ(seen.reply, "");

  SinaService service;  // points Services.ini at itself
  // Signs with a secret the service does not share, so its own computation gives another signature
  // and it answers 401.
  login = RunLogin(handle_, "宝宝", "密 码&=", "fedcba9876543210fedcba9876543210");
  EXPECT_EQ(login.requestStatus, 401);
  EXPECT_EQ(login.token.oauth_token, "");
  // Exactly one entry, because the login ends at the first step when no token comes back.
  EXPECT_EQ(service.faults.List(), std::vector<std::string>{"bad signature on /oauth/request_token"});
}

}  // namespace
