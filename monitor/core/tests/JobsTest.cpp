/*
 * Runs the update check, the download and the database install against an HTTP server held by the
 * fixture, with temporary folders standing for the cache, the download and the program.
 * CheckUpdate fills the fixture's info, and DownloadUpdateFiles and UpdateDownloadNeeded then read
 * it, so a successful check has to come first. The database tests do without info: their records
 * pass from ParseResourceList through FetchResourceFiles to InstallResourceFiles.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "MonitorFixtures.h"
#include "monitor/UpdateFiles.h"
#include "monitor/UpdateJobs.h"
#include "testkit/HttpServer.h"

namespace {

using namespace monitortest;
using Response = testkit::HttpServer::Response;
namespace fs = std::filesystem;

const std::string kJobsPackage = "#!/bin/sh\necho the package\n";
const std::string kJobsData = "update data, version two";

Response JobBody(std::string body, int status = 200) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

FileVersion Installed() {
  FileVersion v;
  v.part[0] = 1;
  return v;
}

std::vector<std::pair<std::string, std::string>> Offer(const std::string& version) {
  return {{"Version", version}, {"SupportOS", "1"}, {"ForceRunning", "1"}};
}

struct JobsTest : ::testing::Test {
  testkit::HttpServer server;
  testkit::TempDir cache;
  // The slashes are doubled on purpose: the tests serve "/update/Running/...", so a request finds
  // its file only if the doubled slashes are reduced to one on the way.
  std::wstring Running() { return Wide(server.Root() + "//update//Running"); }
  std::wstring Document() { return cache.wpath() + L"Update.xml"; }
  void TearDown() override {
    // The fixture owns the linked list that CheckUpdate hangs on info, so it is freed here
    // whichever way the test ended.
    FreeUpdateList(info.pFileList);
    for (const auto& request : server.Requests()) EXPECT_EQ(request.Header("user-agent"), "Testing") << request.path;
  }
  UpdateInfo info;
};

TEST_F(JobsTest, TheCheckReadsTheOfferAndSumsTheFilesItCanReach) {
  // Gone.dat is listed but never served, so its length cannot be asked.
  server.Serve("/update/Running/Update.xml",
               JobBody(UpdateXml(Offer("1.0.0.1"),
                              {Of("\\Setup.sh", kJobsPackage), Of("\\Data\\Res.dat", kJobsData), Of("\\Gone.dat", "g")})));
  server.Serve("/update/Running/Setup.sh", JobBody(kJobsPackage));
  server.Serve("/update/Running/Data/Res.dat", JobBody(kJobsData));
  const FileVersion installed = Installed();
  EXPECT_EQ(CheckUpdate(info, Running(), Document(), &installed, nullptr), 1);
  EXPECT_EQ(info.nForceRunning, 1);
  // 27 bytes of package and 24 of data make 51; the one byte listed for Gone.dat is left out.
  EXPECT_EQ(info.dwTotalSize, kJobsPackage.size() + kJobsData.size());
  // The list runs in reverse document order, and the unreachable file stays in it although it adds
  // nothing to the sum.
  EXPECT_EQ(ListNames(info), (std::vector<std::string>{"\\Gone.dat", "\\Data\\Res.dat", "\\Setup.sh"}));
  EXPECT_TRUE(fs::exists(cache.path() + "/Update.xml"));
}

TEST_F(JobsTest, NoDocumentIsNoUpdateAndKeepsTheSavedOne) {
  // The saved document is itself a valid, newer offer, so a check that fell back on it would
  // return 1 instead of 0.
  const std::string saved = cache.Write("Update.xml", UpdateXml(Offer("1.0.0.1"), {Of("\\Setup.sh", kJobsPackage)}));
  const FileVersion installed = Installed();
  // 404, a document cut short, no server.
  EXPECT_EQ(CheckUpdate(info, Running(), Document(), &installed, nullptr), 0);
  Response cut = JobBody(UpdateXml(Offer("1.0.0.1"), {Of("\\Setup.sh", kJobsPackage)}));
  cut.cutAfter = 40;
  server.Serve("/update/Running/Update.xml", cut);
  EXPECT_EQ(CheckUpdate(info, Running(), Document(), &installed, nullptr), 0);
  const std::wstring nobody = Wide("http://127.0.0.1:" + std::to_string(testkit::FreePort()) + "/update/Running");
  EXPECT_EQ(CheckUpdate(info, nobody, Document(), &installed, nullptr), 0);
  // Byte equality shows that none of the three failures overwrote the saved document, not even the
  // partial one; the file count below rules out a leftover beside it.
  EXPECT_EQ(testkit::ReadFileBytes(saved), UpdateXml(Offer("1.0.0.1"), {Of("\\Setup.sh", kJobsPackage)}));
  EXPECT_EQ(ListNames(info), std::vector<std::string>{});
  EXPECT_EQ(FilesIn(cache.path()).size(), 1u);
}

TEST_F(JobsTest, UpdateFilesArriveVerifiedAndThePackageComesLast) {
  // The package stands first in the document, but the list is reversed, so its entry follows the
  // data file's.
  server.Serve("/update/Running/Update.xml",
               JobBody(UpdateXml(Offer("1.0.0.1"), {Of("\\Setup.sh", kJobsPackage), Of("\\Data\\Res.dat", kJobsData)})));
  server.Serve("/update/Running/Setup.sh", JobBody(kJobsPackage));
  server.Serve("/update/Running/Data/Res.dat", JobBody(kJobsData));
  const FileVersion installed = Installed();
  ASSERT_EQ(CheckUpdate(info, Running(), Document(), &installed, nullptr), 1);
  testkit::TempDir download;
  std::vector<int> shown;
  // Starts as TRUE so that the check for FALSE below proves the download wrote the flag.
  BOOL stopped = TRUE;
  EXPECT_TRUE(DownloadUpdateFiles(info, Running(), download.wpath(), nullptr, &stopped,
                                  [&](int percent) { shown.push_back(percent); }));
  EXPECT_FALSE(stopped);
  EXPECT_EQ(testkit::ReadFileBytes(download.path() + "/Setup.sh"), kJobsPackage);
  EXPECT_EQ(testkit::ReadFileBytes(download.path() + "/Data/Res.dat"), kJobsData);
  EXPECT_EQ(std::wstring(info.strPackagePath.GetString()), Wide(download.path() + "/Setup.sh"));
  // Progress is reported once per file here, and the last report has to be exactly 100.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.back(), 100);
  EXPECT_FALSE(UpdateDownloadNeeded(info, download.wpath()));
}

TEST_F(JobsTest, APackageThatNeverMatchesStopsTheDownload) {
  // Setup.sh is again listed first, so finding Res.dat in the folder after the failure shows that
  // the data file was fetched before the package.
  server.Serve("/update/Running/Update.xml",
               JobBody(UpdateXml(Offer("1.0.0.1"), {Of("\\Setup.sh", kJobsPackage), Of("\\Res.dat", kJobsData)})));
  // This body differs from the listed one in length (30 bytes against 27) and in digest, so no
  // attempt can succeed.
  server.Serve("/update/Running/Setup.sh", JobBody("#!/bin/sh\necho something else\n"));
  server.Serve("/update/Running/Res.dat", JobBody(kJobsData));
  const FileVersion installed = Installed();
  ASSERT_EQ(CheckUpdate(info, Running(), Document(), &installed, nullptr), 1);
  testkit::TempDir download;
  BOOL stopped = TRUE;
  EXPECT_FALSE(DownloadUpdateFiles(info, Running(), download.wpath(), nullptr, &stopped, nullptr));
  // Running out of attempts is a failure, not a stop: the result is FALSE and the flag is FALSE
  // too, which lets a caller tell the two apart.
  EXPECT_FALSE(stopped);
  EXPECT_FALSE(fs::exists(download.path() + "/Setup.sh"));
  EXPECT_EQ(FilesIn(download.path()), std::vector<std::string>{"Res.dat"});
  size_t tries = 0;
  for (const auto& request : server.Requests()) tries += request.path == "/update/Running/Setup.sh" ? 1 : 0;
  EXPECT_EQ(tries, 1u + kDownloadAttempts);  // the check asked its length once
  EXPECT_TRUE(UpdateDownloadNeeded(info, download.wpath()));

  // A stop before the first file: stopped, nothing fetched.
  HANDLE stop = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  testkit::TempDir other;
  // The event is manual-reset and created signalled, so the stop is already set when the download
  // begins.
  EXPECT_FALSE(DownloadUpdateFiles(info, Running(), other.wpath(), stop, &stopped, nullptr));
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(FilesIn(other.path()).empty());
  CloseHandle(stop);
}

TEST_F(JobsTest, OnlyVerifiedDatabasesAreInstalledAndByRename) {
  testkit::TempDir program;
  program.Write("Current.db", "current");
  const std::string stale = program.Write("Stale.db", "old stale");
  program.Write("Wrong.db", "old wrong");
  // The document lists .dat names while the program folder holds .db files; the digest of each
  // listed file is compared with the .db of the same name.
  const std::string resources = UpdateXml({{"SupportOS", "1"}},
                                          {Of("\\Current.dat", "current"), Of("\\Stale.dat", "new stale"),
                                           Of("\\Wrong.dat", "new wrong"), Of("\\Sub\\Fresh.dat", "fresh")});
  server.Serve("/update/Resource/Update.xml", JobBody(resources));
  server.Serve("/update/Resource/Stale.dat", JobBody("new stale"));
  // Same length as the listed "new wrong", so the size cannot give it away and the digest has to.
  server.Serve("/update/Resource/Wrong.dat", JobBody("new WRONG"));
  server.Serve("/update/Resource/Sub/Fresh.dat", JobBody("fresh"));
  // A stale copy of Wrong left in the cache by an earlier run is not installed either.
  cache.Write("Wrong.db", "an earlier run's bytes");

  // Mixed slashes, a backslash and a trailing separator must still lead to "/update/Resource/".
  const std::wstring resourceUrl = Wide(server.Root() + "//update\\Resource\\");
  // ParseResourceList reads the document from disk, so it must be saved first.
  ASSERT_TRUE(SaveUpdateDocument(ListedUrl(resourceUrl, "Update.xml"), Document(), kResourceDocumentChunk, 0, nullptr));
  std::vector<UpdateFileRecord> records;
  ASSERT_TRUE(ParseResourceList(Document(), program.wpath(), records));
  // Four files are listed, but Current.db already has the listed digest and needs no record.
  ASSERT_EQ(records.size(), 3u);

  EXPECT_EQ(FetchResourceFiles(records, resourceUrl, cache.wpath(), nullptr), 2);
  // The main program reads the old database while it is replaced.
  const int reader = open(stale.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(InstallResourceFiles(records, cache.wpath(), program.wpath()), 2);
  char old[32] = {};
  // The open descriptor still reads the replaced file's contents, which holds when a new file is
  // renamed over the name. Writing in place would show "new stale" here, also 9 bytes, so the text
  // comparison is what tells them apart.
  EXPECT_EQ(pread(reader, old, sizeof old, 0), 9);
  EXPECT_STREQ(old, "old stale");
  close(reader);

  EXPECT_EQ(testkit::ReadFileBytes(stale), "new stale");
  EXPECT_EQ(testkit::ReadFileBytes(program.path() + "/Sub/Fresh.db"), "fresh");
  EXPECT_EQ(testkit::ReadFileBytes(program.path() + "/Wrong.db"), "old wrong");
  EXPECT_EQ(FilesIn(program.path()), (std::vector<std::string>{"Current.db", "Stale.db", "Sub/Fresh.db", "Wrong.db"}));
  // Only the database that never matched is still stale.
  EXPECT_TRUE(ParseResourceList(Document(), program.wpath(), records));
  // The vector still held three records before this call, so a size of one also shows that parsing
  // replaces its contents instead of appending.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].szFileName, "\\Wrong.dat");
}

TEST_F(JobsTest, AFailedInstallLeavesTheOldDatabaseWhole) {
  testkit::TempDir program;
  const std::string base = program.Write("Base.db", "old base");
  cache.Write("Base.db", "new base");
  // The copy's temporary place is taken, so the copy fails.
  fs::create_directories(program.path() + "/Base.db.~new/x");
  // The record matches the cached file in digest and size (8 bytes), which leaves the blocked copy
  // as the reason for the count of 0.
  std::vector<UpdateFileRecord> records(1);
  std::snprintf(records[0].szFileName, sizeof records[0].szFileName, "\\Base.dat");
  std::snprintf(records[0].szMD5, sizeof records[0].szMD5, "%s", Md5("new base").c_str());
  records[0].nSize = 8;
  EXPECT_EQ(InstallResourceFiles(records, cache.wpath(), program.wpath()), 0);
  EXPECT_EQ(testkit::ReadFileBytes(base), "old base");
}

}  // namespace
