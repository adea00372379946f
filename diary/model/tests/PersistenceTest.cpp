// The page between memory and the person's diary store, through real SQLite
// files and pictures in a private data folder.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "PageFixture.h"
#include "foundation/Tools.h"
#include "store/BaseDBInterface.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"

using namespace pagetest;

namespace {

// Key of the page most tests work on; neighbouring pages take kSerial + 1 to + 3, so several pages
// can share one store and still be read apart.
const int kSerial = 1700049600;

class PersistenceTest : public PageTest {
 protected:
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
  // compile in a function that returns a pointer.
  CDiaryStore* Store() {
    void* object = nullptr;
    EXPECT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
    return static_cast<CDiaryStore*>(object);
  }
  IDiaryDBInfo* DB() { return Store()->m_pDiaryDB; }
  // Asks the store afresh on each call, so a test compares what was written, not what a page holds
  // in memory. No row with that serial gives an empty vector.
  std::vector<DiaryIndexRecord> Rows(int serial) {
    std::vector<DiaryIndexRecord> rows;
    DB()->QueryDiaries(&rows, 0, 0, 0, serial, nullptr);
    return rows;
  }
  // The name holds Chinese characters, spaces and single quotes, so each page with this background
  // also takes such a path through the store. The width of 400 is what the first test looks for
  // after loading.
  std::wstring Background() { return WriteFlat(files_.wpath() + L"背景 'bk'.png", 400, 300, 0xFF3366CC); }
};

}  // namespace

// The object count is 0 in both halves; only the return value, 0 against 1, and the background
// pointer tell an absent page from one without objects.
TEST_F(PersistenceTest, NothingStoredLoadsNothingAndABackgroundAloneLoads) {
  CDiaryPageDoc empty(kSerial);
  EXPECT_EQ(empty.LoadFromDB(), 0);
  EXPECT_EQ(empty.GetObjectCount(), 0);

  std::wstring bk = Background();
  // Two conventions meet in these tests: the store's save calls return 0 on success, while the
  // page's SetBackground, LoadFromDB and Save return 1.
  ASSERT_EQ(DB()->SaveBackground(bk, L"", kSerial), 0);
  CDiaryPageDoc page(kSerial);
  EXPECT_EQ(page.LoadFromDB(), 1);
  EXPECT_EQ(page.GetObjectCount(), 0);
  ASSERT_NE(page.GetBackground(), nullptr);
  EXPECT_EQ(page.GetBackground()->GetWidth(), 400u);
}

TEST_F(PersistenceTest, LoadedObjectsStandInLayerOrderWithFreshIdentities) {
  std::vector<CTextObj> texts(3);
  // Stored out of order on purpose: a load that kept the row order would give t3, t1, t2. With the
  // photo on layer 2 the right order is t1, t2, photo, t3, the text going before the photo on the
  // shared layer.
  const int layers[] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    texts[i].Layer = layers[i];
    texts[i].TextContent = L"t" + std::to_wstring(layers[i]);
    texts[i].SetRect({10, 10, 200, 60});
    // Marks the stored identities as 4242 to 4244, so the check after loading can tell that none
    // of them was taken over.
    texts[i].SelfSerialNumber = 4242 + i;
    texts[i].SerialNumber = kSerial;
  }
  ASSERT_EQ(DB()->SaveTextObjects(texts, kSerial), 0);
  std::vector<CPhotoObj*> photos{new CPhotoObj()};
  photos[0]->Layer = 2;
  photos[0]->SerialNumber = kSerial;
  photos[0]->SetRect({0, 0, 100, 100});
  ASSERT_EQ(DB()->SavePhotoObjects(photos, kSerial), 0);
  // The photos stay the caller's after SavePhotoObjects, so the test frees them itself.
  delete photos[0];

  CDiaryPageDoc page(kSerial);
  ASSERT_EQ(page.LoadFromDB(), 1);
  ASSERT_EQ(page.GetObjectCount(), 4);
  const char* expected[] = {"t1", "t2", "photo", "t3"};
  for (int i = 0; i < 4; ++i) {
    CBaseObj* o = page.GetObjectAt(i);
    if (std::string(expected[i]) == "photo") {
      EXPECT_EQ(o->GetKind(), OBJ_KIND_PHOTO) << i;
    } else {
      // Has to be an ASSERT: the cast below is valid only for a text object.
      ASSERT_EQ(o->GetKind(), OBJ_KIND_TEXT) << i;
      EXPECT_EQ(static_cast<CTextObj*>(o)->TextContent, Utf8ToWide(expected[i]));
      EXPECT_TRUE(o->SelfSerialNumber < 4242 || o->SelfSerialNumber > 4244);
    }
  }
}

// The first save inserts the index row and the second updates it. Layers come from the place in
// the page: text a gets 0, the photo 1, text b 2.
TEST_F(PersistenceTest, SaveWritesPositionsAsLayersAndStampsTimeOnlyOnUpdates) {
  CDiaryPageDoc page(kSerial);
  ASSERT_EQ(page.SetBackground(Background()), 1);
  page.GetIndexRecord().DiaryName = L"第一天 \"quoted\"";
  // A value far from the present, so a time stamped during the insert would show at once.
  page.GetIndexRecord().Time = 12345;
  page.AddTextObject({10, 10, 300, 60}, L"宋体", L"a", 0xFF000000);
  CPhotoObj* photo = static_cast<CPhotoObj*>(page.CreateObject(OBJ_KIND_PHOTO, {100, 100, 300, 300}, nullptr));
  page.AddTextObject({40, 400, 300, 460}, L"宋体", L"b", 0xFF000000);
  page.SetSelected(photo);
  page.SetModified(1);

  EXPECT_EQ(page.Save(), 1);
  EXPECT_EQ(page.IsModified(), 0);
  auto rows = Rows(kSerial);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Time, 12345);  // inserted as it was
  EXPECT_EQ(rows[0].DiaryName, L"第一天 \"quoted\"");
  std::vector<CTextObj> texts;
  DB()->LoadTextObjects(&texts, kSerial);
  ASSERT_EQ(texts.size(), 2u);
  // Sorted before comparing, so the check does not depend on the order in which the store returns
  // rows.
  std::vector<int> textLayers{texts[0].Layer, texts[1].Layer};
  std::sort(textLayers.begin(), textLayers.end());
  EXPECT_EQ(textLayers, (std::vector<int>{0, 2}));
  std::vector<CPhotoObj*> photos;
  DB()->LoadPhotoObjects(&photos, kSerial);
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_EQ(photos[0]->Layer, 1);
  // LoadPhotoObjects fills the vector with objects the caller has to delete.
  delete photos[0];
  // Only the selected object carries its flag afterwards.
  EXPECT_EQ(photo->m_bSelected, 1);
  EXPECT_EQ(page.GetObjectAt(0)->m_bSelected, 0);
  EXPECT_TRUE(CTools::FolderExists(Store()->ThumbnailPath(kSerial).c_str()));

  // Taken before the save as a lower bound; the comparison allows equality because both may fall
  // in the same second.
  const int before = static_cast<int>(_time64(nullptr));
  EXPECT_EQ(page.Save(), 1);
  rows = Rows(kSerial);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GE(rows[0].Time, before);
  std::vector<int> listed;
  DB()->GetLocalDiaries(&listed);
  EXPECT_EQ(listed, std::vector<int>{kSerial});
}

// The index row gets written even though the thumbnail fails, so the page is listed while Save
// returns 0 and the page stays modified for another try.
TEST_F(PersistenceTest, AThumbnailThatCannotBeWrittenFailsTheSaveButListsThePage) {
  CDiaryPageDoc page(kSerial);
  ASSERT_EQ(page.SetBackground(Background()), 1);
  page.SetModified(1);
  // A folder where the thumbnail file belongs.
  std::wstring thumb = Store()->ThumbnailPath(kSerial);
  // std::filesystem takes a backslash as a separator only on Windows; elsewhere it would be part
  // of a single folder name and the thumbnail's path would stay free.
  std::replace(thumb.begin(), thumb.end(), L'\\', L'/');
  std::filesystem::create_directories(platform::ToUtf8(thumb.c_str()));
  EXPECT_EQ(page.Save(), 0);
  EXPECT_EQ(page.IsModified(), 1);
  std::vector<int> listed;
  DB()->GetLocalDiaries(&listed);
  EXPECT_EQ(listed, std::vector<int>{kSerial});
}

TEST_F(PersistenceTest, AnIndexRowThatCannotBeWrittenFailsTheSave) {
  CDiaryPageDoc page(kSerial);
  ASSERT_EQ(page.SetBackground(Background()), 1);
  // This save has to succeed first, so that the later failure can only come from the changed
  // serial number.
  ASSERT_EQ(page.Save(), 1);
  // A later save with time and serial number that the store refuses.
  page.GetIndexRecord().SerialNumber = 0;
  // A successful save clears the flag. Setting it again lets the last check show that a failed
  // save leaves it at 1.
  page.SetModified(1);
  EXPECT_EQ(page.Save(), 0);
  EXPECT_EQ(page.IsModified(), 1);
}

TEST_F(PersistenceTest, UpdateIndexRecordCopiesTheHeaderOrAllAndWritesOnRequest) {
  CDiaryPageDoc page(kSerial);
  ASSERT_EQ(page.SetBackground(Background()), 1);
  ASSERT_EQ(page.Save(), 1);
  DiaryIndexRecord record;
  record.SerialNumber = kSerial;
  record.DiaryName = L"新标题";
  record.ReservInt2 = 1;
  // The second argument asks for the write to the store, the third limits the copy to header
  // fields. Here the title reaches only the page in memory: ReservInt2 stays 0 and the stored
  // title stays empty.
  page.UpdateIndexRecord(record, FALSE, TRUE);
  EXPECT_EQ(page.GetIndexRecord().DiaryName, L"新标题");
  EXPECT_EQ(page.GetIndexRecord().ReservInt2, 0);  // not a header field
  EXPECT_EQ(Rows(kSerial)[0].DiaryName, L"");
  // Now every field is copied and the row is written, so ReservInt2 becomes 1 and the stored title
  // follows.
  page.UpdateIndexRecord(record, TRUE, FALSE);
  EXPECT_EQ(page.GetIndexRecord().ReservInt2, 1);
  EXPECT_EQ(Rows(kSerial)[0].DiaryName, L"新标题");
  EXPECT_GT(Rows(kSerial)[0].Time, 0);
}

TEST_F(PersistenceTest, WithoutAPersonNothingIsLoadedOrSaved) {
  // Clears only the current-person pointer; person_ itself lives on until TearDown deletes it.
  CPerson::SetCurrent(nullptr);
  CDiaryPageDoc page(kSerial);
  EXPECT_EQ(page.LoadFromDB(), 0);
  EXPECT_EQ(page.Save(), 0);
  CPerson::SetCurrent(person_);
}

// ---- the whole page, saved, reloaded and saved again ------------------------------

namespace {

// The first file of a program-folder resource folder with that extension.
std::wstring FirstInstalled(const std::wstring& folder, const std::wstring& ext) {
  std::vector<std::wstring> found;
  const std::string native = platform::ToUtf8((CTools::ExeFolder() + folder).c_str());
  // With an error code, a missing folder yields an empty loop instead of an exception, and the
  // function returns an empty string.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(native, ec)) {
    const std::wstring name = Utf8ToWide(entry.path().filename().string());
    // The length test keeps the subtraction from wrapping round and leaves out a name that is
    // nothing but the extension. For "a.jpg" and ".jpg" the comparison starts at 5 - 4 = 1.
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0 &&
        name.find(L"Mask") == std::wstring::npos && name.find(L"mask") == std::wstring::npos)
      found.push_back(Utf8ToWide(entry.path().string()));
  }
  // Directory order is unspecified; sorting makes the same file come first on every run.
  std::sort(found.begin(), found.end());
  return found.empty() ? std::wstring() : found.front();
}

class PageRoundTripTest : public PersistenceTest {
 protected:
  // Called from PageTest::SetUp, after construction, so this override takes effect. With the
  // environment variable set, the saved page lands in that folder instead of the temporary one.
  std::wstring DataFolder() override {
    if (const char* folder = std::getenv("OVELLE_TEST_PAGE_FOLDER")) {
      std::wstring path = Utf8ToWide(folder);
      // Callers append file names directly to such paths, so the result must end in a separator.
      if (!path.empty() && path.back() != L'/') path += L'/';
      std::filesystem::create_directories(folder);
      return path;
    }
    return data_.wpath();
  }
  testkit::TempDir program_;
};

}  // namespace

TEST_F(PageRoundTripTest, PageRoundTripSavesReloadsAndDeletes) {
  std::wstring bk = FirstInstalled(L"BKGround/", L".bkg");
  std::wstring frame = FirstInstalled(L"PhotoFrame/", L".jpg");
  std::wstring shape = FirstInstalled(L"Region/", L".png");
  if (bk.empty()) bk = WriteFlat(program_.wpath() + L"bk.png", 800, 600, 0xFFEEDDCC);
  // A frame is usable here only with its mask file beside it. If either is lacking, both are
  // generated, the mask at the path FrameMaskPath derives from the new frame.
  if (frame.empty() || !CTools::FolderExists(FrameMaskPath(frame).c_str())) {
    frame = WriteFlat(program_.wpath() + L"frame.png", 200, 150, 0xFF884422);
    WriteFlat(FrameMaskPath(frame), 200, 150, 0xFFFFFFFF);
  }
  if (shape.empty()) shape = WriteFlat(program_.wpath() + L"shape.png", 100, 100, 0xFF000000);
  // Twice 800 × 600 in each direction, so the reloaded picture must come back 800 wide; mid.jpg
  // already fits within that size.
  const std::wstring big = WriteFlat(files_.wpath() + L"big.jpg", 1600, 1200, 0xFF2080C0);
  const std::wstring mid = WriteFlat(files_.wpath() + L"mid.jpg", 640, 480, 0xFFC08020);
  const std::wstring small1 = WriteFlat(files_.wpath() + L"s1.jpg", 320, 240, 0xFF20C080);
  const std::wstring small2 = WriteFlat(files_.wpath() + L"s2.jpg", 320, 240, 0xFF8020C0);

  CDiaryPageDoc page(kSerial);
  ASSERT_EQ(page.SetBackground(bk), 1);
  auto* a0 = static_cast<CPhotoObj*>(page.CreateObject(OBJ_KIND_PHOTO, {50, 60, 350, 285}, nullptr));
  ASSERT_EQ(a0->SetImage(big), 0);
  ASSERT_EQ(a0->SetFrame(frame), 0);
  ASSERT_EQ(a0->SetShape(shape), 0);
  auto* a1 = static_cast<CPhotoObj*>(page.CreateObject(OBJ_KIND_PHOTO, {420, 300, 740, 540}, nullptr));
  ASSERT_EQ(a1->SetImage(mid), 0);
  ASSERT_EQ(a1->SetShape(shape), 0);
  CTextObj* text = page.AddTextObject({60, 400, 380, 460}, L"宋体", L"第一页 \"round\" trip", 0xFF102030);
  // Bold, lock and outline width are set explicitly so that the reload has to bring back more than
  // the text.
  text->m_bBold = 1;
  text->SetLocked(TRUE);
  text->m_fOutlineWidth = 1.5f;
  ASSERT_EQ(page.Save(), 1);

  CDiaryPageDoc again(kSerial);
  ASSERT_EQ(again.LoadFromDB(), 1);
  ASSERT_EQ(again.GetObjectCount(), 3);
  auto* r0 = static_cast<CPhotoObj*>(again.GetObjectAt(0));
  ASSERT_EQ(r0->GetKind(), OBJ_KIND_PHOTO);
  ASSERT_NE(r0->GetPicture(), nullptr);
  EXPECT_EQ(r0->GetPicture()->GetWidth(), 800u);  // loaded at most 800 × 600
  EXPECT_NE(r0->m_pFrameImage, nullptr);
  EXPECT_NE(r0->m_pShapeImage, nullptr);
  auto* rt = static_cast<CTextObj*>(again.GetObjectAt(2));
  ASSERT_EQ(rt->GetKind(), OBJ_KIND_TEXT);
  EXPECT_EQ(rt->TextContent, L"第一页 \"round\" trip");
  EXPECT_EQ(rt->m_bBold, 1);
  EXPECT_TRUE(rt->IsLocked());
  EXPECT_FLOAT_EQ(rt->m_fOutlineWidth, 1.5f);
  ASSERT_NE(again.GetBackground(), nullptr);
  // Saving a page that came from the store, not one built in memory, must work too.
  EXPECT_EQ(again.Save(), 1);

  // Shares the background and the shape file with the first page, so deleting it shows whether
  // shared resources survive for the other.
  CDiaryPageDoc next(kSerial + 1);
  ASSERT_EQ(next.SetBackground(bk), 1);
  for (const std::wstring& picture : {small1, small2}) {
    auto* p = static_cast<CPhotoObj*>(next.CreateObject(OBJ_KIND_PHOTO, {100, 100, 420, 340}, nullptr));
    ASSERT_EQ(p->SetImage(picture), 0);
    ASSERT_EQ(p->SetShape(shape), 0);
  }
  ASSERT_EQ(next.Save(), 1);
  const std::wstring nextThumb = Store()->ThumbnailPath(kSerial + 1);
  EXPECT_TRUE(CTools::FolderExists(nextThumb.c_str()));
  EXPECT_EQ(Store()->DeleteDiaryFiles(next.GetIndexRecord()), 0);
  EXPECT_FALSE(CTools::FolderExists(nextThumb.c_str()));
  EXPECT_TRUE(Rows(kSerial + 1).empty());

  // The first page is whole after its neighbour of the same day went.
  CDiaryPageDoc first(kSerial);
  ASSERT_EQ(first.LoadFromDB(), 1);
  EXPECT_EQ(first.GetObjectCount(), 3);
  EXPECT_NE(static_cast<CPhotoObj*>(first.GetObjectAt(1))->GetPicture(), nullptr);
  EXPECT_TRUE(CTools::FolderExists(Store()->ThumbnailPath(kSerial).c_str()));
}

namespace {
// The hook installed below is a plain function with no object to keep its results in, hence the
// global list; a test clears it before installing the hook.
std::vector<std::wstring> g_reportedFiles;
void NoteReported(const std::wstring& path) { g_reportedFiles.push_back(path); }
}  // namespace

// A page loads in layer order however many objects it has: texts before
// photos, equal layers in the order read, one sort for the whole page.
TEST_F(PersistenceTest, APageOfManyObjectsStandsInLayerOrderKeepingTheReadOrderOfEqualLayers) {
  const int count = 3000;
  std::vector<CTextObj> texts(count);
  for (int i = 0; i < count; ++i) {
    // 7919 leaves 14 on division by 31, so the layers run 0, 14, 28, 11 and so on. As 31 is prime,
    // any 31 texts in a row cover layers 0 to 30 once, giving 96 or 97 texts on each.
    texts[i].Layer = (i * 7919) % 31;  // many objects share a layer
    texts[i].TextContent = L"t" + std::to_wstring(i);
    texts[i].SetRect({0, 0, 10, 10});
    texts[i].SerialNumber = kSerial;
  }
  ASSERT_EQ(DB()->SaveTextObjects(texts, kSerial), 0);
  std::vector<CPhotoObj*> photos;
  for (int i = 0; i < 40; ++i) {
    photos.push_back(new CPhotoObj());
    // Runs down from 30 to 0 and then starts again: p0 and p31 share layer 30, and layers 30 to 22
    // hold two photos each.
    photos.back()->Layer = 30 - (i % 31);
    // Photos have no text, so this string serves as the tag by which the loaded order is compared.
    photos.back()->ResvStr1 = L"p" + std::to_wstring(i);
    photos.back()->SetRect({0, 0, 10, 10});
    photos.back()->SerialNumber = kSerial;
  }
  ASSERT_EQ(DB()->SavePhotoObjects(photos, kSerial), 0);
  for (CPhotoObj* p : photos) delete p;

  // Layer by layer: that layer's texts in the order stored, then its photos.
  std::vector<std::wstring> expected;
  // Built by scanning layer by layer, without a sort, so the expectation does not rest on the
  // technique it checks.
  for (int layer = 0; layer <= 30; ++layer) {
    for (int i = 0; i < count; ++i)
      if (texts[i].Layer == layer) expected.push_back(texts[i].TextContent);
    for (int i = 0; i < 40; ++i)
      if (30 - (i % 31) == layer) expected.push_back(L"p" + std::to_wstring(i));
  }
  CDiaryPageDoc page(kSerial);
  ASSERT_EQ(page.LoadFromDB(), 1);
  ASSERT_EQ(page.GetObjectCount(), static_cast<int>(expected.size()));
  std::vector<std::wstring> loaded;
  for (int i = 0; i < page.GetObjectCount(); ++i) {
    CBaseObj* o = page.GetObjectAt(i);
    loaded.push_back(o->GetKind() == OBJ_KIND_TEXT ? static_cast<CTextObj*>(o)->TextContent
                                                    : static_cast<CPhotoObj*>(o)->ResvStr1);
  }
  EXPECT_EQ(loaded, expected);
}

// A page of more objects of a kind than anyone places by hand (one that
// would hang the editor) is damaged: it is not loaded, the person hears of
// the file once, and nothing is written over it. A page at the bound loads.
TEST_F(PersistenceTest, APageOverTheObjectBoundIsToldAsDamagedAndKeptAsItIs) {
  const int atBound = kSerial + 1, manyTexts = kSerial + 2, manyPhotos = kSerial + 3;
  const auto texts = [](int n, int serial) {
    std::vector<CTextObj> rows(n);
    for (int i = 0; i < n; ++i) {
      // Layers fall as rows are added, so the last row has layer 1 and must stand first once the
      // full page is loaded.
      rows[i].Layer = n - i;
      rows[i].SerialNumber = serial;
    }
    return rows;
  };
  ASSERT_EQ(DB()->SaveTextObjects(texts(kMaxPageObjects, atBound), atBound), 0);
  // The store accepts one row too many; the bound takes effect on loading.
  ASSERT_EQ(DB()->SaveTextObjects(texts(kMaxPageObjects + 1, manyTexts), manyTexts), 0);
  std::vector<CPhotoObj*> photos;
  // The <= makes this one photo more than the bound.
  for (int i = 0; i <= kMaxPageObjects; ++i) {
    photos.push_back(new CPhotoObj());
    photos.back()->SerialNumber = manyPhotos;
  }
  ASSERT_EQ(DB()->SavePhotoObjects(photos, manyPhotos), 0);
  for (CPhotoObj* p : photos) delete p;

  g_reportedFiles.clear();
  CBaseDBInterface::SetUnreadableFileProc(&NoteReported);
  CDiaryPageDoc full(atBound);
  EXPECT_EQ(full.LoadFromDB(), 1);
  ASSERT_EQ(full.GetObjectCount(), kMaxPageObjects);
  EXPECT_EQ(full.GetObjectAt(0)->Layer, 1);
  EXPECT_TRUE(g_reportedFiles.empty());

  // Texts and photos are each tried alone, since the bound holds for each kind separately.
  for (const int serial : {manyTexts, manyPhotos}) {
    SCOPED_TRACE(serial);
    CDiaryPageDoc page(serial);
    EXPECT_EQ(page.LoadFromDB(), 0);
    EXPECT_EQ(page.GetObjectCount(), 0);
    // What the editor then holds is never saved over the stored page.
    page.AddTextObject({0, 0, 10, 10}, L"宋体", L"new", 0xFF000000);
    // After the refused load the page must refuse to save, or its single new text would replace
    // the stored rows.
    EXPECT_EQ(page.Save(), 0);
  }
  CBaseDBInterface::SetUnreadableFileProc(nullptr);
  // Both refused pages lie in the same database file, so two failed loads make one report.
  ASSERT_EQ(g_reportedFiles.size(), 1u);
  EXPECT_EQ(std::filesystem::path(platform::NativePath(g_reportedFiles[0])).filename(), "UserData.db");
  std::vector<CTextObj> kept;
  // The -2 also shows that the rows are still there: had the Save above replaced them with its one
  // text, this load would be within the bound.
  EXPECT_EQ(DB()->LoadTextObjects(&kept, manyTexts), -2);
  EXPECT_TRUE(kept.empty());
}
