// Test support of the sync: a cloud disk (a WebDAV server on 127.0.0.1 that
// the cloud-disk library signs in to with a stored account) and
// installations of the program, each with its own data folder, person,
// client and sync job, whose runs post to a window of their own.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PersonHome.h"
#include "RawDatabase.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "objects/PhotoObj.h"
#include "kernel/ServiceSettings.h"
#include "mfc/Afx.h"
#include "online/NetDiskDBInfo.h"
#include "online/SynNetDiskThread.h"
#include "online/XKliveDisk.h"
#include "store/BasicInfoStore.h"
#include "store/BasicPersonDBInfo.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "testkit/WebDavServer.h"
#include "user/TestKit.h"

namespace synctest {

namespace kit = platform::user::test;

inline std::wstring Wide(const std::string& s) { return CTools::AnsiToWide(s); }
inline std::string Narrow(const std::wstring& s) { return CTools::WideToAnsi(s); }

// A path of the program (which may use either separator) as the file system takes it.
inline std::string Native(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The accounts of this computer (each one's row and disk sign-in), which the
// program keeps in its data folder, one for the whole test program: gone, so
// that a test starts with none and leaves none to the next (an import of an
// account an earlier test took would be refused as one already here).
inline void ForgetAccounts() {
  std::error_code ignored;
  std::filesystem::remove_all(Native(Narrow(CAppConfig::GetUsersRoot())), ignored);
}

// A message a run posted to its owner.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted& o) const {
    return message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};
inline std::ostream& operator<<(std::ostream& out, const Posted& p) {
  const char* name = p.message == UWM_SYNC_FINISHED      ? "FINISHED"
                     : p.message == UWM_SYNC_PROGRESS    ? "PROGRESS"
                     : p.message == UWM_SYNC_UPLOAD_STEP ? "UPLOAD"
                     : p.message == UWM_SYNC_DELETE_STEP ? "DELETE"
                                                         : "other";
  return out << name << "(" << p.wParam << "," << p.lParam << ")";
}
inline Posted Finished(int failed = 0) { return {UWM_SYNC_FINISHED, static_cast<WPARAM>(failed), 0}; }
inline Posted Progress(int i, int n) { return {UWM_SYNC_PROGRESS, static_cast<WPARAM>(i), static_cast<LPARAM>(n)}; }
inline Posted Upload(int i, int n) { return {UWM_SYNC_UPLOAD_STEP, static_cast<WPARAM>(i), static_cast<LPARAM>(n)}; }
inline Posted Delete(int i, int n) { return {UWM_SYNC_DELETE_STEP, static_cast<WPARAM>(i), static_cast<LPARAM>(n)}; }

// The cloud disk: the served folder holds one folder per account.
class CloudDisk {
 public:
  static constexpr const char* kUser = "ovelle";
  static constexpr const char* kPass = "disk-secret";

  // rclone unless another server is named (the caller skips a server that
  // is not installed: testkit::WebDavServer::Missing).
  explicit CloudDisk(testkit::WebDavServer::Kind kind = testkit::WebDavServer::Kind::kRclone)
      : folder_(dir_.path()),
        kind_(kind),
        server_(std::make_unique<testkit::WebDavServer>(testkit::WebDavServer::Options{folder_, kUser, kPass, kind_})) {
    SignInAt(server_->Url());
  }
  // The clients made from now on sign in with the disk's account at url (the
  // server itself, or a front before it).
  static void SignInAt(const std::string& url) {
    platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(url).c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"User", Wide(kUser).c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"Password", Wide(kPass).c_str());
  }
  ~CloudDisk() {
    platform::SaveServiceSetting(L"CloudDisk", L"Url", L"");
    platform::SaveServiceSetting(L"CloudDisk", L"User", L"");
    platform::SaveServiceSetting(L"CloudDisk", L"Password", L"");
  }

  // A path under the served folder.
  std::string Path(const std::wstring& account, const std::string& rest = "") const {
    return folder_ + "/" + Narrow(account) + (rest.empty() ? "" : "/" + rest);
  }
  bool Has(const std::wstring& account, const std::string& rest = "") const { return Exists(Path(account, rest)); }
  // The title of a page's package on the disk ("" when there is none).
  std::wstring Title(const std::wstring& account, int serial) const {
    const std::string package = Path(account, std::to_string(serial) + "/diary.db");
    if (!Exists(package)) return std::wstring();
    testkit::TempDir copy;
    copy.Write("Diary.db", testkit::ReadFileBytes(package));
    DiaryIndexRecord index;
    CNetDiskDBInfo().ReadPackageIndex(copy.wpath(), index);
    return index.DiaryName;
  }
  // The server's own address.
  std::string Url() const { return server_->Url(); }
  void Stop() { server_->Stop(); }
  // The server back after a cut, on the same folder (clients made from now
  // on reach it).
  void Restart() {
    server_.reset();
    server_ = std::make_unique<testkit::WebDavServer>(testkit::WebDavServer::Options{folder_, kUser, kPass, kind_});
    platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(server_->Url()).c_str());
  }

 private:
  testkit::TempDir dir_;  // the served folder, which outlives a server
  std::string folder_;
  testkit::WebDavServer::Kind kind_;
  std::unique_ptr<testkit::WebDavServer> server_;
};

// Points the cloud-disk library at a server (or a front before one) with
// the disk's account.
inline void UseDisk(const std::string& url) {
  platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(url).c_str());
  platform::SaveServiceSetting(L"CloudDisk", L"User", Wide(CloudDisk::kUser).c_str());
  platform::SaveServiceSetting(L"CloudDisk", L"Password", Wide(CloudDisk::kPass).c_str());
}

// This test program again, in a process of its own, running the tests the
// filter names with the settings given; its process id (0 when it could not
// start).
inline pid_t StartThisProgram(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& env) {
  std::string self = "this_test_program", only = "--gtest_filter=" + filter;
  char* argv[] = {self.data(), only.data(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    for (const auto& setting : env) setenv(setting.first.c_str(), setting.second.c_str(), 1);
    execv("/proc/self/exe", argv);
    _exit(127);
  }
  return child < 0 ? 0 : child;
}

// Waits for that process, at most `seconds` (then kills it): true when it
// ended killed (SIGKILL) before.
inline bool EndedKilled(pid_t child, int seconds = 30) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(child, &status, WNOHANG) != child) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// One installation of the program: a person in a data folder of its own,
// the client and the job the host page would hold, and the window that
// takes the run's messages.
class Installation : public PersonHome {
 public:
  explicit Installation(const std::wstring& user, const std::wstring& folder = std::wstring())
      : PersonHome(user, folder) {
    HWND hwnd = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    owner_.Attach(hwnd);
  }
  ~Installation() override {
    disk_.reset();
    HWND hwnd = owner_.Detach();
    if (hwnd) ::DestroyWindow(hwnd);
  }

  const std::wstring& user() const { return user_; }
  // The program started again: a new client too, as the host page has.
  void Restart() override {
    disk_.reset();
    PersonHome::Restart();
  }
  // A new client for the next run (the disk came back elsewhere).
  void NewClient() { disk_.reset(); }

  // A page with a title, a background picture and a thumbnail, recorded as
  // changed here as the editor's save does.
  void AddPage(int serial, const std::wstring& title, bool changed = true) {
    DiaryIndexRecord row;
    row.SerialNumber = serial;
    row.Time = serial + 60;
    row.DiaryName = title;
    ASSERT_EQ(db()->AddDiary(row), 0);
    const std::string source = dir_.Write("pictures/bk" + std::to_string(serial) + ".png", Picture(serial));
    std::wstring background = Wide(source);
    ASSERT_EQ(db()->SaveBackground(background, L"", serial), 0);
    const std::string thumb = Native(Narrow(store()->ThumbnailPath(serial)));
    ASSERT_EQ(CTools::CreateParentFolders(Wide(thumb).c_str()), 0u);
    FILE* out = std::fopen(thumb.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string bytes = "thumb of " + std::to_string(serial);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    if (changed) {
      ASSERT_EQ(db()->AddLocalDiary({serial}), 0);
    }
  }
  // The page deleted here as the person deletes it (listed to be removed
  // from the disk).
  void DeletePage(int serial) {
    Activate();
    DiaryIndexRecord record;
    record.SerialNumber = serial;
    ASSERT_EQ(store()->DeleteDiaryFiles(record, true), 0);
  }
  // The bytes of a page's background picture.
  static std::string Picture(int serial) { return "\x89PNG picture of page " + std::to_string(serial); }

  // A file of the page's date folder.
  std::string DateFile(int serial, const std::string& name) const {
    return Native(Narrow(CTools::GetDateFolder(folder_, serial)) + name);
  }
  std::vector<int> Pages() {
    std::vector<int> serials;
    for (const DiaryIndexRecord& r : Rows(0)) serials.push_back(r.SerialNumber);
    return serials;
  }
  std::vector<int> Deleted() {
    std::vector<int> out;
    db()->GetLocalDeleteDiaries(&out);
    return out;
  }

  // The host page's client, signed in as the sync command does.
  CXKliveDisk& Disk() {
    if (!disk_) {
      Activate();
      disk_ = std::make_unique<CXKliveDisk>();
      NetDiskRecord record;
      record.UserName = user_;
      EXPECT_EQ(disk_->Authorize(record), 0) << Narrow(disk_->m_strError);
    }
    return *disk_;
  }

  // One run on this thread, as the worker runs it; stop asks for a stop
  // before it begins. What it posted, in order.
  std::vector<Posted> Sync(bool stop = false) {
    Activate();
    Prepare();
    return Run(job_, stop);
  }
  // A run of another job, told to this installation's window.
  std::vector<Posted> Run(SyncJob& job, bool stop = false) {
    job.m_pOwner = &owner_;
    THREAD::CSynNetDiskThread worker;
    if (stop) ::SetEvent(worker.m_hStopEvent);
    worker.Run(&job);
    return Drain();
  }
  // Puts a local file on the disk under the account's folder.
  int Put(const std::string& local, const std::string& name) {
    return Disk().UploadFile(user_ + L"/" + Wide(name), Wide(local));
  }
  // The page retitled here as the editor saves it.
  void Retitle(int serial, const std::wstring& title) {
    Activate();
    std::vector<DiaryIndexRecord> rows = Rows(serial);
    ASSERT_EQ(rows.size(), 1u);
    rows[0].DiaryName = title;
    ASSERT_EQ(db()->UpdateDiary(rows[0]), 1);
    ASSERT_EQ(db()->AddLocalDiary({serial}), 0);
  }
  // One run on a worker thread, started as the sync command starts it.
  std::vector<Posted> SyncOnWorker() {
    Activate();
    Prepare();
    THREAD::CSynNetDiskThread worker;
    EXPECT_TRUE(worker.Start(&job_));
    EXPECT_EQ(::WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
    return Drain();
  }

  SyncJob& job() { return job_; }

 private:
  void Prepare() {
    job_.m_pDisk = &Disk();
    job_.m_pOwner = &owner_;
    job_.m_pDiaryStore = store();
  }
  std::vector<Posted> Drain() {
    std::vector<Posted> out;
    MSG msg;
    while (::PeekMessageW(&msg, owner_.GetSafeHwnd(), UWM_SYNC_FINISHED, UWM_SYNC_DELETE_STEP, PM_REMOVE))
      out.push_back({msg.message, msg.wParam, msg.lParam});
    return out;
  }

  std::unique_ptr<CXKliveDisk> disk_;
  SyncJob job_;
  CWnd owner_;
};

// Takes the account from the disk into who's data folder, as the import on
// another computer does (this one forgets the account's row first); who is
// the current person after it.
inline void Import(Installation& who) {
  {
    CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
    ASSERT_NE(accounts.m_pBasicInfo, nullptr);
    accounts.m_pBasicInfo->DeleteUser(who.user());
  }
  CPerson::SetCurrent(nullptr);
  CXKliveDisk importer;
  NetDiskRecord record;
  ASSERT_EQ(importer.Authorize(record), 0);
  ASSERT_EQ(importer.DownloadUserInfo(Narrow(who.user()), Narrow(who.folder())), 0) << Narrow(importer.m_strError);
  who.Activate();
}

// The files a page's rows here name: its photos, then its background.
inline std::vector<std::string> NamedFiles(Installation& who, int serial) {
  std::vector<std::string> files;
  std::vector<CPhotoObj*> photos;
  who.db()->LoadPhotoObjects(&photos, serial);
  for (CPhotoObj* photo : photos) {
    if (!photo->ImagePath.empty()) files.push_back(Native(Narrow(photo->ImagePath)));
    delete photo;
  }
  std::wstring background, effect;
  who.db()->LoadBackground(&background, &effect, serial);
  if (!background.empty()) files.push_back(Native(Narrow(background)));
  return files;
}

// One sync, on a worker, of the installation the settings name
// (OVELLE_SYNC_FOLDER, _USER, _URL): what a test starts in a process of its
// own to kill it on the way. False without them (an ordinary run of the
// test program: nothing to do).
inline bool SyncOnceAsTold() {
  const char* folder = std::getenv("OVELLE_SYNC_FOLDER");
  if (!folder) return false;
  UseDisk(std::getenv("OVELLE_SYNC_URL"));
  Installation who(Wide(std::getenv("OVELLE_SYNC_USER")), Wide(folder));
  who.Activate();
  who.SyncOnWorker();
  return true;
}

// A change log with these rows {Key, SerialNumber}, as another installation
// leaves it.
inline void WriteLog(const std::string& path, const std::vector<std::pair<int, int>>& rows) {
  std::remove(path.c_str());
  if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
  RawDatabase raw(path);
  ASSERT_TRUE(raw.ok());
  ASSERT_TRUE(raw.Exec("create table DiaryLogTable(Key INTEGER PRIMARY KEY,SerialNumber INTEGER, Resrv1,Resrv2,"
                       "Resrv3,Resrv4,Resrv5,Resrv6)"));
  for (const auto& r : rows)
    ASSERT_TRUE(raw.Exec("insert into DiaryLogTable(Key,SerialNumber,Resrv1) values(" + std::to_string(r.first) +
                         "," + std::to_string(r.second) + ",0)"));
}
// The log's rows as {Key, SerialNumber}, by key.
inline std::vector<std::pair<long long, long long>> LogRows(const std::string& path) {
  RawDatabase raw(path);
  std::vector<std::pair<long long, long long>> rows;
  const auto keys = raw.Ints("select Key from DiaryLogTable order by Key");
  const auto serials = raw.Ints("select SerialNumber from DiaryLogTable order by Key");
  for (size_t i = 0; i < keys.size() && i < serials.size(); ++i) rows.push_back({keys[i], serials[i]});
  return rows;
}

inline time_t ModifiedAt(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}
inline void SetModifiedAt(const std::string& path, time_t when) {
  struct utimbuf times = {when, when};
  utime(path.c_str(), &times);
}

// The notes of when the locks were first met made older: by `wall` seconds
// on the wall clock's note and `steady` on the never-stepping clock's (a
// wall clock set forward between runs: steady 0).
inline void MetEarlier(const std::wstring& folder, long long wall, long long steady) {
  const std::string file = Narrow(folder) + "/netdiary.locks.met";
  std::string text, line;
  {
    std::ifstream in(file);
    while (std::getline(in, line)) {
      // "<seconds since 1970> <url> <token> <boot id>@<seconds> <beat>"
      std::istringstream words(line);
      std::string url, token, moment, rest;
      long long since = 0;
      if (!(words >> since >> url >> token)) continue;
      words >> moment;
      std::getline(words, rest);
      const size_t at = moment.find('@');
      if (at != std::string::npos)
        moment = moment.substr(0, at + 1) + std::to_string(std::atoll(moment.c_str() + at + 1) - steady);
      text += std::to_string(since - wall) + " " + url + " " + token + " " + moment + rest + "\n";
    }
  }
  if (!text.empty()) std::ofstream(file, std::ios::trunc) << text;
}
// `seconds` passed, by either clock.
inline void MetEarlier(const std::wstring& folder, long long seconds) { MetEarlier(folder, seconds, seconds); }

// The served folder's files below `top` as "<path> <size> <modified ns>"
// lines, and the beats' bytes: what changes when a writer does anything.
inline std::string DiskSnapshot(const std::string& top) {
  std::string text;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(top, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    struct stat st;
    if (stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    text += it->path().string() + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec) + "\n";
    if (it->path().filename().string().rfind("xlive-beat-", 0) == 0)
      text += testkit::ReadFileBytes(it->path().string()) + "\n";
  }
  return text;
}

// A test this program runs in a process of its own (another test starts it
// with StartThisProgram): the application and the process's lock, as the
// program has them.
class InAProcessOfItsOwn : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    THREAD::CreateProcessLock();
  }
};

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::EnsureApplication();
    THREAD::CreateProcessLock();
    ForgetAccounts();
    cloud_ = std::make_unique<CloudDisk>();
  }
  void TearDown() override {
    CPerson::SetCurrent(nullptr);
    cloud_.reset();
    ForgetAccounts();
  }

  std::unique_ptr<CloudDisk> cloud_;
};

// Serial numbers: noon UTC of days in November 2023.
constexpr int kDay = 86400;
constexpr int kPage1 = 1700049600;
constexpr int kPage2 = kPage1 + kDay;
constexpr int kPage3 = kPage1 + 2 * kDay;
constexpr int kPage4 = kPage1 + 3 * kDay;

}  // namespace synctest
