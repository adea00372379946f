// The font manager: its life with the utility singleton and its lookups.
#include <gtest/gtest.h>

#include "foundation/FontMgr.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "user/TestKit.h"

namespace {

class FontMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::user::test::EnsureApplication();
    CFontMgr::Release();
  }
  void TearDown() override { CFontMgr::Release(); }
};

}  // namespace

TEST_F(FontMgrTest, MadeOnRequestAndWithTheUtilitySingleton) {
  EXPECT_EQ(CFontMgr::GetInstance(FALSE), nullptr);
  CFontMgr* made = CFontMgr::GetInstance(TRUE);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CFontMgr::GetInstance(FALSE), made);
  EXPECT_EQ(CFontMgr::GetInstance(TRUE), made);
  CFontMgr::Release();
  EXPECT_EQ(CFontMgr::GetInstance(FALSE), nullptr);
  CFontMgr::Release();  // a second release does nothing

  // The singleton builds it at start-up and frees it at the end.
  CTools::Release();
  CTools::GetInstance();
  EXPECT_NE(CFontMgr::GetInstance(FALSE), nullptr);
  CTools::Release();
  EXPECT_EQ(CFontMgr::GetInstance(FALSE), nullptr);
}

TEST_F(FontMgrTest, LooksUpNamesInsideTheListOnly) {
  CFontMgr* fonts = CFontMgr::GetInstance(TRUE);
  ASSERT_NE(fonts, nullptr);
  const int count = fonts->GetFontCount();
  ASSERT_GT(count, 0) << "no usable font family on this machine";

  std::wstring out = L"untouched";
  EXPECT_EQ(fonts->GetFontName(-1, out), 0);
  EXPECT_EQ(fonts->GetFontName(count, out), 0);
  EXPECT_EQ(out, L"untouched");

  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(fonts->GetFontName(i, out), 1) << i;
    EXPECT_EQ(out, fonts->m_arrFontName[i]);
    // Every listed family gives the regular font a text object asks for.
    Gdiplus::FontFamily family(out.c_str());
    Gdiplus::Font font(&family, 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    EXPECT_EQ(font.GetLastStatus(), Gdiplus::Ok) << i;
  }
  // The text object's fallback: the last name.
  EXPECT_EQ(fonts->GetFontName(count - 1, out), 1);
}
