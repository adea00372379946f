// Pages from the template description file and from stored templates, and
// pages stored as templates, on a private theme folder.
#include <fstream>

#include "PageFixture.h"
#include "foundation/Tools.h"
#include "store/TemplateDBInfo.h"
#include "store/TemplateRecord.h"
#include "store/TemplateStore.h"
#include "testkit/DeepXml.h"

using namespace pagetest;

namespace {

// Stands in for the main window: answers the template question as the diary
// module does, from the records it was given.
class CTemplateHost : public CWnd {
 public:
  std::vector<TemplateRecord> known;
  // The question carries the serial number in wParam and the address of the asker's record in
  // lParam, and the answer is copied into that record. The result is 0 whether or not a record
  // matched, so an asker learns of a miss only from its record being unchanged.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_BROADCAST) {
      for (const TemplateRecord& r : known)
        if (r.SerialNumber == static_cast<int>(wParam)) *reinterpret_cast<TemplateRecord*>(lParam) = r;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class TemplatesTest : public PageTest {
 protected:
  // Points the person's own template store at a database on a private folder. The store object
  // itself stays in place, so page code that asks the person for it reaches the same database as
  // DB().
  void SetUp() override {
    PageTest::SetUp();
    void* object = nullptr;
    ASSERT_EQ(person_->GetDBObject(&object, kTemplateStore), S_OK);
    holder_ = static_cast<CTemplateStore*>(object);
    // The store holds a plain pointer, so the old database object is freed before the new one
    // takes its place.
    delete holder_->m_pTemplateDB;
    holder_->m_pTemplateDB = new CTemplateDBInfo(theme_.wpath());
  }
  ITemplateDBInfo* DB() { return holder_->m_pTemplateDB; }
  void StandInHost() {
    ASSERT_TRUE(host_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    app_.m_pMainWnd = &host_;
  }
  void TearDown() override {
    // The window is a member of the fixture and ends with it, so the application's pointer is
    // cleared first. The handle is null in tests that never called StandInHost.
    app_.m_pMainWnd = nullptr;
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    PageTest::TearDown();
  }
  // Each call writes the same file name, so a returned path must be applied before the next call
  // replaces the contents.
  std::wstring Xml(const std::string& body) {
    return Utf8ToWide(files_.Write("template_config.xml", "<templates>" + body + "</templates>"));
  }

  testkit::TempDir theme_;
  CTemplateStore* holder_ = nullptr;
  CTemplateHost host_;
};

// Gives null for a missing object as well as for one of another kind, which keeps the cast valid.
CTextObj* TextAt(CDiaryPageDoc& doc, int i) {
  CBaseObj* o = doc.GetObjectAt(i);
  return o && o->GetKind() == OBJ_KIND_TEXT ? static_cast<CTextObj*>(o) : nullptr;
}

}  // namespace

TEST_F(TemplatesTest, DescribedTemplatesGiveTextsPhotosAndBackground) {
  // Positions are left, top, right, bottom, and colours are alpha, red, green, blue: 255,255,0,0
  // becomes 0xFFFF0000. Of the five entries two count. A size that is no number gives 0 and keeps
  // the entry, but a position with three numbers, a colour with two, or no attributes at all drops
  // it.
  const std::string txt =
      "<g name=\"txt\"><t pos=\"10, 20, 310, 180\" fontcolor=\"255,255,0,0\" fontsize=\"30\" "
      "fontface=\"宋体\" content=\"生日 &quot;快乐&quot;\"/>"
      "<t pos=\"1,2,3,4\" fontcolor=\"128,0,0,255\" fontsize=\"x\"/>"
      "<t pos=\"1,2,3\" fontcolor=\"255,0,0,0\"/><t pos=\"1,2,3,4\" fontcolor=\"255,0\"/><t/></g>";
  const std::string img = "<g name=\"img\"><i pos=\"100,100,300,250\" img=\"a.jpg\" shape=\"\"/><i pos=\"5\"/></g>";
  // The entry in the group named other is well formed, so only its group name keeps it off the
  // page.
  const std::string bk = "<g name=\"bkimg\"><b img=\"背景.jpg\"/></g><g name=\"other\"><t pos=\"1,1,1,1\"/></g>";
  const std::wstring name = L"满月 'one'";
  // The file starts with another template, so the right one has to be found by its name, which
  // holds a space and apostrophes.
  const std::wstring forward = Xml("<tpl name=\"x\"/><tpl name=\"满月 'one'\">" + txt + img + bk + "</tpl>");
  CDiaryPageDoc doc(0);
  ASSERT_EQ(doc.ApplyTemplateXml(forward, name), 1);
  ASSERT_EQ(doc.GetObjectCount(), 3);  // two texts, one photo: malformed entries skipped
  CTextObj* red = TextAt(doc, 0);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->GetColor(), 0xFFFF0000u);
  const RECT& r = red->GetRect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 310);
  EXPECT_EQ(r.bottom, 180);
  EXPECT_EQ(red->FontSize, 30);
  EXPECT_EQ(red->FontType, L"宋体");
  EXPECT_EQ(red->TextContent, L"生日 \"快乐\"");
  ASSERT_NE(TextAt(doc, 1), nullptr);
  EXPECT_EQ(TextAt(doc, 1)->GetColor(), 0x800000FFu);
  EXPECT_EQ(TextAt(doc, 1)->FontSize, 0);
  EXPECT_EQ(doc.GetObjectAt(2)->GetKind(), OBJ_KIND_PHOTO);
  // The description gives only a file name, which is looked up in the theme folder of that
  // template.
  EXPECT_EQ(doc.GetBackgroundPath(), CTools::GetThemeFolder(name) + L"背景.jpg");
  EXPECT_EQ(doc.GetSelected(), nullptr);

  // The groups in the other order give the same page, objects reordered.
  CDiaryPageDoc reversed(0);
  ASSERT_EQ(reversed.ApplyTemplateXml(Xml("<tpl name=\"满月 'one'\">" + bk + img + txt + "</tpl>"), name), 1);
  ASSERT_EQ(reversed.GetObjectCount(), 3);
  EXPECT_EQ(reversed.GetObjectAt(0)->GetKind(), OBJ_KIND_PHOTO);
  EXPECT_EQ(TextAt(reversed, 1)->TextContent, L"生日 \"快乐\"");
  EXPECT_EQ(reversed.GetBackgroundPath(), doc.GetBackgroundPath());
}

TEST_F(TemplatesTest, UnknownTemplatesBrokenFilesAndEmptyArgumentsGiveNothing) {
  CDiaryPageDoc doc(0);
  // The old text shows how far each call got: refused arguments leave it in place, while a lookup
  // that fails later has already cleared the page.
  doc.AddTextObject({0, 0, 10, 10}, L"宋体", L"old", 0xFF000000);
  EXPECT_EQ(doc.ApplyTemplateXml(L"", L"default"), 0);
  EXPECT_EQ(doc.ApplyTemplateXml(L"/x.xml", L""), 0);
  EXPECT_EQ(doc.GetObjectCount(), 1);  // nothing changed
  EXPECT_EQ(doc.ApplyTemplateXml(Xml("<tpl name=\"a\"/>"), L"b"), 0);
  EXPECT_EQ(doc.GetObjectCount(), 0);  // cleared on the way
  const std::wstring broken = Utf8ToWide(files_.Write("broken.xml", "<templates><tpl name="));
  EXPECT_EQ(doc.ApplyTemplateXml(broken, L"a"), 0);
  EXPECT_EQ(doc.ApplyTemplateXml(files_.wpath() + L"missing.xml", L"a"), 0);
  // A downloaded description nested past the parser's stack, in any form a
  // simple reading misses, is a broken file; so it is read as the document
  // names its encoding.
  for (const std::string head : {"", "<?xml version=\"1.0\" encoding=\"utf-8\"?>"}) {
    for (const testkit::DeepXml& form : testkit::DeepXmlForms(head + "<templates><tpl name=\"a\">")) {
      EXPECT_EQ(doc.ApplyTemplateXml(Utf8ToWide(files_.Write("deep.xml", form.text)), L"a"), 0) << form.what;
    }
  }
}

TEST_F(TemplatesTest, StoredTemplatesPlaceByLayerAndMarkSlotsInTemplateMode) {
  CDiaryPageDoc none(1);
  EXPECT_EQ(none.ApplyTemplate(5), 0);  // no main window to ask
  StandInHost();
  const std::wstring bk = WriteFlat(files_.wpath() + L"bk.png", 800, 600, 0xFF00FF00);
  TemplateRecord record;
  record.SerialNumber = 5;
  record.TemplateName = L"t";
  record.TempBkgPath = bk;
  record.ReservInt2 = 1;
  ASSERT_EQ(DB()->AddTemplate(record), 0);
  std::vector<TemplateRecord*> stored;
  // Reads the record back so that the host answers with what the store holds. The host keeps a
  // copy, because the caller has to free the records a query returns.
  ASSERT_EQ(DB()->QueryTemplates(&stored, 0, 0, 5), 0);
  ASSERT_EQ(stored.size(), 1u);
  host_.known.push_back(*stored[0]);
  DeleteTemplateRecord(stored[0]);

  std::vector<CTextObj> texts(4);
  // The layers are saved out of order, so the order in which rows are loaded can't pass for the
  // order by layer.
  const int layers[] = {1, 3, 2, 0};
  for (int i = 0; i < 4; ++i) {
    texts[i].Layer = layers[i];
    texts[i].SerialNumber = 5;
    texts[i].TextContent = std::to_wstring(layers[i]);
  }
  ASSERT_EQ(DB()->SaveTextObjects(texts, 5), 0);
  std::vector<CPhotoObj> photos(1);
  // The same layer as one of the texts, to settle which kind comes first when layers are equal.
  photos[0].Layer = 2;
  photos[0].SerialNumber = 5;
  photos[0].SetRect({0, 0, 100, 100});
  ASSERT_EQ(DB()->SavePhotoObjects(photos, 5), 0);

  CDiaryPageDoc doc(1);
  ASSERT_EQ(doc.ApplyTemplate(5), 1);
  ASSERT_EQ(doc.GetObjectCount(), 5);
  std::vector<int> placed;
  for (int i = 0; i < 5; ++i) placed.push_back(doc.GetObjectAt(i)->Layer);
  EXPECT_EQ(placed, (std::vector<int>{0, 1, 2, 2, 3}));
  EXPECT_EQ(doc.GetObjectAt(3)->GetKind(), OBJ_KIND_PHOTO);  // after the text of equal layer
  EXPECT_EQ(static_cast<CPhotoObj*>(doc.GetObjectAt(3))->ResvStr1, L"1");
  EXPECT_EQ(doc.GetIndexRecord().ReservInt2, 1);
  ASSERT_NE(doc.GetBackground(), nullptr);

  // A template without a background clears the page and gives 0.
  TemplateRecord bare;
  // This record is known only to the host and not to the database. The five objects placed before
  // must still be gone afterwards.
  bare.SerialNumber = 6;
  host_.known.push_back(bare);
  EXPECT_EQ(doc.ApplyTemplate(6), 0);
  EXPECT_EQ(doc.GetObjectCount(), 0);
}

TEST_F(TemplatesTest, SavedTemplatesCountAgesInDaysAndASecondSaveUpdatesTheFirst) {
  const std::wstring bk1 = WriteFlat(files_.wpath() + L"bk1.png", 80, 60, 0xFF0000FF);
  const std::wstring bk2 = WriteFlat(files_.wpath() + L"bk2.png", 80, 60, 0xFFFF0000);
  const std::wstring pic = WriteFlat(files_.wpath() + L"pic.png", 60, 40, 0xFF00FF00);
  CDiaryPageDoc doc(1);
  ASSERT_EQ(doc.SetBackground(bk1), 1);
  doc.GetIndexRecord().DiaryType = 3;
  doc.AddTextObject({0, 0, 100, 40}, L"宋体", L"a", 0xFF000000);
  auto* photo = static_cast<CPhotoObj*>(doc.CreateObject(OBJ_KIND_PHOTO, {100, 100, 200, 200}, nullptr));
  ASSERT_EQ(photo->SetImage(pic), 0);
  // Ages are given in years and stored in days of 365 per year. From 1 to 2 becomes 365 to 2 × 365
  // + 364 = 1094, so the second year counts in full.
  ASSERT_EQ(doc.SaveAsTemplate(L"一岁 \"one\"", L"summary", 1, 2), 1);

  std::vector<TemplateRecord*> all;
  ASSERT_EQ(DB()->QueryTemplates(&all, 0, 0, 0), 0);
  ASSERT_EQ(all.size(), 1u);
  const int serial = all[0]->SerialNumber;
  EXPECT_EQ(all[0]->TemplateName, L"一岁 \"one\"");
  EXPECT_EQ(all[0]->PreTime, 365);
  EXPECT_EQ(all[0]->EndTime, 2 * 365 + 364);
  // The template's type comes from the page's DiaryType, set to 3 above.
  EXPECT_EQ(all[0]->TemplateType, 3);
  DeleteTemplateRecord(all[0]);
  // Offered on the last day of the second year, not the day after.
  std::vector<TemplateRecord*> offered;
  DB()->QueryTemplates(&offered, 1094, 0, 0);
  EXPECT_EQ(offered.size(), 1u);
  for (auto* r : offered) DeleteTemplateRecord(r);
  // The records were just freed, so the old pointers must leave the vector before it is filled and
  // read again.
  offered.clear();
  DB()->QueryTemplates(&offered, 1095, 0, 0);
  EXPECT_TRUE(offered.empty());

  // Saved again: the background and objects change, name and ages stay.
  ASSERT_EQ(doc.SetBackground(bk2), 1);
  doc.AddTextObject({0, 50, 100, 90}, L"宋体", L"b", 0xFF000000);
  // The name finds the existing template, so the new summary and the ages 4 and 5 are ignored:
  // PreTime stays 365 and does not become 4 × 365 = 1460.
  ASSERT_EQ(doc.SaveAsTemplate(L"一岁 \"one\"", L"other", 4, 5), 1);
  all.clear();
  ASSERT_EQ(DB()->QueryTemplates(&all, 0, 0, 0), 0);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->SerialNumber, serial);
  EXPECT_EQ(all[0]->PreTime, 365);
  EXPECT_EQ(all[0]->TempHintContent, L"summary");
  DeleteTemplateRecord(all[0]);
  std::vector<CTextObj> texts;
  DB()->LoadTextObjects(&texts, serial);
  // Two texts, a and b, show that the second save replaced the stored objects. Adding to them
  // would have given three.
  EXPECT_EQ(texts.size(), 2u);

  // Another name with the count unchanged takes a free number.
  ASSERT_EQ(doc.SaveAsTemplate(L"另一个", L"", 0, 0), 1);
  all.clear();
  ASSERT_EQ(DB()->QueryTemplates(&all, 0, 0, 0), 0);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0]->SerialNumber, all[1]->SerialNumber);
  for (auto* r : all) DeleteTemplateRecord(r);

  // Without a current person there is no store to save into, so the call gives 0. The person is
  // put back before the fixture's own clean-up runs.
  CPerson::SetCurrent(nullptr);
  EXPECT_EQ(doc.SaveAsTemplate(L"x", L"", 0, 0), 0);
  CPerson::SetCurrent(person_);
}
