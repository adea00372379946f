// What Plovan takes from the service's replies, from the address the
// browser comes back to and from its command line: tables of the forms
// that give a value and of those that must not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plovan/PlovanApp.h"
#include "plovan/TencentReplies.h"

namespace {

using plovan::ParseAccessToken;
using plovan::ParseRequestToken;

// Feeds literal replies, addresses and command lines to the parsers and compares the results with
// expected values held beside them in tables. The token rows share this struct, while the other
// tables use local structs or pairs. EXPECT checks let the remaining rows run after a mismatch,
// and the streamed input names the row that failed. No network or window is involved, so a new
// form of input is covered by adding a row.
struct TokenCase {
  std::string reply;
  bool ok;
  std::string token;
  std::string secret;
};

TEST(RepliesTest, RequestToken) {
  const std::vector<TokenCase> cases = {
      {"oauth_token=T1&oauth_token_secret=S1&oauth_callback_confirmed=true", true, "T1", "S1"},
      {"oauth_token=T1&oauth_token_secret=S1", true, "T1", "S1"},
      {"x=1&oauth_token=T1&oauth_token_secret=S1", false, "", ""},  // must begin with the token
      {"oauth_token=T1", false, "", ""},
      {"", false, "", ""},
  };
  for (const TokenCase& c : cases) {
    // Both start as "old" because refused rows expect empty strings: a failed parse has to clear
    // its outputs, not just return false.
    std::string token = "old", secret = "old";
    EXPECT_EQ(ParseRequestToken(c.reply, token, secret), c.ok) << c.reply;
    EXPECT_EQ(token, c.token) << c.reply;
    EXPECT_EQ(secret, c.secret) << c.reply;
  }
}

TEST(RepliesTest, AccessTokenNeedsATokenAndASecret) {
  const std::vector<TokenCase> cases = {
      {"oauth_token=AT&oauth_token_secret=AS&name=bob", true, "AT", "AS"},
      {"oauth_token=AT&oauth_token_secret=AS", true, "AT", "AS"},  // no name: the secret runs to the end
      {"oauth_token=AT&oauth_token_secret=&name=bob", false, "", ""},
      {"oauth_token=&oauth_token_secret=AS", false, "", ""},
      {"oauth_token=AT", false, "", ""},
      {"error=1&oauth_token=AT&oauth_token_secret=AS", false, "", ""},
  };
  for (const TokenCase& c : cases) {
    // The reply "oauth_token=AT" expects both strings empty, so a token found without its secret
    // must not be handed out.
    std::string token, secret;
    EXPECT_EQ(ParseAccessToken(c.reply, token, secret), c.ok) << c.reply;
    EXPECT_EQ(token, c.token) << c.reply;
    EXPECT_EQ(secret, c.secret) << c.reply;
  }
}

TEST(RepliesTest, UserNameStaysInsideTheReply) {
  struct Case {
    std::string reply;
    // Counted in bytes. In the last row 12 bytes end just after bob, since the closing quote is at
    // index 12, so the name counts as unterminated and the result is empty.
    int length;  // -1: the whole reply
    std::string name;
  };
  const std::vector<Case> cases = {
      {"{\"data\":{\"name\":\"小明\",\"nick\":\"x\"}}", -1, "小明"},
      {"{\"name\":\"a,b\"}", -1, "a,b"},
      {"{\"name\":\"bob\"", -1, "bob"},
      {"{\"name\":\"bob", -1, ""},            // no closing quote
      {"{\"name\":bob,", -1, ""},             // not a string
      {"{\"name\":", -1, ""},
      {"{\"nick\":\"bob\",}", -1, ""},
      {"{\"name\":\"bob\",\"x\":1}", 12, ""},  // the quote lies past the length given
  };
  for (const Case& c : cases) {
    const int length = c.length < 0 ? static_cast<int>(c.reply.size()) : c.length;
    EXPECT_EQ(plovan::ParseUserName(c.reply.c_str(), length), c.name) << c.reply;
  }
  // A null reply has to give an empty name even when the length claims 10 bytes.
  EXPECT_EQ(plovan::ParseUserName(nullptr, 10), "");
}

TEST(RepliesTest, VerifierAndAuthorisationAddress) {
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"http://127.0.0.1:5000/?oauth_token=RT&oauth_verifier=123456&x=1", L"123456"},
      {L"http://127.0.0.1:5000/?oauth_verifier=abc&oauth_token=RT", L"abc"},
      {L"http://127.0.0.1:5000/?oauth_token=RT&oauth_verifier=", L""},
      {L"http://127.0.0.1:5000/?oauth_token=RT&oauth_verifier", L""},
      {L"http://127.0.0.1:5000/?oauth_token=RT", L""},
  };
  // The verifier may stand before or after the token and ends at the next & or at the end of the
  // address.
  for (const auto& [address, verifier] : cases) EXPECT_EQ(plovan::VerifierOf(address), verifier) << address;

  EXPECT_EQ(plovan::AuthorizeAddress("http://127.0.0.1:81", "RT"),
            L"http://127.0.0.1:81/cgi-bin/authorize?oauth_token=RT");
  // Without a token there is no address at all, rather than one ending in an empty oauth_token.
  EXPECT_EQ(plovan::AuthorizeAddress("http://127.0.0.1:81", ""), L"");
}

// Checks only length and alphabet, so other keys of the same form pass; upper-case hex digits in
// the secret do not.
TEST(RepliesTest, BuiltInKeysHaveTheirForm) {
  EXPECT_EQ(std::strlen(plovan::kBuiltInAppKey), 9u);
  for (const char* c = plovan::kBuiltInAppKey; *c; ++c) EXPECT_TRUE(*c >= '0' && *c <= '9');
  EXPECT_EQ(std::strlen(plovan::kBuiltInAppSecret), 32u);
  for (const char* c = plovan::kBuiltInAppSecret; *c; ++c)
    EXPECT_TRUE((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'));
}

TEST(RepliesTest, ArgumentsSplitByTheWindowsRules) {
  struct Case {
    const wchar_t* line;
    const wchar_t* picture;
    const wchar_t* text;
    // Row one expects 1 although its third argument is 0; row three, which ends at 0, expects 0.
    // With no arguments the flag is 1.
    const wchar_t* flag;
  };
  const Case cases[] = {
      {L"Plovan.exe \"/tmp/a b.jpg\" \"hello\" \"0\" \"1\"", L"/tmp/a b.jpg", L"hello", L"1"},
      {L"Plovan.exe \"a.jpg\" \"say \\\"hi\\\"\"", L"a.jpg", L"say \"hi\"", L"1"},
      {L"Plovan.exe a.jpg text 0", L"a.jpg", L"text", L"0"},
      {L"Plovan.exe", L"", L"", L"1"},
  };
  for (const Case& c : cases) {
    // A new object for each row keeps one row's values from satisfying the next, which matters for
    // the row that expects the defaults.
    CPlovanApp app;
    app.ReadArguments(c.line);
    EXPECT_EQ(app.m_strPicturePath, CString(c.picture)) << c.line;
    EXPECT_EQ(app.m_strText, CString(c.text)) << c.line;
    EXPECT_EQ(app.m_strDeleteFlag, CString(c.flag)) << c.line;
  }
}

}  // namespace
