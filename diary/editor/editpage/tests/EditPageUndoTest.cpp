// Undo and redo on the edit page of what the mouse did to a photo: the page
// shows the photo again exactly as before, the part of its picture included.
#include <QImage>
#include <QString>

#include "EditPageFixture.h"

namespace editpagetest {
namespace {

namespace kit = platform::user::test;

// A photo at (100, 100, 300, 250) showing a 640 × 360 picture whose colour
// runs corner to corner, so the page's pixels tell which part of it shows.
constexpr RECT kRegion{100, 100, 300, 250};

class EditPageUndoTest : public EditPageTest {
 protected:
  void StorePhotoDiary() {
    CDiaryPageDoc page(kSerial);
    ASSERT_EQ(page.SetBackground(Picture(L"bk.png", 400, 300)), 1);
    auto* photo = new CPhotoObj;
    photo->SetRect(kRegion);
    ASSERT_EQ(photo->SetImage(Picture(L"photo.png", 640, 360)), 0);
    page.AppendObject(photo);
    ASSERT_EQ(page.Save(), 1);
  }

  // The page as the edit page renders it to a picture file.
  QImage Render() {
    const std::wstring path = files_.wpath() + L"render.png";
    EXPECT_TRUE(page_->SaveAsImage(CString(path.c_str())));
    return QImage(QString::fromStdWString(path));
  }

  CPhotoObj* Photo() { return Doc() ? dynamic_cast<CPhotoObj*>(Doc()->GetObjectAt(0)) : nullptr; }
};

TEST_F(EditPageUndoTest, UndoAndRedoOfAMouseEditShowThePhotoAsItWas) {
  struct Case {
    const char* name;
    POINT press;
    POINT release;
  };
  const Case cases[] = {
      {"wider by the right handle", {300, 175}, {420, 175}},
      {"larger by the bottom-right handle", {300, 250}, {380, 330}},
      {"narrower by the left handle", {100, 175}, {170, 175}},
      {"turned by the rotation handle", {200, 70}, {330, 150}},
      {"moved", {200, 175}, {260, 215}},
  };
  StorePhotoDiary();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage(kSerial, 0);
    ASSERT_NE(Photo(), nullptr);
    ASSERT_NE(Photo()->GetPicture(), nullptr);
    const QImage before = Render();
    const RECT cropBefore = Photo()->GetImageRect();
    ASSERT_FALSE(before.isNull());

    const HWND canvas = Canvas()->GetSafeHwnd();
    kit::Click(canvas, CPoint(200, 175));  // selects the photo
    kit::Drag(canvas, CPoint(c.press), CPoint(c.release));
    kit::RunUntilIdle();
    ASSERT_EQ(Canvas()->GetUndoCtrl()->GetUndoStack().size(), 1u);
    const QImage changed = Render();
    EXPECT_FALSE(changed == before);

    page_->ExecCmd(ID_EDIT_UNDO_PAGE, 0, 0);
    EXPECT_TRUE(EqualRect(&Photo()->GetImageRect(), &cropBefore));
    EXPECT_TRUE(Render() == before);
    page_->ExecCmd(ID_EDIT_REDO_PAGE, 0, 0);
    EXPECT_TRUE(Render() == changed);
    ClosePage();
  }
}

}  // namespace
}  // namespace editpagetest
