// The Tencent library as the poster program drives it: request token,
// access token, the user's name and the post, against a local service that
// checks every signature; the signing keys never leave the library.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "ServiceFixture.h"
#include "sdk/QWBlogAPI.h"
#include "testkit/TestFolders.h"

namespace {

using namespace sdktest;

constexpr char kTencentKey[] = "801234567";
constexpr char kTencentSecret[] = "abcdef0123456789abcdef0123456789";

// Serves the four calls in the order the first test makes them. Each endpoint checks with the
// token secret the step before handed out: none for the request token, rsecret77 for the access
// token, asecret88 for the two API calls.
class TencentService {
 public:
  TencentService() {
    // Points the library at this server, so constructing a second service or calling WriteServices
    // again redirects later calls.
    WriteServices("[Tencent]\nOpen=" + server_.Root() + "\nApi=" + server_.Root() + "/api\n");
    Signed("GET", "/cgi-bin/request_token", "", [](const sdktest::Signed& s) {
      if (s.Get("oauth_callback").empty()) return Answer(400, "no callback");
      return Answer(200, "oauth_token=rt&oauth_token_secret=rsecret77&oauth_callback_confirmed=true");
    });
    Signed("GET", "/cgi-bin/access_token", "rsecret77", [](const sdktest::Signed& s) {
      if (s.Get("oauth_token") != "rt" || s.Get("oauth_verifier") != "v9") return Answer(401, "bad verifier");
      return Answer(200, "oauth_token=at&oauth_token_secret=asecret88&name=bob");
    });
    Signed("GET", "/api/user/info", "asecret88", [](const sdktest::Signed& s) {
      if (s.Get("oauth_token") != "at" || s.Get("format") != "json") return Answer(401, "bad token");
      return Answer(200, "{\"data\":{\"name\":\"bob\",\"nick\":\"小鲍\"},\"ret\":0}");
    });
    Signed("POST", "/api/t/add_pic", "asecret88", [](const sdktest::Signed& s) {
      return s.Get("oauth_token") == "at" ? Answer(200, "{\"ret\":0}") : Answer(401, "bad token");
    });
  }

  std::string Open() const { return server_.Root(); }
  std::vector<Request> Requests() const { return server_.Requests(); }
  // Holds signature mismatches only; a wrong token or verifier under a good signature gets its 401
  // without an entry here.
  Faults faults;

 private:
  // Signed with the oauth parameters in the query string.
  void Signed(const std::string& method, const std::string& path, const std::string& tokenSecret,
              std::function<Response(const sdktest::Signed&)> answer) {
    // The handler keeps this, so the service must stay at one address while it serves; the strings
    // are copied because the arguments end with the constructor's statements.
    server_.ServeWith(path, [this, method, path, tokenSecret, answer](const Request& r) {
      const sdktest::Signed s = ReadSigned(r);
      // Oauth parameters in a header fail even when the signature itself is right. The signature
      // is checked over the full URL and all parameters, before the endpoint looks at any value.
      if (r.method != method || s.inHeader || s.Get("oauth_consumer_key") != kTencentKey ||
          !oauth::Verify(method, server_.Root() + path, s.all, kTencentSecret, tokenSecret)) {
        faults.Add("bad signature on " + path);
        return Answer(401, "signature");
      }
      return answer(s);
    });
  }

  // Declared last and so destroyed first: faults is still alive while handlers can run.
  testkit::HttpServer server_;
};

// Without a token the request is signed with the consumer pair alone. A token needs a secret
// beside it, since both are added together.
CWeiboParam Keys(const char* token = nullptr, const char* secret = nullptr) {
  CWeiboParam p;
  p.AddParam("strCustomKey", kTencentKey);
  p.AddParam("strCustomSecrect", kTencentSecret);
  if (token) {
    p.AddParam("strTokenKey", token);
    p.AddParam("strTokenSecrect", secret);
  }
  return p;
}

// Copies the answer by its length, then releases the buffer, so the caller's pointer is dead until
// the next call sets it. A null buffer reads "<null>", which keeps it apart from an empty answer.
std::string Take(char* data, int length) {
  std::string out = data ? std::string(data, static_cast<size_t>(length)) : std::string("<null>");
  ReleaseData(data);
  return out;
}

TEST(TencentTest, TokensUserAndPostAgainstASigningService) {
  TencentService service;
  char* data = reinterpret_cast<char*>(1);
  int length = -1;

  CWeiboParam token = Keys();
  // The colon, slashes, question mark and equals sign must be escaped alike in the query and in
  // the signature, or the service's check fails.
  token.AddParam("oauth_callback", "http://127.0.0.1:1/callback?x=1");
  ASSERT_EQ(SyncRequest((service.Open() + "/cgi-bin/request_token").c_str(), EHttpMethod_Get, token, &data, &length),
            HTTPRESULT_OK);
  EXPECT_EQ(Take(data, length), "oauth_token=rt&oauth_token_secret=rsecret77&oauth_callback_confirmed=true");

  CWeiboParam access = Keys("rt", "rsecret77");
  access.AddParam("oauth_verifier", "v9");
  ASSERT_EQ(SyncRequest((service.Open() + "/cgi-bin/access_token").c_str(), EHttpMethod_Get, access, &data, &length),
            HTTPRESULT_OK);
  EXPECT_EQ(Take(data, length), "oauth_token=at&oauth_token_secret=asecret88&name=bob");

  CWeiboParam info = Keys("at", "asecret88");
  info.AddParam("format", "json");
  ASSERT_EQ(SyncRequestByOption(TXWB_USER_INFO, info, &data, &length), HTTPRESULT_OK);
  // The length counts bytes up to the terminating zero, not characters; the Chinese nick makes the
  // two differ. This must be read before Take releases the buffer.
  EXPECT_EQ(static_cast<size_t>(length), std::strlen(data));
  EXPECT_NE(Take(data, length).find("\"name\":\"bob\","), std::string::npos);

  testkit::TempDir dir;
  std::string picture;
  // Since 7 is odd, the values run through all 256 bytes before repeating, zero and line breaks
  // included, so a body treated as text would arrive changed.
  for (int i = 0; i < 5000; ++i) picture += static_cast<char>((i * 7) & 255);
  const std::string path = dir.Write("图 片.png", picture);
  // The opening takes 9 bytes in UTF-8 and each added character 3, so 137 of them end the text at
  // exactly 420 bytes.
  std::string text = "\"引号\" ";
  while (text.size() < 420) text += "文";
  CWeiboParam post = Keys("at", "asecret88");
  // The two empty values check that a field without content is still sent, not dropped.
  const std::pair<const char*, std::string> fieldsSent[] = {
      {"format", "json"}, {"content", text}, {"clientip", "127.0.0.1"}, {"jing", ""}, {"wei", ""}};
  for (const auto& [name, value] : fieldsSent) post.AddParam(name, value.c_str());
  post.AddPicNameParam("pic", path.c_str());
  ASSERT_EQ(SyncRequestByOption(TXWB_T_ADD_PIC, post, &data, &length), HTTPRESULT_OK);
  EXPECT_EQ(Take(data, length), "{\"ret\":0}");

  EXPECT_EQ(service.faults.List(), std::vector<std::string>());
  const auto requests = service.Requests();
  // One request for each call, with no retry; the post is the last, at index 3.
  ASSERT_EQ(requests.size(), 4u);
  const auto fields = MultipartFields(requests[3]);
  // Five text fields and the picture: the oauth parameters must stay out of the multipart body.
  EXPECT_EQ(fields.size(), 6u);
  ASSERT_EQ(fields.count("content"), 1u);
  EXPECT_EQ(fields.at("content").value, text);
  EXPECT_EQ(fields.at("clientip").value, "127.0.0.1");
  EXPECT_EQ(fields.at("jing").value, "");
  ASSERT_EQ(fields.count("pic"), 1u);
  EXPECT_EQ(fields.at("pic").value, picture);
  EXPECT_EQ(fields.at("pic").filename, "图 片.png");
  // The signing keys and secrets are never sent.
  for (const auto& r : requests) {
    // Joins path, body and headers so that one search covers them. The prefixes strCustom and
    // strToken catch both parameter names of each pair.
    std::string wire = r.path + "\n" + r.body;
    for (const auto& [name, value] : r.headers) wire += "\n" + name + ": " + value;
    for (const char* secret : {"strCustom", "strToken", kTencentSecret, "rsecret77", "asecret88"}) {
      EXPECT_EQ(wire.find(secret), std::string::npos) << secret << " in " << r.path;
    }
  }
}

TEST(TencentTest, FailuresGiveNoDataAndANonZeroResult) {
  // Starting from a non-null pointer and a length of -1 proves that the failed call itself cleared
  // both.
  char* data = reinterpret_cast<char*>(1);
  int length = -1;
  // Nothing is expected to listen on this port, so the connection is refused without waiting for a
  // timeout.
  const std::string closed = "http://127.0.0.1:" + std::to_string(testkit::FreePort());
  WriteServices("[Tencent]\nApi=" + closed + "/api\n");
  EXPECT_EQ(SyncRequest((closed + "/cgi-bin/request_token").c_str(), EHttpMethod_Get, Keys(), &data, &length),
            HTTPRESULT_CONNECT_ERROR);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
  CWeiboParam info = Keys("at", "asecret88");
  info.AddParam("format", "json");
  EXPECT_EQ(SyncRequestByOption(TXWB_USER_INFO, info, &data, &length), HTTPRESULT_CONNECT_ERROR);

  // Built only now, because its constructor replaces the closed address the checks above rely on.
  TencentService service;
  // Signed with the wrong token secret: the service refuses.
  EXPECT_EQ(SyncRequestByOption(TXWB_USER_INFO, Keys("at", "wrong"), &data, &length), HTTPRESULT_HTTP_ERROR);
  EXPECT_EQ(data, nullptr);
  // The refusal is noted as a fault here, which shows that the 401 came from the signature check.
  EXPECT_EQ(service.faults.List().size(), 1u);
  // A picture that cannot be read, no consumer pair, an unknown option: nothing is sent.
  CWeiboParam post = Keys("at", "asecret88");
  post.AddPicNameParam("pic", (testkit::RunRoot() + "/none.png").c_str());
  EXPECT_EQ(SyncRequestByOption(TXWB_T_ADD_PIC, post, &data, &length), HTTPRESULT_FILE_ERROR);
  CWeiboParam noKeys;
  noKeys.AddParam("format", "json");
  EXPECT_EQ(SyncRequestByOption(TXWB_USER_INFO, noKeys, &data, &length), HTTPRESULT_PARAM_ERROR);
  EXPECT_EQ(SyncRequestByOption(static_cast<Txwb_api_option>(3), Keys(), &data, &length), HTTPRESULT_PARAM_ERROR);
  EXPECT_EQ(data, nullptr);
  // Only the wrongly signed request arrived; the three calls after it failed before reaching the
  // server.
  EXPECT_EQ(service.Requests().size(), 1u);
}

TEST(TencentTest, ConvertersAndParameterCopies) {
  wchar_t* wide = Util::String::MbcsToUnicode("腾讯 a\"b");
  ASSERT_NE(wide, nullptr);
  EXPECT_STREQ(wide, L"腾讯 a\"b");
  char* narrow = Util::String::UnicodeToMbcs(wide);
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow, "腾讯 a\"b");
  ReleaseData(wide);
  ReleaseData(narrow);
  EXPECT_EQ(Util::String::MbcsToUnicode(nullptr), nullptr);
  EXPECT_EQ(Util::String::UnicodeToMbcs(nullptr), nullptr);
  ReleaseData(nullptr);

  CWeiboParam a;
  a.AddParam("format", "json");
  // The copy has its own items: adding the picture to b leaves a with one, and b keeps the order
  // of adding.
  CWeiboParam b = a;
  b.AddPicNameParam("pic", "/x.png");
  ASSERT_EQ(a.Items().size(), 1u);
  ASSERT_EQ(b.Items().size(), 2u);
  EXPECT_TRUE(b.Items()[1].picture);
  EXPECT_EQ(b.Items()[0].value, "json");
}

}  // namespace
