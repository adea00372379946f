// The application: its command line, and the login, upload and log-out
// requests against a local service.
#include <string>
#include <vector>

#include "KestrixFixture.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "kestrix/KestrixApp.h"

namespace {

using namespace kestrixtest;

// The flag is the last argument, not the third: with "0" and "1" after the text the result is "1",
// and the other way round it is "0". Without a flag it defaults to "1". The last row shows that a
// bare program name leaves the picture empty, which makes InitInstance stop at once.
TEST(KestrixArgumentsTest, PictureTextAndTheLastFlag) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* picture;
    const wchar_t* text;
    const wchar_t* flag;
  };
  const Case cases[] = {
      {L"Kestrix.exe \"a.jpg\" \"hello\" \"0\" \"1\"", L"a.jpg", L"hello", L"1"},
      {L"Kestrix.exe \"a.jpg\" \"hello\" \"1\" \"0\"", L"a.jpg", L"hello", L"0"},
      {L"Kestrix.exe \"a.jpg\" \"hello\"", L"a.jpg", L"hello", L"1"},
      {L"Kestrix.exe \"/数据/my pictures/3.jpg\" \"请输入发布内容\" \"1\"", L"/数据/my pictures/3.jpg",
       L"请输入发布内容", L"1"},
      {L"Kestrix.exe \"a.jpg\" \"say \\\"hi\\\" now\" \"0\"", L"a.jpg", L"say \"hi\" now", L"0"},
      {L"Kestrix.exe", L"", L"", L"1"},
  };
  for (const Case& c : cases) {
    // Names the command line in a failure message, since all rows share the same checks.
    SCOPED_TRACE(platform::ToUtf8(c.commandLine));
    // A new object for each row keeps fields filled by one command line from hiding a gap in the
    // next.
    CKestrixApp app;
    app.ReadArguments(c.commandLine);
    EXPECT_EQ(std::wstring(app.m_strPicturePath.GetString()), c.picture);
    EXPECT_EQ(std::wstring(app.m_strText.GetString()), c.text);
    EXPECT_EQ(std::wstring(app.m_strDeleteFlag.GetString()), c.flag);
  }
}

class KestrixRequestTest : public KestrixTest {};

// Settings that are present but empty must give the built-in values. These are checked by form
// only, 10 decimal digits and 32 lower-case hexadecimal ones, so replacing them with others of the
// same form does not break the test.
TEST_F(KestrixRequestTest, KeyAndSecretComeFromServicesWhenSet) {
  WriteServices("[Sina]\nAppKey=\nAppSecret=\n");
  const std::string key = platform::ToUtf8(CKestrixApp::AppKey().GetString());
  const std::string secret = platform::ToUtf8(CKestrixApp::AppSecret().GetString());
  EXPECT_EQ(key.size(), 10u);
  EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(secret.size(), 32u);
  EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The file is written again within one test, so this also checks that a changed setting is
  // picked up without a restart.
  WriteServices("[Sina]\nAppKey=1234567890\nAppSecret=00112233445566778899aabbccddeeff\n");
  EXPECT_EQ(CKestrixApp::AppKey(), CString(L"1234567890"));
  EXPECT_EQ(CKestrixApp::AppSecret(), CString(L"00112233445566778899aabbccddeeff"));
}

// Runs the three calls in the order the program uses, on one object, because the upload and the
// log-out depend on the token that Login stored.
TEST_F(KestrixRequestTest, LoginPostAndLogoutRunTheirRequests) {
  ServeEverything();
  const std::string picture = tree_.Write("图片/share 1.jpg", std::string("\xFF\xD8picture\x00bytes\xFF\xD9", 18));
  CKestrixApp app;
  app.m_strPicturePath = platform::FromNativePath(picture).c_str();
  ASSERT_TRUE(app.Login(L"user@example.com", L"密码 pass"));
  EXPECT_EQ(app.m_nLoggedIn, 1);
  EXPECT_EQ(app.m_oauth.oauth_token, "at9");
  EXPECT_EQ(app.m_oauth.oauth_token_secret, "as9");
  // The exact list proves both the order of the steps and that a login sends nothing else.
  EXPECT_EQ(Paths(), (std::vector<std::string>{"POST /oauth/request_token", "POST /oauth/authorize",
                                               "POST /oauth/access_token"}));
  // Account and password go to the authorisation step as UTF-8.
  const std::string form = server_.Requests()[1].body;
  // The form is percent-encoded: "@" becomes %40, and the two Chinese characters, three UTF-8
  // bytes each, become six escapes.
  EXPECT_NE(form.find("userId=user%40example.com"), std::string::npos) << form;
  EXPECT_NE(form.find("passwd=%E5%AF%86%E7%A0%81"), std::string::npos) << form;

  // The whole text (140 Chinese characters are 420 bytes) and the picture's
  // bytes go up, signed with the access token.
  std::wstring text;
  for (int i = 0; i < 140; ++i) text += L"微";
  ASSERT_TRUE(app.PostPicture(text.c_str()));
  Request upload = server_.Requests().back();
  EXPECT_EQ(upload.path, "/statuses/upload.json");
  // The token at9 came with the access step, so finding it here shows that PostPicture copied
  // m_oauth into its own record.
  EXPECT_NE(upload.Header("authorization").find("oauth_token=\"at9\""), std::string::npos);
  EXPECT_NE(upload.body.find(platform::ToUtf8(text)), std::string::npos);
  EXPECT_NE(upload.body.find(std::string("\xFF\xD8picture\x00bytes\xFF\xD9", 18)), std::string::npos);

  ASSERT_TRUE(app.Logout());
  EXPECT_EQ(app.m_nLoggedOut, 1);
  Request end = server_.Requests().back();
  EXPECT_EQ(end.path, "/account/end_session.json");
  EXPECT_NE(end.Header("authorization").find("oauth_token=\"at9\""), std::string::npos);
}

// Each row spoils one step of a login that would otherwise succeed. In the first two rows the
// access step would answer well, so the failure must come from the missing verifier; in the last
// two the authorisation succeeds and the access reply is at fault.
TEST_F(KestrixRequestTest, ALoginCountsOnlyWithAnAccessTokenAndSecret) {
  struct Case {
    const char* what;
    Response authorize;
    Response access;
    bool unreachable;
  };
  const Case cases[] = {
      {"wrong password", Answer(403, "{\"error\":\"refused\"}"), Answer(200, ReplyOfAccessToken()), false},
      {"no verifier", Answer(200, "{\"oauth_token\":\"rt1\"}"), Answer(200, ReplyOfAccessToken()), false},
      {"access step without a secret", Answer(200, ReplyOfAuthorize()), Answer(200, "oauth_token=at9&user_id=1"),
       false},
      {"access step refused", Answer(200, ReplyOfAuthorize()), Answer(401, "oauth_problem=token_rejected"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ServeEverything();
    // These replace the good answers that ServeEverything has just set, so the order of the calls
    // matters.
    server_.Serve("/oauth/authorize", c.authorize);
    server_.Serve("/oauth/access_token", c.access);
    CKestrixApp app;
    EXPECT_FALSE(app.Login(L"user", L"password"));
    EXPECT_EQ(app.m_nLoggedIn, 0);
    // The service did answer, so the user has to be told about a refusal and not about the
    // network.
    EXPECT_FALSE(app.m_bUnreachable);
    // In the row without a secret the token at9 had already arrived; Login must empty the record
    // again rather than leave half a login.
    EXPECT_TRUE(app.m_oauth.oauth_token.empty());
  }
}

// With nothing answering, the very first request of Login gives status 0, which sets the field
// that the login dialog uses to choose its message. The other two calls must fail quietly even
// though no login came before them.
TEST_F(KestrixRequestTest, AServiceOutOfReachIsToldApart) {
  ServeNothing();
  CKestrixApp app;
  EXPECT_FALSE(app.Login(L"user", L"password"));
  EXPECT_TRUE(app.m_bUnreachable);
  EXPECT_FALSE(app.PostPicture(L"hello"));
  EXPECT_FALSE(app.Logout());
}

// The login itself succeeds here, so the failures can only come from the answers 500 and 403. The
// result fields are checked too, because RunDialogs reads those and not the return values.
TEST_F(KestrixRequestTest, UploadAndLogoutCountOnlyWithStatus200) {
  ServeEverything();
  server_.Serve("/statuses/upload.json", Answer(500, "{}"));
  server_.Serve("/account/end_session.json", Answer(403, "{}"));
  CKestrixApp app;
  app.m_strPicturePath = platform::FromNativePath(tree_.Write("a.jpg", "jpeg")).c_str();
  ASSERT_TRUE(app.Login(L"user", L"password"));
  EXPECT_FALSE(app.PostPicture(L"hello"));
  EXPECT_EQ(app.m_nPosted, 0);
  EXPECT_FALSE(app.Logout());
  EXPECT_EQ(app.m_nLoggedOut, 0);

  // A picture that cannot be read is not posted, whatever the service says.
  server_.Serve("/statuses/upload.json", Answer(200, "{}"));
  // The folder exists but the file was never made, so the failure comes from reading the picture
  // while the service would accept the post.
  app.m_strPicturePath = platform::FromNativePath(tree_.path() + "/gone.jpg").c_str();
  EXPECT_FALSE(app.PostPicture(L"hello"));
}

}  // namespace
