// The cloud sync between two installations of one person, run through the
// program's own parts: the diary edit page's save command, a new start of
// the program over the same data folder, and the sync worker on its thread
// against a WebDAV server on 127.0.0.1. A page edited on both installations
// keeps both versions, here and on the disk; a changed-list entry whose
// page is gone neither fails the run nor holds back the pages after it, and
// a page that cannot be sent is reported with its reason and sent later.
#include "EditPageFixture.h"
#include "SyncFixture.h"
#include "online/NetDiskDBInfo.h"

namespace syncreliability {
namespace {

using synctest::Finished;
using synctest::Installation;
using synctest::Narrow;
using synctest::Native;
using synctest::Upload;
using Messages = std::vector<synctest::Posted>;
using Texts = std::vector<std::wstring>;

constexpr int kPage = synctest::kPage1;

class SyncReliabilityTest : public editpagetest::EditPageTest {
 protected:
  void SetUp() override {
    EditPageTest::SetUp();
    cloud_ = std::make_unique<synctest::CloudDisk>();
  }
  void TearDown() override {
    ClosePage();
    cloud_.reset();
    EditPageTest::TearDown();
  }

  // A page as the editor stores it: a background and one text.
  void WritePage(Installation& who, int serial, const std::wstring& text) {
    who.Activate();
    CDiaryPageDoc page(serial);
    ASSERT_EQ(page.SetBackground(Picture(L"bk.png", 400, 300)), 1);
    page.GetIndexRecord().DiaryName = L"同一天";
    auto* words = new CTextObj;
    words->SetRect(RECT{40, 40, 360, 120});
    words->TextContent = text;
    page.AppendObject(words);
    ASSERT_EQ(page.Save(), 1);
  }

  // The person opens the page in the edit page, changes its text (and its
  // background, when one is given) and saves with the save command; the page
  // is closed afterwards.
  void EditText(Installation& who, int serial, const std::wstring& text, const std::wstring& background = L"") {
    who.Activate();
    OpenPage(serial, 0);
    ASSERT_NE(Doc(), nullptr);
    CTextObj* words = nullptr;
    for (CBaseObj* object : Doc()->GetObjects())
      if (object->GetKind() == OBJ_KIND_TEXT) words = static_cast<CTextObj*>(object);
    ASSERT_NE(words, nullptr);
    words->TextContent = text;
    if (!background.empty()) {
      ASSERT_EQ(Doc()->SetBackground(background), 1);
    }
    Doc()->SetModified(1);
    HRESULT hr = E_FAIL;
    EXPECT_TRUE(uitest::CollectBoxes([&] { hr = page_->ExecCmd(ID_SAVE_DIARY, 0, 0); }).empty());
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(page_->IsSavedByCommand());
    ClosePage();
  }

  // The second installation takes the account from the disk, as the import does.
  static void Import(Installation& who) {
    CPerson::SetCurrent(nullptr);
    CXKliveDisk importer;
    NetDiskRecord record;
    ASSERT_EQ(importer.Authorize(record), 0);
    ASSERT_EQ(importer.DownloadUserInfo(Narrow(who.user()), Narrow(who.folder())), 0) << Narrow(importer.m_strError);
  }

  static Texts TextsOf(Installation& who, int serial) {
    std::vector<CTextObj> rows;
    who.db()->LoadTextObjects(&rows, serial);
    Texts out;
    for (const CTextObj& row : rows) out.push_back(row.TextContent);
    return out;
  }
  static std::string Thumbnail(Installation& who, int serial) {
    return testkit::ReadFileBytes(Native(Narrow(who.store()->ThumbnailPath(serial))));
  }
  // The texts of a page's package on the disk.
  Texts DiskTexts(const std::wstring& user, int serial) {
    testkit::TempDir copy;
    copy.Write("Diary.db", testkit::ReadFileBytes(cloud_->Path(user, std::to_string(serial) + "/diary.db")));
    CNetDiskDBInfo package;
    std::vector<CTextObj> rows;
    package.ReadPackageTexts(copy.wpath(), rows, serial);
    Texts out;
    for (const CTextObj& row : rows) out.push_back(row.TextContent);
    return out;
  }

  std::unique_ptr<synctest::CloudDisk> cloud_;
};

TEST_F(SyncReliabilityTest, APageEditedOnTwoInstallationsKeepsBothVersions) {
  const std::wstring user = L"两地编辑";
  Installation a(user);
  a.Activate();
  a.MakeProfile();
  WritePage(a, kPage, L"原来的字");
  ASSERT_EQ(a.SyncOnWorker().back(), Finished());
  Installation b(user);
  Import(b);
  ASSERT_EQ(b.SyncOnWorker().back(), Finished());
  ASSERT_EQ(TextsOf(b, kPage), Texts{L"原来的字"});

  // A edits the page and is closed without a sync.
  EditText(a, kPage, L"A-edit");
  const std::string thumbOfA = Thumbnail(a, kPage);
  a.Restart();
  // B edits the same text, and the background, and syncs.
  EditText(b, kPage, L"B-edit", Picture(L"bk-b.png", 300, 400));
  ASSERT_EQ(b.SyncOnWorker(), (Messages{Upload(1, 1), Finished()}));
  const std::string thumbOfB = Thumbnail(b, kPage);
  ASSERT_FALSE(thumbOfB.empty());
  ASSERT_TRUE(thumbOfA != thumbOfB) << "the two versions' pictures differ";

  // A starts again and syncs: the page is B's, and A's version stays as a
  // page of its own a second later, with its own picture.
  a.Activate();
  EXPECT_EQ(a.SyncOnWorker().back(), Finished());
  const int kept = kPage + 1;
  EXPECT_EQ(a.Pages(), (std::vector<int>{kPage, kept}));
  EXPECT_EQ(TextsOf(a, kPage), Texts{L"B-edit"});
  EXPECT_EQ(TextsOf(a, kept), Texts{L"A-edit"});
  EXPECT_TRUE(Thumbnail(a, kPage) == thumbOfB) << "the page's picture is B's";
  EXPECT_TRUE(Thumbnail(a, kept) == thumbOfA) << "the kept page's picture is A's";
  // That one run put A's version on the disk and left B's there.
  EXPECT_TRUE(a.Changed().empty());
  EXPECT_EQ(DiskTexts(user, kPage), Texts{L"B-edit"});
  EXPECT_EQ(DiskTexts(user, kept), Texts{L"A-edit"});

  // B's next sync brings A's version; B's own stays as it was.
  b.Activate();
  EXPECT_EQ(b.SyncOnWorker().back(), Finished());
  EXPECT_EQ(b.Pages(), (std::vector<int>{kPage, kept}));
  EXPECT_EQ(TextsOf(b, kPage), Texts{L"B-edit"});
  EXPECT_EQ(TextsOf(b, kept), Texts{L"A-edit"});
}

TEST_F(SyncReliabilityTest, AStaleEntryIsDroppedAndAFailedPageHoldsBackNoOther) {
  const std::wstring user = L"旧条目";
  Installation here(user);
  here.Activate();
  here.MakeProfile();
  WritePage(here, kPage, L"第一页");
  ASSERT_EQ(here.SyncOnWorker().back(), Finished());

  // A page the model saved and the store then deleted leaves its entry.
  const int gone = kPage + 600;
  WritePage(here, gone, L"删掉的");
  DiaryIndexRecord record;
  record.SerialNumber = gone;
  ASSERT_EQ(here.store()->DeleteDiaryFiles(record), 0);
  // A page whose folder on the disk is taken by a file cannot be sent.
  const int blocked = kPage + 1200;
  WritePage(here, blocked, L"发不出去");
  const std::string blocker = cloud_->Path(user, std::to_string(blocked));
  {
    FILE* out = std::fopen(blocker.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
  }
  // And the page edited after them.
  EditText(here, kPage, L"改过");
  ASSERT_EQ(here.Changed(), (std::vector<int>{gone, blocked, kPage}));

  here.Activate();
  EXPECT_EQ(here.SyncOnWorker(), (Messages{Upload(1, 3), Upload(2, 3), Upload(3, 3), Finished(1)}));
  EXPECT_EQ(DiskTexts(user, kPage), Texts{L"改过"});
  EXPECT_EQ(here.Changed(), std::vector<int>{blocked});
  EXPECT_EQ(here.job().m_strError, L"upload file failed, when uploading diary");
  EXPECT_EQ(here.Disk().m_strError, here.job().m_strError) << "the reason, not the log's outcome";

  // With the disk right again, the next run sends it and reports nothing.
  ASSERT_EQ(std::remove(blocker.c_str()), 0);
  EXPECT_EQ(here.SyncOnWorker(), (Messages{Upload(1, 1), Finished()}));
  EXPECT_TRUE(here.Changed().empty());
  EXPECT_TRUE(here.job().m_strError.empty());
  EXPECT_EQ(DiskTexts(user, blocked), Texts{L"发不出去"});
}

}  // namespace
}  // namespace syncreliability
