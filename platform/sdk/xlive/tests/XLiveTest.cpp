// The cloud-disk library as the program uses it: loaded by name from the
// program folder, bound entry by entry, run against a WebDAV server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PersonWait.h"
#include "WebDav.h"
#include "curlapi/CurlApi.h"
#include "kernel/CodePage.h"
#include "kernel/Modules.h"
#include "kernel/ServiceSettings.h"
#include "sdk/OAuth.h"
#include "sdk/XLiveSdk.h"
#include "testkit/CloudWait.h"
#include "testkit/DeepXml.h"
#include "testkit/HttpServer.h"
#include "testkit/TestFolders.h"
#include "testkit/WebDavServer.h"

namespace fs = std::filesystem;

namespace {

#define XLIVE_ENTRIES(X)                                                                                    \
  X(Init) X(Destory) X(GetErrorInfo) X(GetTempToken) X(GetAuthorize) X(GetAccessToken) X(RegisterUser)     \
  X(AccountInfo) X(Metadata) X(Delete) X(Move) X(CreateFolder) X(Copy) X(Shares) X(History) X(Upload)     \
  X(Download) X(GetFilesNum) X(GetFileType) X(GetFileId) X(GetFolderPath) X(GetFolderHash)                \
  X(GetFileCreateTime) X(GetFileModifyTime) X(GetFileName) X(GetFileRev) X(GetFileSize)                    \
  X(GetFileIsDeleted) X(QueryProgress) X(CancelTransport) X(DestoryFiles) X(UploadIf) X(GetLastTag) \
  X(DeleteIf) X(KeepLocks) X(GetHoldWay) X(ReplaceIf)

// The entries, bound as the program binds them.
struct Sdk {
  HMODULE module = nullptr;
#define DECLARE(name) PFN_XLIVE_##name name = nullptr;
  XLIVE_ENTRIES(DECLARE)
#undef DECLARE
  Sdk() {
    module = LoadLibraryW(L"xlivesdk.dll");
    if (!module) return;
#define BIND(name) \
  name = reinterpret_cast<PFN_XLIVE_##name>(reinterpret_cast<void (*)()>(GetProcAddress(module, "XLIVE_" #name)));
    XLIVE_ENTRIES(BIND)
#undef BIND
  }
  ~Sdk() {
    if (module) FreeLibrary(module);
  }
};

Sdk& S() {
  static Sdk sdk;
  return sdk;
}

// A BSTR read and freed.
std::wstring Take(BSTR text) {
  std::wstring s = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return s;
}

std::string U8(const std::wstring& w) { return platform::ToUtf8(w); }
std::wstring W(const std::string& s) { return platform::FromUtf8(s); }

void Configure(const std::string& url, const std::string& user = "", const std::string& pass = "") {
  ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"Url", W(url).c_str()));
  ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"User", W(user).c_str()));
  ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"Password", W(pass).c_str()));
}

// A context of the program's consumer pair, with an access pair or none.
DWORD Open(const wchar_t* token = L"", const wchar_t* secret = L"") {
  return S().Init(L"k3y0f7heProgram1", L"5ecret0fProgram2", L"app_folder", token, secret);
}

std::wstring ErrorOf(DWORD context) {
  BSTR text = nullptr;
  S().GetErrorInfo(context, &text);
  return Take(text);
}

// The three sign-in steps; the access pair on success.
int Authorize(DWORD context, std::wstring* token = nullptr, std::wstring* secret = nullptr) {
  BSTR tempToken = nullptr, tempSecret = nullptr, third = nullptr, verifier = nullptr;
  S().GetTempToken(context, L"", &tempToken, &tempSecret, &third);
  int rc = S().GetAuthorize(tempToken, &verifier);
  if (rc == 0) {
    BSTR access = nullptr, accessSecret = nullptr;
    rc = S().GetAccessToken(context, tempToken, tempSecret, verifier, &access, &accessSecret);
    const std::wstring a = Take(access), b = Take(accessSecret);
    if (token) *token = a;
    if (secret) *secret = b;
  }
  Take(tempToken);
  Take(tempSecret);
  Take(third);
  Take(verifier);
  return rc;
}

int AccountInfo(DWORD context) {
  int quota = -1;
  BSTR info = nullptr;
  const int rc = S().AccountInfo(context, &quota, &info, 0);
  Take(info);
  return rc;
}

struct Item {
  std::string name;
  int type;
  long long size;
  bool operator<(const Item& o) const { return name < o.name; }
  bool operator==(const Item& o) const { return name == o.name && type == o.type && size == o.size; }
};

// Metadata of a folder read as the program reads it; rc is the entry's result.
std::set<Item> List(DWORD context, const wchar_t* path, int* rc) {
  std::set<Item> items;
  DWORD listing = 0;
  *rc = S().Metadata(context, path, &listing, 1);
  if (*rc != 0) {
    EXPECT_EQ(listing, 0u);
    return items;
  }
  int count = -1;
  EXPECT_EQ(S().GetFilesNum(listing, &count), 0);
  for (int i = 0; i < count; ++i) {
    BSTR name = nullptr, time = nullptr, id = nullptr;
    LONGLONG size = -1;
    int type = -1;
    EXPECT_EQ(S().GetFileName(listing, i, &name), 0);
    EXPECT_EQ(S().GetFileSize(listing, i, &size), 0);
    EXPECT_EQ(S().GetFileModifyTime(listing, i, &time), 0);
    EXPECT_EQ(S().GetFileId(listing, i, &id), 0);
    EXPECT_EQ(S().GetFileType(listing, i, &type), 0);
    EXPECT_FALSE(Take(time).empty());
    Take(id);
    items.insert({U8(Take(name)), type, type == 0 ? 0 : static_cast<long long>(size)});
  }
  BSTR none = nullptr;
  EXPECT_NE(S().GetFileName(listing, count, &none), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(S().DestoryFiles(listing), 0);
  EXPECT_NE(S().GetFilesNum(listing, &count), 0);
  return items;
}

std::string RandomBytes(size_t n) {
  std::mt19937 gen(42);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A signed-in context on a server with an account, its area at /area.
struct Signed : ::testing::Test {
  testkit::WebDavServer server{{"", "alice", "pa ss"}};
  DWORD context = 0;
  std::string area;
  void SetUp() override {
    ASSERT_TRUE(S().module) << "libxlivesdk.so not in the program folder";
    Configure(server.Url() + "/area/", "alice", "pa ss");
    context = Open();
    ASSERT_NE(context, 0u);
    ASSERT_EQ(Authorize(context), 0) << U8(ErrorOf(context));
    area = server.Folder() + "/area";
  }
  void TearDown() override {
    if (context) {
      EXPECT_EQ(S().Destory(context), 0);
    }
  }
};

TEST(XLive, InitNeedsTheConsumerPair) {
  ASSERT_TRUE(S().module);
  struct Case {
    const wchar_t* key;
    const wchar_t* secret;
    bool made;
  } cases[] = {{L"", L"s", false}, {L"k", L"", false}, {nullptr, L"s", false}, {L"k", nullptr, false}, {L"k", L"s", true}};
  for (const auto& c : cases) {
    const DWORD context = S().Init(c.key, c.secret, L"app_folder", L"", L"");
    EXPECT_EQ(context != 0, c.made);
    if (context) {
      EXPECT_EQ(S().Destory(context), 0);
      EXPECT_NE(S().Destory(context), 0);
    }
  }
}

TEST(XLive, StoredAccountSignsInAndMakesTheArea) {
  testkit::WebDavServer server({"", "alice", "pa ss"});
  Configure(server.Url() + "/area/ovelle", "alice", "pa ss");
  const DWORD context = Open();
  EXPECT_NE(AccountInfo(context), 0);  // no pair yet
  std::wstring token, secret;
  ASSERT_EQ(Authorize(context, &token, &secret), 0) << U8(ErrorOf(context));
  EXPECT_EQ(token, L"alice");
  EXPECT_EQ(secret, L"pa ss");
  EXPECT_TRUE(fs::is_directory(server.Folder() + "/area/ovelle"));
  EXPECT_EQ(AccountInfo(context), 0);
  S().Destory(context);

  // A verifier serves its own temporary pair, once.
  const DWORD other = Open();
  BSTR tempToken = nullptr, tempSecret = nullptr, third = nullptr, verifier = nullptr, a = nullptr, b = nullptr;
  ASSERT_EQ(S().GetTempToken(other, L"", &tempToken, &tempSecret, &third), 0);
  ASSERT_EQ(S().GetAuthorize(tempToken, &verifier), 0);
  EXPECT_NE(S().GetAccessToken(other, tempToken, L"not the secret", verifier, &a, &b), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_NE(S().GetAccessToken(other, tempToken, tempSecret, L"guess", &a, &b), 0);
  EXPECT_EQ(S().GetAccessToken(other, tempToken, tempSecret, verifier, &a, &b), 0);
  Take(a);
  Take(b);
  EXPECT_NE(S().GetAccessToken(other, tempToken, tempSecret, verifier, &a, &b), 0);
  EXPECT_NE(S().GetAuthorize(L"unknown", &verifier), 0);
  for (BSTR t : {tempToken, tempSecret, third, verifier}) SysFreeString(t);
  S().Destory(other);
}

TEST(XLive, StoredPairRightAndWrong) {
  testkit::WebDavServer server({"", "alice", "pa ss"});
  Configure(server.Url(), "alice", "wrong");
  struct Case {
    const wchar_t* token;
    const wchar_t* secret;
    bool valid;
  } cases[] = {{L"alice", L"pa ss", true}, {L"alice", L"wrong", false}, {L"bob", L"pa ss", false},
               {L"alice", L"", false}, {L"", L"pa ss", false}};
  for (const auto& c : cases) {
    const DWORD context = Open(c.token, c.secret);
    EXPECT_EQ(AccountInfo(context) == 0, c.valid) << U8(c.token) << "/" << U8(c.secret);
    S().Destory(context);
  }
  // A stored account the server rejects fails the sign-in with the reason.
  const DWORD context = Open();
  EXPECT_NE(Authorize(context), 0);
  EXPECT_NE(ErrorOf(context).find(L"rejected"), std::wstring::npos);
  EXPECT_NE(AccountInfo(context), 0);
  server.Stop();
  Configure(server.Url(), "alice", "pa ss");
  EXPECT_NE(Authorize(context), 0);
  EXPECT_NE(ErrorOf(context).find(L"cannot connect"), std::wstring::npos);
  S().Destory(context);
}

TEST_F(Signed, ListsFoldersAndFiles) {
  fs::create_directories(area + "/2024");
  fs::create_directories(area + "/中文 目录");
  std::ofstream(area + "/netdiary.db") << "12345";
  std::ofstream(area + "/a b#%.txt") << "xy";
  int rc = -1;
  const std::set<Item> root = List(context, L"/", &rc);
  ASSERT_EQ(rc, 0) << U8(ErrorOf(context));
  EXPECT_EQ(root, (std::set<Item>{{"2024", 0, 0}, {"中文 目录", 0, 0}, {"netdiary.db", 1, 5}, {"a b#%.txt", 1, 2}}));
  EXPECT_TRUE(List(context, L"2024/", &rc).empty());
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(List(context, L"中文 目录", &rc).empty());
  EXPECT_EQ(rc, 0);
  List(context, L"missing", &rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(ErrorOf(context).find(L"file not exist"), std::wstring::npos);
}

TEST_F(Signed, FolderMadeTwiceAndBelow) {
  BSTR info = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(S().CreateFolder(context, L"用户", &info), 0) << U8(ErrorOf(context));
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(S().CreateFolder(context, L"用户/", &info), 0) << U8(ErrorOf(context));  // already there
  EXPECT_EQ(S().CreateFolder(context, L"/用户/20240101120000/", &info), 0) << U8(ErrorOf(context));
  EXPECT_TRUE(fs::is_directory(area + "/用户/20240101120000"));
  std::ofstream(area + "/plain") << "x";
  EXPECT_NE(S().CreateFolder(context, L"plain", &info), 0);  // a file is no folder
  EXPECT_NE(S().CreateFolder(context, L"no/such/parent", &info), 0);
  EXPECT_FALSE(fs::exists(area + "/no"));
}

TEST_F(Signed, RoundTripAndReplace) {
  testkit::TempDir local;
  const std::string bytes = RandomBytes(300 * 1024 + 7);
  const std::string source = local.Write("源.jpg", bytes);
  ASSERT_EQ(S().CreateFolder(context, L"alice", nullptr), 0);
  BSTR info = nullptr, id = nullptr;
  ASSERT_EQ(S().Upload(context, L"alice/照片 1.jpg", W(source).c_str(), L"/tmp/", &info, &id), 0)
      << U8(ErrorOf(context));
  Take(info);
  Take(id);
  EXPECT_EQ(testkit::ReadFileBytes(area + "/alice/照片 1.jpg"), bytes);

  fs::create_directories(local.path() + "/in");
  const std::string target = local.path() + "/in/got.jpg";
  std::ofstream(target) << "an older copy";
  ASSERT_EQ(S().Download(context, L"alice/照片 1.jpg", W(target).c_str(), L"/tmp/", L"0"), 0) << U8(ErrorOf(context));
  EXPECT_EQ(testkit::ReadFileBytes(target), bytes);
  EXPECT_EQ(FilesIn(local.path() + "/in"), std::vector<std::string>{"got.jpg"});

  // A missing local file uploads nothing.
  EXPECT_NE(S().Upload(context, L"alice/x", W(local.path() + "/none").c_str(), L"/tmp/", &info, &id), 0);
  EXPECT_EQ(info, nullptr);
  EXPECT_FALSE(fs::exists(area + "/alice/x"));
}

// A conditional upload stores only over the version named by the tag of
// the last fetch; the server here takes locks, so the comparison and the
// write are one, and a write under another client's lock is refused.
TEST_F(Signed, UploadIfStoresOnlyOverTheVersionFetched) {
  testkit::TempDir local;
  const std::string mine = local.Write("mine.db", "mine");
  const std::string theirs = local.Write("theirs.db", "theirs");
  const auto tag = [&] {
    BSTR text = nullptr;
    EXPECT_EQ(S().GetLastTag(context, &text), 0);
    return Take(text);
  };
  // Nothing there yet: "" fits, once.
  EXPECT_EQ(S().UploadIf(context, L"log.db", W(mine).c_str(), L"/tmp/", L""), 0) << U8(ErrorOf(context));
  EXPECT_EQ(testkit::ReadFileBytes(area + "/log.db"), "mine");
  EXPECT_EQ(S().UploadIf(context, L"log.db", W(theirs).c_str(), L"/tmp/", L""), XLIVE_CHANGED);
  // The tag of the version fetched fits until another write comes between.
  const std::string got = local.path() + "/got.db";
  ASSERT_EQ(S().Download(context, L"log.db", W(got).c_str(), L"/tmp/", L"0"), 0);
  const std::wstring fetched = tag();
  ASSERT_FALSE(fetched.empty());
  BSTR info = nullptr, id = nullptr;
  ASSERT_EQ(S().Upload(context, L"log.db", W(theirs).c_str(), L"/tmp/", &info, &id), 0);
  Take(info);
  Take(id);
  EXPECT_EQ(S().UploadIf(context, L"log.db", W(mine).c_str(), L"/tmp/", fetched.c_str()), XLIVE_CHANGED);
  EXPECT_EQ(testkit::ReadFileBytes(area + "/log.db"), "theirs");
  ASSERT_EQ(S().Download(context, L"log.db", W(got).c_str(), L"/tmp/", L"0"), 0);
  EXPECT_EQ(S().UploadIf(context, L"log.db", W(mine).c_str(), L"/tmp/", tag().c_str()), 0) << U8(ErrorOf(context));
  EXPECT_EQ(testkit::ReadFileBytes(area + "/log.db"), "mine");
  // No lock is left behind: a plain write goes through.
  EXPECT_EQ(S().Upload(context, L"log.db", W(theirs).c_str(), L"/tmp/", &info, &id), 0) << U8(ErrorOf(context));
  Take(info);
  Take(id);
}

// The calls of the sync on each real server (rclone, Apache httpd, nginx),
// signed in with Basic and with the server's locks on.
class OnEachServer : public ::testing::TestWithParam<testkit::WebDavServer::Kind> {
 protected:
  void SetUp() override {
    const std::string missing = testkit::WebDavServer::Missing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(S().module) << "libxlivesdk.so not in the program folder";
    server_ = std::make_unique<testkit::WebDavServer>(testkit::WebDavServer::Options{"", "alice", "pa ss", GetParam()});
    Configure(server_->Url() + "/area/", "alice", "pa ss");
    context_ = Open();
    ASSERT_NE(context_, 0u);
    ASSERT_EQ(Authorize(context_), 0) << U8(ErrorOf(context_));
    account_ = {server_->Url() + "/area", "alice", "pa ss"};
  }
  void TearDown() override {
    if (context_) {
      EXPECT_EQ(S().Destory(context_), 0);
    }
  }
  // Another client's LOCK of the file: its token ("" when refused).
  std::string LockAsAnother(const std::string& name) {
    xlive::Request lock;
    lock.method = "LOCK";
    lock.path = "/" + name;
    lock.depth = 0;
    lock.body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
        "</D:lockscope><D:locktype><D:write/></D:locktype><D:owner>another</D:owner></D:lockinfo>";
    return other_.Perform(account_, lock).lockToken;
  }
  // Another client's PUT of the file (through the server, which may not see
  // a file written beside it at once).
  long PutAsAnother(const std::string& name, const std::string& bytes) {
    FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    xlive::Request put;
    put.method = "PUT";
    put.path = "/" + name;
    put.upload = file;
    put.uploadSize = static_cast<int64_t>(bytes.size());
    const long status = other_.Perform(account_, put).status;
    std::fclose(file);
    return status;
  }
  long UnlockAsAnother(const std::string& name, const std::string& token) {
    xlive::Request unlock;
    unlock.method = "UNLOCK";
    unlock.path = "/" + name;
    unlock.headers = {"Lock-Token: <" + token + ">"};
    return other_.Perform(account_, unlock).status;
  }

  std::unique_ptr<testkit::WebDavServer> server_;
  DWORD context_ = 0;
  xlive::Account account_;
  xlive::Connection other_;
};

// What the sync does with a page: its folders made (again), files sent,
// listed (names as written, the folder itself left out), fetched, and the
// page's folder removed by its name without a '/'.
TEST_P(OnEachServer, TheSyncsCallsWork) {
  BSTR info = nullptr, id = nullptr;
  ASSERT_EQ(S().CreateFolder(context_, L"同时 同步", &info), 0) << U8(ErrorOf(context_));
  EXPECT_EQ(S().CreateFolder(context_, L"同时 同步", &info), 0) << U8(ErrorOf(context_));
  ASSERT_EQ(S().CreateFolder(context_, L"同时 同步/1700000000", &info), 0) << U8(ErrorOf(context_));
  Take(info);
  testkit::TempDir local;
  const std::string page = local.Write("diary.db", RandomBytes(70000));
  for (const wchar_t* name : {L"同时 同步/1700000000/diary.db", L"同时 同步/1700000000/背景 1.png"}) {
    ASSERT_EQ(S().Upload(context_, name, W(page).c_str(), L"/tmp/", &info, &id), 0) << U8(ErrorOf(context_));
    Take(info);
    Take(id);
  }
  ASSERT_EQ(S().Upload(context_, L"同时 同步/netdiary.db", W(page).c_str(), L"/tmp/", &info, &id), 0);
  Take(info);
  Take(id);
  int rc = -1;
  EXPECT_EQ(List(context_, L"/", &rc), (std::set<Item>{{"同时 同步", 0, 0}}));
  EXPECT_EQ(rc, 0) << U8(ErrorOf(context_));
  EXPECT_EQ(List(context_, L"同时 同步/", &rc), (std::set<Item>{{"1700000000", 0, 0}, {"netdiary.db", 1, 70000}}));
  EXPECT_EQ(List(context_, L"同时 同步/1700000000", &rc),
            (std::set<Item>{{"diary.db", 1, 70000}, {"背景 1.png", 1, 70000}}));
  // A file locked and not yet written is no entry of a listing where the
  // lock made no file (Apache's lock-null resource; the others make an
  // empty file).
  const std::string token = LockAsAnother(oauth::PercentEncode("同时 同步") + "/pending.db");
  EXPECT_FALSE(token.empty());
  EXPECT_EQ(List(context_, L"同时 同步/", &rc).count({"pending.db", 1, 0}),
            fs::exists(server_->Folder() + "/area/同时 同步/pending.db") ? 1u : 0u);
  UnlockAsAnother(oauth::PercentEncode("同时 同步") + "/pending.db", token);
  const std::string got = local.path() + "/got.png";
  ASSERT_EQ(S().Download(context_, L"同时 同步/1700000000/背景 1.png", W(got).c_str(), L"/tmp/", L"0"), 0)
      << U8(ErrorOf(context_));
  EXPECT_EQ(testkit::ReadFileBytes(got), testkit::ReadFileBytes(page));
  EXPECT_EQ(S().Delete(context_, L"同时 同步/1700000000/diary.db"), 0) << U8(ErrorOf(context_));
  EXPECT_EQ(S().Delete(context_, L"同时 同步/1700000000"), 0) << U8(ErrorOf(context_));
  EXPECT_FALSE(fs::exists(server_->Folder() + "/area/同时 同步/1700000000"));
  EXPECT_NE(S().Delete(context_, L"同时 同步/1700000000"), 0);
  EXPECT_NE(ErrorOf(context_).find(L"file not exist"), std::wstring::npos) << U8(ErrorOf(context_));
}

// The conditional upload, and the replacement through a side copy moved over
// the file under its lock: "" fits where no file is (none, what another
// client's finished lock left, an empty file), "md5:<hex>" only over exactly
// those bytes, and nothing goes over a file another client holds locked. A
// refused upload leaves the file as it was and no empty file where there was
// none; a replacement leaves no side copy.
TEST_P(OnEachServer, UploadIfWritesOnlyOverTheVersionNamed) {
  // The digests of "theirs" and of "other".
  const std::wstring kTheirs = L"md5:ce97a90ef59e9c768263754682f68bd6";
  const std::wstring kOther = L"md5:795f3202b17cb6bc3d4b771d8c6c9eaf";
  enum class Before { kNothing, kLockLeft, kEmpty, kTheirs, kTheirsLocked, kNothingLocked };
  const struct {
    const char* what;
    Before before;
    std::wstring expected;
    bool written;
  } cases[] = {
      {"nothing there, none expected", Before::kNothing, L"", true},
      {"nothing there, a file expected", Before::kNothing, kTheirs, false},
      {"what another client's finished lock left, none expected", Before::kLockLeft, L"", true},
      {"an empty file, none expected", Before::kEmpty, L"", true},
      {"an empty file, a file expected", Before::kEmpty, kTheirs, false},
      {"their file, none expected", Before::kTheirs, L"", false},
      {"their file, its digest expected", Before::kTheirs, kTheirs, true},
      {"their file, another digest expected", Before::kTheirs, kOther, false},
      {"their file held locked by another client", Before::kTheirsLocked, kTheirs, false},
      {"nothing there, locked by another client", Before::kNothingLocked, L"", false},
  };
  testkit::TempDir local;
  const std::string mine = local.Write("mine.db", "mine");
  const std::string area = server_->Folder() + "/area";
  int n = 0;
  for (const auto write : {S().UploadIf, S().ReplaceIf})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(write == S().UploadIf ? "upload: " : "replacement: ") + c.what);
    const std::string name = "log" + std::to_string(++n) + ".db";
    const std::string there = area + "/" + name;
    std::string token;
    if (c.before == Before::kEmpty || c.before == Before::kTheirs || c.before == Before::kTheirsLocked) {
      ASSERT_EQ(PutAsAnother(name, c.before == Before::kEmpty ? "" : "theirs") / 100, 2);
    }
    if (c.before == Before::kLockLeft || c.before == Before::kTheirsLocked || c.before == Before::kNothingLocked) {
      token = LockAsAnother(name);
      ASSERT_FALSE(token.empty());
      if (c.before == Before::kLockLeft) {
        EXPECT_EQ(UnlockAsAnother(name, token) / 100, 2);
      }
    }
    const std::string was = testkit::ReadFileBytes(there);
    const bool existed = c.before == Before::kEmpty || c.before == Before::kTheirs || c.before == Before::kTheirsLocked;
    const int rc = write(context_, W(name).c_str(), W(mine).c_str(), L"/tmp/", c.expected.c_str());
    if (c.written) {
      EXPECT_EQ(rc, 0) << U8(ErrorOf(context_));
      EXPECT_EQ(testkit::ReadFileBytes(there), "mine");
    } else {
      EXPECT_EQ(rc, XLIVE_CHANGED) << U8(ErrorOf(context_));
      EXPECT_EQ(testkit::ReadFileBytes(there), was);
      if (!existed && c.before != Before::kNothingLocked) {
        EXPECT_FALSE(fs::exists(there)) << "an empty file left";
      }
    }
    if (c.before == Before::kTheirsLocked || c.before == Before::kNothingLocked) {
      EXPECT_EQ(UnlockAsAnother(name, token) / 100, 2);
      // The lock ended: the write goes through now, and nothing of the other
      // lock remains where it wrote nothing.
      if (c.before == Before::kNothingLocked) {
        EXPECT_FALSE(fs::exists(there) && fs::file_size(there) > 0);
      }
      EXPECT_EQ(write(context_, W(name).c_str(), W(mine).c_str(), L"/tmp/", c.expected.c_str()), 0)
          << U8(ErrorOf(context_));
      EXPECT_EQ(testkit::ReadFileBytes(there), "mine");
    }
    // No lock of ours is left: another client locks the file at once.
    const std::string after = LockAsAnother(name);
    EXPECT_FALSE(after.empty());
    if (!after.empty()) UnlockAsAnother(name, after);
  }
  // The way the server was found to allow: locks on all three. Apache httpd
  // and rclone grant a lock for the thirty seconds asked; nginx keeps one a
  // minute, yet honours no condition (its tags name the second and the
  // size). The file the server was asked about is gone.
  int way = -1;
  EXPECT_EQ(S().GetHoldWay(context_, &way), 0);
  EXPECT_EQ(way, XLIVE_HOLD_LOCK);
  for (const auto& entry : fs::directory_iterator(area)) {
    EXPECT_EQ(entry.path().filename().string().find(".xlive-probe"), std::string::npos) << entry.path();
    EXPECT_NE(entry.path().extension(), ".part") << "a side copy left";
  }
}

// What a process that no longer runs noted (a run killed on the way) is
// undone when the note file is named, inside the account's folder on this
// address alone: its locks released, the empty file its lock made and its
// own files removed, and its lines forgotten. A running process's lock and
// line stay. An entry for another address, outside the account's folder
// (another folder, a ".." however written) or with a token holding a
// control character is forgotten untouched.
TEST_P(OnEachServer, WhatAnEndedRunLeftIsUndoneInsideTheAccountsFolder) {
  testkit::TempDir local;
  const std::string note = local.path() + "/netdiary.locks";
  const std::string folder = server_->Folder() + "/area";
  for (const char* name : {"acct", "other"}) fs::create_directories(folder + "/" + name);
  server_->Adopt();
  ASSERT_EQ(PutAsAnother("acct/netdiary.db.1f.part", "side copy") / 100, 2);
  ASSERT_EQ(PutAsAnother("acct/.xlive-probe-2e", "probe") / 100, 2);
  ASSERT_EQ(PutAsAnother("acct/written.db", "another's bytes") / 100, 2);
  const std::string left = LockAsAnother("acct/left.db");
  const std::string made = LockAsAnother("acct/made.db");
  const std::string madeThenWritten = LockAsAnother("acct/written.db");
  const std::string live = LockAsAnother("acct/live.db");
  const std::string outside = LockAsAnother("other/x.db");
  const std::string dotted = LockAsAnother("z.db");
  const std::string control = LockAsAnother("acct/control.db");
  for (const std::string* token : {&left, &made, &madeThenWritten, &live, &outside, &dotted, &control})
    ASSERT_FALSE(token->empty());
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string area = server_->Url() + "/area/";
  const std::string dead = std::to_string(ended) + " ";
  const std::string liveLine = std::to_string(getpid()) + " " + area + "acct/live.db " + live + "\n";
  {
    std::ofstream out(note, std::ios::binary);
    out << dead << area << "acct/left.db " << left << "\n";
    out << dead << area << "acct/made.db " << made << " made\n";
    out << dead << area << "acct/written.db " << madeThenWritten << " made\n";
    out << dead << area << "acct/netdiary.db.1f.part -\n";
    out << dead << area << "acct/.xlive-probe-2e -\n";
    out << liveLine;
    out << dead << "http://127.0.0.1:1/area/acct/gone.db opaquelocktoken:gone\n";
    out << dead << area << "other/x.db " << outside << "\n";
    out << dead << area << "acct/%2e%2e/z.db " << dotted << "\n";
    out << dead << area << "acct/%2E%2E/z.db " << dotted << "\n";
    out << dead << area << "acct/control.db " << control << "\x01\n";
  }
  ASSERT_EQ(S().KeepLocks(context_, W(note).c_str(), L"acct"), 0) << U8(ErrorOf(context_));
  // Released: another client locks the file at once.
  for (const char* name : {"acct/left.db", "acct/written.db"}) {
    const std::string after = LockAsAnother(name);
    EXPECT_FALSE(after.empty()) << name << ": the ended run's lock still holds it";
    if (!after.empty()) UnlockAsAnother(name, after);
  }
  EXPECT_FALSE(fs::exists(folder + "/acct/made.db")) << "the empty file the ended run's lock made";
  EXPECT_EQ(testkit::ReadFileBytes(folder + "/acct/written.db"), "another's bytes") << "written since: it stays";
  EXPECT_FALSE(fs::exists(folder + "/acct/netdiary.db.1f.part"));
  EXPECT_FALSE(fs::exists(folder + "/acct/.xlive-probe-2e"));
  // Untouched: still held by their locks.
  for (const char* name : {"acct/live.db", "other/x.db", "z.db", "acct/control.db"})
    EXPECT_TRUE(LockAsAnother(name).empty()) << name << " was unlocked";
  EXPECT_EQ(testkit::ReadFileBytes(note), liveLine);
  struct stat st = {};
  ASSERT_EQ(stat(note.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(UnlockAsAnother("acct/live.db", live) / 100, 2);
  for (const auto& [name, token] : std::vector<std::pair<std::string, std::string>>{
           {"other/x.db", outside}, {"z.db", dotted}, {"acct/control.db", control}})
    UnlockAsAnother(name, token);
}

// A lock met on a file of the account is taken for a live run's and
// respected (a server may never let it lapse: lighttpd); met again once it
// outlived any run's hold (what a run asks for, with a margin), it is the
// lock of a run that ended without releasing it: released through its
// discovery, and the write goes on. When it was first met is noted beside
// the note file, so the time counts across runs, by a clock that no setting
// of the wall clock moves. rclone and sabre/dav tell no lock's token in its
// discovery: there a lock stays until it lapses
// (rclone's after the thirty seconds asked, sabre/dav's after the half hour
// it grants) or the run's own installation releases it.
TEST_P(OnEachServer, ALockMetAgainAfterItOutlivedAnyRunsHoldIsReleased) {
  using Kind = testkit::WebDavServer::Kind;
  const bool tellsTokens = GetParam() != Kind::kRclone && GetParam() != Kind::kSabre;
  testkit::TempDir local;
  const std::string note = local.path() + "/netdiary.locks";
  ASSERT_EQ(S().KeepLocks(context_, W(note).c_str(), L"acct"), 0) << U8(ErrorOf(context_));
  BSTR info = nullptr;
  ASSERT_EQ(S().CreateFolder(context_, L"acct", &info), 0) << U8(ErrorOf(context_));
  Take(info);
  const std::wstring kTheirs = L"md5:ce97a90ef59e9c768263754682f68bd6";
  const std::string mine = local.Write("mine.db", "mine");
  const std::string folder = server_->Folder() + "/area/acct";
  for (const char* name : {"acct/left.db", "acct/live.db"}) {
    ASSERT_EQ(PutAsAnother(name, "theirs") / 100, 2);
    ASSERT_FALSE(LockAsAnother(name).empty());
  }
  for (const auto write : {S().UploadIf, S().ReplaceIf}) {
    EXPECT_EQ(write(context_, L"acct/left.db", W(mine).c_str(), L"/tmp/", kTheirs.c_str()), XLIVE_CHANGED);
    EXPECT_EQ(write(context_, L"acct/live.db", W(mine).c_str(), L"/tmp/", kTheirs.c_str()), XLIVE_CHANGED);
  }
  EXPECT_EQ(testkit::ReadFileBytes(folder + "/left.db"), "theirs");
  // The note of when the lock on left.db was first met made older: by `wall`
  // seconds on the wall clock's note and `steady` on the never-stepping
  // clock's ("<seconds since 1970> <url> <token> <boot id>@<seconds> <beat>").
  const std::string met = note + ".met";
  const auto age = [&](long long wall, long long steady) {
    std::string lines, line;
    std::ifstream in(met);
    while (std::getline(in, line)) {
      std::istringstream words(line);
      long long since = 0;
      std::string url, token, moment, beat;
      ASSERT_TRUE(words >> since >> url >> token >> moment >> beat) << line;
      const bool left = line.find("/left.db ") != std::string::npos;
      const size_t at = moment.find('@');
      ASSERT_NE(at, std::string::npos) << line;
      if (left) moment = moment.substr(0, at + 1) + std::to_string(std::atoll(moment.c_str() + at + 1) - steady);
      lines += std::to_string(since - (left ? wall : 0)) + " " + url + " " + token + " " + moment + " " + beat + "\n";
    }
    EXPECT_EQ(lines.find("/left.db ") != std::string::npos, tellsTokens) << "when the lock was first met is noted";
    std::ofstream(met, std::ios::trunc) << lines;
  };
  // The clock set an hour forward: no time passed for the lock.
  age(3600, 0);
  EXPECT_EQ(S().ReplaceIf(context_, L"acct/left.db", W(mine).c_str(), L"/tmp/", kTheirs.c_str()), XLIVE_CHANGED);
  EXPECT_EQ(testkit::ReadFileBytes(folder + "/left.db"), "theirs");
  // A minute and a half later.
  age(100, 100);
  EXPECT_EQ(S().ReplaceIf(context_, L"acct/left.db", W(mine).c_str(), L"/tmp/", kTheirs.c_str()),
            tellsTokens ? 0 : XLIVE_CHANGED)
      << U8(ErrorOf(context_));
  EXPECT_EQ(testkit::ReadFileBytes(folder + "/left.db"), tellsTokens ? "mine" : "theirs");
  EXPECT_EQ(S().UploadIf(context_, L"acct/live.db", W(mine).c_str(), L"/tmp/", kTheirs.c_str()), XLIVE_CHANGED);
  EXPECT_EQ(testkit::ReadFileBytes(folder + "/live.db"), "theirs");
  EXPECT_EQ(testkit::ReadFileBytes(met).find("/left.db "), std::string::npos) << "the released lock is forgotten";
}

// The note file is written beside its place under a name made afresh and
// renamed over it: links planted at its path or beside it are replaced,
// never written through.
TEST_P(OnEachServer, TheNoteFileIsNeverWrittenThroughALink) {
  testkit::TempDir local, elsewhere;
  const std::string note = local.path() + "/netdiary.locks";
  const std::string target = elsewhere.Write("target", "outside");
  const std::string beside = elsewhere.Write("beside", "outside too");
  fs::create_symlink(target, note);
  fs::create_symlink(beside, note + ".new");
  ASSERT_EQ(S().KeepLocks(context_, W(note).c_str(), L"acct"), 0) << U8(ErrorOf(context_));
  testkit::TempDir files;
  const std::string mine = files.Write("mine.db", "mine");
  BSTR info = nullptr;
  ASSERT_EQ(S().CreateFolder(context_, L"acct", &info), 0) << U8(ErrorOf(context_));
  Take(info);
  EXPECT_EQ(S().UploadIf(context_, L"acct/log.db", W(mine).c_str(), L"/tmp/", L""), 0) << U8(ErrorOf(context_));
  EXPECT_EQ(testkit::ReadFileBytes(target), "outside");
  EXPECT_EQ(testkit::ReadFileBytes(beside), "outside too");
  EXPECT_FALSE(fs::is_symlink(note)) << "still the planted link, written through";
}

// The conditional removal: a file goes only while it is the version named
// ("md5:<hex>" those bytes, "" none there), or when nothing is there to
// remove; never while another client holds it locked. No lock of the
// removal's own is left behind: the next writer of the name is not held.
TEST_P(OnEachServer, DeleteIfRemovesOnlyTheVersionNamed) {
  const std::wstring kTheirs = L"md5:ce97a90ef59e9c768263754682f68bd6";
  const std::wstring kOther = L"md5:795f3202b17cb6bc3d4b771d8c6c9eaf";
  enum class Before { kNothing, kEmpty, kTheirs, kTheirsLocked };
  const struct {
    const char* what;
    Before before;
    std::wstring expected;
    bool removed;
  } cases[] = {
      {"nothing there, a file expected", Before::kNothing, kTheirs, true},
      {"nothing there, none expected", Before::kNothing, L"", true},
      {"an empty file, a file expected", Before::kEmpty, kTheirs, true},
      {"their file, its digest expected", Before::kTheirs, kTheirs, true},
      {"their file, another digest expected", Before::kTheirs, kOther, false},
      {"their file, none expected", Before::kTheirs, L"", false},
      {"their file held locked by another client", Before::kTheirsLocked, kTheirs, false},
  };
  const std::string area = server_->Folder() + "/area";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "page" + std::to_string(++n) + ".db";
    const std::string there = area + "/" + name;
    if (c.before != Before::kNothing) {
      ASSERT_EQ(PutAsAnother(name, c.before == Before::kEmpty ? "" : "theirs") / 100, 2);
    }
    const std::string token = c.before == Before::kTheirsLocked ? LockAsAnother(name) : std::string();
    if (c.before == Before::kTheirsLocked) {
      ASSERT_FALSE(token.empty());
    }
    const int rc = S().DeleteIf(context_, W(name).c_str(), c.expected.c_str());
    if (c.removed) {
      EXPECT_EQ(rc, 0) << U8(ErrorOf(context_));
      EXPECT_FALSE(fs::exists(there)) << "nothing left, not even an empty file";
    } else {
      EXPECT_EQ(rc, XLIVE_CHANGED) << U8(ErrorOf(context_));
      EXPECT_EQ(testkit::ReadFileBytes(there), "theirs");
    }
    if (c.before == Before::kTheirsLocked) {
      EXPECT_EQ(UnlockAsAnother(name, token) / 100, 2);
      EXPECT_EQ(S().DeleteIf(context_, W(name).c_str(), c.expected.c_str()), 0) << U8(ErrorOf(context_));
      EXPECT_FALSE(fs::exists(there));
    }
    // No lock of ours is left: another client writes the name at once.
    const std::string after = LockAsAnother(name);
    EXPECT_FALSE(after.empty());
    if (!after.empty()) UnlockAsAnother(name, after);
  }
  // A file whose folder is not there: its LOCK is refused (404, 409, 403,
  // 500 as the server goes), which says nothing of how the server holds a
  // file. Nothing is removed or written unheld there, and the way stays.
  testkit::TempDir local;
  const std::string mine = local.Write("mine.db", "mine");
  S().DeleteIf(context_, L"nowhere/diary.db", L"");
  EXPECT_NE(S().UploadIf(context_, L"nowhere/diary.db", W(mine).c_str(), L"/tmp/", L""), 0);
  EXPECT_FALSE(fs::exists(area + "/nowhere/diary.db") && fs::file_size(area + "/nowhere/diary.db") > 0);
  int way = -1;
  EXPECT_EQ(S().GetHoldWay(context_, &way), 0);
  EXPECT_EQ(way, XLIVE_HOLD_LOCK);
}

INSTANTIATE_TEST_SUITE_P(Servers, OnEachServer,
                         ::testing::Values(testkit::WebDavServer::Kind::kRclone, testkit::WebDavServer::Kind::kApache,
                                           testkit::WebDavServer::Kind::kNginx, testkit::WebDavServer::Kind::kLighttpd,
                                           testkit::WebDavServer::Kind::kSabre),
                         [](const ::testing::TestParamInfo<testkit::WebDavServer::Kind>& info) {
                           using Kind = testkit::WebDavServer::Kind;
                           return std::string(info.param == Kind::kRclone     ? "Rclone"
                                              : info.param == Kind::kApache   ? "Apache"
                                              : info.param == Kind::kNginx    ? "Nginx"
                                              : info.param == Kind::kLighttpd ? "Lighttpd"
                                                                              : "Sabre");
                         });

TEST_F(Signed, DeleteFilesAndFolders) {
  fs::create_directories(area + "/u/1");
  std::ofstream(area + "/u/1/page.db") << "p";
  std::ofstream(area + "/u/netdiary.db") << "d";
  EXPECT_EQ(S().Delete(context, L"u/netdiary.db"), 0) << U8(ErrorOf(context));
  EXPECT_FALSE(fs::exists(area + "/u/netdiary.db"));
  EXPECT_EQ(S().Delete(context, L"u/1/"), 0) << U8(ErrorOf(context));
  EXPECT_FALSE(fs::exists(area + "/u/1"));
  EXPECT_NE(S().Delete(context, L"u/netdiary.db"), 0);
  EXPECT_NE(ErrorOf(context).find(L"file not exist"), std::wstring::npos);
  EXPECT_NE(S().Delete(context, L"/"), 0);  // never the area itself
  EXPECT_TRUE(fs::is_directory(area + "/u"));
}

// Whatever goes wrong, the file already there stays and no temporary file
// is left beside it.
TEST(XLive, FailedDownloadKeepsTheOldFile) {
  testkit::WebDavServer dav;
  testkit::HttpServer http;
  http.Serve("/cut.db", {200, {}, std::string(100000, 'c'), 1, true, 5000});
  http.Serve("/error.db", {500, {}, "server error page"});
  fs::create_directories(dav.Folder() + "/u");
  std::ofstream(dav.Folder() + "/u/there.db") << "new";
  struct Case {
    std::string url;
    const wchar_t* remote;
    const wchar_t* text;
  } cases[] = {
      {dav.Url(), L"u/missing.db", L"file not exist"},
      {http.Root(), L"cut.db", L"broke off"},
      {http.Root(), L"error.db", L"500"},
      {"http://127.0.0.1:" + std::to_string(testkit::FreePort()), L"u/there.db", L"cannot connect"},
  };
  testkit::TempDir local;
  const std::string target = local.Write("netdiary.db", "old");
  for (const auto& c : cases) {
    Configure(c.url);
    const DWORD context = Open(L"alice", L"pw");
    EXPECT_NE(S().Download(context, c.remote, W(target).c_str(), L"/tmp/", L"0"), 0) << U8(c.remote);
    EXPECT_NE(ErrorOf(context).find(c.text), std::wstring::npos) << U8(ErrorOf(context));
    EXPECT_EQ(testkit::ReadFileBytes(target), "old");
    EXPECT_EQ(FilesIn(local.path()), std::vector<std::string>{"netdiary.db"});
    S().Destory(context);
  }
  // Into a folder that does not exist: refused, nothing made.
  Configure(dav.Url());
  const DWORD context = Open(L"alice", L"pw");
  EXPECT_NE(S().Download(context, L"u/there.db", W(local.path() + "/no/x.db").c_str(), L"/tmp/", L"0"), 0);
  EXPECT_FALSE(fs::exists(local.path() + "/no"));
  S().Destory(context);
}

// A hostile server: a listing nested far too deep, a listing or a file
// that never ends, a file announced larger than any, a listing broken off
// (its end, then the server's error text or page after it, as rclone answers
// while a file of the folder is being written). Each request fails with
// its reason, the program goes on, and the file already there stays with no
// temporary file beside it.
TEST(XLive, HostileRepliesFailCleanly) {
  testkit::HttpServer http;
  const std::string open = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
  // Listings nested past the parser's stack, in every form that hides
  // nesting from a simple reading: each is refused, none crashes the sync.
  const std::vector<testkit::DeepXml> deep = testkit::DeepXmlForms(open + "<D:response>");
  for (size_t i = 0; i < deep.size(); ++i) http.Serve("/deep" + std::to_string(i) + "/", {207, {}, deep[i].text});
  testkit::HttpServer::Response endless;
  endless.status = 207;
  endless.body = "<D:response><D:href>/endless/a</D:href></D:response>";
  endless.repeat = uint64_t{1} << 40;
  endless.withLength = false;
  http.Serve("/endless/", endless);
  endless.status = 200;
  endless.body = std::string(64 << 10, 'e');
  http.Serve("/endless.db", endless);
  testkit::HttpServer::Response huge = endless;
  huge.withLength = true;  // a length of 64 TiB, announced
  http.Serve("/huge.db", huge);
  const std::string folderItself =
      open + "<D:response><D:href>/cut/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>"
             "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"
             "</D:multistatus>";
  http.Serve("/cut/", {207, {}, folderItself + "Internal Server Error"});
  http.Serve("/cutpage/", {207, {}, folderItself + "\n<html><body>500</body></html>\n"});
  Configure(http.Root());
  testkit::TempDir local;
  const std::string target = local.Write("netdiary.db", "old");
  const struct {
    const wchar_t* folder;  // listed when set, else `file` is fetched
    const wchar_t* file;
    const wchar_t* text;
  } cases[] = {
      {L"endless", nullptr, L"larger than"},
      {nullptr, L"endless.db", L"larger than"},
      {nullptr, L"huge.db", L"broke off"},
      {L"cut", nullptr, L"not readable"},
      {L"cutpage", nullptr, L"not readable"},
  };
  for (size_t i = 0; i < deep.size(); ++i) {
    SCOPED_TRACE(deep[i].what);
    const DWORD context = Open(L"alice", L"pw");
    int rc = 0;
    EXPECT_TRUE(List(context, W("deep" + std::to_string(i)).c_str(), &rc).empty());
    EXPECT_NE(rc, 0);
    EXPECT_NE(ErrorOf(context).find(L"not readable"), std::wstring::npos) << U8(ErrorOf(context));
    S().Destory(context);
  }
  for (const auto& c : cases) {
    const DWORD context = Open(L"alice", L"pw");
    if (c.folder) {
      int rc = 0;
      EXPECT_TRUE(List(context, c.folder, &rc).empty());
      EXPECT_NE(rc, 0) << U8(c.folder);
    } else {
      EXPECT_NE(S().Download(context, c.file, W(target).c_str(), L"/tmp/", L"0"), 0) << U8(c.file);
    }
    EXPECT_NE(ErrorOf(context).find(c.text), std::wstring::npos) << U8(ErrorOf(context));
    EXPECT_EQ(testkit::ReadFileBytes(target), "old");
    EXPECT_EQ(FilesIn(local.path()), std::vector<std::string>{"netdiary.db"});
    S().Destory(context);
  }
}

// A listing that trickles a byte now and then, never silent long enough to
// count as stalled, fails at the request's deadline.
TEST(XLive, TricklingListingEndsAtTheDeadline) {
  platform::SetDeadlineForTesting(2000);
  testkit::HttpServer http;
  testkit::HttpServer::Response trickle;
  trickle.status = 207;
  trickle.body = "<D:multistatus xmlns:D=\"DAV:\">";
  trickle.repeat = 4096;  // well under the cap
  trickle.trickleMs = 50;
  http.Serve("/slow/", trickle);
  xlive::Connection connection;
  xlive::Request request;
  request.method = "PROPFIND";
  request.path = "/slow/";
  request.depth = 1;
  const auto start = std::chrono::steady_clock::now();
  const xlive::Reply reply = connection.Perform({http.Root(), "alice", "pw"}, request);
  EXPECT_EQ(reply.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  platform::SetDeadlineForTesting(0);
}

// A stop ends the request under way within a second (a server that says
// nothing at all), and no request starts while it holds.
TEST(XLive, AStopEndsTheRequestUnderWayAndStartsNoOther) {
  testkit::HttpServer http;
  testkit::HttpServer::Response silent;
  silent.status = 207;
  silent.body = "<D:multistatus xmlns:D=\"DAV:\">";
  silent.cutAfter = 0;
  silent.stall = true;
  http.Serve("/silent/", silent);
  xlive::Connection connection;
  std::atomic<bool> stop{false};
  connection.SetStop([&] { return stop.load(); });
  xlive::Request request;
  request.method = "PROPFIND";
  request.path = "/silent/";
  request.depth = 1;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop = true;
  });
  const auto start = std::chrono::steady_clock::now();
  const xlive::Reply reply = connection.Perform({http.Root(), "alice", "pw"}, request);
  stopper.join();
  EXPECT_EQ(reply.code, CURLE_ABORTED_BY_CALLBACK);
  EXPECT_EQ(xlive::FailureOf(reply), XLIVE_FAILURE_CANCELLED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  const size_t asked = http.Requests().size();
  EXPECT_EQ(connection.Perform({http.Root(), "alice", "pw"}, request).code, CURLE_ABORTED_BY_CALLBACK);
  EXPECT_EQ(http.Requests().size(), asked) << "nothing sent while stopped";
  // A lock's release still goes, and ends within seconds even unanswered:
  // a stopped run holds no file from the others.
  testkit::HttpServer::Response unlocked;
  unlocked.status = 204;
  http.Serve("/held", unlocked);
  xlive::Request release;
  release.method = "UNLOCK";
  release.path = "/held";
  release.headers = {"Lock-Token: <opaquelocktoken:1>"};
  EXPECT_EQ(connection.Perform({http.Root(), "alice", "pw"}, release).status, 204);
  release.path = "/silent/";
  const auto unanswered = std::chrono::steady_clock::now();
  EXPECT_NE(connection.Perform({http.Root(), "alice", "pw"}, release).code, CURLE_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - unanswered, std::chrono::seconds(4));
  http.Stop();
}

// An entry of a listing that carries an error status makes the listing
// tell nothing (what it is cannot be told); a property a server does not
// have is no error.
TEST(XLive, AListingWithAnEntryInErrorIsNotReadable) {
  const auto listing = [](const std::string& status) {
    return "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
           "<D:response><D:href>/area/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>"
           "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"
           "<D:response><D:href>/area/anna/</D:href>" + status + "<D:propstat><D:prop><D:resourcetype>"
           "<D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat>"
           "<D:propstat><D:prop><D:getetag/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>"
           "</D:response></D:multistatus>";
  };
  std::vector<xlive::Entry> entries;
  EXPECT_TRUE(xlive::ParseListing(listing(""), "/area/", &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, L"anna");
  EXPECT_TRUE(xlive::ParseListing(listing("<D:status>HTTP/1.1 200 OK</D:status>"), "/area/", &entries));
  EXPECT_FALSE(xlive::ParseListing(listing("<D:status>HTTP/1.1 500 Internal Server Error</D:status>"), "/area/",
                                   &entries));
  EXPECT_FALSE(xlive::ParseListing(listing("<D:status>HTTP/1.1 403 Forbidden</D:status>"), "/area/", &entries));
}

// A lock token holding a control character (a CR, or another) in a LOCK's
// answer is refused: never sent back in a Lock-Token or If header, and
// nothing is written under it.
TEST(XLive, ALockTokenWithAControlCharacterIsNeverSentBack) {
  for (const std::string bad : {"\r", "\x01", "\x7f"}) {
    testkit::HttpServer http;
    http.ServeOthers([&](const testkit::HttpServer::Request& r) {
      testkit::HttpServer::Response response;
      response.status = r.method == "GET" ? 404 : r.method == "PUT" ? 201 : 204;
      if (r.method == "LOCK") {
        response.status = 200;
        response.headers = {{"Lock-Token", "<opaquelocktoken:a" + bad + "Injected: b>"}};
        response.body = "<D:prop xmlns:D=\"DAV:\"><D:lockdiscovery><D:activelock><D:timeout>Second-30</D:timeout>"
                        "</D:activelock></D:lockdiscovery></D:prop>";
      }
      return response;
    });
    Configure(http.Root());
    testkit::TempDir local;
    const std::string mine = local.Write("mine.db", "mine");
    const DWORD context = Open(L"alice", L"pw");
    EXPECT_NE(S().UploadIf(context, L"log.db", W(mine).c_str(), L"/tmp/", L""), 0);
    EXPECT_NE(S().DeleteIf(context, L"log.db", L""), XLIVE_CHANGED);
    for (const auto& r : http.Requests()) {
      for (const auto& [name, value] : r.headers)
        EXPECT_EQ(value.find("opaquelocktoken:a"), std::string::npos) << r.method << " " << r.path << " " << name;
      EXPECT_FALSE(r.method == "PUT" && r.path == "/log.db") << "written under a lock it cannot name";
    }
    S().Destory(context);
  }
}

TEST(XLive, BadPathsAreRefusedBeforeAnyRequest) {
  testkit::HttpServer http;
  Configure(http.Root());
  testkit::TempDir local;
  const std::wstring file = W(local.Write("f", "x"));
  const DWORD context = Open(L"alice", L"pw");
  for (const wchar_t* bad : std::vector<const wchar_t*>{L"../x", L"a\\b", L"a//b", L"./a", L"a/..", L"a/./b", L"//", L"\\", nullptr}) {
    DWORD listing = 7;
    BSTR info = nullptr, id = nullptr;
    EXPECT_NE(S().Metadata(context, bad, &listing, 1), 0);
    EXPECT_EQ(listing, 0u);
    EXPECT_NE(S().CreateFolder(context, bad, &info), 0);
    EXPECT_NE(S().Upload(context, bad, file.c_str(), L"/tmp/", &info, &id), 0);
    EXPECT_NE(S().Download(context, bad, (file + L"2").c_str(), L"/tmp/", L"0"), 0);
    EXPECT_NE(S().Delete(context, bad), 0);
    EXPECT_NE(ErrorOf(context).find(L"bad remote path"), std::wstring::npos);
  }
  EXPECT_TRUE(http.Requests().empty());

  // Names go out percent-encoded, one by one.
  DWORD listing = 0;
  EXPECT_NE(S().Metadata(context, L"用户/a b#", &listing, 1), 0);
  const auto requests = http.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "PROPFIND");
  EXPECT_EQ(requests[0].path, "/%E7%94%A8%E6%88%B7/a%20b%23/");
  EXPECT_EQ(requests[0].Header("Depth"), "1");
  EXPECT_NE(ErrorOf(context).find(L"file not exist"), std::wstring::npos);
  S().Destory(context);
}

TEST(XLive, UncalledEntriesFailAndClearTheirOutputs) {
  const DWORD context = Open();
  BSTR text = reinterpret_cast<BSTR>(1);
  DWORD listing = 5;
  int number = 5;
  EXPECT_EQ(S().RegisterUser(context), -1);
  EXPECT_EQ(S().Move(context, L"a", L"b"), -1);
  EXPECT_EQ(S().Copy(context, L"a", L"b"), -1);
  EXPECT_EQ(S().Shares(context, L"a", &text), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(S().History(context, L"a", &listing), -1);
  EXPECT_EQ(listing, 0u);
  for (auto entry : {S().GetFolderPath, S().GetFolderHash}) {
    text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(entry(listing, &text), -1);
    EXPECT_EQ(text, nullptr);
  }
  for (auto entry : {S().GetFileCreateTime, S().GetFileRev}) {
    text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(entry(listing, 0, &text), -1);
    EXPECT_EQ(text, nullptr);
  }
  EXPECT_EQ(S().GetFileIsDeleted(listing, 0, &number), -1);
  EXPECT_EQ(S().QueryProgress(context, &number), -1);
  EXPECT_EQ(S().CancelTransport(context), -1);
  S().Destory(context);
}

// ---- the sign-in dialog ----

QApplication& App() {
  static int argc = 1;
  static char name[] = "xlive_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

QDialog* SignInDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "xliveSignIn" && w->isVisible()) return static_cast<QDialog*>(w);
  }
  return nullptr;
}

// Plays steps on the dialog while the sign-in waits for it: each step runs
// once the dialog is showing and takes input (no check of an account under
// way).
struct Player {
  std::vector<std::function<void(QDialog*)>> steps;
  size_t done = 0;
  QTimer timer;
  Player() {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QDialog* dialog = SignInDialog();
      if (dialog && dialog->findChild<QDialogButtonBox*>()->isEnabled() && done < steps.size()) steps[done++](dialog);
    });
    timer.start();
  }
};

void Fill(QDialog* dialog, const std::string& url, const std::string& user, const std::string& pass) {
  dialog->findChild<QLineEdit*>("address")->setText(QString::fromStdString(url));
  dialog->findChild<QLineEdit*>("account")->setText(QString::fromStdString(user));
  dialog->findChild<QLineEdit*>("password")->setText(QString::fromStdString(pass));
}

void Press(QDialog* dialog, QDialogButtonBox::StandardButton which) {
  dialog->findChild<QDialogButtonBox*>()->button(which)->click();
}

std::string Message(QDialog* dialog) {
  QLabel* label = dialog->findChild<QLabel*>("message");
  return label->isVisible() ? label->text().toStdString() : std::string();
}

TEST(XLiveSignIn, DialogSaysWhyAndSavesANewAddress) {
  App();
  testkit::WebDavServer server({"", "alice", "pa ss"});
  const std::string down = "http://127.0.0.1:" + std::to_string(testkit::FreePort());
  testkit::HttpServer failing;
  failing.Serve("/", testkit::HttpServer::Response{500, {}, "broken"});
  Configure(down);  // an old address, no stored account
  const DWORD context = Open();
  std::vector<std::string> messages;
  std::string shownUrl;
  Player player;
  player.steps = {
      [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "登录网盘");
        shownUrl = d->findChild<QLineEdit*>("address")->text().toStdString();
        Fill(d, down, "alice", "pa ss");
        Press(d, QDialogButtonBox::Ok);  // the old address answers nothing
      },
      [&](QDialog* d) {
        messages.push_back(Message(d));
        Fill(d, failing.Root(), "alice", "pa ss");
        Press(d, QDialogButtonBox::Ok);  // a server in trouble
      },
      [&](QDialog* d) {
        messages.push_back(Message(d));
        Fill(d, server.Url() + "/", "alice", "wrong");
        Press(d, QDialogButtonBox::Ok);
      },
      [&](QDialog* d) {
        messages.push_back(Message(d));
        d->grab().save(QString::fromStdString(testkit::CaptureFolder() + "/xlive-sign-in.png"));
        Fill(d, server.Url() + "/", "alice", "pa ss");
        Press(d, QDialogButtonBox::Ok);
      },
  };
  std::wstring token, secret;
  EXPECT_EQ(Authorize(context, &token, &secret), 0) << U8(ErrorOf(context));
  EXPECT_EQ(player.done, 4u);
  EXPECT_EQ(shownUrl, down);
  EXPECT_EQ(messages, (std::vector<std::string>{"无法连接服务器", "服务器出错（500），请稍后再试", "账号或密码不正确"}));
  EXPECT_EQ(token, L"alice");
  EXPECT_EQ(secret, L"pa ss");
  EXPECT_EQ(platform::ServiceSetting(L"CloudDisk", L"Url"), W(server.Url()));
  EXPECT_EQ(AccountInfo(context), 0);
  S().Destory(context);
}

TEST(XLiveSignIn, CancelFailsTheSignIn) {
  App();
  testkit::WebDavServer server({"", "alice", "pa ss"});
  Configure(server.Url(), "alice", "");  // half an account asks
  const DWORD context = Open();
  std::string shownUser;
  Player player;
  player.steps = {[&](QDialog* d) {
    shownUser = d->findChild<QLineEdit*>("account")->text().toStdString();
    Fill(d, server.Url(), "alice", "pa ss");
    Press(d, QDialogButtonBox::Cancel);
  }};
  EXPECT_NE(Authorize(context), 0);
  EXPECT_EQ(shownUser, "alice");
  EXPECT_NE(ErrorOf(context).find(L"cancelled"), std::wstring::npos);
  EXPECT_NE(AccountInfo(context), 0);
  S().Destory(context);
}

}  // namespace

namespace {

// Away from the desktop's thread the dialog cannot show: the sign-in fails
// with its reason instead of touching windows from a worker.
TEST(XLiveSignIn, NoDialogOffTheDesktopThread) {
  App();
  testkit::WebDavServer server({"", "alice", "pa ss"});
  Configure(server.Url());
  const DWORD context = Open();
  int rc = 0;
  std::thread worker([&] { rc = Authorize(context); });
  worker.join();
  EXPECT_NE(rc, 0);
  EXPECT_NE(ErrorOf(context).find(L"no desktop"), std::wstring::npos);
  EXPECT_EQ(SignInDialog(), nullptr);
  S().Destory(context);
}

}  // namespace

// ---- a person waiting ----

namespace {

testkit::HttpServer::Response Trickle() {
  testkit::HttpServer::Response trickle;
  trickle.status = 207;
  trickle.body = "<D:multistatus xmlns:D=\"DAV:\">";
  trickle.repeat = 64;
  trickle.trickleMs = 400;
  return trickle;
}

}  // namespace

// A request made on the desktop's thread runs beside it: the thread's timers
// go on, a quick answer shows nothing, a slow one shows the wait's window
// under a busy cursor, and ends at the person's deadline or at once on 取消.
// Off the desktop's thread nothing is shown and the transfer's deadline holds.
TEST(XLivePersonWait, ASlowRequestKeepsTheDesktopAnsweringAndEndsByDeadlineOrCancel) {
  App();
  QWidget used;  // the window the person uses
  used.resize(300, 200);
  used.show();
  xlive::SetWaitHook(&xlive::WaitOnDesktop);
  xlive::SetPersonWaitForTesting(1200);
  platform::SetDeadlineForTesting(2500);
  testkit::HttpServer http;
  http.Serve("/slow/", Trickle());
  testkit::HttpServer::Response quick;
  quick.status = 207;
  quick.body = "<D:multistatus xmlns:D=\"DAV:\"/>";
  http.Serve("/quick/", quick);
  struct Case {
    const char* label;
    const char* path;
    bool cancel;
    bool offDesktop;
    bool noWindow;    // nothing shows: nobody waits
    int failure;      // FailureOf the reply; 207 for an answer
    bool shown;
    int atLeastMs, atMostMs;
  } cases[] = {
      {"quick", "/quick/", false, false, false, 207, false, 0, 1000},
      {"trickle", "/slow/", false, false, false, XLIVE_FAILURE_TIMEOUT, true, 1100, 3000},
      {"trickle, 取消", "/slow/", true, false, false, XLIVE_FAILURE_CANCELLED, true, 0, 1500},
      {"trickle off the desktop", "/slow/", false, true, false, XLIVE_FAILURE_TIMEOUT, false, 2400, 5000},
      {"trickle, no window", "/slow/", false, false, true, XLIVE_FAILURE_TIMEOUT, false, 2400, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    used.setVisible(!c.noWindow);
    xlive::Connection connection;
    xlive::Request request;
    request.method = "PROPFIND";
    request.path = c.path;
    request.depth = 1;
    testkit::CloudWaitWatch watch(c.cancel);
    xlive::Reply reply;
    const auto start = std::chrono::steady_clock::now();
    if (c.offDesktop) {
      std::thread worker([&] { reply = connection.Perform({http.Root(), "alice", "pw"}, request); });
      worker.join();
    } else {
      reply = connection.Perform({http.Root(), "alice", "pw"}, request);
    }
    const auto end = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
    EXPECT_EQ(xlive::FailureOf(reply), c.failure) << reply.error;
    EXPECT_EQ(watch.shown, c.shown);
    EXPECT_GE(ms, c.atLeastMs);
    EXPECT_LE(ms, c.atMostMs);
    EXPECT_EQ(testkit::CloudWaitWindow(), nullptr) << "the window goes with the wait";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    if (c.shown) {
      EXPECT_EQ(watch.cursor, Qt::BusyCursor);
      // The thread went on: its timer ran all along.
      EXPECT_GE(watch.ticks, static_cast<int>(ms / 25 / 2));
    }
    if (c.cancel) {
      EXPECT_LT(end - watch.pressed, std::chrono::milliseconds(1200)) << "取消 ends the request at once";
    }
  }
  platform::SetDeadlineForTesting(0);
  xlive::SetPersonWaitForTesting(0);
  xlive::SetWaitHook(nullptr);
}

// While the wait's window shows, the person's input goes to it alone, as
// under a modal window, yet no window is modal: the window manager's close
// of the window the person was using reaches it (the program holds it).
TEST(XLivePersonWait, WhileTheWaitShowsOnlyItTakesInputAndNoWindowIsBlocked) {
  App();
  QWidget used;
  auto* button = new QPushButton("press", &used);
  used.resize(300, 200);
  used.show();
  int pressed = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
  xlive::SetWaitHook(&xlive::WaitOnDesktop);
  xlive::SetPersonWaitForTesting(5000);
  testkit::HttpServer http;
  http.Serve("/slow/", Trickle());
  bool seen = false, modal = true;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QDialog* wait = testkit::CloudWaitWindow();
    if (!wait || seen) return;
    seen = true;
    modal = QGuiApplication::modalWindow() != nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(wait->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  poll.start(25);
  xlive::Connection connection;
  xlive::Request request;
  request.method = "PROPFIND";
  request.path = "/slow/";
  request.depth = 1;
  const xlive::Reply reply = connection.Perform({http.Root(), "alice", "pw"}, request);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(modal);
  EXPECT_EQ(pressed, 0) << "the other window took no input";
  EXPECT_EQ(xlive::FailureOf(reply), XLIVE_FAILURE_CANCELLED) << "the wait's own 取消 was pressed";
  // Once the wait is over the window takes input again.
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(pressed, 1);
  xlive::SetPersonWaitForTesting(0);
  xlive::SetWaitHook(nullptr);
}

// The library says what failed, beside its text: a status the server
// answered, a server out of reach, or a cause of the program's own.
TEST(XLivePersonWait, TheErrorInfoTellsWhatFailed) {
  ASSERT_TRUE(S().module);
  App();
  testkit::HttpServer http;
  for (const char* path : {"/five/", "/locked/"}) {
    testkit::HttpServer::Response r;
    r.status = std::string(path) == "/five/" ? 500 : 401;
    r.body = "no";
    http.Serve(path, r);
  }
  http.Serve("/area/", testkit::HttpServer::Response{207, {}, "<D:multistatus xmlns:D=\"DAV:\"/>"});
  const std::string nobody = "http://127.0.0.1:" + std::to_string(testkit::FreePort());
  struct Case {
    std::string url;
    const wchar_t* folder;
    int failure;
  } cases[] = {
      {http.Root() + "/five", L"/", 500},
      {http.Root() + "/locked", L"/", 401},
      {nobody, L"/", XLIVE_FAILURE_CONNECT},
      {http.Root() + "/area", L"../up", XLIVE_FAILURE_OTHER},
      {http.Root() + "/area", L"/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Configure(c.url, "alice", "pw");
    const DWORD context = Open(L"alice", L"pw");
    int rc = 0;
    List(context, c.folder, &rc);
    EXPECT_EQ(rc != 0, c.failure != 0);
    BSTR text = nullptr;
    EXPECT_EQ(S().GetErrorInfo(context, &text), c.failure);
    Take(text);
    // The stored account's sign-in says the same.
    if (c.failure != XLIVE_FAILURE_OTHER) {
      const DWORD fresh = Open();
      EXPECT_EQ(Authorize(fresh) != 0, c.failure != 0);
      BSTR why = nullptr;
      EXPECT_EQ(S().GetErrorInfo(fresh, &why), c.failure);
      Take(why);
      S().Destory(fresh);
    }
    S().Destory(context);
  }
  BSTR none = nullptr;
  EXPECT_EQ(S().GetErrorInfo(987654, &none), -1);
}
