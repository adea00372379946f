#include "diary/DiaryEditPage.h"

#include <algorithm>
#include <string>

#include "diary/BaseEditPanel.h"
#include "diary/DiaryEditInfo.h"
#include "diary/DiaryEditInfoParentDlg.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "foundation/BufferedPaint.h"
#include "foundation/DialogTemplates.h"
#include "foundation/DlgMatteWnd.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "media/ImgClipDlg.h"
#include "mfc/FileDialog.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "online/XKliveDisk.h"
#include "store/Person.h"

IMPLEMENT_DYNAMIC(CDiaryEditPage, CBaseModulePage)

BEGIN_MESSAGE_MAP(CDiaryEditPage, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_MESSAGE(UWM_APPLY_TEMPLATE_FILE, &CDiaryEditPage::OnApplyTemplateFile)
  ON_MESSAGE(UWM_APPLY_RESOURCE_FILE, &CDiaryEditPage::OnApplyResourceFile)
  ON_MESSAGE(UWM_TEXT_CHANGED, &CDiaryEditPage::OnTextChanged)
  ON_MESSAGE(UWM_EDITPANEL_NOTIFY, &CDiaryEditPage::OnEditPanelNotify)
  ON_MESSAGE(UWM_DELETE_OBJECT, &CDiaryEditPage::OnDeleteObject)
  ON_MESSAGE(UWM_EDIT_POPUP, &CDiaryEditPage::OnEditPopup)
END_MESSAGE_MAP()

namespace {

constexpr int kModuleDiary = 10380;
constexpr int kMatteOpacity = 40;
// The canvas's low style bits (WS_TABSTOP-range flags the canvas was always made with).
constexpr DWORD kCanvasLowStyle = 0x2800;
// How far an arrow of a scroll bar moves the page.
constexpr int kScrollLine = 20;

// The answers of the program's message box.
constexpr int kAnswerYes = IDYES;
constexpr int kAnswerNo = IDNO;
constexpr int kAnswerCancel = IDCANCEL;
constexpr int kAnswerClose = 8;
// The diary could not be sent to the cloud disk.
constexpr UINT kTextUploadFailed = 748;

CWnd* MainWindow() { return AfxGetMainWnd(); }

}  // namespace

CDiaryEditPage::CDiaryEditPage(BOOL newDiary)
    : m_pInfoDlg(std::make_unique<CDiaryEditInfoParentDlg>()), m_bNewDiary(newDiary ? TRUE : FALSE) {
  m_nPageCode = DIARY_EDIT_PAGE_CODE;
}

CDiaryEditPage::~CDiaryEditPage() {
  // A page deleted without DestroyCtrls still frees its canvas and the
  // canvas's page and history.
  if (m_pEditPanel) {
    CBaseEditPanel* canvas = m_pEditPanel;
    m_pEditPanel = nullptr;
    canvas->DestroyCtrls();
    if (canvas->GetSafeHwnd()) canvas->DestroyWindow();
    delete canvas;
  }
}

// ---- window base ------------------------------------------------------------------

int CDiaryEditPage::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"DiaryEditPage_");
  return CBaseModulePage::LoadLayout(profile);
}

int CDiaryEditPage::CreateChildWnds(int flag, int param) {
  (void)flag;
  (void)param;
  CXMLProfile* profile = nullptr;
  if (CWnd* main = MainWindow()) {
    const LRESULT value = main->SendMessage(UWM_QUERY_MODULE_VALUE, kModuleDiary, 0);
    if (value != 0 && value != static_cast<LRESULT>(-1)) profile = reinterpret_cast<CXMLProfile*>(value);
  }
  for (LayoutWndItem* item : m_listWnd) {
    if (!item) continue;
    if (item->WndID == ID_EDITPAGE_CANVAS && !m_pEditPanel) {
      auto* canvas = new CBaseEditPanel;
      canvas->LoadLayout(profile);
      const RECT rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
      if (canvas->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kCanvasLowStyle, rc, this,
                           ID_EDITPAGE_CANVAS)) {
        m_pEditPanel = canvas;
        m_rcCanvas = rc;
      } else {
        canvas->DestroyCtrls();
        delete canvas;
      }
      item->ChangeType = 0;
    } else if (item->WndID == ID_EDITPAGE_INFO) {
      item->ChangeType = 0;
    }
  }
  return 0;
}

void CDiaryEditPage::DestroyCtrls() {
  if (m_pEditPanel) {
    CBaseEditPanel* canvas = m_pEditPanel;
    m_pEditPanel = nullptr;
    if (canvas->GetSafeHwnd()) canvas->SendMessage(WM_CLOSE);
    if (canvas->GetSafeHwnd()) canvas->DestroyWindow();
    delete canvas;
  }
  CBaseModulePage::DestroyCtrls();
}

BOOL CDiaryEditPage::SaveAsImage(CString path) {
  return m_pEditPanel ? m_pEditPanel->SaveAsImage(path) : FALSE;
}

HRESULT CDiaryEditPage::ShowModuleWnd(BOOL show, const RECT* rc) {
  if (!show) {
    if (m_pEditPanel) m_pEditPanel->ShowObjectEditors(SW_HIDE);
    return CBaseModulePage::ShowModuleWnd(FALSE, rc);
  }
  m_bLeaveAnswered = FALSE;
  if (m_pEditPanel) {
    OpenModuleDiary();
    // A diary opens at its page's top.
    for (int bar : {SB_HORZ, SB_VERT}) SetScrollPos(bar, 0, TRUE);
    PlaceCanvas();
  }
  return CBaseModulePage::ShowModuleWnd(TRUE, rc);
}

void CDiaryEditPage::OpenModuleDiary() {
  int toOpen = 0;
  int newFlag = 0;
  CWnd* module = GetModuleWnd();
  if (module)
    module->SendMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&toOpen), reinterpret_cast<LPARAM>(&newFlag));

  const bool isNew = !(toOpen != 0 && newFlag == 0);
  if (!isNew) {
    if (m_pEditPanel->OpenDiary(toOpen) != 0) ShowMessage(IDS_EDITPAGE_OPEN_FAILED, MB_ICONHAND);
  } else {
    const int templateSerial = module ? static_cast<int>(module->SendMessage(UWM_DIARY_RELOAD, 1, 0)) : 0;
    int built = templateSerial != 0 ? m_pEditPanel->NewFromTemplate(templateSerial, toOpen) : -1;
    // A new diary always gets a page: without a usable stored template, and
    // with nothing on the canvas yet, the page starts from the description
    // file's "default" template and carries the new diary's serial number.
    if (built != 0 && !m_pEditPanel->GetPageDoc()) {
      built = m_pEditPanel->NewFromXmlTemplate(CTools::GetThemeFolder(L"") + L"template_config.xml");
      if (CDiaryPageDoc* doc = m_pEditPanel->GetPageDoc()) doc->GetIndexRecord().SerialNumber = toOpen;
    }
    if (built != 0) ShowMessage(IDS_EDITPAGE_NEW_FAILED, MB_ICONHAND);
    // Shown again on a new diary while the page is current: the diary before
    // was announced when it was left, and the new one counts as changed.
    m_bNewDiary = TRUE;
    m_bSavedByCmd = FALSE;
  }

  DiaryIndexRecord record;
  if (CDiaryPageDoc* doc = m_pEditPanel->GetPageDoc()) record = doc->GetIndexRecord();
  if (CWnd* main = MainWindow()) {
    main->PostMessage(UWM_PAGE_ACTIVATED, DIARY_EDIT_PAGE_CODE, 1);
    main->SendMessage(UWM_SET_CAPTION, reinterpret_cast<WPARAM>(&record), 0);
  }
  if (isNew) {
    m_pInfoDlg->SetDiaryInfo(record);
    PostMessage(UWM_EDIT_POPUP, 1, 0);
  }
}

// ---- page base --------------------------------------------------------------------

HRESULT CDiaryEditPage::GetCmdState(UINT command, int* state) {
  COperationCtrl* history = m_pEditPanel ? m_pEditPanel->GetUndoCtrl() : nullptr;
  if (!history) return static_cast<HRESULT>(-1);
  if (!state) return 0;
  switch (command) {
    case ID_REPLACE_PICTURE:
      *state = 2;
      break;
    case ID_EDIT_UNDO_PAGE:
      *state = history->CanUndo() ? 2 : 3;
      break;
    case ID_EDIT_REDO_PAGE:
      *state = history->CanRedo() ? 2 : 3;
      break;
    default:
      break;
  }
  return 0;
}

HRESULT CDiaryEditPage::ExecCmd(UINT command, int x, int y) {
  (void)x;
  (void)y;
  switch (command) {
    case ID_NEW_DIARY:
    case ID_PAGE_BACK:
    case ID_SET_DIARY_DATE:
      return LeaveForCommand();
    case ID_REPLACE_PICTURE:
      ReplaceSelectedPicture();
      return E_FAIL;
    case ID_EDIT_UNDO_PAGE:
      if (m_pEditPanel) m_pEditPanel->Undo();
      return S_OK;
    case ID_EDIT_REDO_PAGE:
      if (m_pEditPanel) m_pEditPanel->Redo();
      return S_OK;
    case ID_SAVE_DIARY:
      SaveByCommand();
      return S_OK;
    case ID_PREVIEW_DIARY:
      PreviewDiary();
      return S_OK;
    default:
      // 10331 and 10332 carry a pointer and a kind that 16-bit halves would
      // cut: OnPageMessage takes them from the whole argument.
      return E_FAIL;
  }
}

HRESULT CDiaryEditPage::OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT local = 0;
  if (!result) result = &local;
  switch (msg) {
    case WM_KEYDOWN:
      m_bLeaveAnswered = FALSE;
      if (m_pEditPanel) {
        const LRESULT clipboardKey = m_pEditPanel->SendMessage(UWM_EDITPANEL_TEXT, wParam, lParam);
        // The save keys save as the save command does.
        if (m_pEditPanel->OnKeyCommand(static_cast<UINT>(wParam), result) == CBaseEditPanel::kSaveKey)
          SaveByCommand();
        // A clipboard key the text editor worked is used up: passed on, the
        // edit box would paste, cut or copy it a second time.
        if (clipboardKey) *result = 1;
      }
      break;
    case WM_CLOSE:
    case UWM_SWITCH_MODULE:
      if (LeaveForClose()) *result = 1;
      break;
    case WM_QUERYENDSESSION:
      // The session manager's save: the page is stored as the save command
      // stores it, without a question, and stays open; the answer says
      // whether it could be.
      if (HoldsUnsaved()) {
        SaveByCommand();
        if (!m_bLastSaveOk) *result = 1;
      }
      break;
    case WM_MOUSEWHEEL:
      m_bLeaveAnswered = FALSE;
      if (m_pEditPanel) m_pEditPanel->FilterPageMessage(msg, wParam, lParam, result);
      break;
    case WM_MOVE:
      // The main window moved: the picture-edit bar follows its photo.
      if (m_pEditPanel && m_pEditPanel->IsWindowVisible()) m_pEditPanel->FollowWindowMove();
      break;
    case UWM_MODULE_COMMAND:
      m_bLeaveAnswered = FALSE;
      if (wParam == ID_ADD_OBJECT) {
        if (m_pEditPanel) m_pEditPanel->AddObjectCmd(static_cast<int>(lParam));
        *result = 1;
      } else if (wParam == ID_EDITPAGE_DRAGIMAGE) {
        // The strip's drag image, a pointer in the whole argument.
        if (m_pEditPanel) m_pEditPanel->SetDragImage(reinterpret_cast<CImageList*>(lParam));
        return S_OK;
      } else if (wParam == ID_EDITPAGE_DRAGOVER) {
        if (m_pEditPanel) m_pEditPanel->TrackDragOver(static_cast<int>(lParam));
        return S_OK;
      }
      break;
    case UWM_POPUP_RESULT:
      // lParam: the chosen resource's path, valid during the call; wParam: its kind.
      if (m_pEditPanel && lParam)
        m_pEditPanel->AddResourceFile(std::wstring(reinterpret_cast<const wchar_t*>(lParam)),
                                      static_cast<int>(wParam));
      break;
    case UWM_EDIT_POPUP:
      ShowInfoDialog(wParam);
      *result = 1;
      break;
    case UWM_BOTTOMBAR_EXTRA:
      // Uploaded only once the page is safely saved.
      SaveDiary(FALSE);
      if (m_bLastSaveOk) SaveAndUpload();
      *result = 1;
      break;
    case UWM_MONTH_SELECTED:
      // The host's word after a sync: the page may have come anew or moved.
      FollowStoredPage();
      break;
    case UWM_OBJLIST_NOTIFY:
      if (m_pEditPanel) m_pEditPanel->SetDropMode(wParam != 0 ? TRUE : FALSE);
      break;
    default:
      break;
  }
  if (*result == 0) return CBaseModulePage::OnPageMessage(msg, wParam, lParam, result);
  return S_OK;
}

// ---- saving and leaving -------------------------------------------------------------

BOOL CDiaryEditPage::InfoDlgOpened() const { return m_pInfoDlg && m_pInfoDlg->m_bShown; }

BOOL CDiaryEditPage::HoldsUnsaved() {
  if (!GetSafeHwnd() || !IsWindowVisible() || !m_pEditPanel) return FALSE;
  const BOOL headerKept =
      !InfoDlgOpened() || DiaryIndexRecord::IsSameHeader(m_pInfoDlg->m_record, m_pInfoDlg->m_recordOpened);
  return m_pEditPanel->IsModified() || !headerKept || m_bNewDiary;
}

int CDiaryEditPage::AskSave() {
  if (!HoldsUnsaved()) return kAnswerNo;
  // Nobody's answer (the session ends) is Yes: what was typed is kept.
  return ShowMessage(IDS_EDITPAGE_ASK_SAVE, MB_YESNOCANCEL | MB_ICONQUESTION | MB_KEEPS(IDYES));
}

void CDiaryEditPage::ApplyEditedHeader() {
  if (!InfoDlgOpened() || !m_pEditPanel) return;
  CDiaryPageDoc* doc = m_pEditPanel->GetPageDoc();
  if (!doc) return;
  DiaryIndexRecord header = doc->GetIndexRecord();
  m_pInfoDlg->GetDiaryInfo(header);
  // The save that follows writes the index row with the rest of the page,
  // after it has kept apart a version the sync brought meanwhile.
  doc->UpdateIndexRecord(header, FALSE, TRUE);
}

BOOL CDiaryEditPage::SavePage() {
  FollowStoredPage();
  ApplyEditedHeader();
  m_bLastSaveOk = m_pEditPanel && m_pEditPanel->Save() != 0 ? TRUE : FALSE;
  return m_bLastSaveOk;
}

void CDiaryEditPage::FollowStoredPage() {
  if (!m_pEditPanel) return;
  const int before = CurrentSerial();
  if (!m_pEditPanel->ReloadIfReplaced()) return;
  CDiaryPageDoc* doc = m_pEditPanel->GetPageDoc();
  if (!doc) return;
  DiaryIndexRecord stored = doc->GetIndexRecord();
  if (InfoDlgOpened()) {
    // The information box speaks of the page shown: as it is stored now,
    // unless the person has changed it there since it was last saved.
    if (DiaryIndexRecord::IsSameHeader(m_pInfoDlg->m_record, m_pInfoDlg->m_recordOpened)) {
      m_pInfoDlg->SetDiaryInfo(stored);
      m_pInfoDlg->m_recordOpened = m_pInfoDlg->m_record;
    } else {
      m_pInfoDlg->m_record.SerialNumber = stored.SerialNumber;
      m_pInfoDlg->m_recordOpened.SerialNumber = stored.SerialNumber;
    }
  }
  if (stored.SerialNumber == before || stored.SerialNumber == 0) return;
  if (CWnd* module = GetModuleWnd())
    module->SendMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(stored.SerialNumber), 0);
  m_bNewDiary = FALSE;
}

int CDiaryEditPage::SaveDiary(BOOL ask) {
  m_bLastSaveOk = FALSE;
  if (ask && m_bLeaveAnswered) {
    // The user answered when the switch was asked for; the deactivation
    // that follows asks no second time.
    m_bLeaveAnswered = FALSE;
    return kAnswerNo;
  }
  if (ask) {
    const int answer = AskSave();
    if (answer != kAnswerYes) return answer;
  }
  // The dialog's header reaches the page only when the user saves.
  SavePage();
  return kAnswerYes;
}

void CDiaryEditPage::SaveByCommand() {
  m_bLeaveAnswered = FALSE;
  if (!SavePage()) return;  // a page that is not saved still counts as changed
  if (InfoDlgOpened() && !DiaryIndexRecord::IsSameHeader(m_pInfoDlg->m_record, m_pInfoDlg->m_recordOpened))
    m_pInfoDlg->m_recordOpened = m_pInfoDlg->m_record;
  m_bSavedByCmd = TRUE;
  m_bNewDiary = FALSE;
}

int CDiaryEditPage::CurrentSerial() const {
  CDiaryPageDoc* doc = m_pEditPanel ? m_pEditPanel->GetPageDoc() : nullptr;
  return doc ? doc->GetSerialNumber() : 0;
}

HRESULT CDiaryEditPage::LeaveForCommand() {
  m_bLeaveAnswered = FALSE;
  const int answer = SaveDiary(TRUE);
  if (answer == kAnswerCancel || answer == kAnswerClose) return S_OK;
  // A save that failed announces nothing: the list would otherwise drop the
  // diary under its old date for a page that was never stored.
  const BOOL announce = answer == kAnswerYes ? m_bLastSaveOk : m_bSavedByCmd;
  if (announce) {
    if (CWnd* module = GetModuleWnd())
      module->SendMessage(UWM_DIARY_SAVED, static_cast<WPARAM>(CurrentSerial()), 0);
  }
  return E_FAIL;
}

void CDiaryEditPage::PreviewDiary() {
  // The story shows stored pages: the changes are saved first, as when the
  // page is left.
  if (LeaveForCommand() == S_OK) return;
  // The module's deactivation for the story asks no second time.
  m_bLeaveAnswered = TRUE;
  if (CWnd* main = MainWindow()) main->PostMessage(UWM_START_PREVIEW, 0, 0);
}

BOOL CDiaryEditPage::LeaveForClose() {
  m_bLeaveAnswered = FALSE;
  const int answer = SaveDiary(TRUE);
  if (answer == kAnswerCancel || answer == kAnswerClose) return TRUE;
  const BOOL announce = answer == kAnswerYes ? m_bLastSaveOk : m_bSavedByCmd;
  if (announce) {
    if (CWnd* module = GetModuleWnd())
      module->PostMessage(UWM_DIARY_SAVED, static_cast<WPARAM>(CurrentSerial()), 0);
  }
  if (m_pEditPanel) m_pEditPanel->ShowObjectEditors(SW_HIDE);
  m_bLeaveAnswered = TRUE;
  return FALSE;
}

int CDiaryEditPage::AuthorizeDisk(CXKliveDisk& disk, NetDiskRecord& record) { return disk.Authorize(record); }

int CDiaryEditPage::SaveAndUpload() {
  const int serial = CurrentSerial();
  CPerson* person = CPerson::GetCurrent();
  CXKliveDisk disk;
  NetDiskRecord record;
  if (person) {
    record.UserName = person->m_strUserName;
    disk.LoadToken(record);
  }
  if (AuthorizeDisk(disk, record) != 0) return -1;

  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  WCHAR temp[MAX_PATH + 1] = {0};
  const DWORD n = ::GetTempPathW(MAX_PATH, temp);
  const std::wstring data = person ? person->GetDataFolder() : std::wstring();
  const std::string user = person ? CTools::WideToAnsi(person->m_strUserName) : std::string();
  // A page that could not be sent stays in the person's list of changed
  // pages and goes with the next sync.
  if (!person || n == 0 || n > MAX_PATH ||
      disk.UploadDiaries(serial, data, std::wstring(temp, n), user) != 0)
    ShowMessage(kTextUploadFailed, MB_OK);
  ::SetCursor(previous);
  return 1;
}

// ---- the information dialog ------------------------------------------------------------

void CDiaryEditPage::ShowInfoDialog(WPARAM wParam) {
  if (!m_pInfoDlg) return;
  if (wParam == 0) {
    if (m_pInfoDlg->m_pEditInfo) m_pInfoDlg->m_pEditInfo->CommitDiaryName();
    return;
  }
  // A request that arrives while the dialog runs (the waiting messages are
  // run below) finds it open already.
  if (m_pInfoDlg->GetSafeHwnd()) return;
  for (LayoutWndItem* item : m_listWnd) {
    if (!item || item->WndID != ID_EDITPAGE_INFO) continue;
    RECT client = {0, 0, 0, 0};
    if (GetSafeHwnd()) GetClientRect(&client);
    const int dx = (client.right - item->Width) / 2;
    const int dy = (client.bottom - item->Heigh) / 2;
    RECT rc = {item->Left + dx, item->Top + dy, item->Left + item->Width + dx, item->Top + item->Heigh + dy};
    if (GetSafeHwnd()) ClientToScreen(&rc);
    m_pInfoDlg->m_rcPlacement = rc;
    break;
  }
  if (!m_pInfoDlg->m_bShown && m_pEditPanel && m_pEditPanel->GetPageDoc())
    m_pInfoDlg->SetDiaryInfo(m_pEditPanel->GetPageDoc()->GetIndexRecord());

  const HWND self = GetSafeHwnd();
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // A close among them (the person's, the session's end) may have taken the
  // program, and this page with it.
  if (self && !::IsWindow(self)) return;

  CWnd* main = MainWindow();
  CDlgMatteWnd matte(main, kMatteOpacity);
  if (main && main->GetSafeHwnd() && matte.Create(IDD_DLGMATTE, main)) {
    CRect rc;
    main->GetWindowRect(&rc);
    matte.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    matte.ShowWindow(SW_SHOW);
  }
  m_pInfoDlg->DoModal();
  if (matte.GetSafeHwnd()) matte.DestroyWindow();
}

// ---- canvas requests ---------------------------------------------------------------------

void CDiaryEditPage::ReplaceSelectedPicture() {
  const CString filter(CTools::LoadResString(IDS_EDITPAGE_IMAGE_FILTER));
  const CString ext(CTools::LoadResString(IDS_EDITPAGE_IMAGE_EXT));
  CFileDialog dialog(TRUE, ext.GetString(), nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.GetString(),
                     nullptr, 0, TRUE);
  if (dialog.DoModal() != IDOK) return;
  CDiaryPageDoc* doc = m_pEditPanel ? m_pEditPanel->GetPageDoc() : nullptr;
  CBaseObj* selected = doc ? doc->GetSelected() : nullptr;
  auto* photo = dynamic_cast<CPhotoObj*>(selected);
  if (!photo) return;
  photo->SetImage(std::wstring(dialog.GetPathName().GetString()));
  m_pEditPanel->Invalidate(TRUE);
}

void CDiaryEditPage::CropPicture(BOOL* done, CPhotoObj* photo) {
  if (!photo) return;
  Gdiplus::Bitmap* picture = photo->GetPicture();
  if (!picture || picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0 ||
      picture->GetHeight() == 0)
    return;
  const RECT& region = photo->GetRect();
  const int width = region.right - region.left;
  const int height = region.bottom - region.top;

  CImgClipDlg dialog(nullptr);
  dialog.m_pImage = picture;
  dialog.m_rcClip = photo->GetImageRect();
  // A region without height has no proportion to keep: the picture's own.
  dialog.m_fRatio = height > 0 ? static_cast<float>(width) / static_cast<float>(height)
                               : static_cast<float>(picture->GetWidth()) / static_cast<float>(picture->GetHeight());
  if (dialog.DoModal() != IDOK || !dialog.m_pImage || !dialog.m_pClipWnd) return;
  RECT clip = {0, 0, 0, 0};
  dialog.m_pClipWnd->GetClipRect(&clip);
  photo->SetImageRect(clip);
  // The next draw keeps the crop inside the picture and renders it anew.
  photo->m_bClampRequest = 1;
  if (done) *done = 1;
}

void CDiaryEditPage::ReplaceByTemplate(int templateSerial, int serial) {
  const int answer = GetSafeHwnd() && IsWindowVisible()
                         ? ShowMessage(IDS_EDITPAGE_ASK_TEMPLATE, MB_YESNO | MB_ICONQUESTION)
                         : kAnswerNo;
  if (answer != kAnswerYes || !m_pEditPanel) return;
  if (m_pEditPanel->NewFromTemplate(templateSerial, serial) != 0)
    ShowMessage(IDS_EDITPAGE_NEW_FAILED, MB_ICONHAND);
  else
    m_pEditPanel->ShowObjectEditors(SW_HIDE);
}

int CDiaryEditPage::ShowMessage(UINT stringId, UINT type) {
  const CString text(CTools::LoadResString(stringId));
  return CTools::ShowMsgBox(text.GetString(), type);
}

CWnd* CDiaryEditPage::GetModuleWnd() const { return GetParent(); }

// ---- window messages ------------------------------------------------------------------------

int CDiaryEditPage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  const int created = CBaseModulePage::OnCreate(lpCreateStruct);
  if (created == -1) return -1;
  CreateChildWnds(0, 0);
  ModifyStyle(0, WS_CHILD);
  UpdateScrollBars();
  return 0;
}

// ---- scrolling the page ------------------------------------------------------------

void CDiaryEditPage::OnSize(UINT nType, int cx, int cy) {
  CBaseModulePage::OnSize(nType, cx, cy);
  UpdateScrollBars();
}

void CDiaryEditPage::UpdateScrollBars() {
  if (!GetSafeHwnd() || !m_pEditPanel || m_bPlacingBars) return;
  m_bPlacingBars = TRUE;
  const int wanted[2] = {static_cast<int>(m_rcCanvas.right), static_cast<int>(m_rcCanvas.bottom)};
  const int bars[2] = {SB_HORZ, SB_VERT};
  const DWORD styles[2] = {WS_HSCROLL, WS_VSCROLL};
  // The room without bars; a bar shown for one direction takes room from
  // the other, so the need is settled over both.
  CRect client;
  GetClientRect(&client);
  const DWORD style = GetStyle();
  const int room[2] = {client.Width() + (style & WS_VSCROLL ? ::GetSystemMetrics(SM_CXVSCROLL) : 0),
                       client.Height() + (style & WS_HSCROLL ? ::GetSystemMetrics(SM_CYHSCROLL) : 0)};
  bool need[2] = {false, false};
  for (int pass = 0; pass < 2; ++pass) {
    need[0] = room[0] - (need[1] ? ::GetSystemMetrics(SM_CXVSCROLL) : 0) < wanted[0];
    need[1] = room[1] - (need[0] ? ::GetSystemMetrics(SM_CYHSCROLL) : 0) < wanted[1];
  }
  for (int k = 0; k < 2; ++k) {
    if (((style & styles[k]) != 0) != need[k]) ShowScrollBar(bars[k], need[k] ? TRUE : FALSE);
  }
  GetClientRect(&client);
  const int shown[2] = {client.Width(), client.Height()};
  for (int k = 0; k < 2; ++k) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = need[k] ? wanted[k] - 1 : 0;
    info.nPage = need[k] ? static_cast<UINT>(std::max(1, shown[k])) : 0;
    info.nPos = need[k] ? GetScrollPos(bars[k]) : 0;  // kept inside the new range by the bar
    SetScrollInfo(bars[k], &info, need[k] ? TRUE : FALSE);
  }
  m_bPlacingBars = FALSE;
  PlaceCanvas();
}

void CDiaryEditPage::PlaceCanvas() {
  if (!m_pEditPanel || !m_pEditPanel->GetSafeHwnd()) return;
  const DWORD style = GetStyle();
  const int dx = style & WS_HSCROLL ? GetScrollPos(SB_HORZ) : 0;
  const int dy = style & WS_VSCROLL ? GetScrollPos(SB_VERT) : 0;
  CRect now;
  m_pEditPanel->GetWindowRect(&now);
  ScreenToClient(&now);
  if (now.left == m_rcCanvas.left - dx && now.top == m_rcCanvas.top - dy) return;
  m_pEditPanel->SetWindowPos(nullptr, m_rcCanvas.left - dx, m_rcCanvas.top - dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_pEditPanel->IsWindowVisible()) m_pEditPanel->FollowWindowMove();
}

void CDiaryEditPage::ScrollBy(int bar, UINT code) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetScrollInfo(bar, &info, SIF_ALL)) return;
  const int page = std::max(1, static_cast<int>(info.nPage));
  const int most = std::max(info.nMin, info.nMax - page + 1);
  int pos = info.nPos;
  switch (code) {
    case SB_LINEUP: pos -= kScrollLine; break;
    case SB_LINEDOWN: pos += kScrollLine; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = info.nTrackPos; break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = most; break;
    default: return;
  }
  pos = std::clamp(pos, info.nMin, most);
  if (pos != info.nPos) SetScrollPos(bar, pos, TRUE);
  PlaceCanvas();
}

void CDiaryEditPage::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  (void)nPos;
  (void)pScrollBar;
  ScrollBy(SB_VERT, nSBCode);
}

void CDiaryEditPage::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  (void)nPos;
  (void)pScrollBar;
  ScrollBy(SB_HORZ, nSBCode);
}

void CDiaryEditPage::OnPaint() {
  CPaintDC paint(this);
  PaintBuffered(this, paint, [this](CDC* dc) { DrawOwnerBackground(dc); });
}

BOOL CDiaryEditPage::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

void CDiaryEditPage::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press on the page's own background drags the main window.
  if (CWnd* main = MainWindow()) main->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CBaseModulePage::OnLButtonDown(nFlags, point);
}

LRESULT CDiaryEditPage::OnApplyTemplateFile(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  // The strip's cells send the address of their path.
  if (m_pEditPanel && wParam)
    m_pEditPanel->SetBackgroundCmd(std::wstring(reinterpret_cast<const CString*>(wParam)->GetString()));
  CTools::ClosePopups();
  return 0;
}

LRESULT CDiaryEditPage::OnApplyResourceFile(WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  CTools::ClosePopups();
  // An empty photo slot; the path is not taken over.
  if (m_pEditPanel) m_pEditPanel->AddObjectCmd(2);
  return 0;
}

LRESULT CDiaryEditPage::OnTextChanged(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  if (m_pEditPanel) m_pEditPanel->ApplyTextObject(reinterpret_cast<CTextObj*>(wParam));
  return 0;
}

LRESULT CDiaryEditPage::OnEditPanelNotify(WPARAM wParam, LPARAM lParam) {
  CropPicture(reinterpret_cast<BOOL*>(wParam), dynamic_cast<CPhotoObj*>(reinterpret_cast<CBaseObj*>(lParam)));
  return 0;
}

LRESULT CDiaryEditPage::OnDeleteObject(WPARAM wParam, LPARAM lParam) {
  ReplaceByTemplate(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CDiaryEditPage::OnEditPopup(WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  ShowInfoDialog(wParam);
  return 0;
}
