// The remembered account names: most recent last, case-sensitive, a file
// made with its mark when missing, and files that are not as the program
// writes them read for the names they hold and rewritten in UTF-16LE.
#include <string>
#include <vector>

#include "KestrixFixture.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "kestrix/UserRecord.h"

namespace {

using namespace kestrixtest;

// Writes each UTF-16 unit low byte first: 甲, U+7532, becomes 32 75. Going through ToUtf16 matters
// where wchar_t is wider than 16 bits. Without the mark the bytes start directly with the text.
std::string Utf16(const std::wstring& text, bool mark = true) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char16_t u : platform::ToUtf16(text)) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

// The count is text and independent of the names, so a test can write one that is wrong or no
// number. Keys start at USER1.
std::wstring Record(const std::vector<std::wstring>& names, const std::wstring& count) {
  std::wstring text = L"[USER_COUNT]\r\nCOUNT=" + count + L"\r\n[USER_NAME]\r\n";
  for (size_t i = 0; i < names.size(); ++i) text += L"USER" + std::to_wstring(i + 1) + L"=" + names[i] + L"\r\n";
  return text;
}

// A file that is UTF-16LE with its mark and nothing else.
void ExpectUtf16WithMark(const std::string& bytes) {
  // Two bytes are the least, so a file holding only its mark passes.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.size() % 2, 0u);
}

class UserRecordTest : public KestrixTest {
 protected:
  std::wstring File() const { return platform::FromNativePath(UserRecordFile()); }
  // The bytes go in unchanged, at the same place that UserRecordFile() names.
  void Write(const std::string& bytes) { tree_.Write("data/Ovelle/UserRecord.ini", bytes); }
  // Reads a key through the profile functions, as a check apart from ReadUserNames. A missing key
  // gives "-", an empty one an empty string.
  std::wstring Value(const wchar_t* section, const wchar_t* key) {
    wchar_t value[300] = {};
    GetPrivateProfileStringW(section, key, L"-", value, 300, File().c_str());
    return value;
  }
};

TEST_F(UserRecordTest, TheFileLivesInTheOvelleFolderOfTheLocalData) {
  EXPECT_EQ(platform::NativePath(kestrix::UserRecordPath()), UserRecordFile());
}

TEST_F(UserRecordTest, ALoginMovesItsNameLastAndANewNameIsAdded) {
  Write(Utf16(Record({L"a", L"b", L"c"}, L"3")));
  struct Step {
    std::wstring login;
    std::vector<std::wstring> names;
  };
  // The steps build on each other's file. At the first, b leaves the middle and c moves up, giving
  // USER1=a, USER2=c, USER3=b with COUNT still 3; d then makes it 4.
  const Step steps[] = {
      {L"b", {L"a", L"c", L"b"}},
      {L"d", {L"a", L"c", L"b", L"d"}},
      {L"B", {L"a", L"c", L"b", L"d", L"B"}},  // names differ by case
      {L"d", {L"a", L"c", L"b", L"B", L"d"}},
      {L"微博用户", {L"a", L"c", L"b", L"B", L"d", L"微博用户"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(platform::ToUtf8(s.login));
    ASSERT_TRUE(kestrix::RememberUserName(File(), s.login));
    EXPECT_EQ(kestrix::ReadUserNames(File()), s.names);
    EXPECT_EQ(Value(L"USER_COUNT", L"COUNT"), std::to_wstring(s.names.size()));
    // The keys must run from USER1 without gaps after every move.
    for (size_t i = 0; i < s.names.size(); ++i)
      EXPECT_EQ(Value(L"USER_NAME", (L"USER" + std::to_wstring(i + 1)).c_str()), s.names[i]);
    ExpectUtf16WithMark(testkit::ReadFileBytes(UserRecordFile()));
  }
}

TEST_F(UserRecordTest, AMissingFileIsMadeWithItsMarkAndHoldsTheName) {
  EXPECT_TRUE(kestrix::ReadUserNames(File()).empty());
  EXPECT_EQ(testkit::ReadFileBytes(UserRecordFile()), "");  // reading makes nothing
  // Nothing in the test has made the data folder, so this call must succeed without it.
  ASSERT_TRUE(kestrix::RememberUserName(File(), L"first"));
  const std::string bytes = testkit::ReadFileBytes(UserRecordFile());
  ExpectUtf16WithMark(bytes);
  EXPECT_EQ(kestrix::ReadUserNames(File()), std::vector<std::wstring>{L"first"});
  EXPECT_EQ(Value(L"USER_COUNT", L"COUNT"), L"1");
}

TEST_F(UserRecordTest, FilesNotAsWrittenGiveTheNamesTheyHoldAndAreRewritten) {
  // The text ends in "bob" and a line break, ten bytes in UTF-16. Cutting 5 takes the break and
  // half of the last b, leaving "bo"; cutting 8 takes the break, b and o, leaving "b".
  const std::string full = Utf16(Record({L"甲", L"bob"}, L"2"));
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> names;
  };
  // COUNT is an upper limit: keys beyond it are ignored, and missing or empty ones below it are
  // skipped. Without a usable COUNT there are no names. In the last case USER1 to USER6 are asked
  // for, giving x and z; USER04 is not taken for USER4.
  const Case cases[] = {
      {"UTF-8 without a mark", platform::ToUtf8(Record({L"甲", L"bob"}, L"2")), {L"甲", L"bob"}},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + platform::ToUtf8(Record({L"甲", L"bob"}, L"2")), {L"甲", L"bob"}},
      {"UTF-16LE without a mark", Utf16(Record({L"甲", L"bob"}, L"2"), false), {L"甲", L"bob"}},
      {"cut in a character", full.substr(0, full.size() - 5), {L"甲", L"bo"}},
      {"cut in a name", full.substr(0, full.size() - 8), {L"甲", L"b"}},
      {"only the mark", "\xFF\xFE", {}},
      {"COUNT beyond its keys", Utf16(Record({L"x", L"y"}, L"5")), {L"x", L"y"}},
      {"COUNT huge", Utf16(Record({L"x", L"y"}, L"99999999999999")), {L"x", L"y"}},
      {"COUNT short of its keys", Utf16(Record({L"x", L"y", L"z"}, L"2")), {L"x", L"y"}},
      {"COUNT missing", Utf16(L"[USER_NAME]\r\nUSER1=x\r\n"), {}},
      {"COUNT not a number", Utf16(Record({L"x"}, L"many")), {}},
      {"empty names and gaps",
       Utf16(L"[USER_COUNT]\r\nCOUNT=6\r\n[USER_NAME]\r\nUSER1=x\r\nUSER2=\r\nUSER4=z\r\nUSER04=no\r\n"),
       {L"x", L"z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.bytes);
    EXPECT_EQ(kestrix::ReadUserNames(File()), c.names);
    // Checked before any login: reading alone must already have turned an existing file into
    // UTF-16LE with its mark.
    ExpectUtf16WithMark(testkit::ReadFileBytes(UserRecordFile()));
    // A login keeps every name that was there and adds its own last.
    ASSERT_TRUE(kestrix::RememberUserName(File(), L"new"));
    // Starts from the names read, not from all keys in the file. With COUNT=2 over x, y, z the
    // result is x, y, new and a count of 3.
    std::vector<std::wstring> after = c.names;
    after.push_back(L"new");
    EXPECT_EQ(kestrix::ReadUserNames(File()), after);
    EXPECT_EQ(Value(L"USER_COUNT", L"COUNT"), std::to_wstring(after.size()));
    ExpectUtf16WithMark(testkit::ReadFileBytes(UserRecordFile()));
  }
}

TEST_F(UserRecordTest, OtherLinesOfTheFileStay) {
  // A comment and a foreign section stand ahead of the program's own two sections, so rewriting
  // the names has something to preserve.
  Write(Utf16(L"; kept\r\n[Other]\r\nk=v\r\n" + Record({L"a", L"b", L"c"}, L"3")));
  ASSERT_TRUE(kestrix::RememberUserName(File(), L"a"));
  EXPECT_EQ(kestrix::ReadUserNames(File()), (std::vector<std::wstring>{L"b", L"c", L"a"}));
  EXPECT_EQ(Value(L"Other", L"k"), L"v");
}

}  // namespace
