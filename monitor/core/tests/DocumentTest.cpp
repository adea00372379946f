/*
 * Checks how update and resource documents are read, which listed names and digests are accepted,
 * and when a local copy counts as current. Documents are built with UpdateXml, written to a
 * temporary folder and parsed from there, mostly through Parse, which supplies an installed
 * version of 1.2.3.4. The results are compared as list contents, so both the order and the dropped
 * entries matter. Several tests reuse an already filled result, because a refused document has to
 * leave it empty.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MonitorFixtures.h"
#include "monitor/UpdateCheck.h"
#include "testkit/DeepXml.h"

namespace {

using namespace monitortest;

const std::string kPackage = "package bytes";
const std::string kData = "data bytes";

// Frees the parsed list when the test leaves its scope, also when an ASSERT returns early. Parse
// may be called on it repeatedly, since ParseUpdateXml replaces the list.
struct ParsedUpdate {
  int result;
  UpdateInfo info;
  ~ParsedUpdate() { FreeUpdateList(info.pFileList); }
};

// Writes the document and reads it against installed 1.2.3.4.
void Parse(const std::string& xml, ParsedUpdate& parsed, const FileVersion* installed = nullptr) {
  testkit::TempDir dir;
  const std::string path = dir.Write("Update.xml", xml);
  FileVersion v;
  v.part[0] = 1;
  v.part[1] = 2;
  v.part[2] = 3;
  v.part[3] = 4;
  parsed.result = ParseUpdateXml(Wide(path), installed ? installed : &v, parsed.info);
}

// The defaults describe an update that applies; a test then varies the one key it is about.
std::vector<std::pair<std::string, std::string>> Keys(const std::string& version, const std::string& supportOS = "1",
                                                      const std::string& force = "1") {
  return {{"Version", version}, {"SupportOS", supportOS}, {"Date", "20261213"}, {"VerType", "2"},
          {"ForceRunning", force}};
}

// The list comes out in reverse of the document: the package is written first and ends up last.
// DownloadUpdateFiles walks the list from the head and so fetches the package after all the other
// files, leaving strPackagePath on it.
TEST(UpdateDocument, ListsTheFilesHeadFirstWithThePackageLast) {
  ParsedUpdate parsed;
  Parse(UpdateXml(Keys("1.2.3.5"), {Of("\\Setup.exe", kPackage), Of("\\Data\\Res.dat", kData), Of("\\Readme.txt", "r")}),
        parsed);
  EXPECT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.info.nSupportOS, 1);
  EXPECT_EQ(parsed.info.nDate, 20261213);
  EXPECT_EQ(parsed.info.nVerType, 2);
  EXPECT_EQ(parsed.info.nForceRunning, 1);
  EXPECT_EQ(parsed.info.nCount, 3);
  EXPECT_EQ(ListNames(parsed.info), (std::vector<std::string>{"\\Readme.txt", "\\Data\\Res.dat", "\\Setup.exe"}));
  const UpdateFileRecord* last = parsed.info.pFileList->pNext->pNext;
  EXPECT_EQ(std::string(last->szMD5), Md5(kPackage));
  EXPECT_EQ(last->nSize, static_cast<int>(kPackage.size()));
}

TEST(UpdateDocument, DecidesWhetherTheUpdateApplies) {
  const std::vector<Listed> files = {Of("\\Setup.exe", kPackage)};
  struct Case {
    const char* what;
    std::string xml;
    int result;
  } cases[] = {
      {"newer, SupportOS 1", UpdateXml(Keys("1.2.3.5"), files), 1},
      {"same version", UpdateXml(Keys("1.2.3.4"), files), 0},
      {"older in b, newer in d", UpdateXml(Keys("1.1.3.9"), files), 0},
      {"6 characters", UpdateXml(Keys("2.0.01"), files), 0},
      {"three numbers", UpdateXml(Keys("2.0.0001"), files), 0},
      {"a part over 65535", UpdateXml(Keys("1.2.3.70000"), files), 0},
      {"SupportOS 0", UpdateXml(Keys("1.2.3.5", "0"), files), 0},
      {"SupportOS 2", UpdateXml(Keys("1.2.3.5", "2"), files), 0},
      {"SupportOS missing", UpdateXml({{"Version", "1.2.3.5"}}, files), 0},
      {"no files", UpdateXml(Keys("1.2.3.5"), {}), 0},
      {"package name leaves the folder", UpdateXml(Keys("1.2.3.5"), {Of("\\..\\Setup.exe", kPackage)}), 0},
      {"not XML", "this is no document", 0},
  };
  for (const Case& c : cases) {
    ParsedUpdate parsed;
    Parse(c.xml, parsed);
    // The case's description is printed on failure, as all cases share this line.
    EXPECT_EQ(parsed.result, c.result) << c.what;
  }
  // Without an installed version there is nothing to compare with.
  testkit::TempDir dir;
  UpdateInfo info;
  EXPECT_EQ(ParseUpdateXml(Wide(dir.Write("Update.xml", UpdateXml(Keys("1.2.3.5"), files))), nullptr, info), 0);
  // A missing document is no update.
  EXPECT_EQ(ParseUpdateXml(Wide(dir.path() + "/Missing.xml"), nullptr, info), 0);
  EXPECT_EQ(info.pFileList, nullptr);
}

// Of the seven entries, the second to fourth are skipped for their names: a parent folder, a drive
// letter and a doubled backslash. The sixth has no size and ends the reading, so the seventh is
// never reached although its name is good. Setup.exe and Good.dat remain, in reverse order.
TEST(UpdateDocument, TheFirstEmptyValueEndsTheListAndBadNamesAreDropped) {
  ParsedUpdate parsed;
  Parse(UpdateXml(Keys("1.2.3.5"),
                  {Of("\\Setup.exe", kPackage), Of("\\..\\Evil.exe", "e"), Of("\\C:\\Evil.exe", "e"),
                   Of("\\Data\\\\Twice.dat", "t"), Of("\\Data\\Good.dat", kData), {"\\NoSize.dat", Md5("n"), ""},
                   Of("\\AfterTheEnd.dat", "a")},
                  "7"),
        parsed);
  EXPECT_EQ(parsed.result, 1);
  EXPECT_EQ(ListNames(parsed.info), (std::vector<std::string>{"\\Data\\Good.dat", "\\Setup.exe"}));
  // A count past the listed entries ends at the first missing one as well.
  ParsedUpdate counted;
  // The count says 5 with one entry present; reading must stop after that one without adding blank
  // records.
  Parse(UpdateXml(Keys("1.2.3.5"), {Of("\\Setup.exe", kPackage)}, "5"), counted);
  EXPECT_EQ(ListNames(counted.info), (std::vector<std::string>{"\\Setup.exe"}));
}

// Parses three documents into the same result. The second list must not be appended to the first,
// and the third, refused because its version equals the installed one, must clear the list as
// well.
TEST(UpdateDocument, ANewCheckReplacesTheList) {
  ParsedUpdate parsed;
  Parse(UpdateXml(Keys("1.2.3.5"), {Of("\\Setup.exe", kPackage), Of("\\Old.dat", "o")}), parsed);
  Parse(UpdateXml(Keys("1.2.3.6"), {Of("\\Setup2.exe", kPackage)}), parsed);
  EXPECT_EQ(ListNames(parsed.info), (std::vector<std::string>{"\\Setup2.exe"}));
  Parse(UpdateXml(Keys("1.2.3.4"), {Of("\\Setup3.exe", kPackage)}), parsed);
  EXPECT_EQ(parsed.result, 0);
  EXPECT_TRUE(ListNames(parsed.info).empty());
}

// A name may start with one backslash or none, and backslashes separate its folders. Empty parts,
// parts of one or two dots, drive letters, forward slashes and a tab are refused, because the name
// is later joined to a local folder and must not lead out of it.
TEST(ListedNames, PlainNamesOnly) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"\\Setup.exe", true},   {"Setup.exe", true},     {"\\Data\\Res.dat", true}, {"\\a b\\c.d", true},
      {"", false},             {"\\", false},           {"\\\\Setup.exe", false},  {"\\Data\\", false},
      {"\\..\\x", false},      {"\\Data\\..\\x", false}, {"\\.\\x", false},        {"C:\\x", false},
      {"\\C:x", false},        {"/etc/passwd", false},  {"\\a/../b", false},       {"\\a\tb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainListedName(c.name), c.plain) << c.name;
  // Every character here is allowed, so it is the length of 301 alone that gets the name refused.
  EXPECT_FALSE(IsPlainListedName("\\" + std::string(300, 'a')));
}

// Folder and name are joined by exactly one slash, whether the folder ends in one, the name starts
// with a backslash, or neither. Backslashes inside the name turn into slashes.
TEST(ListedNames, PathsAndAddresses) {
  EXPECT_EQ(ListedLocalPath(L"/tmp/ovelle", "\\Data\\Res.dat"), L"/tmp/ovelle/Data/Res.dat");
  EXPECT_EQ(ListedLocalPath(L"/tmp/ovelle/", "Setup.exe"), L"/tmp/ovelle/Setup.exe");
  EXPECT_EQ(ListedUrl(L"http://h:1/update/Running", "\\Data\\Res.dat"), L"http://h:1/update/Running/Data/Res.dat");
  EXPECT_EQ(ListedUrl(L"http://h:1/update/Resource/", "Base.dat"), L"http://h:1/update/Resource/Base.dat");
}

// Only a dot after the last separator starts an extension: /p.d/Res becomes /p.d/Res.db, not
// /p.db. With several dots the last one counts, so a.b.zip becomes a.b.db, and a lone trailing dot
// is not doubled.
TEST(ListedNames, DatabaseExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* db;
  } cases[] = {
      {L"/p/Res.dat", L"/p/Res.db"},       {L"\\Res.db", L"\\Res.db"},        {L"/p/a.b.zip", L"/p/a.b.db"},
      {L"/p/Res.", L"/p/Res.db"},          {L"/p/Res", L"/p/Res.db"},         {L"/p.d/Res", L"/p.d/Res.db"},
      {L"\\p.d\\Res", L"\\p.d\\Res.db"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceExtensionWithDb(c.path), c.db);
}

// A digest is exactly 32 lower-case hexadecimal characters. Upper case is refused because digests
// are compared as plain text with computed ones, which are lower case.
TEST(ListedNames, DigestTexts) {
  const std::string good = Md5("x");
  EXPECT_TRUE(IsDigestText(good));
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // One bad text for each rule: upper case, 31 characters, 33 characters, a letter beyond f, and
  // nothing at all. The upper-case one differs from the good one only because this digest contains
  // letters.
  for (const std::string& bad : {upper, good.substr(0, 31), good + "0", std::string(32, 'g'), std::string()}) {
    EXPECT_FALSE(IsDigestText(bad)) << bad;
  }
  testkit::TempDir dir;
  const std::wstring file = Wide(dir.Write("x.bin", "x"));
  EXPECT_TRUE(FileMatchesDigest(file, good));
  EXPECT_FALSE(FileMatchesDigest(file, upper));
  EXPECT_FALSE(FileMatchesDigest(Wide(dir.path() + "/missing"), good));
  EXPECT_FALSE(FileMatchesDigest(Wide(dir.path() + "/missing"), ""));
}

// Current and Sub\Deep match their installed .db files and are left out. Stale has other bytes and
// Missing has no file, so both are listed, in document order, unlike the update list. Outside is
// dropped for its name, and the entry without a digest ends the reading before Late.
TEST(ResourceDocument, ListsTheStaleDatabasesInOrder) {
  testkit::TempDir program;
  program.Write("Current.db", "current");
  program.Write("Stale.db", "old content");
  program.Write("Sub/Deep.db", "deep");
  const std::string xml = UpdateXml({{"SupportOS", "1"}},
                                    {Of("\\Current.dat", "current"), Of("\\Stale.dat", "new content"),
                                     Of("\\Missing.dat", "m"), Of("\\..\\Outside.dat", "o"),
                                     Of("\\Sub\\Deep.dat", "deep"), {"\\Upper.dat", "", "3"}, Of("\\Late.dat", "l")},
                                    "7");
  testkit::TempDir cache;
  const std::wstring doc = Wide(cache.Write("Update.xml", xml));
  // Starts with one blank record, so a parser that only appended would give three instead of two.
  std::vector<UpdateFileRecord> records(1);
  EXPECT_TRUE(ParseResourceList(doc, program.wpath(), records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].szFileName, "\\Stale.dat");
  EXPECT_EQ(std::string(records[0].szMD5), Md5("new content"));
  EXPECT_STREQ(records[1].szFileName, "\\Missing.dat");

  // Everything current: nothing to fetch.
  const std::wstring current =
      Wide(cache.Write("Current.xml", UpdateXml({{"SupportOS", "1"}}, {Of("\\Current.dat", "current")})));
  // The two records from the first call must be gone: a caller that fetched them again would
  // download files that are already current.
  EXPECT_FALSE(ParseResourceList(current, program.wpath(), records));
  EXPECT_TRUE(records.empty());
  // SupportOS other than 1, or no document: nothing.
  const std::wstring unsupported =
      Wide(cache.Write("Other.xml", UpdateXml({{"SupportOS", "0"}}, {Of("\\Missing.dat", "m")})));
  EXPECT_FALSE(ParseResourceList(unsupported, program.wpath(), records));
  EXPECT_FALSE(ParseResourceList(Wide(cache.path() + "/none.xml"), program.wpath(), records));
  EXPECT_TRUE(records.empty());
}

// Update and database documents from a hostile server, nested past the
// parser's stack in every form a simple reading misses, after a document
// that would otherwise apply: refused whole, never a crash at Monitor's start.
TEST(ResourceDocument, DocumentsNestedPastTheParserAreRefusedWhole) {
  testkit::TempDir program;
  testkit::TempDir cache;
  const std::string update = UpdateXml(Keys("1.2.3.5"), {Of("\\Setup.exe", kPackage)});
  const std::string resources = UpdateXml({{"SupportOS", "1"}}, {Of("\\Missing.dat", "m")});
  // The deep part follows a complete, valid document, so a parser that kept what it had read up to
  // that point would report an update here.
  for (const testkit::DeepXml& form : testkit::DeepXmlForms()) {
    SCOPED_TRACE(form.what);
    ParsedUpdate parsed;
    Parse(update + form.text, parsed);
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.info.pFileList, nullptr);
    std::vector<UpdateFileRecord> records(1);
    EXPECT_FALSE(ParseResourceList(Wide(cache.Write("Update.xml", resources + form.text)), program.wpath(), records));
    EXPECT_TRUE(records.empty());
  }
  // The same documents without the deep part apply.
  ParsedUpdate parsed;
  // Shows that the deep part alone caused the refusals above; otherwise a fault in the base
  // documents would make them pass for the wrong reason.
  Parse(update, parsed);
  EXPECT_EQ(parsed.result, 1);
  std::vector<UpdateFileRecord> records;
  EXPECT_TRUE(ParseResourceList(Wide(cache.Write("Update.xml", resources)), program.wpath(), records));
}

// The document lists .dat names while the program folder holds .db files, so each lookup goes
// through the changed extension. A file that exists with other bytes counts as not current.
TEST(ResourceDocument, InstalledCopyMustExistAndMatch) {
  testkit::TempDir program;
  program.Write("Base.db", "base");
  EXPECT_TRUE(IsResourceCurrent(program.wpath(), "\\Base.dat", Md5("base")));
  EXPECT_FALSE(IsResourceCurrent(program.wpath(), "\\Base.dat", Md5("other")));
  EXPECT_FALSE(IsResourceCurrent(program.wpath(), "\\Missing.dat", Md5("base")));
  // The folder itself is no database.
  std::filesystem::create_directories(program.path() + "/Folder.db");
  EXPECT_FALSE(IsResourceCurrent(program.wpath(), "\\Folder.dat", Md5("")));
}

// The folder is filled step by step: empty, one of two files, both but with wrong package bytes,
// then both right. Only the last state needs no download, so presence alone is not enough and
// every file's content counts.
TEST(UpdateFolder, CompleteFilesNeedNoDownloadAndLeaveThePackagePath) {
  ParsedUpdate parsed;
  Parse(UpdateXml(Keys("1.2.3.5"), {Of("\\Setup.exe", kPackage), Of("\\Data\\Res.dat", kData)}), parsed);
  ASSERT_EQ(parsed.result, 1);
  testkit::TempDir folder;
  EXPECT_TRUE(UpdateDownloadNeeded(parsed.info, folder.wpath()));
  folder.Write("Data/Res.dat", kData);
  EXPECT_TRUE(UpdateDownloadNeeded(parsed.info, folder.wpath()));
  folder.Write("Setup.exe", "a package with other bytes");
  EXPECT_TRUE(UpdateDownloadNeeded(parsed.info, folder.wpath()));
  const std::string package = folder.Write("Setup.exe", kPackage);
  EXPECT_FALSE(UpdateDownloadNeeded(parsed.info, folder.wpath()));
  // With nothing to download, DownloadUpdateFiles need not run, so the check itself has to leave
  // the package path for whoever starts the package.
  EXPECT_EQ(std::wstring(parsed.info.strPackagePath.GetString()), Wide(package));
}

}  // namespace
