// The edit page's making and showing, its tool-button states and the
// messages it passes on to the canvas: strip drags, pop-up results, new
// objects, dropped templates, the crop dialog and the information dialog.
#include "EditPageFixture.h"

#include <QTimer>

#include <functional>
#include <memory>

#include "diary/model/GetDiaryEditRes.h"
#include "media/ImgClipDlg.h"
#include "objects/TextObj.h"
#include "user/CommDlg.h"

namespace editpagetest {
namespace {

std::wstring Text(UINT id) { return std::wstring(CTools::LoadResString(id)); }

// Ends the first visible dialog of class T that appears with `result`,
// polling while action runs.
template <class T>
bool EndDialogWhenShown(INT_PTR result, const std::function<void(T*)>& look, const std::function<void()>& action) {
  auto done = std::make_shared<bool>(false);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [done, result, look, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (*done) return;
    T* found = nullptr;
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          if (!::IsWindowVisible(hwnd)) return TRUE;
          if (auto* dlg = dynamic_cast<T*>(CWnd::FromHandlePermanent(hwnd))) *reinterpret_cast<T**>(lParam) = dlg;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found) {
      *done = true;
      look(found);
      found->EndDialog(result);
      return;
    }
    if (auto again = weak.lock()) QTimer::singleShot(15, *again);
  };
  QTimer::singleShot(15, *poll);
  action();
  kit::RunUntilIdle(50);
  const bool shown = *done;
  *done = true;
  return shown;
}

TEST_F(EditPageTest, ShowingAnExistingDiaryOpensItAndTellsTheMainWindow) {
  StoreDiary(kSerial, L"小树苗");
  module_.toOpen = kSerial;
  MakePage(FALSE);
  ASSERT_NE(Canvas(), nullptr);
  EXPECT_EQ(Canvas()->GetDlgCtrlID(), ID_EDITPAGE_CANVAS);
  CRect rc;
  Canvas()->GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 800);
  EXPECT_EQ(rc.Height(), 600);
  for (LayoutWndItem* item : page_->m_listWnd) EXPECT_EQ(item->ChangeType, 0) << item->WndID;

  EXPECT_EQ(ShowPage(), 0);  // no information dialog for a stored diary
  EXPECT_TRUE(page_->IsWindowVisible());
  ASSERT_NE(Doc(), nullptr);
  EXPECT_EQ(Doc()->GetSerialNumber(), kSerial);
  EXPECT_EQ(Doc()->GetObjectCount(), 1);
  EXPECT_EQ(module_.reloads, 0);
  // The right tool bar's switch is posted; the caption is sent at once.
  MSG activated{};
  ASSERT_TRUE(Queued(main_, UWM_PAGE_ACTIVATED, &activated));
  EXPECT_EQ(activated.wParam, 4u);
  EXPECT_EQ(activated.lParam, 1);
  ASSERT_EQ(main_.captions.size(), 1u);
  EXPECT_EQ(main_.captions[0].DiaryName, L"小树苗");
  EXPECT_EQ(main_.captions[0].SerialNumber, kSerial);

  // Hidden, and shown again on a diary without rows: it opens from the
  // default template under its own serial number, without a notice.
  page_->ShowModuleWnd(FALSE, nullptr);
  EXPECT_FALSE(page_->IsWindowVisible());
  module_.toOpen = kNextDay + 86400;
  if (DefaultTemplateInstalled()) {
    EXPECT_TRUE(uitest::CollectBoxes([&] { ShowPage(); }).empty());
    EXPECT_EQ(Doc()->GetSerialNumber(), kNextDay + 86400);
  }
}

TEST_F(EditPageTest, ANewDiaryAlwaysGetsAPageUnderItsOwnSerial) {
  if (!DefaultTemplateInstalled()) GTEST_SKIP() << "the program folder has no default template";
  // No template for the age, and a template that the store does not hold.
  for (int chosen : {0, 987654}) {
    SCOPED_TRACE(chosen);
    module_.toOpen = kNextDay;
    module_.newFlag = 1;
    module_.chosenTemplate = chosen;
    module_.reloads = 0;
    main_.captions.clear();
    MakePage(TRUE);
    int popups = 0;
    EXPECT_TRUE(uitest::CollectBoxes([&] { popups = ShowPage(); }).empty());
    EXPECT_EQ(module_.reloads, 1);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->GetSerialNumber(), kNextDay);
    EXPECT_GT(Doc()->GetObjectCount(), 0);
    // The information dialog opens at once, holding the new diary's header
    // with the default title.
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(Dlg()->m_record.SerialNumber, kNextDay);
    EXPECT_EQ(Dlg()->m_record.DiaryName, Text(521));
    ASSERT_EQ(main_.captions.size(), 1u);
    EXPECT_EQ(main_.captions[0].SerialNumber, kNextDay);
    ClosePage();
  }
}

TEST_F(EditPageTest, ToolButtonStatesFollowTheUndoAndRedoStacks) {
  MakePage(FALSE);
  int state = 9;
  CTestEditPage bare(FALSE);  // no window, no canvas
  EXPECT_EQ(bare.GetCmdState(ID_EDIT_UNDO_PAGE, &state), static_cast<HRESULT>(-1));
  EXPECT_EQ(state, 9);

  StoreDiary(kSerial);
  module_.toOpen = kSerial;
  ShowPage();
  auto states = [&] {
    std::vector<int> out;
    for (UINT command : {10728u, 10729u, 10314u, 10999u}) {
      int s = 9;
      EXPECT_EQ(page_->GetCmdState(command, &s), 0);
      out.push_back(s);
    }
    return out;
  };
  EXPECT_EQ(states(), (std::vector<int>{3, 3, 2, 9}));

  // A new object from the tool bar (kind in the argument), then undo and redo.
  LRESULT result = 0;
  page_->OnPageMessage(UWM_MODULE_COMMAND, ID_ADD_OBJECT, 2, &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Doc()->GetObjectCount(), 2);
  EXPECT_EQ(states(), (std::vector<int>{2, 3, 2, 9}));
  EXPECT_EQ(page_->ExecCmd(ID_EDIT_UNDO_PAGE, 0, 0), S_OK);
  EXPECT_EQ(Doc()->GetObjectCount(), 1);
  EXPECT_EQ(states(), (std::vector<int>{3, 2, 2, 9}));
  result = 0;
  page_->OnPageMessage(UWM_MODULE_COMMAND, ID_EDIT_REDO_PAGE, 0, &result);
  EXPECT_EQ(result, 1);  // through the base: ExecCmd answered S_OK
  EXPECT_EQ(Doc()->GetObjectCount(), 2);
  EXPECT_EQ(states(), (std::vector<int>{2, 3, 2, 9}));
  EXPECT_EQ(page_->ExecCmd(10999, 0, 0), E_FAIL);
}

TEST_F(EditPageTest, StripNoticesReachTheCanvasWithTheirWholeArgument) {
  StoreDiary(kSerial);
  OpenPage(kSerial, 0);
  // A drag image pointer above 16 bits, and a kind; neither is cut to halves.
  auto* image = reinterpret_cast<CImageList*>(static_cast<uintptr_t>(0x7F3412345678ull));
  LRESULT result = 0;
  page_->OnPageMessage(UWM_MODULE_COMMAND, ID_EDITPAGE_DRAGIMAGE, reinterpret_cast<LPARAM>(image), &result);
  EXPECT_EQ(Canvas()->GetDragImage(), image);
  EXPECT_EQ(result, 0);
  page_->OnPageMessage(UWM_OBJLIST_NOTIFY, 0, 0, &result);
  EXPECT_EQ(Canvas()->GetDragImage(), nullptr);  // the strip's drag ended

  // A chosen resource: the path that lParam points to, its kind in wParam.
  const std::wstring photo = Picture(L"pick.png", 320, 240);
  const int before = Doc()->GetObjectCount();
  page_->OnPageMessage(UWM_POPUP_RESULT, RES_KIND_USERPHOTO, reinterpret_cast<LPARAM>(photo.c_str()), &result);
  ASSERT_EQ(Doc()->GetObjectCount(), before + 1);
  auto* added = dynamic_cast<CPhotoObj*>(Doc()->GetObjectAt(before));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->ImagePath, photo);

  // A background from a strip cell (the cell sends its path's address).
  const CString background(Picture(L"bk2.png", 400, 300).c_str());
  page_->SendMessage(UWM_APPLY_TEMPLATE_FILE, reinterpret_cast<WPARAM>(&background), 0);
  EXPECT_EQ(Doc()->GetBackgroundPath(), std::wstring(background.GetString()));
  // A resource file message adds an empty photo slot.
  page_->SendMessage(UWM_APPLY_RESOURCE_FILE, reinterpret_cast<WPARAM>(&background), 0);
  EXPECT_EQ(Doc()->GetObjectCount(), before + 2);
  EXPECT_TRUE(Canvas()->IsModified());

  // The text panels' working copy reaches the page's text of its identity.
  CTextObj* text = Doc()->AddTextObject(RECT{100, 400, 300, 440}, L"", L"小树苗", 0xFF000000);
  ASSERT_NE(text, nullptr);
  CTextObj copy;
  copy.CopyFrom(*text);
  copy.FontSize = 40;
  page_->SendMessage(UWM_TEXT_CHANGED, reinterpret_cast<WPARAM>(&copy), 0);
  EXPECT_EQ(text->FontSize, 40);

  // Saving as a picture renders the page into the file (the module's save as).
  const std::wstring shot = files_.wpath() + L"page.png";
  EXPECT_TRUE(page_->SaveAsImage(CString(shot.c_str())));
  EXPECT_TRUE(std::filesystem::exists(platform::ToUtf8(shot.c_str())));
}

TEST_F(EditPageTest, ADroppedTemplateReplacesThePageOnlyAfterYes) {
  StoreDiary(kSerial);
  OpenPage(kSerial, 0);
  CDiaryPageDoc* before = Doc();
  struct Case {
    bool visible;
    int answer;
    std::vector<std::wstring> boxes;
  };
  // The template is not in the store: Yes reports that no page could be made.
  const Case cases[] = {{false, IDYES, {}}, {true, IDNO, {Text(375)}}, {true, IDYES, {Text(375), Text(378)}}};
  for (const Case& c : cases) {
    page_->ShowWindow(c.visible ? SW_SHOW : SW_HIDE);
    EXPECT_EQ(uitest::AnswerBoxes(c.answer, [&] { page_->SendMessage(UWM_DELETE_OBJECT, 987654, kSerial); }), c.boxes);
    EXPECT_EQ(Doc(), before);
    EXPECT_EQ(Doc()->GetObjectCount(), 1);
  }
}

TEST_F(EditPageTest, TheCropDialogGetsThePictureAndItsChoiceBecomesTheCrop) {
  StoreDiary(kSerial);
  OpenPage(kSerial, 0);
  // Without a picture nothing opens.
  CPhotoObj empty;
  BOOL done = 0;
  EXPECT_FALSE(EndDialogWhenShown<CImgClipDlg>(
      IDOK, [](CImgClipDlg*) {},
      [&] { page_->SendMessage(UWM_EDITPANEL_NOTIFY, reinterpret_cast<WPARAM>(&done), reinterpret_cast<LPARAM>(&empty)); }));
  EXPECT_EQ(done, 0);

  CPhotoObj photo;
  photo.SetRect(RECT{0, 0, 300, 150});
  ASSERT_EQ(photo.SetImage(Picture(L"crop.png", 400, 300)), 0);
  const RECT start{10, 20, 210, 120};
  photo.SetImageRect(start);
  struct Seen {
    float ratio = 0;
    RECT clip{};
    bool same = false;
  } seen;
  RECT chosen{};
  for (INT_PTR answer : {IDCANCEL, IDOK}) {
    done = 0;
    EXPECT_TRUE(EndDialogWhenShown<CImgClipDlg>(
        answer,
        [&](CImgClipDlg* dlg) {
          seen.ratio = dlg->m_fRatio;
          seen.clip = dlg->m_rcClip;
          seen.same = dlg->m_pImage == photo.GetPicture();
          if (dlg->m_pClipWnd) dlg->m_pClipWnd->GetClipRect(&chosen);
        },
        [&] {
          page_->SendMessage(UWM_EDITPANEL_NOTIFY, reinterpret_cast<WPARAM>(&done),
                             reinterpret_cast<LPARAM>(&photo));
        }));
    EXPECT_FLOAT_EQ(seen.ratio, 2.0f);
    EXPECT_EQ(seen.clip.left, start.left);
    EXPECT_EQ(seen.clip.bottom, start.bottom);
    EXPECT_TRUE(seen.same);
    if (answer == IDCANCEL) {
      EXPECT_EQ(done, 0);
      EXPECT_EQ(photo.GetImageRect().right, start.right);
    } else {
      EXPECT_EQ(done, 1);
      const RECT& crop = photo.GetImageRect();
      EXPECT_EQ(crop.left, chosen.left);
      EXPECT_EQ(crop.top, chosen.top);
      EXPECT_EQ(crop.right, chosen.right);
      EXPECT_EQ(crop.bottom, chosen.bottom);
    }
  }
}

TEST_F(EditPageTest, TheInformationDialogOpensCentredOverAMatteWithThePageHeader) {
  StoreDiary(kSerial, L"第一次走路");
  OpenPage(kSerial, 0);
  page_->ShowWindow(SW_SHOW);
  int item = -1;
  for (size_t i = 0; i < page_->m_listWnd.size(); ++i)
    if (page_->m_listWnd[i]->WndID == ID_EDITPAGE_INFO) item = static_cast<int>(i);
  ASSERT_GE(item, 0);
  const LayoutWndItem& info = *page_->m_listWnd[item];

  DiaryIndexRecord shown;
  bool matte = false;
  const bool opened = EndDialogWhenShown<CDiaryEditInfoParentDlg>(
      IDCANCEL,
      [&](CDiaryEditInfoParentDlg* dlg) {
        shown = dlg->m_record;
        // The matte lies over the main window meanwhile.
        ::EnumWindows(
            [](HWND hwnd, LPARAM lParam) -> BOOL {
              if (::IsWindowVisible(hwnd) && dynamic_cast<CDlgMatteWnd*>(CWnd::FromHandlePermanent(hwnd)))
                *reinterpret_cast<bool*>(lParam) = true;
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&matte));
      },
      [&] {
        LRESULT result = 0;
        page_->OnPageMessage(UWM_EDIT_POPUP, 1, 0, &result);
        EXPECT_EQ(result, 1);
      });
  ASSERT_TRUE(opened);
  EXPECT_TRUE(matte);
  EXPECT_EQ(shown.DiaryName, L"第一次走路");
  EXPECT_EQ(shown.SerialNumber, kSerial);
  EXPECT_TRUE(Dlg()->m_bShown);
  // Centred in the page, in screen coordinates.
  CRect page;
  page_->GetWindowRect(&page);
  const RECT& placed = Dlg()->m_rcPlacement;
  EXPECT_EQ(placed.left, page.left + info.Left + (800 - info.Width) / 2);
  EXPECT_EQ(placed.top, page.top + info.Top + (600 - info.Heigh) / 2);
  EXPECT_EQ(placed.right - placed.left, info.Width);
  EXPECT_EQ(placed.bottom - placed.top, info.Heigh);
  // Nothing of a cancelled dialog counts as a change.
  EXPECT_TRUE(uitest::CollectBoxes([&] { page_->SaveDiary(TRUE); }).empty());
}

// A close among the messages that run before the information dialog opens
// (the person's, or the session's end as the editor opens) takes the page:
// no dialog opens over the page that went.
TEST_F(EditPageTest, APageTakenBeforeItsInformationDialogOpensOpensNone) {
  StoreDiary(kSerial, L"第一次走路");
  OpenPage(kSerial, 0);
  page_->ShowWindow(SW_SHOW);
  QTimer::singleShot(0, [this] { page_.reset(); });
  CTestEditPage* page = page_.get();
  EXPECT_FALSE(EndDialogWhenShown<CDiaryEditInfoParentDlg>(IDCANCEL, [](CDiaryEditInfoParentDlg*) {}, [&] {
    LRESULT result = 0;
    page->OnPageMessage(UWM_EDIT_POPUP, 1, 0, &result);
  }));
  EXPECT_FALSE(page_);
}

TEST_F(EditPageTest, KeysAndTheWheelGoToTheCanvas) {
  StoreDiary(kSerial);
  OpenPage(kSerial, 0);
  CBaseObj* photo = Doc()->GetObjectAt(0);
  ASSERT_NE(photo, nullptr);
  Doc()->SetSelected(photo);
  const RECT before = photo->GetRect();
  LRESULT result = 0;
  page_->OnPageMessage(WM_KEYDOWN, VK_RIGHT, 0, &result);
  EXPECT_EQ(photo->GetRect().left, before.left + 2);
  page_->OnPageMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, &result);
  EXPECT_NE(photo->GetRect().right - photo->GetRect().left, before.right - before.left);
  int state = 0;
  page_->GetCmdState(ID_EDIT_UNDO_PAGE, &state);
  EXPECT_EQ(state, 2);
}

}  // namespace
}  // namespace editpagetest

namespace editpagetest {
namespace {

platform::FileDialogRequest g_request;
std::vector<std::wstring> g_choice;

bool ChoosingRunner(const platform::FileDialogRequest& request, platform::FileDialogResult* result) {
  g_request = request;
  if (g_choice.empty()) return false;
  result->paths = g_choice;
  return true;
}

TEST_F(EditPageTest, ReplacingThePictureTakesTheChosenFileForTheSelectedPhotoOnly) {
  const platform::FileDialogRunner previous = platform::SetFileDialogRunner(&ChoosingRunner);
  StoreDiary(kSerial);
  OpenPage(kSerial, 0);
  auto* photo = dynamic_cast<CPhotoObj*>(Doc()->GetObjectAt(0));
  ASSERT_NE(photo, nullptr);
  const std::wstring chosen = Picture(L"new.png", 320, 200);
  struct Case {
    const char* name;
    bool choose;
    bool selectPhoto;
    bool replaced;
  };
  for (const Case& c : {Case{"cancelled", false, true, false}, Case{"nothing selected", true, false, false},
                        Case{"the photo selected", true, true, true}}) {
    SCOPED_TRACE(c.name);
    g_request = {};
    g_choice = c.choose ? std::vector<std::wstring>{chosen} : std::vector<std::wstring>{};
    Doc()->SetSelected(c.selectPhoto ? photo : nullptr);
    EXPECT_EQ(page_->ExecCmd(ID_REPLACE_PICTURE, 0, 0), E_FAIL);
    EXPECT_FALSE(g_request.save);
    EXPECT_EQ(g_request.defaultExtension, Text(331));
    EXPECT_TRUE(g_request.initialName.empty());
    EXPECT_EQ(photo->ImagePath == chosen, c.replaced);
    EXPECT_EQ(photo->GetPicture() != nullptr, c.replaced);
    EXPECT_TRUE(Canvas()->GetUndoCtrl()->GetUndoStack().empty());  // no command recorded
  }
  platform::SetFileDialogRunner(previous);
}

}  // namespace
}  // namespace editpagetest
