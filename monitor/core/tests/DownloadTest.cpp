/*
 * Runs DownloadFile, RecordChecksumFailure and DeleteFolderTree against a local HTTP server and
 * temporary folders. Most tests serve a body, call DownloadFile with a digest and size that do or
 * do not fit, and then look at four things: the target file, leftovers in the folder, the number
 * of requests and the checksum log. The fixture points the cache folder at a temporary one, so the
 * log starts out empty for each test. Retry pauses are shortened through DownloadProgress where a
 * test goes through failing tries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "MonitorFixtures.h"
#include "inet/WinInet.h"
#include "monitor/MonitorFolders.h"
#include "monitor/UpdateFiles.h"
#include "testkit/HttpServer.h"
#include "testkit/ScopedEnv.h"

namespace {

using namespace monitortest;
using Response = testkit::HttpServer::Response;
namespace fs = std::filesystem;

// 18 bytes long; the log texts expected further down contain that number.
const std::string kBody = "the package, whole";

// With withLength false the answer carries no Content-Length, which leaves DownloadFile with only
// the listed size to judge the body by.
Response DownloadBody(std::string body, int status = 200, bool withLength = true) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.withLength = withLength;
  return r;
}

// Counts everything since the server started, so a test that reuses a path must subtract the
// earlier count.
size_t RequestsFor(const testkit::HttpServer& server, const std::string& path) {
  size_t n = 0;
  for (const auto& request : server.Requests()) n += request.path == path ? 1 : 0;
  return n;
}

// The lines of a text file, in order.
std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(testkit::ReadFileBytes(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The order of the members matters: cacheEnv takes its value from cache, so cache has to be
// constructed before it, and it is destroyed after it.
struct DownloadFileTest : ::testing::Test {
  testkit::HttpServer server;
  testkit::TempDir dir;
  // The scratch folder, where the checksum log is kept.
  testkit::TempDir cache;
  testkit::ScopedEnv cacheEnv{"XDG_CACHE_HOME", cache.path().c_str()};
  std::wstring Url(const std::string& path) { return Wide(server.Root() + path); }
  std::string LogPath() const { return cache.path() + "/Ovelle/Checksum.log"; }
  std::vector<std::string> Log() const { return LinesOf(LogPath()); }
};

// The counter starts at 100, as if an earlier file of the job were done. The total is 100 + 2 * 18
// = 136 and the counter ends at 118, so the last percentage shown is 86, the fraction being cut
// off.
TEST_F(DownloadFileTest, AVerifiedFileReplacesTheOldOneAndCountsItsBytes) {
  server.Serve("/update/Running/Sub/Setup.exe", DownloadBody(kBody));
  dir.Write("Sub/Setup.exe", "an old package");
  DWORD running = 100;
  std::vector<int> shown;
  DownloadProgress progress;
  progress.total = 100 + static_cast<DWORD>(kBody.size()) * 2;
  progress.running = &running;
  progress.show = [&](int percent) { shown.push_back(percent); };
  EXPECT_TRUE(DownloadFile(Url("/update/Running/Sub/Setup.exe"), Wide(dir.path() + "/Sub/Setup.exe"), Md5(kBody),
                           static_cast<DWORD>(kBody.size()), nullptr, &progress));
  EXPECT_EQ(testkit::ReadFileBytes(dir.path() + "/Sub/Setup.exe"), kBody);
  // Also shows that the temporary file beside the target was renamed and not left behind.
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"Sub/Setup.exe"}));
  EXPECT_EQ(running, 100 + kBody.size());
  EXPECT_FALSE(fs::exists(LogPath())) << "a verified file is no failure";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), static_cast<int>(float(running) / float(progress.total) * 100.0f));
  // Every request names itself "Testing".
  for (const auto& request : server.Requests()) EXPECT_EQ(request.Header("user-agent"), "Testing");
}

// A null progress is allowed; DownloadFile then uses its built-in pauses and reports nothing.
TEST_F(DownloadFileTest, MakesTheMissingFolders) {
  server.Serve("/f", DownloadBody(kBody));
  const std::string target = dir.path() + "/a/b/c/File.dat";
  EXPECT_TRUE(DownloadFile(Url("/f"), Wide(target), Md5(kBody), static_cast<DWORD>(kBody.size()), nullptr, nullptr));
  EXPECT_EQ(testkit::ReadFileBytes(target), kBody);
}

// Each case fails for one reason. The 404 page has exactly the listed digest and size, so only the
// status refuses it, and it leaves no log line because the body is never read. The "shorter" cases
// have the right digest and a complete body, so only the comparison with the listed 19 bytes
// refuses them.
TEST_F(DownloadFileTest, AFileThatNeverMatchesIsTriedThreeTimesAndReplacesNothing) {
  const DWORD size = static_cast<DWORD>(kBody.size());
  // As long as kBody, so the size check passes and only the digest can tell the two apart.
  const std::string other = "other bytes!!!!!!!";
  struct Case {
    const char* what;
    Response response;
    std::string digest;
    DWORD size;
    bool oldFile;  // an installed file at the final name, which must stay
    std::string logged;  // what each try adds to the checksum log after the address; empty: nothing
  } cases[] = {
      {"wrong digest", DownloadBody(other), Md5(kBody), size, false,
       "expected " + Md5(kBody) + " (18 bytes) got " + Md5(other) + " (18 bytes)"},
      {"wrong digest over a file", DownloadBody(other), Md5(kBody), size, true,
       "expected " + Md5(kBody) + " (18 bytes) got " + Md5(other) + " (18 bytes)"},
      {"404", DownloadBody("not here", 404), Md5("not here"), 8, true, ""},
      {"shorter than listed", DownloadBody(kBody), Md5(kBody), size + 1, true,
       "expected " + Md5(kBody) + " (19 bytes) got " + Md5(kBody) + " (18 bytes)"},
      {"no length, shorter than listed", DownloadBody(kBody, 200, false), Md5(kBody), size + 1, true,
       "expected " + Md5(kBody) + " (19 bytes) got " + Md5(kBody) + " (18 bytes)"},
  };
  ASSERT_EQ(size, 18u);
  std::vector<std::string> left;
  int n = 0;
  for (Case& c : cases) {
    // Each case counts the log lines of its own tries, so the lines of the previous case must go.
    fs::remove(LogPath());
    const std::string name = "File" + std::to_string(n++);
    server.Serve("/" + name, c.response);
    const std::string target = dir.path() + "/" + name;
    if (c.oldFile) {
      dir.Write(name, "the installed file");
      left.push_back(name);
    }
    // A start other than zero shows that a failed try restores the earlier value and does not
    // simply clear the counter.
    DWORD running = 7;
    DownloadProgress progress;
    progress.total = 1000;
    progress.running = &running;
    progress.retryPauseMs = 10;  // the real pause is tried by the update jobs' tests
    EXPECT_FALSE(DownloadFile(Url("/" + name), Wide(target), c.digest, c.size, nullptr, &progress)) << c.what;
    if (c.oldFile) {
      EXPECT_EQ(testkit::ReadFileBytes(target), "the installed file") << c.what;
    } else {
      EXPECT_FALSE(fs::exists(target)) << c.what;
    }
    EXPECT_EQ(RequestsFor(server, "/" + name), static_cast<size_t>(kDownloadAttempts)) << c.what;
    EXPECT_EQ(running, 7u) << c.what << ": failed tries are not progress";
    // One line per failed try: the local time, the address, the listed and
    // the received digest and size.
    const std::vector<std::string> log = Log();
    EXPECT_EQ(log.size(), c.logged.empty() ? 0u : static_cast<size_t>(kDownloadAttempts)) << c.what;
    // The part after the address is only captured here and compared as plain text below, since its
    // parentheses would mean something else in a pattern.
    const std::regex line("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d " + server.Root() + "/" + name + " (.*)");
    for (const std::string& entry : log) {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(entry, parts, line)) << c.what << ": " << entry;
      EXPECT_EQ(parts[1].str(), c.logged) << c.what;
    }
  }
  // File1 to File4 had an installed file and keep it. File0 had none and must not appear, nor may
  // any temporary file.
  EXPECT_EQ(FilesIn(dir.path()), left);
}

TEST_F(DownloadFileTest, AServerSendingTooMuchOrTooSlowlyFailsEachTryByItsLimits) {
  // A package listed at 2950 bytes: the server sends 24 MB, or trickles the
  // right bytes so slowly that only the deadline (shortened here) ends it.
  const std::string listed(2950, 'p');
  // The body repeats the listed byte, so its first 2950 bytes would match the digest. A download
  // that cut the body at the limit and accepted the rest would wrongly succeed.
  Response huge = DownloadBody(std::string(1000, 'p'));
  huge.repeat = 24000;
  Response trickle = DownloadBody(listed);
  trickle.trickleMs = 20;
  struct Case {
    const char* what;
    Response response;
  } cases[] = {{"too much", huge}, {"too slowly", trickle}};
  // The deadline outlives this test and has to be put back at the end. The checks in between are
  // EXPECTs for that reason too: an ASSERT would return before the reset.
  InternetSetDeadlineForTesting(400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.Serve("/Setup.exe", c.response);
    const std::string target = dir.path() + "/Setup.exe";
    DWORD running = 0;
    DWORD peak = 0;
    DownloadProgress progress;
    // The total must not be 0, or ShowPercent returns before calling show and the peak is never
    // taken.
    progress.total = 1u << 30;
    progress.running = &running;
    progress.pauseMs = 0;
    progress.retryPauseMs = 10;
    // DownloadFile puts the counter back after each failed try, so its highest value can only be
    // caught while the download runs. The callback therefore reads the counter itself and ignores
    // the percentage.
    progress.show = [&](int) { peak = std::max(peak, running); };
    // Both cases use the same path, so the second would otherwise count the first one's requests
    // too.
    const size_t before = RequestsFor(server, "/Setup.exe");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DownloadFile(Url("/Setup.exe"), Wide(target), Md5(listed), static_cast<DWORD>(listed.size()),
                              nullptr, &progress));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(RequestsFor(server, "/Setup.exe") - before, static_cast<size_t>(kDownloadAttempts));
    // No try took in more than the listed bytes, and nothing is left.
    EXPECT_GT(peak, 0u);
    // Failing is not enough: a try that took in all 24 MB before refusing it would fail as well,
    // but only after filling the disk.
    EXPECT_LE(peak, listed.size());
    EXPECT_TRUE(FilesIn(dir.path()).empty());
  }
  InternetSetDeadlineForTesting(0);
}

// One request is enough: a missing length is no reason to retry when the size and digest fit.
TEST_F(DownloadFileTest, WithoutALengthTheListedSizeDecides) {
  server.Serve("/nolength", DownloadBody(kBody, 200, false));
  const std::string target = dir.path() + "/File.dat";
  EXPECT_TRUE(
      DownloadFile(Url("/nolength"), Wide(target), Md5(kBody), static_cast<DWORD>(kBody.size()), nullptr, nullptr));
  EXPECT_EQ(testkit::ReadFileBytes(target), kBody);
  EXPECT_EQ(RequestsFor(server, "/nolength"), 1u);
}

// The upper-case digest is turned away before a session is opened, hence no request at all. The
// second half uses a port where nobody listens, so every try fails on opening the address, before
// a temporary file is made.
TEST_F(DownloadFileTest, NoDigestOrNoServerFetchesNothing) {
  server.Serve("/f", DownloadBody(kBody));
  std::string upper = Md5(kBody);
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(
      DownloadFile(Url("/f"), Wide(dir.path() + "/f"), upper, static_cast<DWORD>(kBody.size()), nullptr, nullptr));
  EXPECT_EQ(RequestsFor(server, "/f"), 0u);
  const std::wstring nobody = Wide("http://127.0.0.1:" + std::to_string(testkit::FreePort()) + "/f");
  DownloadProgress quick;
  quick.retryPauseMs = 10;
  EXPECT_FALSE(DownloadFile(nobody, Wide(dir.path() + "/g"), Md5(kBody), static_cast<DWORD>(kBody.size()), nullptr,
                            &quick));
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST_F(DownloadFileTest, AStopEndsTheRetries) {
  server.Serve("/bad", DownloadBody("wrong"));
  // Manual-reset and set from the start, so it stays set however often it is looked at, and
  // DownloadFile leaves its loop before the first request.
  HANDLE stop = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_FALSE(DownloadFile(Url("/bad"), Wide(dir.path() + "/bad"), Md5(kBody), 5, stop, nullptr));
  EXPECT_EQ(RequestsFor(server, "/bad"), 0u);
  CloseHandle(stop);
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

// The log starts at its limit, and each failed try adds a line and pushes the oldest one out. With
// three tries the lines numbered 0 to 2 are lost, "older failure 3" comes first, and the three new
// lines stand at the end.
TEST_F(DownloadFileTest, TheChecksumLogKeepsOnlyItsLatestLines) {
  // A log already full of older failures.
  std::string older;
  for (size_t i = 0; i < kChecksumLogLines; ++i) older += "older failure " + std::to_string(i) + "\n";
  cache.Write("Ovelle/Checksum.log", older);
  EXPECT_EQ(ChecksumLogPath(), Wide(LogPath()));

  server.Serve("/bad", DownloadBody("wrong"));
  DownloadProgress quick;
  quick.retryPauseMs = 10;
  EXPECT_FALSE(DownloadFile(Url("/bad"), Wide(dir.path() + "/bad"), Md5(kBody), 5, nullptr, &quick));

  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), kChecksumLogLines);
  EXPECT_EQ(log.front(), "older failure " + std::to_string(kDownloadAttempts));
  // The last of the older lines sits directly before the new ones, so nothing was lost from the
  // middle.
  EXPECT_EQ(log[kChecksumLogLines - kDownloadAttempts - 1], "older failure " + std::to_string(kChecksumLogLines - 1));
  for (size_t i = kChecksumLogLines - kDownloadAttempts; i < kChecksumLogLines; ++i) {
    EXPECT_NE(log[i].find(server.Root() + "/bad expected " + Md5(kBody) + " (5 bytes) got " + Md5("wrong")),
              std::string::npos)
        << log[i];
  }
  EXPECT_EQ(FilesIn(cache.path() + "/Ovelle"), (std::vector<std::string>{"Checksum.log"})) << "no temporary left";
}

// What was left where the log's new copy is made, by a killed run or by
// someone else, is never written through: a link there loses its target
// nothing, and the log still gets its line.
TEST_F(DownloadFileTest, TheChecksumLogsNewCopyIsNeverWrittenThroughWhatWasLeft) {
  // What lies under the temporary name: a link to an existing file, a link to nothing, or a plain
  // file cut off halfway.
  enum class Left { kLinkToAFile, kDanglingLink, kFile };
  for (Left left : {Left::kLinkToAFile, Left::kDanglingLink, Left::kFile}) {
    SCOPED_TRACE(static_cast<int>(left));
    fs::remove_all(cache.path() + "/Ovelle");
    cache.Write("Ovelle/Checksum.log", "older failure\n");
    testkit::TempDir outside;
    const std::string target = outside.path() + "/target";
    if (left == Left::kLinkToAFile) outside.Write("target", "precious");
    if (left == Left::kFile) {
      cache.Write("Ovelle/Checksum.log.~new", "half a log");
    } else {
      fs::create_symlink(target, LogPath() + ".~new");
    }
    // The first exclusive open fails because the name is taken. The leftover is then unlinked,
    // which for a link removes the link and not its target, and the second open makes a new file
    // that is renamed over the log.
    RecordChecksumFailure(L"http://host/x", Md5(kBody), 5, Md5("wrong"), 5);
    if (left == Left::kLinkToAFile) { EXPECT_EQ(testkit::ReadFileBytes(target), "precious"); }
    // Opening for creation through a dangling link would have made the target, so its absence
    // shows that the link was not followed.
    if (left == Left::kDanglingLink) { EXPECT_FALSE(fs::exists(target)); }
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "older failure");
    EXPECT_NE(log[1].find("http://host/x expected"), std::string::npos) << log[1];
    EXPECT_EQ(FilesIn(cache.path() + "/Ovelle"), (std::vector<std::string>{"Checksum.log"}));
    // Looks at the name itself; a plain exists follows links and would miss one that still
    // dangles.
    EXPECT_FALSE(fs::exists(fs::symlink_status(LogPath() + ".~new")));
  }
}

// The link inside the tree points to a folder outside it. The link has to go with the tree, while
// the file behind it stays.
TEST(DeleteFolderTree, RemovesEverythingButFollowsNoLink) {
  testkit::TempDir dir;
  testkit::TempDir outside;
  const std::string kept = outside.Write("keep/me.txt", "stay");
  dir.Write("ovelle/a.txt", "a");
  dir.Write("ovelle/sub/deeper/b.txt", "b");
  fs::create_directory_symlink(outside.path() + "/keep", dir.path() + "/ovelle/sub/link");
  EXPECT_TRUE(DeleteFolderTree(Wide(dir.path() + "/ovelle")));
  EXPECT_FALSE(fs::exists(dir.path() + "/ovelle"));
  EXPECT_EQ(testkit::ReadFileBytes(kept), "stay");
  // The folder is already gone, which counts as failure, not as success with nothing to do. A
  // plain file is refused in the same way and must not be deleted.
  EXPECT_FALSE(DeleteFolderTree(Wide(dir.path() + "/ovelle")));
  EXPECT_FALSE(DeleteFolderTree(Wide(kept)));
  EXPECT_TRUE(fs::exists(kept));
}

}  // namespace
