#include "shell/GuideBox.h"

#include "foundation/AppConfig.h"
#include "foundation/PendingMessages.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"

namespace {

// The guide's own profile: its steps and its buttons' pictures.
const wchar_t kGuideProfile[] = L"guide.xml";

// Where the action button and the Close button sit on a step's picture.
constexpr int kActionFromRight = 159;
constexpr int kActionFromBottom = 83;
constexpr int kCloseFromRight = 72;
constexpr int kCloseTop = 30;

// The program's "Res" folder, with its separator: the guide's pictures are
// not the skin's, so a change of style leaves them as they are.
std::wstring ResFolder() {
  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetResFolder(folder);
  else folder = CTools::ExeFolder() + L"Res/";
  return folder;
}

bool Contains(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGuideBox, CCusMessageBox)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CGuideBox::CGuideBox() : CCusMessageBox(0, L"") {}

CGuideBox::~CGuideBox() { ClearSteps(); }

void CGuideBox::LoadSteps(int page, HWND hMatte) {
  m_hMatteWnd = hMatte;
  LoadGuideSteps(GetProfile(GetProfileMap(), kGuideProfile), m_listSteps, page);
}

void CGuideBox::ClearSteps() {
  for (GuideStepInfo* step : m_listSteps) delete step;
  m_listSteps.clear();
}

void CGuideBox::RemoveButtons() {
  for (auto& list : m_listImages) {
    for (Gdiplus::Image* image : list) delete image;
    list.clear();
  }
  m_listRect.clear();
  m_listState.clear();
  m_listResult.clear();
  m_nFocus = 0;
}

void CGuideBox::AddGuideButton(const char* section, int result, int left, int top) {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kGuideProfile);
  const std::wstring res = ResFolder();
  std::wstring up = res, down = res, focus = res, disable = res;
  CTools tools;
  tools.ReadButtonImages(profile, section, up, down, focus, disable);
  // As on every message box: "Focus" at rest, "Up" highlighted, "Down" pressed.
  AddButton(CString(focus.c_str()), CString(up.c_str()), CString(down.c_str()), CString(disable.c_str()),
            result, RECT{left, top, left, top});
}

BOOL CGuideBox::ShowStep(int n) {
  if (n < 0 || n >= GetStepCount()) return 0;
  RemoveButtons();
  m_nCurStep = n;
  const GuideStepInfo& step = *m_listSteps[n];

  // A step whose picture cannot be read shows none, but keeps the box's
  // size, so its buttons stay where they can be reached.
  delete m_pBkImage;
  m_pBkImage = nullptr;
  SetBkImage(CString((ResFolder() + L"Guide/").c_str()) + step.strImagePath);
  CRect client;
  GetClientRect(&client);
  const int w = m_pBkImage ? static_cast<int>(m_pBkImage->GetWidth()) : client.Width();
  const int h = m_pBkImage ? static_cast<int>(m_pBkImage->GetHeight()) : client.Height();

  POINT at{step.nWndPosX, step.nWndPosY};
  if (CWnd* main = AfxGetMainWnd()) main->ClientToScreen(&at);
  SetWindowPos(nullptr, at.x, at.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);

  switch (step.nGuideBtnID) {
    case IDGUIDE_START:
      AddGuideButton("Guide_BtnStart", IDGUIDE_START, w - kActionFromRight, h - kActionFromBottom);
      break;
    case IDGUIDE_NEXT:
      AddGuideButton("Guide_BtnNext", IDGUIDE_NEXT, w - kActionFromRight, h - kActionFromBottom);
      break;
    case IDGUIDE_FINISH:
      AddGuideButton("Guide_BtnFinish", IDGUIDE_FINISH, w - kActionFromRight, h - kActionFromBottom);
      break;
    default:
      break;  // only the Close button
  }
  GetClientRect(&client);
  AddGuideButton("CCusMessageBox_BtnClose", IDCLOSE, client.Width() - kCloseFromRight, kCloseTop);
  m_listState[m_nFocus] = kStateHighlight;

  const RECT& hole = step.rcHighLight;
  if (m_hMatteWnd)
    ::PostMessageW(m_hMatteWnd, UWM_MATTE_HOLE, MAKEWPARAM(hole.left, hole.top),
                   MAKELPARAM(hole.right - hole.left, hole.bottom - hole.top));

  DispatchPendingMessages();
  Redraw();
  return 1;
}

void CGuideBox::DestroyButtons() {
  ClearSteps();
  CCusMessageBox::DestroyButtons();
}

void CGuideBox::CreateButtons() { ShowStep(0); }

void CGuideBox::LoadIcon() {
  delete m_pIcon;
  m_pIcon = nullptr;
}

void CGuideBox::OnLButtonDown(UINT, CPoint point) {
  // A press on a button is that button's (its release acts); a press
  // anywhere else on the picture goes one step on, and its release is
  // nothing more, so that every click moves the guide one step.
  for (int i = 0; i < GetButtonCount(); ++i) {
    if (Contains(m_listRect[i], point)) {
      m_bPressStepped = FALSE;
      return;
    }
  }
  m_bPressStepped = TRUE;
  if (!ShowStep(m_nCurStep + 1)) EndDialog(IDGUIDE_NEXT);
}

void CGuideBox::ClickButtonAt(UINT, POINT pt) {
  if (m_bPressStepped) {
    m_bPressStepped = FALSE;
    return;
  }
  for (int i = 0; i < GetButtonCount(); ++i) {
    if (!Contains(m_listRect[i], pt)) continue;
    m_listState[i] = kStatePressed;
    Redraw();
    switch (m_listResult[i]) {
      case IDCLOSE:
      case IDGUIDE_FINISH:
        ClearSteps();
        EndDialog(IDCLOSE);
        break;
      case IDGUIDE_START:
      case IDGUIDE_NEXT:
        // Past the last step the guide ends, as a click on its picture does.
        if (!ShowStep(m_nCurStep + 1)) EndDialog(IDGUIDE_NEXT);
        break;
      default:
        break;
    }
    return;
  }
}

BOOL CGuideBox::OnNavigateKey(UINT vk) { return CCusMessageBox::OnNavigateKey(vk); }
