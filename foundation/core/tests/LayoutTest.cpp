/*
 * Feeds small hand-written XML profiles to the layout readers and checks the records, rectangles,
 * colours and strings they hand back. Each test but the last builds a Fixture, which writes the
 * sections to a temporary file, opens it as a profile and keeps the lists that the list-filling
 * readers append heap objects to. Those lists carry over between calls within a test, so later
 * counts include what earlier calls added. The last test uses the shared profile cache instead,
 * swapping an entry and putting it back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "foundation/AppConfig.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "testkit/TestFolders.h"

namespace {

// Adds the XML declaration and the GKConfig root, so a test body holds only its Config sections.
std::string Profile(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n" + body + "</GKConfig>\n";
}

// A profile file in a temporary folder, and the lists the readers fill.
struct Fixture {
  // Declared before the profile so that it is destroyed after it: the folder outlives the object
  // opened on a file inside it.
  testkit::TempDir dir;
  std::unique_ptr<CXMLProfile> profile;
  LayoutCtrlList controls;
  LayoutPhotoList pictures;
  LayoutWndList windows;
  GuideStepList steps;

  // The file has to be written before the profile is constructed on its path. The name is joined
  // to wpath() directly, so that path must already end in a separator.
  explicit Fixture(const std::string& body) {
    dir.Write("layout.xml", Profile(body));
    profile = std::make_unique<CXMLProfile>(dir.wpath() + L"layout.xml");
  }
  // The lists hold raw pointers and the readers leave ownership with the caller. Every entry is
  // deleted once here, so no object may stand in two lists or twice in one.
  ~Fixture() {
    for (auto* p : controls) delete p;
    for (auto* p : pictures) delete p;
    for (auto* p : windows) delete p;
    for (auto* p : steps) delete p;
  }
};

TEST(LayoutSections, TheWalkerReadsEveryKindUnderAPrefixIgnoringCase) {
  Fixture f(R"(
  <Config Section="Panel_BtnClose">
    <Item Key="Type" Value="Btn"/><Item Key="BtnName" Value="关闭"/>
    <Item Key="Left" Value="5"/><Item Key="Top" Value="6"/><Item Key="Width" Value="7"/>
    <Item Key="Heigh" Value="8"/><Item Key="Normal" Value="close.png"/><Item Key="Focus" Value="f.png"/>
    <Item Key="Click" Value="c.png"/><Item Key="Disable" Value="d.png"/>
    <Item Key="InitState" Value="Disable"/><Item Key="WndID" Value="1001"/>
    <Item Key="Unknown" Value="x"/><Item Key="Left" Value="9"/>
  </Config>
  <Config Section="Other_Btn"><Item Key="Type" Value="Btn"/></Config>
  <Config Section="Panel_LeftFirst"><Item Key="Left" Value="1"/><Item Key="Type" Value="Btn"/></Config>
  <Config Section="Panel_Text"><Item Key="Type" Value="Text"/></Config>
  <Config Section="Panel_List"><Item Key="Type" Value="ListCtrl"/><Item Key="WndID" Value="3"/></Config>
  <Config Section="PANEL_Child"><Item Key="Type" Value="Wnd"/><Item Key="Left" Value="10"/>
    <Item Key="Width" Value="100"/><Item Key="TopColFixed" Value="1"/></Config>
  <Config Section="Panel_Bk"><Item Key="Type" Value="Photo_bk"/><Item Key="Url" Value="bk.png"/>
    <Item Key="ColorA" Value="255"/><Item Key="ColorR" Value="1"/><Item Key="ColorG" Value="2"/>
    <Item Key="ColorB" Value="3"/><Item Key="Left" Value="4"/><Item Key="Top" Value="5"/>
    <Item Key="Width" Value="10"/><Item Key="Heigh" Value="20"/></Config>
  <Config Section="Panel_Pic"><Item Key="Type" Value="Photo"/><Item Key="ColorR" Value="1"/>
    <Item Key="ColorG" Value="2"/><Item Key="ColorB" Value="3"/></Config>
)");
  // The lower-case prefix also has to match "Panel_" and "PANEL_". Other_Btn fails the prefix,
  // Panel_LeftFirst is passed over because Type is not its first item, and Panel_Text because its
  // type belongs to none of the three lists. The unknown key in Panel_BtnClose does no harm.
  LoadLayoutSections(f.profile->GetDocument(), f.controls, nullptr, L"panel_", f.pictures,
                     f.windows);

  ASSERT_EQ(f.controls.size(), 2u);
  const LayoutCtrlItem& close = *f.controls[0];
  EXPECT_EQ(close.BtnName, L"关闭");
  EXPECT_EQ(close.Left, 9);  // a key given twice keeps the last value
  EXPECT_EQ(close.Top, 6);
  EXPECT_EQ(close.Width, 7);
  EXPECT_EQ(close.Heigh, 8);
  EXPECT_EQ(close.Type, L"Btn");
  EXPECT_EQ(close.Normal, L"close.png");
  EXPECT_EQ(close.Focus, L"f.png");
  EXPECT_EQ(close.Click, L"c.png");
  EXPECT_EQ(close.Disable, L"d.png");
  EXPECT_EQ(close.InitState, L"Disable");
  EXPECT_EQ(close.WndID, 1001);
  // With the walker, a text key that is absent stays empty; the numbered readers give "default"
  // instead.
  EXPECT_TRUE(close.SecondText.empty());
  EXPECT_EQ(f.controls[1]->Type, L"ListCtrl");
  EXPECT_EQ(f.controls[1]->WndID, 3);

  ASSERT_EQ(f.windows.size(), 1u);
  EXPECT_EQ(f.windows[0]->Left, 10);
  EXPECT_EQ(f.windows[0]->Width, 100);
  // A number without a key reads as 0, and the window pointer stays null because the reader only
  // describes the window.
  EXPECT_EQ(f.windows[0]->ChangeType, 0);
  EXPECT_EQ(f.windows[0]->TopColFixed, 1);
  EXPECT_EQ(f.windows[0]->pWnd, nullptr);

  ASSERT_EQ(f.pictures.size(), 2u);
  EXPECT_EQ(f.pictures[0]->Url, L"bk.png");
  // Packed as alpha, red, green, blue from the high byte down: 255, 1, 2, 3 gives 0xFF010203.
  EXPECT_EQ(f.pictures[0]->Color, 0xFF010203u);
  EXPECT_EQ(f.pictures[0]->rc.left, 4);
  EXPECT_EQ(f.pictures[0]->rc.top, 5);
  // The file gives a size and the record holds edges: right is 4 + 10 = 14 and bottom is 5 + 20 =
  // 25.
  EXPECT_EQ(f.pictures[0]->rc.right, 14);
  EXPECT_EQ(f.pictures[0]->rc.bottom, 25);
  EXPECT_TRUE(f.pictures[0]->bVisible);
  EXPECT_EQ(f.pictures[0]->pImage, nullptr);
  EXPECT_EQ(f.pictures[1]->Color, 0x00010203u);  // no ColorA: transparent
}

TEST(LayoutSections, AMatchingSectionWithoutAFirstElementEndsTheWalk) {
  Fixture f(R"(
  <Config Section="Dlg_A"><Item Key="Type" Value="Btn"/></Config>
  <Config Section="Other_Empty"></Config>
  <Config Section="Dlg_Empty"></Config>
  <Config Section="Dlg_B"><Item Key="Type" Value="Btn"/></Config>
)");
  // Other_Empty is just as empty but does not match the prefix, so the walk goes on past it.
  // Dlg_Empty matches and stops the walk, so Dlg_B is not reached and only Dlg_A is listed.
  LoadLayoutSections(f.profile->GetDocument(), f.controls, nullptr, L"Dlg_", f.pictures, f.windows);
  EXPECT_EQ(f.controls.size(), 1u);

  LayoutCtrlList none;
  // A null document is accepted and adds nothing.
  LoadLayoutSections(nullptr, none, nullptr, L"Dlg_", f.pictures, f.windows);
  EXPECT_TRUE(none.empty());
}

TEST(LayoutSections, PicturePathsStartWithTheSkinFolder) {
  Fixture f(R"(
  <Config Section="P_Bk"><Item Key="Type" Value="Photo"/><Item Key="Url" Value="bk.png"/></Config>
  <Config Section="P_ObjPhoto0"><Item Key="Type" Value="Photo"/><Item Key="Url" Value="a.png"/></Config>
)");
  CAppConfig config;
  config.m_strExeFolder = L"/prog/";
  config.m_strUIStyle = L"Classic";
  std::wstring skin;
  // The expected paths are built from the folder the config returns, so the test does not depend
  // on how that folder is put together.
  ASSERT_EQ(config.GetSkinFolder(skin), 0);
  // The whole section name serves as the prefix, so the walker takes only P_Bk. With "P_" it would
  // take P_ObjPhoto0 as well, and the numbered reader below would then add that picture a second
  // time.
  LoadLayoutSections(f.profile->GetDocument(), f.controls, &config, L"P_Bk", f.pictures,
                     f.windows);
  EXPECT_EQ(LoadPhotoLayouts(f.profile.get(), f.pictures, L"P_", &config), 0);
  ASSERT_EQ(f.pictures.size(), 2u);
  EXPECT_EQ(f.pictures[0]->Url, skin + L"bk.png");
  EXPECT_EQ(f.pictures[1]->Url, skin + L"a.png");
}

TEST(NumberedLayouts, ReadUntilTheFirstMissingNumberSkippingOtherKinds) {
  Fixture f(R"(
  <Config Section="Box_ObjBtn0"><Item Key="Type" Value="Btn"/><Item Key="Left" Value="3"/>
    <Item Key="Normal" Value="ok.png"/><Item Key="WndID" Value="1"/></Config>
  <Config Section="Box_ObjBtn1"><Item Key="Type" Value="ListCtrl"/></Config>
  <Config Section="Box_ObjBtn2"><Item Key="Type" Value="Edit"/><Item Key="BtnName" Value="名字"/></Config>
  <Config Section="Box_ObjBtn4"><Item Key="Type" Value="Btn"/></Config>
  <Config Section="Box_ObjPhoto0"><Item Key="Type" Value="Photo"/><Item Key="ColorA" Value="255"/>
    <Item Key="ColorB" Value="9"/><Item Key="Left" Value="1"/><Item Key="Width" Value="2"/></Config>
  <Config Section="Box_ObjPhoto1"><Item Key="Type" Value="Btn"/></Config>
  <Config Section="Box_ObjPhoto2"><Item Key="Type" Value="Photo_bk"/></Config>
)");
  // A section of another type uses up its number without ending the count, while a missing number
  // ends it. Box_ObjBtn4 is therefore never reached, although it is a valid button.
  EXPECT_EQ(LoadButtonLayouts(f.profile.get(), f.controls, L"Box_"), 0);
  ASSERT_EQ(f.controls.size(), 2u);  // 0 and 2; 1 is a list, 3 is missing
  EXPECT_EQ(f.controls[0]->Left, 3);
  EXPECT_EQ(f.controls[0]->Normal, L"ok.png");
  EXPECT_EQ(f.controls[0]->Focus, L"default");  // a missing image reads as "default"
  EXPECT_EQ(f.controls[0]->InitState, L"default");
  EXPECT_EQ(f.controls[0]->WndID, 1);
  EXPECT_EQ(f.controls[1]->Type, L"Edit");
  EXPECT_EQ(f.controls[1]->BtnName, L"名字");

  EXPECT_EQ(LoadPhotoLayouts(f.profile.get(), f.pictures, L"Box_", nullptr), 0);
  // Photo1 is skipped for its type, and Photo_bk counts as a picture just as Photo does.
  ASSERT_EQ(f.pictures.size(), 2u);
  // The absent red and green count as 0, leaving alpha 255 and blue 9.
  EXPECT_EQ(f.pictures[0]->Color, 0xFF000009u);
  EXPECT_EQ(f.pictures[0]->rc.right, 3);
  EXPECT_EQ(f.pictures[1]->Url, L"default");

  LayoutCtrlList none;
  // A null profile is reported as -1, whereas a successful read returns 0 whatever number of
  // entries it added.
  EXPECT_EQ(LoadButtonLayouts(nullptr, none, L"Box_"), -1);
  EXPECT_EQ(LoadPhotoLayouts(nullptr, f.pictures, L"Box_", nullptr), -1);
}

TEST(SingleSectionReaders, FillTheCallersPlaces) {
  Fixture f(R"(
  <Config Section="R"><Item Key="Left" Value="1"/><Item Key="Top" Value="2"/>
    <Item Key="Right" Value="30"/><Item Key="Bottom" Value="40"/>
    <Item Key="ColorR" Value="16"/><Item Key="ColorG" Value="32"/><Item Key="ColorB" Value="48"/></Config>
  <Config Section="B"><Item Key="Up" Value="up.png"/><Item Key="Down" Value="down.png"/>
    <Item Key="Focus" Value="hover.png"/><Item Key="Normal" Value="n.png"/><Item Key="Click" Value="c.png"/>
    <Item Key="BkImage" Value="背景.png"/></Config>
  <Config Section="F"><Item Key="Height" Value="-12"/><Item Key="Weight" Value="700"/>
    <Item Key="FaceName" Value="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"/></Config>
)");
  CTools tools;
  // Filled with 9 so that a side the reader failed to set would show.
  RECT rc = {9, 9, 9, 9};
  // Here Right and Bottom are edges taken as they stand, not a width and height to add. Success is
  // 1, unlike the 0 of the list loaders.
  EXPECT_EQ(tools.ReadLayoutRect(f.profile.get(), "R", &rc), 1);
  EXPECT_EQ(rc.left, 1);
  EXPECT_EQ(rc.top, 2);
  EXPECT_EQ(rc.right, 30);
  EXPECT_EQ(rc.bottom, 40);
  // RGB puts red in the lowest byte, so this is 0x00302010, the reverse of the order used for
  // picture colours.
  EXPECT_EQ(tools.ReadLayoutColor(f.profile.get(), "R"), RGB(16, 32, 48));

  // The reader appends to what the caller passes in, so each string starts with the folder. The
  // normal and pressed images come from the keys Up and Down, not from Normal and Click in the
  // same section.
  std::wstring normal = L"skin/", pressed = L"skin/", hover = L"skin/", disabled = L"skin/";
  tools.ReadButtonImages(f.profile.get(), "B", normal, pressed, hover, disabled);
  EXPECT_EQ(normal, L"skin/up.png");
  EXPECT_EQ(pressed, L"skin/down.png");
  EXPECT_EQ(hover, L"skin/hover.png");
  EXPECT_EQ(disabled, L"skin/");  // missing key: nothing appended

  // The same section read through its other keys: Normal, Focus and Click. The fourth string has
  // no key and stays empty.
  std::wstring n, h, c, d;
  tools.ReadStateImages(f.profile.get(), "B", n, h, c, d);
  EXPECT_EQ(n + L"|" + h + L"|" + c + L"|" + d, L"n.png|hover.png|c.png|");
  std::wstring bk = L"skin/";
  tools.ReadBkImagePath(f.profile.get(), "B", bk);
  EXPECT_EQ(bk, L"skin/背景.png");

  LOGFONTW font{};
  // Set beforehand to prove that the reader fills single fields and does not clear the structure.
  font.lfCharSet = 134;
  tools.ReadLayoutFont(f.profile.get(), "F", &font);
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfWidth, 0);
  // The name in the file has 40 characters. lfFaceName has room for 32 including the terminator,
  // so 26 capitals and 5 small letters remain.
  EXPECT_EQ(std::wstring(font.lfFaceName), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");  // 31 characters
  EXPECT_EQ(font.lfCharSet, 134);  // fields the reader does not own stay
}

TEST(GuideSteps, StepsWithoutAPictureAreDroppedAndTheCountIsTheListSize) {
  Fixture f(R"(
  <Config Section="guidePageID_2"><Item Key="guideStartID" Value="3"/><Item Key="guideEndID" Value="5"/></Config>
  <Config Section="guide_3"><Item Key="WndPosition_x" Value="100"/><Item Key="WndPosition_y" Value="50"/>
    <Item Key="HightLight_l" Value="10"/><Item Key="HightLight_t" Value="20"/>
    <Item Key="HightLight_w" Value="30"/><Item Key="HightLight_h" Value="40"/>
    <Item Key="ImagePath" Value="guide\第一步.png"/></Config>
  <Config Section="guide_4"><Item Key="GuideBtnID" Value="5"/></Config>
  <Config Section="guide_5"><Item Key="ImagePath" Value="five.png"/><Item Key="GuideBtnID" Value="22"/></Config>
  <Config Section="guide_6"><Item Key="ImagePath" Value="six.png"/></Config>
  <Config Section="guidePageID_3"><Item Key="guideStartID" Value="6"/><Item Key="guideEndID" Value="5"/></Config>
  <Config Section="guidePageID_4"><Item Key="guideStartID" Value="-2147483648"/><Item Key="guideEndID" Value="2147483647"/></Config>
)");
  // Page 2 covers steps 3 to 5, both ends included. Step 4 has no ImagePath and is dropped, which
  // leaves two.
  EXPECT_EQ(LoadGuideSteps(f.profile.get(), f.steps, 2), 2);
  ASSERT_EQ(f.steps.size(), 2u);
  const GuideStepInfo& first = *f.steps[0];
  EXPECT_EQ(first.cbSize, static_cast<int>(sizeof(GuideStepInfo)));
  EXPECT_EQ(first.nWndPosX, 100);
  EXPECT_EQ(first.nWndPosY, 50);
  EXPECT_EQ(first.rcHighLight.left, 10);
  EXPECT_EQ(first.rcHighLight.top, 20);
  // The highlight is stored as edges too: 10 + 30 = 40 and 20 + 40 = 60.
  EXPECT_EQ(first.rcHighLight.right, 40);
  EXPECT_EQ(first.rcHighLight.bottom, 60);
  EXPECT_EQ(first.nGuideBtnID, 21);  // default button
  EXPECT_EQ(std::wstring(first.strImagePath.GetString()), L"guide\\第一步.png");
  EXPECT_EQ(f.steps[1]->nGuideBtnID, 22);

  // The return value is the size of the whole list, not the number just added, so a page that adds
  // nothing still returns the 2 from before.
  EXPECT_EQ(LoadGuideSteps(f.profile.get(), f.steps, 3), 2) << "start after end: no steps";
  EXPECT_EQ(LoadGuideSteps(f.profile.get(), f.steps, 9), 2) << "missing page: no steps";

  // A page claiming the whole integer range costs no more than the file holds.
  const auto before = std::chrono::steady_clock::now();
  // The range takes in steps 3, 5 and 6 of the file, step 4 being dropped again. They are appended
  // as new objects even though 3 and 5 are already listed: 2 + 3 = 5.
  EXPECT_EQ(LoadGuideSteps(f.profile.get(), f.steps, 4), 5);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

TEST(UIConfigRect, AMissingFileGivesMinusOne) {
  // The program folder ships the file; a missing one is what the cache holds
  // for a name whose file is not there.
  testkit::TempDir folder;
  CXMLProfileMap& cache = GetProfileMap();
  // Fetched before the entry is replaced, so the pointer is at hand to be put back.
  CXMLProfile* shipped = GetProfile(cache, L"uiconfig.xml");
  auto missing = std::make_unique<CXMLProfile>(folder.wpath() + L"uiconfig.xml");
  // The cache now points at an object owned by this test, so the entry must be restored before
  // that object goes out of scope.
  cache[L"uiconfig.xml"] = missing.get();
  RECT rc = {1, 1, 1, 1};
  // EXPECT rather than ASSERT: a failing ASSERT would return at once and leave the cache holding a
  // dangling pointer for later users.
  EXPECT_EQ(ReadUIConfigRect(&rc), -1);
  cache[L"uiconfig.xml"] = shipped;
  // The rectangle began as all ones, so zeros show that it is cleared even when the call returns
  // -1.
  EXPECT_EQ(rc.left, 0);
  EXPECT_EQ(rc.bottom, 0);
}

}  // namespace
