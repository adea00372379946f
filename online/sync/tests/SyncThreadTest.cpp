// The cloud sync run through the cloud-disk library and a WebDAV server on
// 127.0.0.1: a new account sends its profile and pages, an existing one
// fetches what the shared log names since the last sync, stops post
// nothing, a failed page stays for the next run while the rest go, failures are
// marked in the finish message, and two installations of one person share
// their pages both ways.
#include <fstream>
#include <map>

#include "SyncFixture.h"
#include "foundation/MD5Checksum.h"
#include "testkit/HttpServer.h"

namespace synctest {
namespace {

using Messages = std::vector<Posted>;

TEST_F(SyncTest, ANewAccountSendsItsProfileAndEveryPageOnce) {
  struct Case {
    const wchar_t* user;
    std::vector<int> pages;
    Messages expected;
  };
  const Case cases[] = {
      // Nothing to send: the profile goes, the log stays off the disk.
      {L"无日记", {}, {Finished()}},
      {L"三篇日记", {kPage1, kPage2, kPage3}, {Upload(1, 3), Upload(2, 3), Upload(3, 3), Finished()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.user));
    Installation here(c.user);
    here.Activate();
    here.MakeProfile();
    // Only the second page counts as changed yet, and one page was deleted
    // before the account ever reached the disk.
    for (int serial : c.pages) here.AddPage(serial, L"第" + std::to_wstring(serial) + L"天", serial == kPage2);
    ASSERT_EQ(here.db()->AddLocalDeleteDiary(kPage4), 0);

    EXPECT_EQ(here.Sync(), c.expected);
    EXPECT_TRUE(cloud_->Has(c.user, "netuser.db"));
    EXPECT_EQ(cloud_->Has(c.user, "netdiary.db"), !c.pages.empty());
    for (int serial : c.pages) {
      const std::string page = std::to_string(serial);
      EXPECT_TRUE(cloud_->Has(c.user, page + "/diary.db")) << page;
      EXPECT_EQ(testkit::ReadFileBytes(cloud_->Path(c.user, page + "/BackGround_" + page + ".png")),
                Installation::Picture(serial));
      EXPECT_TRUE(cloud_->Has(c.user, page + "/" + page + "ss.jpg")) << page;
    }
    // Every page went, so none is left to send; a deletion from before the
    // account had a folder has nothing to remove.
    EXPECT_TRUE(here.Changed().empty());
    EXPECT_EQ(here.Deleted(), c.pages.empty() ? std::vector<int>{kPage4} : std::vector<int>{});
    if (!c.pages.empty()) {
      std::vector<long long> logged;
      for (const auto& row : LogRows(cloud_->Path(c.user, "netdiary.db"))) logged.push_back(row.second);
      EXPECT_EQ(logged, (std::vector<long long>{kPage1, kPage2, kPage3}));
    }
  }
}

TEST_F(SyncTest, AnExistingAccountFetchesThePagesLoggedSinceItsLastSync) {
  const std::wstring user = L"妈妈";
  {
    Installation first(user);
    first.Activate();
    first.MakeProfile();
    for (int serial : {kPage1, kPage2, kPage3}) first.AddPage(serial, L"标题 " + std::to_wstring(serial));
    ASSERT_EQ(first.Sync().back(), Finished());
  }
  // The shared log has keys 2, 4 and 6; this installation last saw key 2.
  Installation here(user);
  here.Activate();
  here.MakeProfile();
  WriteLog(here.File("shared.db"), {{2, kPage1}, {4, kPage2}, {6, kPage3}});
  ASSERT_EQ(here.Put(here.File("shared.db"), "netdiary.db"), 0);
  WriteLog(here.File("netdiary.db"), {{2, kPage1}});

  EXPECT_EQ(here.Sync(), (Messages{Progress(1, 2), Progress(2, 2), Finished()}));
  EXPECT_EQ(here.Pages(), (std::vector<int>{kPage2, kPage3}));
  for (int serial : {kPage2, kPage3}) {
    const std::string page = std::to_string(serial);
    EXPECT_EQ(here.Title(serial), L"标题 " + std::to_wstring(serial));
    EXPECT_EQ(testkit::ReadFileBytes(here.DateFile(serial, "BackGround_" + page + ".png")),
              Installation::Picture(serial));
    EXPECT_EQ(testkit::ReadFileBytes(here.DateFile(serial, page + "ss.jpg")), "thumb of " + page);
    EXPECT_FALSE(Exists(here.DateFile(serial, "diary.db"))) << "the package stays out of the date folder";
  }
  const auto rows = std::vector<std::pair<long long, long long>>{{2, kPage1}, {4, kPage2}, {6, kPage3}};
  EXPECT_EQ(LogRows(here.File("netdiary.db")), rows);
  EXPECT_EQ(LogRows(cloud_->Path(user, "netdiary.db")), rows);

  // Nothing changed anywhere: the log is read and the disk's copy left alone.
  SetModifiedAt(cloud_->Path(user, "netdiary.db"), 1000000000);
  EXPECT_EQ(here.Sync(), Messages{Finished()});
  EXPECT_EQ(ModifiedAt(cloud_->Path(user, "netdiary.db")), 1000000000);
  EXPECT_EQ(here.Pages(), (std::vector<int>{kPage2, kPage3}));

  // A new row that only holds a key names no page: nothing is fetched, and
  // with nothing of this run's to record the disk's log stays as it is (an
  // older copy of it never goes over another installation's).
  WriteLog(here.File("shared.db"), {{2, kPage1}, {4, kPage2}, {6, kPage3}, {7, 0}});
  ASSERT_EQ(here.Put(here.File("shared.db"), "netdiary.db"), 0);
  SetModifiedAt(cloud_->Path(user, "netdiary.db"), 1000000000);
  EXPECT_EQ(here.Sync(), Messages{Finished()});
  EXPECT_EQ(ModifiedAt(cloud_->Path(user, "netdiary.db")), 1000000000);
  EXPECT_EQ(here.Pages(), (std::vector<int>{kPage2, kPage3}));
}

TEST_F(SyncTest, AStopBeforeAPhaseEndsTheRunWithoutAWord) {
  const std::wstring user = L"停下";
  {
    Installation first(user);
    first.Activate();
    first.MakeProfile();
    first.AddPage(kPage1, L"一");
    ASSERT_EQ(first.Sync().back(), Finished());
  }
  Installation here(user);
  here.Activate();
  here.MakeProfile();
  here.AddPage(kPage2, L"二");
  const std::string remoteLog = cloud_->Path(user, "netdiary.db");
  SetModifiedAt(remoteLog, 1000000000);

  // The stop comes before the first page to fetch: nothing is fetched or
  // sent, the page stays marked for the next run, and the disk's log, with
  // nothing of this run's in it, stays as it is.
  EXPECT_TRUE(here.Sync(true).empty());
  EXPECT_EQ(here.Pages(), std::vector<int>{kPage2});
  EXPECT_EQ(here.Changed(), std::vector<int>{kPage2});
  EXPECT_FALSE(cloud_->Has(user, std::to_string(kPage2)));
  EXPECT_EQ(ModifiedAt(remoteLog), 1000000000) << "nothing of the run's to record";

  // The next run fetches and sends; a stop before the sending leaves the
  // changed page listed and the log untouched when nothing was fetched.
  EXPECT_EQ(here.Sync(), (Messages{Progress(1, 1), Upload(1, 1), Finished()}));
  here.AddPage(kPage3, L"三");
  SetModifiedAt(remoteLog, 1000000000);
  EXPECT_TRUE(here.Sync(true).empty());
  EXPECT_EQ(here.Changed(), std::vector<int>{kPage3});
  EXPECT_FALSE(cloud_->Has(user, std::to_string(kPage3)));
  EXPECT_EQ(ModifiedAt(remoteLog), 1000000000);
}

TEST_F(SyncTest, AFailedPageStaysForTheNextRunWhileTheRestAndTheRemovalsGo) {
  const std::wstring user = L"失败";
  Installation here(user);
  here.Activate();
  here.MakeProfile();
  here.AddPage(kPage1, L"一");
  here.AddPage(kPage2, L"二");
  ASSERT_EQ(here.Sync().back(), Finished());

  // A listed page that no longer has a row is dropped from the list; page 3
  // cannot go, its folder on the disk being taken by a file; page 1 after
  // it still goes. Page 2 was deleted here; page 4 never reached the disk,
  // and its removal is done at once.
  here.AddPage(kPage3, L"三", false);
  ASSERT_EQ(here.db()->AddLocalDiary({1234, kPage3, kPage1}), 0);
  ASSERT_EQ(here.db()->AddLocalDeleteDiary(kPage4), 0);
  ASSERT_EQ(here.db()->AddLocalDeleteDiary(kPage2), 0);
  const std::string blocker = cloud_->Path(user, std::to_string(kPage3));
  std::fclose(std::fopen(blocker.c_str(), "wb"));
  const std::string remoteLog = cloud_->Path(user, "netdiary.db");
  SetModifiedAt(remoteLog, 1000000000);

  EXPECT_EQ(here.Sync(),
            (Messages{Upload(1, 3), Upload(2, 3), Upload(3, 3), Delete(1, 2), Delete(2, 2), Finished(1)}));
  EXPECT_EQ(here.Changed(), std::vector<int>{kPage3}) << "the page after the failed one went";
  EXPECT_FALSE(cloud_->Has(user, std::to_string(kPage2))) << "the removal ran after the failed page";
  EXPECT_TRUE(here.Deleted().empty());
  EXPECT_NE(ModifiedAt(remoteLog), 1000000000) << "the log goes up";
  EXPECT_EQ(here.job().m_strError, L"upload diary.db failed, when uploading diary");
}

TEST_F(SyncTest, ARunThatCannotReachTheDiskFinishesMarkedAsFailed) {
  Installation here(L"断网");
  here.Activate();
  here.MakeProfile();
  here.AddPage(kPage1, L"一");
  here.Disk();  // signed in while the disk was there
  // What an earlier run noted for the person: a failed run tells none of it
  // again.
  here.Disk().m_vecKeptCopies = {kPage1};
  here.Disk().m_vecMovedPages = {kPage1};
  here.Disk().m_vecRestoredPages = {kPage1};
  here.Disk().m_vecMissingPictures = {{kPage1, L"a.jpg"}};
  here.Disk().m_vecOverHalfSent = {kPage1};
  here.Disk().m_vecTakenHalf = {{kPage1, L"b.jpg"}};
  cloud_->Stop();
  EXPECT_EQ(here.Sync(), Messages{Finished(1)});
  EXPECT_EQ(here.Changed(), std::vector<int>{kPage1});
  EXPECT_TRUE(here.job().m_vecKept.empty());
  EXPECT_TRUE(here.job().m_vecMoved.empty());
  EXPECT_TRUE(here.job().m_vecRestored.empty());
  EXPECT_TRUE(here.job().m_vecMissing.empty());
  EXPECT_TRUE(here.job().m_vecOverHalfSent.empty());
  EXPECT_TRUE(here.job().m_vecTakenHalf.empty());

  // Without a client, a diary store or a person nothing is tried, and the
  // run says so.
  SyncJob noClient;
  noClient.m_pDiaryStore = here.store();
  EXPECT_EQ(here.Run(noClient), Messages{Finished(1)});
  SyncJob noStore;
  noStore.m_pDisk = &here.Disk();
  EXPECT_EQ(here.Run(noStore), Messages{Finished(1)});
  SyncJob nobody = noStore;
  nobody.m_pDiaryStore = here.store();
  CPerson::SetCurrent(nullptr);
  EXPECT_EQ(here.Run(nobody), Messages{Finished(1)});
}

// What a killed run left in the temporary folder (its packages) and in the
// person's folder (a notes file it was writing whole) goes with the next
// run; a running process's stays.
TEST_F(SyncTest, ARunRemovesTheUploadFoldersAndWritesOfProcessesThatEnded) {
  Installation here(L"临时文件夹");
  here.Activate();
  here.MakeProfile();
  WCHAR buffer[MAX_PATH + 1] = {0};
  const DWORD n = ::GetTempPathW(MAX_PATH, buffer);
  ASSERT_GT(n, 0u);
  const std::string temp = Native(Narrow(std::wstring(buffer, n)));
  // Process ids beyond any the system hands out end nothing that runs.
  const std::string self = std::to_string(::GetCurrentProcessId());
  struct Entry {
    std::string name;
    bool folder;
    bool stays;
  };
  const Entry entries[] = {
      {"OvelleUpload_1700049600_2147483000_0", true, false},  // a killed sync's package
      {"OvelleUpload_-5_2147483001_12", true, false},
      {"OvelleUpload_1700049600_" + self + "_7", true, true},  // an upload of this process
      {"OvelleUpload_1700049600_1_0", true, true},              // a running process's
      {"OvelleUpload_1700049600_2147483000", true, true},       // not a name the sync makes
      {"OvelleUpload_x_2147483000_0", true, true},
      {"OvelleUpload_1700049600_2147483000_1", false, true},    // a file
      {"Other_1700049600_2147483000_0", true, true},
  };
  for (const Entry& e : entries) {
    const std::string path = temp + e.name;
    if (e.folder) {
      ASSERT_EQ(CTools::CreateParentFolders(Wide(path + "/Diary.db").c_str()), 0u) << e.name;
      std::fclose(std::fopen((path + "/Diary.db").c_str(), "wb"));
    } else {
      std::fclose(std::fopen(path.c_str(), "wb"));
    }
  }
  const std::string person = Native(Narrow(here.folder())) + "/";
  const std::string killed = person + ".ovelle-2147483000-Xy12ab", mine = person + ".ovelle-" + self + "-Xy12ab";
  for (const std::string& path : {killed, mine}) std::fclose(std::fopen(path.c_str(), "wb"));
  EXPECT_EQ(here.Sync(), Messages{Finished()});
  EXPECT_FALSE(Exists(killed));
  EXPECT_TRUE(Exists(mine));
  std::remove(mine.c_str());
  for (const Entry& e : entries) {
    EXPECT_EQ(Exists(temp + e.name), e.stays) << e.name;
    CTools::DeleteFolder(Wide(temp + e.name).c_str());
    std::remove((temp + e.name).c_str());
  }
}

// The person gives a page a new title on an installation, as the editor
// saves it: the page counts as changed there.
void Retitle(Installation& who, int serial, const std::wstring& title) {
  DiaryIndexRecord edited;
  edited.SerialNumber = serial;
  edited.Time = serial + 600;
  edited.DiaryName = title;
  ASSERT_EQ(who.db()->UpdateDiary(edited), 1);
  ASSERT_EQ(who.db()->AddLocalDiary({serial}), 0);
}

TEST_F(SyncTest, TwoInstallationsOfOnePersonShareTheirPages) {
  const std::wstring user = L"两台电脑";
  Installation a(user);
  a.Activate();
  a.MakeProfile();
  for (int serial : {kPage1, kPage2, kPage3}) a.AddPage(serial, L"A 的第 " + std::to_wstring(serial));
  EXPECT_EQ(a.SyncOnWorker(), (Messages{Upload(1, 3), Upload(2, 3), Upload(3, 3), Finished()}));

  // The second installation takes the account from the disk, as the import
  // does, and its first sync brings every page into its date folders.
  Installation b(user);
  {
    // At the login screen nobody is logged in.
    CPerson::SetCurrent(nullptr);
    CXKliveDisk importer;
    NetDiskRecord record;
    ASSERT_EQ(importer.Authorize(record), 0);
    std::vector<std::wstring> accounts;
    ASSERT_EQ(importer.ListRoot(accounts), 0);
    EXPECT_NE(std::find(accounts.begin(), accounts.end(), user), accounts.end());
    ASSERT_EQ(importer.DownloadUserInfo(Narrow(user), Narrow(b.folder())), 0) << Narrow(importer.m_strError);
  }
  PersonRecord profile;
  EXPECT_EQ(CBasicPersonDBInfo(b.folder()).LoadPerson(profile), 0);
  EXPECT_EQ(profile.UserName, user);
  delete[] profile.UserPhoto;

  EXPECT_EQ(b.SyncOnWorker(), (Messages{Progress(1, 3), Progress(2, 3), Progress(3, 3), Finished()}));
  EXPECT_EQ(b.Pages(), (std::vector<int>{kPage1, kPage2, kPage3}));
  for (int serial : {kPage1, kPage2, kPage3}) {
    const std::string page = std::to_string(serial);
    EXPECT_EQ(b.Title(serial), L"A 的第 " + std::to_wstring(serial));
    EXPECT_EQ(testkit::ReadFileBytes(b.DateFile(serial, "BackGround_" + page + ".png")),
              Installation::Picture(serial));
  }

  // B edits a page; A receives the edit.
  Retitle(b, kPage2, L"B 改过的标题");
  EXPECT_EQ(b.SyncOnWorker(), (Messages{Upload(1, 1), Finished()}));

  EXPECT_EQ(a.SyncOnWorker(), (Messages{Progress(1, 1), Finished()}));
  EXPECT_EQ(a.Title(kPage2), L"B 改过的标题");
  EXPECT_EQ(a.Title(kPage1), L"A 的第 " + std::to_wstring(kPage1));
  EXPECT_EQ(testkit::ReadFileBytes(a.DateFile(kPage2, "BackGround_" + std::to_string(kPage2) + ".png")),
            Installation::Picture(kPage2));
}

// The versions noted in an installation's "netdiary.pages", and the
// account's name it names ("" when none).
std::map<int, std::string> NotedVersions(Installation& who, std::string* account = nullptr) {
  std::map<int, std::string> out;
  std::ifstream in(Native(who.File("netdiary.pages")));
  std::string serial, digest;
  while (in >> serial >> digest) {
    if (serial != "account") {
      out[std::stoi(serial)] = digest;
      continue;
    }
    if (!account) continue;
    account->clear();
    for (size_t i = 0; i + 1 < digest.size(); i += 2)
      account->push_back(static_cast<char>(std::stoi(digest.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// The versions of the disk's pages an installation last had, one
// "<serial> <md5>" a line in "netdiary.pages" (the person's alone). A folder
// of an older installation has none: its pages go and come as before, and
// from then on their versions are noted.
TEST_F(SyncTest, AnOlderInstallationsFolderSyncsAsBeforeAndStartsNotingVersions) {
  const std::wstring user = L"旧版本";
  Installation a(user);
  a.Activate();
  a.MakeProfile();
  for (int serial : {kPage1, kPage2}) a.AddPage(serial, L"A 的第 " + std::to_wstring(serial));
  ASSERT_EQ(a.SyncOnWorker().back(), Finished());
  Installation b(user);
  {
    CPerson::SetCurrent(nullptr);
    CXKliveDisk importer;
    NetDiskRecord record;
    ASSERT_EQ(importer.Authorize(record), 0);
    ASSERT_EQ(importer.DownloadUserInfo(Narrow(user), Narrow(b.folder())), 0) << Narrow(importer.m_strError);
  }
  ASSERT_EQ(b.SyncOnWorker().back(), Finished());
  const auto versions = [](Installation& who) { return NotedVersions(who); };
  const auto onDisk = [&](int serial) {
    const std::string path = cloud_->Path(user, std::to_string(serial) + "/diary.db");
    return Narrow(std::wstring(CMD5Checksum::GetMD5(CString(Wide(path).c_str())).GetString()));
  };
  EXPECT_EQ(versions(a), (std::map<int, std::string>{{kPage1, onDisk(kPage1)}, {kPage2, onDisk(kPage2)}}));
  EXPECT_EQ(versions(b), versions(a)) << "fetched: the same versions";
  struct stat st;
  ASSERT_EQ(stat(Native(b.File("netdiary.pages")).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Both as an older version left them.
  std::remove(Native(a.File("netdiary.pages")).c_str());
  std::remove(Native(b.File("netdiary.pages")).c_str());
  Retitle(b, kPage2, L"B 改过的标题");
  EXPECT_EQ(b.SyncOnWorker(), (Messages{Upload(1, 1), Finished()}));
  EXPECT_EQ(versions(b), (std::map<int, std::string>{{kPage2, onDisk(kPage2)}}));
  Retitle(a, kPage1, L"A 改过的标题");
  EXPECT_EQ(a.SyncOnWorker(), (Messages{Progress(1, 1), Upload(1, 1), Finished()}));
  EXPECT_TRUE(a.job().m_vecKept.empty() && a.job().m_vecMoved.empty());
  EXPECT_EQ(b.SyncOnWorker(), (Messages{Progress(1, 1), Finished()}));
  for (Installation* who : {&a, &b}) {
    EXPECT_EQ(who->Title(kPage1), L"A 改过的标题");
    EXPECT_EQ(who->Title(kPage2), L"B 改过的标题");
    EXPECT_EQ(versions(*who), (std::map<int, std::string>{{kPage1, onDisk(kPage1)}, {kPage2, onDisk(kPage2)}}));
  }
}

// The versions noted are an account's: "netdiary.pages" copied from another
// account's folder (a person's folder copied) is no version of this one's
// pages, and an edit here goes over the page without a copy; a file of an
// older installation, which names no account, still counts as this one's.
TEST_F(SyncTest, TheVersionsNotedAreTheAccountsOwn) {
  Installation x(L"账户甲");
  Installation y(L"账户乙");
  for (Installation* who : {&x, &y}) {
    who->Activate();
    who->MakeProfile();
    who->AddPage(kPage1, L"第一页");
    who->AddPage(kPage2, L"第二页");
    ASSERT_EQ(who->SyncOnWorker().back(), Finished()) << Narrow(who->job().m_strError);
  }
  std::string account;
  EXPECT_EQ(NotedVersions(y, &account).size(), 2u);
  EXPECT_EQ(account, Narrow(L"账户乙"));
  // X edits its page, so its version differs from the one on Y's disk.
  Retitle(x, kPage1, L"甲改过的");
  ASSERT_EQ(x.SyncOnWorker().back(), Finished());
  const std::string copied = testkit::ReadFileBytes(Native(x.File("netdiary.pages")));
  ASSERT_NE(copied, testkit::ReadFileBytes(Native(y.File("netdiary.pages"))));
  std::ofstream(Native(y.File("netdiary.pages")), std::ios::binary | std::ios::trunc) << copied;

  Retitle(y, kPage1, L"乙改过的");
  EXPECT_EQ(y.SyncOnWorker(), (Messages{Upload(1, 1), Finished()})) << Narrow(y.job().m_strError);
  EXPECT_TRUE(y.job().m_vecKept.empty() && y.job().m_vecMoved.empty());
  EXPECT_EQ(y.Pages(), (std::vector<int>{kPage1, kPage2}));
  EXPECT_EQ(y.Title(kPage1), L"乙改过的");
  EXPECT_EQ(NotedVersions(y, &account).size(), 1u) << "the other account's versions are gone";
  EXPECT_EQ(account, Narrow(L"账户乙"));

  // An older installation's file: no account named, its lines kept.
  const std::map<int, std::string> noted = NotedVersions(y);
  {
    std::ofstream out(Native(y.File("netdiary.pages")), std::ios::trunc);
    for (const auto& [serial, digest] : noted) out << serial << " " << digest << "\n";
  }
  Retitle(y, kPage2, L"乙又改的");
  EXPECT_EQ(y.SyncOnWorker(), (Messages{Upload(1, 1), Finished()})) << Narrow(y.job().m_strError);
  EXPECT_TRUE(y.job().m_vecKept.empty() && y.job().m_vecMoved.empty());
  const std::map<int, std::string> now = NotedVersions(y, &account);
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(now.at(kPage1), noted.at(kPage1)) << "the older file's line kept";
  EXPECT_EQ(account, Narrow(L"账户乙"));
}

// Another client holding a lock on a page's package for a while (it is
// writing there) is no other version of the page: the page changed here stays
// listed and named, no copy is made, and the next run sends it.
TEST_F(SyncTest, APageHeldByAnotherClientStaysListedWithoutACopy) {
  const std::wstring user = L"heldpage";
  Installation a(user);
  a.Activate();
  a.MakeProfile();
  a.AddPage(kPage1, L"第一页");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished());
  Retitle(a, kPage1, L"改过的标题");

  // A LOCK as another WebDAV client takes it.
  const int port = std::atoi(cloud_->Url().c_str() + cloud_->Url().rfind(':') + 1);
  const std::string path = "/heldpage/" + std::to_string(kPage1) + "/diary.db";
  const std::string auth = "Authorization: Basic b3ZlbGxlOmRpc2stc2VjcmV0\r\n";
  const std::string body =
      "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/></D:lockscope>"
      "<D:locktype><D:write/></D:locktype><D:owner>another</D:owner></D:lockinfo>";
  const std::string reply = testkit::LoopbackExchange(
      port, "LOCK " + path + " HTTP/1.0\r\n" + auth + "Depth: 0\r\nTimeout: Second-60\r\nContent-Type: text/xml\r\n" +
                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  ASSERT_EQ(reply.compare(9, 3, "200"), 0) << reply;
  const size_t at = reply.find("Lock-Token: ");
  ASSERT_NE(at, std::string::npos) << reply;
  const std::string token = reply.substr(at + 12, reply.find("\r\n", at) - at - 12);

  EXPECT_EQ(a.SyncOnWorker(), (Messages{Upload(1, 1), Finished(1)}));
  EXPECT_EQ(a.job().m_strError, CXKliveDisk::kPageHeld);
  EXPECT_EQ(a.job().m_vecFailed, std::vector<int>{kPage1});
  EXPECT_TRUE(a.job().m_vecKept.empty() && a.job().m_vecMoved.empty());
  EXPECT_EQ(a.Changed(), std::vector<int>{kPage1});
  EXPECT_EQ(a.Pages(), std::vector<int>{kPage1});

  testkit::LoopbackExchange(port, "UNLOCK " + path + " HTTP/1.0\r\n" + auth + "Lock-Token: " + token +
                                      "\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(a.SyncOnWorker(), (Messages{Upload(1, 1), Finished()})) << Narrow(a.job().m_strError);
  EXPECT_TRUE(a.Changed().empty());
  EXPECT_EQ(a.Pages(), std::vector<int>{kPage1});
  EXPECT_EQ(a.Title(kPage1), L"改过的标题");
}

}  // namespace
}  // namespace synctest
