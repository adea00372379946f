// The installation's themes, its default template and every kind's thumbnail
// cache, read from the program folder as the program finds them: the caches
// hold their rows and no absolute path, every theme is offered for the ages
// it names, and every theme and the default template build a page that draws
// its background and each of its objects. Each page is captured to PNG (into
// $OVELLE_TEST_CAPTURES when set).
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "PageFixture.h"
#include "diary/model/GetDiaryEditRes.h"
#include "foundation/Tools.h"
#include "store/TemplateDBInfo.h"
#include "store/TemplateRecord.h"
#include "store/TemplateStore.h"

using namespace pagetest;

namespace {

// The result ends with a separator, as callers append names such as "Theme/" and
// "Region/heart.png" to it directly.
std::wstring Root() { return CTools::ExeFolder(); }

// One character from U+4E00 to U+9FFF is enough. Latin letters, digits and Chinese punctuation
// such as U+3002 lie outside the range, so a text made of those alone, or an empty one, gives
// false.
bool HasChinese(const std::wstring& text) {
  for (wchar_t c : text)
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
  return false;
}

// Answers the template question as the diary module does: the stored record
// of that serial number.
class CStoreHost : public CWnd {
 public:
  // Borrowed from the fixture. It must be set before a broadcast arrives, because the handler uses
  // it without a check.
  ITemplateDBInfo* store = nullptr;
  // For the broadcast, wParam carries the serial number and lParam points to a TemplateRecord of
  // the sender, which is filled in place. The sender must therefore wait for the answer, with its
  // record still alive.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_BROADCAST) {
      std::vector<TemplateRecord*> found;
      store->QueryTemplates(&found, 0, 0, static_cast<int>(wParam));
      // The record is copied out only for exactly one match. With none or several, the sender's
      // record stays as it was, so it has to be initialised beforehand.
      if (found.size() == 1) *reinterpret_cast<TemplateRecord*>(lParam) = *found[0];
      // The query hands over records that the receiver must release. This comes after the copy
      // above, which still reads the first of them.
      for (TemplateRecord* r : found) DeleteTemplateRecord(r);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Every text value of every table of a database (opened read-only).
std::vector<std::wstring> AllTexts(const std::wstring& db) {
  std::vector<std::wstring> texts;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(WideToAnsi(db).c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << WideToAnsi(db);
    // SQLite usually hands out a handle even when opening fails, and it has to be closed too;
    // closing a null handle does nothing.
    sqlite3_close(handle);
    return texts;
  }
  // The names are gathered before any table is read, since the same statement variable serves both
  // steps and is finalized in between.
  std::vector<std::string> tables;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(handle, "select name from sqlite_master where type = 'table'", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  for (const std::string& table : tables) {
    // SQL cannot bind a table name as a parameter, so the name is joined into the statement.
    sqlite3_prepare_v2(handle, ("select * from " + table).c_str(), -1, &s, nullptr);
    // The type is asked for each value, not for each column, because SQLite lets rows differ in
    // type. Numbers, nulls and blobs such as picture data are skipped.
    while (sqlite3_step(s) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(s); ++c)
        if (sqlite3_column_type(s, c) == SQLITE_TEXT)
          texts.push_back(Utf8ToWide(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
    sqlite3_finalize(s);
  }
  sqlite3_close(handle);
  return texts;
}

// A page picture as straight 0xAARRGGBB pixels.
std::vector<uint32_t> Pixels(Gdiplus::Bitmap* picture) {
  // Starts as zeros at the full page size, so a caller still gets 480000 pixels to index after a
  // failure, which is recorded as a test failure.
  std::vector<uint32_t> out(800 * 600);
  Gdiplus::Rect all(0, 0, 800, 600);
  Gdiplus::BitmapData data{};
  if (!picture || picture->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
    ADD_FAILURE() << "the page gave no picture";
    return out;
  }
  // Rows are copied one by one, as the stride is the bitmap's own and may be negative for
  // bottom-up pictures; hence the signed offset.
  for (int y = 0; y < 600; ++y)
    std::memcpy(&out[size_t(y) * 800], static_cast<const BYTE*>(data.Scan0) + ptrdiff_t(y) * data.Stride, 800 * 4);
  picture->UnlockBits(&data);
  return out;
}

// Adds up the distances of the blue, green and red bytes, from 0 to 765. The loop ends before
// shift 24, so alpha does not count: 0xFF102030 against 0x00122033 gives 2 + 0 + 3 = 5.
int Difference(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return sum;
}

// Joins the installed template store to a window that stands in as the program's main window, so
// that pages can ask for their templates during a test. The helpers read the stored templates and
// compare page pictures by pixel.
class InstalledThemesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    void* object = nullptr;
    ASSERT_EQ(person_->GetDBObject(&object, kTemplateStore), S_OK);
    store_ = static_cast<CTemplateStore*>(object)->m_pTemplateDB;  // the program's Theme folder
    ASSERT_NE(store_, nullptr);
    // The store is set before the window becomes the main window, so no broadcast can find the
    // pointer null.
    host_.store = store_;
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    app_.m_pMainWnd = &host_;
    if (const char* folder = std::getenv("OVELLE_TEST_CAPTURES")) {
      captures_ = Utf8ToWide(folder);
      // File names are appended directly to this folder, so it needs its closing slash.
      if (!captures_.empty() && captures_.back() != L'/') captures_ += L'/';
      CTools::CreateFolder(captures_.c_str());
    } else {
      captures_ = shots_.wpath();
    }
  }
  void TearDown() override {
    // The application lets go of the window before it is destroyed. The handle is checked because
    // TearDown also runs when SetUp stopped early, before the window was created.
    app_.m_pMainWnd = nullptr;
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    PageTest::TearDown();
  }
  // Returns copies and releases the queried records at once, so callers have nothing to free. Zero
  // for age, type and serial number asks without a filter.
  std::vector<TemplateRecord> Templates() {
    std::vector<TemplateRecord*> found;
    EXPECT_EQ(store_->QueryTemplates(&found, 0, 0, 0), 0);
    std::vector<TemplateRecord> out;
    for (TemplateRecord* r : found) {
      out.push_back(*r);
      DeleteTemplateRecord(r);
    }
    return out;
  }

  // Captures the page and checks that it drew its background (the page
  // equals the background alone away from the objects, and that is not an
  // empty page) and each object (its box differs from the background alone).
  void ExpectDrawn(CDiaryPageDoc& doc, const std::wstring& name) {
    SCOPED_TRACE(WideToAnsi(name));
    std::unique_ptr<Gdiplus::Bitmap> shot(doc.MakeThumbnail());
    ASSERT_NE(shot, nullptr);
    CLSID png{};
    ASSERT_TRUE(CTools::GetEncoderClsid(L"image/png", &png));
    EXPECT_EQ(shot->Save((captures_ + name + L".png").c_str(), &png), Gdiplus::Ok);
    const std::vector<uint32_t> page = Pixels(shot.get());

    // A second page with the same background and no objects goes through the same drawing code, so
    // differences between the two pictures come from the objects.
    CDiaryPageDoc bare(0);
    ASSERT_EQ(bare.SetBackground(doc.GetBackgroundPath()), 1);
    std::unique_ptr<Gdiplus::Bitmap> bareShot(bare.MakeThumbnail());
    const std::vector<uint32_t> ground = Pixels(bareShot.get());

    // One flag per page pixel, at y * 800 + x. It marks where an object may have drawn, and the
    // comparison of the open background further down skips those pixels.
    std::vector<bool> covered(800 * 600, false);
    for (CBaseObj* object : doc.GetObjects()) {
      // Turned boxes reach a little beyond their box.
      RECT box = object->GetRect();
      InflateRect(&box, 24, 24);
      for (int y = std::max<int>(0, box.top); y < std::min<int>(600, box.bottom); ++y)
        for (int x = std::max<int>(0, box.left); x < std::min<int>(800, box.right); ++x) covered[size_t(y) * 800 + x] = true;
      RECT inner = object->GetRect();
      // Shrinking the box by 4 on each side keeps pixels at its very edge out of the count. The
      // loops below clamp to the page, so an object partly outside is judged by its visible part.
      InflateRect(&inner, -4, -4);
      int changed = 0, all = 0;
      for (int y = std::max<int>(0, inner.top); y < std::min<int>(600, inner.bottom); ++y)
        for (int x = std::max<int>(0, inner.left); x < std::min<int>(800, inner.right); ++x) {
          ++all;
          changed += Difference(page[size_t(y) * 800 + x], ground[size_t(y) * 800 + x]) > 30;
        }
      // A box of 8 pixels or less in width or height, or one wholly off the page, leaves no pixel
      // to count. Stopping here also prevents a division by zero.
      ASSERT_GT(all, 0);
      // Integer division makes "more than 3" mean at least 4 percent. A box of 100 by 100 shrinks
      // to 92 by 92, or 8464 pixels, and at least 339 of them must have changed.
      EXPECT_GT(changed * 100 / all, 3) << "object of kind " << object->GetKind() << " at " << inner.left << ","
                                        << inner.top << " drew nothing";
    }
    // The background alone is its picture, and that is no empty page.
    Gdiplus::Bitmap file(doc.GetBackgroundPath().c_str());
    // The exact page size matters: such a picture is drawn without scaling or margins, so it can
    // be compared pixel by pixel. Pixels also locks an area of 800 by 600.
    ASSERT_EQ(file.GetLastStatus(), Gdiplus::Ok);
    ASSERT_EQ(file.GetWidth(), 800u);
    ASSERT_EQ(file.GetHeight(), 600u);
    const std::vector<uint32_t> picture = Pixels(&file);
    int open = 0, same = 0, asFile = 0, unlikeCorner = 0;
    // The background is checked over the whole page in two ways: it must match its file, and
    // enough of it must differ from its top left pixel. The page itself is compared with the
    // background where no object reaches.
    for (size_t i = 0; i < page.size(); ++i) {
      asFile += Difference(ground[i], picture[i]) <= 6;
      unlikeCorner += Difference(ground[i], ground[0]) > 12;
      if (covered[i]) continue;
      ++open;
      same += Difference(page[i], ground[i]) <= 6;
    }
    // At least 98 percent must match, 470400 of the 480000 pixels. The small tolerance per pixel
    // allows for rounding in drawing.
    EXPECT_GT(asFile * 100 / int(page.size()), 97) << "the background was not drawn";
    EXPECT_GT(unlikeCorner * 100 / int(page.size()), 5) << "the background is an empty page";
    // Objects whose widened boxes cover the whole page would leave nothing to compare and a zero
    // divisor.
    ASSERT_GT(open, 0);
    EXPECT_GT(same * 100 / open, 97) << "the page differs from its background away from the objects";
  }

  // Borrowed from the person's template store; the fixture does not free it.
  ITemplateDBInfo* store_ = nullptr;
  CStoreHost host_;
  testkit::TempDir shots_;
  std::wstring captures_;
};

}  // namespace

// Checks each kind in two ways: through the library, where rows must match the files of that kind
// in the folder, and in the database itself, where the stored text must not tie the installation
// to one place.
TEST_F(InstalledThemesTest, EveryKindShipsItsCacheWithoutAbsolutePaths) {
  CGetDiaryEditRes library(Root());
  for (int kind : {RES_KIND_BKGROUND, RES_KIND_REGION, RES_KIND_PHOTOFRAME, RES_KIND_ORNAMENT, RES_KIND_FONT,
                   RES_KIND_THEME}) {
    SCOPED_TRACE(kind);
    std::wstring folder = Root(), ext;
    library.AppendKindFolder(kind, folder);
    library.AppendKindExtension(kind, ext);
    int files = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already delivered the first entry, so the body runs before the next one
    // is fetched.
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::wstring(data.cFileName).find(ext) != std::wstring::npos)
        ++files;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    int rows = 0;
    ASSERT_EQ(library.CountCacheItems(kind, CACHE_SOURCE_LOCAL, &rows), 0);
    EXPECT_GT(rows, 0);
    EXPECT_EQ(rows, files);
    ResThumbList items;
    // The range starts at 1 and reaches one past the row count, so a surplus item would show up in
    // the size check below.
    ASSERT_EQ(library.QueryItems(kind, CACHE_SOURCE_LOCAL, 1, rows + 1, items), 0);
    EXPECT_EQ(int(items.size()), rows);
    for (const ResThumbInfo& item : items) {
      EXPECT_NE(item.pPixels, nullptr) << WideToAnsi(item.szName);
      // Thumbnails are fitted into 80 by 60 with their proportions kept, so at least one side
      // reaches its limit.
      EXPECT_TRUE(item.nWidth == 80 || item.nHeight == 60) << WideToAnsi(item.szName);
    }
    FreeResThumbList(items);

    const std::string root = WideToAnsi(Root());
    // The values come straight from the file, so a path is seen as it is stored and not as the
    // library returns it. Refused are a leading slash or backslash, a drive such as "C:\"
    // anywhere, and the program folder anywhere.
    for (const std::wstring& text : AllTexts(folder + L"ovthumbs.db")) {
      const std::string value = WideToAnsi(text);
      EXPECT_FALSE(!value.empty() && (value[0] == '/' || value[0] == '\\')) << value;
      EXPECT_EQ(value.find(":\\"), std::string::npos) << value;
      EXPECT_EQ(value.find(root), std::string::npos) << value;
    }
  }
}

// The themes are held twice, as templates in the store and as thumbnails in the cache, and the two
// must agree on number, name, type and serial number.
TEST_F(InstalledThemesTest, ThemesAreStoredTemplatesInStripOrderWithNamedCategories) {
  const std::vector<TemplateRecord> templates = Templates();
  ASSERT_GE(templates.size(), 10u);
  CGetDiaryEditRes library(Root());
  ResThumbList items;
  ASSERT_EQ(library.QueryItems(RES_KIND_THEME, CACHE_SOURCE_LOCAL, 1, int(templates.size()) + 1, items), 0);
  // The loop below advances one iterator through the items while it counts the templates, so equal
  // sizes keep it from running past the end.
  ASSERT_EQ(items.size(), templates.size());

  std::vector<TemplateTypeItem> types;
  ASSERT_EQ(store_->LoadTemplateTypes(&types), 0);
  ResTypeList thumbTypes;
  ASSERT_EQ(library.GetTypeList(RES_KIND_THEME, CACHE_SOURCE_LOCAL, thumbTypes), 0);
  std::set<int> named, thumbNamed;
  for (const TemplateTypeItem& t : types) {
    EXPECT_TRUE(HasChinese(t.TemplateTypeName));
    named.insert(t.TemplateType);
  }
  for (const auto& [number, content] : thumbTypes) {
    EXPECT_TRUE(HasChinese(content));
    thumbNamed.insert(number);
  }
  // Compared as sets of type numbers, so order does not matter, but a category known to one side
  // alone fails.
  EXPECT_EQ(named, thumbNamed);

  auto item = items.begin();
  for (size_t k = 1; k <= templates.size(); ++k, ++item) {
    const TemplateRecord& t = templates[k - 1];
    SCOPED_TRACE(WideToAnsi(t.TemplateName));
    // Numbers run from 1 without gaps in query order, so the template at index 0 must have number
    // 1 on both sides.
    EXPECT_EQ(t.TemplateNo, int(k));
    EXPECT_EQ(item->nImgNo, int(k));
    EXPECT_EQ(std::wstring(item->szName), t.TemplateName + L".tmp");
    EXPECT_EQ(item->nType, t.TemplateType);
    int serial = 0;
    EXPECT_EQ(library.GetTemplateSerialNumber(RES_KIND_THEME, int(k), &serial), 0);
    EXPECT_EQ(serial, t.SerialNumber);
    // rfind with position 0 tests for a prefix: the path must begin with the theme's own folder,
    // named by its serial number, followed by "Bgk_".
    EXPECT_EQ(t.TempBkgPath.rfind(Root() + L"Theme/" + std::to_wstring(serial) + L"/Bgk_", 0), 0u);
    EXPECT_TRUE(named.count(t.TemplateType));
    EXPECT_TRUE(HasChinese(t.TemplateName));
    EXPECT_TRUE(HasChinese(t.TempHintContent));

    std::vector<CTextObj> texts;
    std::vector<CPhotoObj> photos;
    ASSERT_EQ(store_->LoadTextObjects(&texts, serial), 0);
    ASSERT_EQ(store_->LoadPhotoObjects(&photos, serial), 0);
    int chinese = 0, emptySlots = 0;
    // The boolean results are added as 0 or 1. A photo without an image path counts as an empty
    // slot for the user to fill.
    for (const CTextObj& text : texts) chinese += HasChinese(text.TextContent);
    for (const CPhotoObj& photo : photos) emptySlots += photo.ImagePath.empty();
    EXPECT_GE(chinese, 1);
    EXPECT_GE(emptySlots, 1);
  }
  FreeResThumbList(items);
}

TEST_F(InstalledThemesTest, AgesInDaysChooseTheBirthMonthAndEveryLaterDay) {
  const std::vector<TemplateRecord> templates = Templates();
  // One element more than the highest age, so that an age in days is its own index; element 0 is
  // not checked.
  std::vector<int> covered(36501, 0);
  for (const TemplateRecord& t : templates) {
    SCOPED_TRACE(WideToAnsi(t.TemplateName));
    EXPECT_LE(t.PreTime, t.EndTime);
    // These types end at day 0, so the marking loop below, which starts at day 1 or later, does
    // not run for them. They cannot hide a gap in the later days.
    if (t.TemplateType == 1 || t.TemplateType == 2) {
      EXPECT_EQ(t.EndTime, 0);
    }
    // The range must hold 28 to 31, as the one-month day falls on a different age depending on the
    // length of the month.
    if (t.TemplateType == 21) {
      EXPECT_LE(t.PreTime, 28);
      EXPECT_GE(t.EndTime, 31);
    }
    // Both ends are clamped to the vector's checked range. A theme for 28 to 31 marks four
    // elements, and an open end far beyond 36500 does not write outside.
    for (int age = std::max(1, t.PreTime); age <= std::min(36500, t.EndTime); ++age) covered[age] = 1;
  }
  // ASSERT stops at the first uncovered age instead of reporting each day of a long gap.
  for (int age = 1; age <= 36500; ++age) ASSERT_TRUE(covered[age]) << "no theme for age " << age;

  // The diary's own questions: the day of birth asks by type only, the
  // one-month day by age and type 21, any other day by age alone.
  struct Case {
    int age, type;
  } cases[] = {{0, 1}, {0, 2}, {28, 21}, {31, 21}, {1, 0}, {400, 0}, {36500, 0}};
  for (const Case& c : cases) {
    std::vector<TemplateRecord*> found;
    ASSERT_EQ(store_->QueryTemplates(&found, c.age, c.type, 0), 0);
    EXPECT_FALSE(found.empty()) << "age " << c.age << " type " << c.type;
    for (TemplateRecord* r : found) {
      // Type 0 asks without a type filter, so the records found may then have any type.
      if (c.type) {
        EXPECT_EQ(r->TemplateType, c.type);
      }
      DeleteTemplateRecord(r);
    }
  }
}

TEST_F(InstalledThemesTest, InstalledShapesAreFoundByNameInTheProgramsRegionFolder) {
  const std::wstring heart = Root() + L"Region/heart.png";
  // An empty expected path means that the shape is refused: SetShape returns -1 and neither path
  // nor image is set. The last value shows that a full path to a missing file is not replaced by
  // the installed shape of the same file name.
  struct Case {
    std::wstring value, expected;
  } cases[] = {
      {L"Region\\heart.png", heart}, {L"heart.png", heart}, {heart, heart}, {L"Region\\no_such.png", L""}, {L"Region\\", L""},
      {L"/no/such/folder/heart.png", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.value));
    CPhotoObj photo;
    EXPECT_EQ(photo.SetShape(c.value), c.expected.empty() ? -1 : 0);
    EXPECT_EQ(photo.RgnShapeType, c.expected);
    EXPECT_EQ(photo.m_pShapeImage != nullptr, !c.expected.empty());
  }
}

// Stored themes are applied by serial number, the default template from its XML file. Both kinds
// of page then go through the same drawing check.
TEST_F(InstalledThemesTest, EveryThemeAndTheDefaultTemplateDrawTheirPages) {
  for (const TemplateRecord& t : Templates()) {
    CDiaryPageDoc doc(0);
    ASSERT_EQ(doc.ApplyTemplate(t.SerialNumber), 1) << WideToAnsi(t.TemplateName);
    ASSERT_NE(doc.GetBackground(), nullptr);
    int emptySlots = 0;
    for (CBaseObj* object : doc.GetObjects()) {
      if (object->GetKind() != OBJ_KIND_PHOTO) continue;
      auto* photo = static_cast<CPhotoObj*>(object);
      if (!photo->ImagePath.empty()) continue;
      ++emptySlots;
      // A slot shows its frame or its installed shape.
      EXPECT_TRUE(photo->m_pFrameImage || photo->m_pShapeImage) << WideToAnsi(t.TemplateName);
    }
    EXPECT_GE(emptySlots, 1);
    ExpectDrawn(doc, L"theme_" + std::to_wstring(t.TemplateNo));
  }

  CDiaryPageDoc doc(0);
  // The second argument names the theme folder in which the template's pictures lie, as the
  // background path below confirms.
  ASSERT_EQ(doc.ApplyTemplateXml(CTools::GetThemeFolder(L"") + L"template_config.xml", L"default"), 1);
  EXPECT_EQ(doc.GetBackgroundPath(), CTools::GetThemeFolder(L"default") + L"background.jpg");
  ASSERT_NE(doc.GetBackground(), nullptr);
  EXPECT_EQ(doc.GetBackground()->GetLastStatus(), Gdiplus::Ok);
  int texts = 0, emptySlots = 0;
  for (CBaseObj* object : doc.GetObjects()) {
    if (object->GetKind() == OBJ_KIND_TEXT) texts += HasChinese(static_cast<CTextObj*>(object)->TextContent);
    // Here a slot is counted by its loaded shape image; whether it has a picture of its own is not
    // asked.
    if (object->GetKind() == OBJ_KIND_PHOTO) emptySlots += static_cast<CPhotoObj*>(object)->m_pShapeImage != nullptr;
  }
  EXPECT_GE(texts, 1);
  EXPECT_GE(emptySlots, 1);
  ExpectDrawn(doc, L"default");

  // This object does not belong to the page. It shows that the template also left a default text
  // and size for texts added later.
  CTextObj fresh;
  doc.ApplyDefaultTextStyle(&fresh);
  EXPECT_EQ(fresh.TextContent, L"请输入文字");
  EXPECT_GT(fresh.FontSize, 0);
}
