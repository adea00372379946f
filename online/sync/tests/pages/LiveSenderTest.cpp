// A sender still at work, on each server and way: A's edit of a page goes
// up over a slow line (its package and its large photo trickle to the
// server, each write lasting past the time a lock is granted for), while B
// edits the same page and syncs again and again, the minutes that pass
// between B's runs told to B's notes (a lock met twice a minute and a half
// apart, a page's files missing three runs and an hour). A is never taken
// for gone while it writes: nobody releases its lock, no lock of its lapses,
// nobody goes over its package while its files come. Every row ends with
// both edits whole on every installation and on the disk (the one that
// came second a marked copy, and its person told), no page on the disk
// naming another version's files.
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PageFixture.h"
#include "SlowLine.h"

namespace pageversions {
namespace {

// A's photo: large enough that its write lasts over the slow line.
constexpr size_t kLargePhoto = 24 * 1024;
// The slow line's bytes a second.
constexpr int kUplink = 3000;

std::string LargePhotoOf(const std::wstring& title) { return PhotoOf(title) + std::string(kLargePhoto, '.'); }

class LiveSenderTest : public PageVersionTest {
 protected:
  // The page edited as `title`, its photo a large one.
  static void EditLarge(Installation& who, int serial, const std::wstring& title) {
    EditInPlace(who, serial, title);
    Write(NamedFiles(who, serial)[0], LargePhotoOf(title));
  }

  // Every page here holds the files of the edit its title names (a marked
  // copy's title holds the edit's); the titles here, as found.
  static std::vector<std::wstring> WholePages(Installation& who, const std::vector<std::wstring>& edits) {
    SCOPED_TRACE(Narrow(who.folder()));
    std::vector<std::wstring> found;
    for (const int serial : who.Pages()) {
      const std::wstring title = who.Title(serial);
      const auto edit = std::find_if(edits.begin(), edits.end(),
                                     [&](const std::wstring& e) { return title.find(e) != std::wstring::npos; });
      if (edit == edits.end()) continue;
      found.push_back(*edit);
      const std::vector<std::string> files = NamedFiles(who, serial);
      EXPECT_EQ(files.size(), 2u) << Narrow(title);
      if (files.size() != 2u) continue;
      EXPECT_EQ(Read(files[0]).rfind(PhotoOf(*edit), 0), 0u) << Narrow(title) << ": a photo of another version";
      EXPECT_EQ(Read(files[1]), BackgroundOf(*edit)) << Narrow(title);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // Every page folder on the disk holds the files its package names, in the
  // edit its title names.
  void ExpectDiskWhole(const std::wstring& user, const std::vector<std::wstring>& edits) {
    std::vector<std::wstring> found;
    for (const auto& entry : std::filesystem::directory_iterator(cloud_->Path(user))) {
      if (!entry.is_directory()) continue;
      const int serial = std::atoi(entry.path().filename().c_str());
      const DiskPage page = OnDisk(user, serial);
      const auto edit = std::find_if(edits.begin(), edits.end(),
                                     [&](const std::wstring& e) { return page.title.find(e) != std::wstring::npos; });
      if (edit == edits.end()) continue;
      found.push_back(*edit);
      SCOPED_TRACE(Narrow(page.title));
      ASSERT_EQ(page.names.size(), 2u);
      const std::string folder = entry.path().string() + "/";
      EXPECT_EQ(Read(folder + page.names[0]).rfind(PhotoOf(*edit), 0), 0u) << "a photo of another version";
      EXPECT_EQ(Read(folder + page.names[1]), BackgroundOf(*edit));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, edits) << "every edit on the disk";
  }
};

TEST_P(LiveSenderTest, ASlowSenderIsNeverTakenForGone) {
  const std::wstring user = User("live");
  Installation a(user), b(user);
  // Locks granted for six seconds: every write of A's lasts longer.
  front_->SetLockTimeout("Second-6");
  StartAll(b, {&a});
  if (HasFatalFailure()) return;
  const std::wstring mine = L"A's at work", theirs = L"B's meanwhile";
  EditLarge(a, kPage, mine);
  EditInPlace(b, kPage, theirs);

  // A's run over the slow line, in a process of its own.
  synctest::SlowLine line(synctest::PortOf(cloud_->Url()), kUplink);
  DiskFront slow(synctest::PortOf(line.Url()), GetParam().condition, 0);
  slow.SetLockTimeout("Second-6");
  // B begins once A's package is on its way to the server.
  std::atomic<bool> sending{false};
  const std::string package = "/" + std::to_string(kPage) + "/diary.db";
  slow.SetFault([&](const DiskFront::Request& r) {
    if (r.method == "PUT" && EndsWith(r.path, package)) sending = true;
    return 0;
  });
  CPerson::SetCurrent(nullptr);
  const auto began = std::chrono::steady_clock::now();
  const pid_t sender = synctest::StartThisProgram(
      "SyncInAProcessOfItsOwn.*", {{"OVELLE_SYNC_FOLDER", Narrow(a.folder())},
                                   {"OVELLE_SYNC_USER", Narrow(a.user())},
                                   {"OVELLE_SYNC_URL", slow.Url()}});
  ASSERT_GT(sender, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!sending && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(sending) << "A's package never went";
  // B syncs while A writes; after each run, once A did anything on the disk
  // (or longer than a writer at work is ever silent passed), the time a lock
  // and the wait take is told to B's notes as passed.
  const std::string served = cloud_->Path(user);
  int status = 0, runs = 0;
  size_t toldB = 0;  // the copies B's runs kept, told to its person
  bool ended = false;
  while (!ended && runs < 40) {
    ++runs;
    b.SyncOnWorker();
    toldB += b.job().m_vecKept.size();
    const std::string before = synctest::DiskSnapshot(served);
    // A writer at work shows it within a beat (five seconds at most).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (!(ended = waitpid(sender, &status, WNOHANG) == sender) && synctest::DiskSnapshot(served) == before &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PassTheWait(b);
    synctest::MetEarlier(b.folder(), 100);
  }
  if (!ended) ended = synctest::EndedKilled(sender, 60) || waitpid(sender, &status, 0) == sender;
  std::printf("[live] %-12s A's run took %lld s, B ran %d times meanwhile\n", GetParam().name,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now() - began)
                                         .count()),
              runs);
  a.Restart();

  // Everyone syncs until level.
  for (int round = 0; round < 2; ++round)
    for (Installation* who : {&a, &b}) {
      SCOPED_TRACE(Narrow(who->folder()));
      EXPECT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
      if (who == &b) toldB += b.job().m_vecKept.size();
    }
  std::vector<std::wstring> both{mine, theirs};
  std::sort(both.begin(), both.end());
  for (Installation* who : {&a, &b}) {
    EXPECT_EQ(WholePages(*who, both), both) << Narrow(who->folder()) << ": every edit, whole";
    EXPECT_TRUE(who->Changed().empty());
  }
  EXPECT_EQ(a.Pages().size(), 2u);
  EXPECT_EQ(b.Pages().size(), 2u);
  // B's edit kept as the copy: B's person heard of it.
  if (b.Title(kPage) == mine) {
    EXPECT_GE(toldB, 1u) << "B's edit kept apart without a word";
  }
  ExpectDiskWhole(user, both);
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveSenderTest, ::testing::ValuesIn(synctest::EachServer()), synctest::SettingName);

}  // namespace
}  // namespace pageversions
