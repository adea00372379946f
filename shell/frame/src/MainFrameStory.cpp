// The main frame's story and video jobs: the story preview of a module, of
// every module and of the home page, the reports the story window sends
// back (entries for the strip, the page shown, the play state, the
// position, the end), the play commands and the volume, video playback in
// the preview area, and the export of a story to an MPEG file.
#include <vector>

#include "diary/DiaryModule.h"
#include "foundation/AppConfig.h"
#include "foundation/BaseModuleWnd.h"
#include "foundation/CusMessageBox.h"
#include "foundation/ModalState.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/TransparentContainer.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/BottomToolBar.h"
#include "host/MainPage.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "host/ThumbnailPanel.h"
#include "media/PackeMpegThread.h"
#include "shell/MainFrame.h"
#include "shell/MainHomePage.h"
#include "user/ShellApi.h"

namespace {

constexpr UINT kNoPreviewEntries = 411;
constexpr UINT kExportTitle = 722;
constexpr UINT kExportDone = 723;
constexpr UINT kExportFailed = 724;
constexpr UINT kVideoCannotPlay = 1681;
// A whole file of the library with sound and no pictures (a voice memo).
constexpr UINT kVideoSoundOnly = 1682;
// The exported video could not be played, or its folder not shown.
constexpr UINT kNotPlayed = 1657;
constexpr UINT kFolderNotShown = 1651;

// The home page's slide show: a page every four seconds, without music.
constexpr int kHomeDelayMs = 4000;
// The page delay when the setting is missing, not a number or too short.
constexpr int kDefaultDelayMs = 3000;
constexpr int kShortestDelayMs = 1000;

// The export's progress dialog rests 10 ms after each frame of its animation.
constexpr int kExportAnimationPause = 10;

CString StoryResString(UINT id) { return CString(CTools::LoadResString(id)); }

// Why the player could not open a video, in words that fit the file: a
// whole file with sound alone is not called damaged.
UINT VideoNotOpenedText(const CPlayVideo& player) {
  return player.LastFailedSoundOnly() ? kVideoSoundOnly : kVideoCannotPlay;
}

// The module story's page delay: [General] PlayDelayTime, read now.
int StoryDelay() {
  CAppConfig* config = CAppConfig::GetCurrent();
  const int delay = config ? config->GetPlayDelayTime() : kDefaultDelayMs;
  return delay >= kShortestDelayMs ? delay : kDefaultDelayMs;
}

// The folder part of a path (up to its last separator), or empty.
std::wstring FolderOf(const CString& path) {
  const std::wstring text = path.GetString();
  const size_t cut = text.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : text.substr(0, cut);
}

}  // namespace

// ---- the story window ------------------------------------------------------------------

BOOL CMainFrame::EnsureStoryWindow() {
  CWnd* host = GetPreviewHost();
  if (m_wndStory.GetSafeHwnd()) {
    if (host && ::GetParent(m_wndStory.GetSafeHwnd()) == host->GetSafeHwnd()) return TRUE;
    // Made over another host (the home page's area or the host page's
    // container): made again over this one.
    CloseStoryWindow(FALSE);
  }
  if (!host || !host->GetSafeHwnd()) return FALSE;
  CRect area;
  host->GetClientRect(&area);
  return m_wndStory.Create(nullptr, L"", WS_CHILD, area, host, IDC_PREVIEW_STORY);
}

BOOL CMainFrame::CloseStoryWindow(BOOL render) {
  if (!m_wndStory.GetSafeHwnd()) return FALSE;
  m_wndStory.Stop(0, render);
  m_wndStory.SendMessage(WM_CLOSE);
  m_bHomeSlideShow = FALSE;
  // The strip shows pictures of the entries the story window just let go.
  CThumbnailPanel* strip = m_pMainPage ? m_pMainPage->m_pThumbnailPanel : nullptr;
  if (strip) strip->Fill(nullptr);
  return TRUE;
}

BOOL CMainFrame::CollectPreviews(const std::vector<IPlugInInterface*>& modules, int mode) {
  if (!m_wndStory.GetSafeHwnd()) return FALSE;
  // A story still going is stopped before its entries are replaced, and the
  // strip lets go of their pictures.
  if (m_wndStory.GetList()->GetCount() > 0) m_wndStory.Stop(0, FALSE);
  CThumbnailPanel* strip = m_pMainPage ? m_pMainPage->m_pThumbnailPanel : nullptr;
  if (strip) strip->Fill(nullptr);
  return m_wndStory.CollectPreviews(mode, modules);
}

void CMainFrame::HandVolumeToStory() { m_wndStory.GetMusic()->SetVolume(m_bVideoMute, m_nVideoVolume); }

BOOL CMainFrame::StartStory(int itemId, BOOL autoPlay) {
  HandVolumeToStory();
  if (!m_wndStory.Play(itemId, autoPlay)) return FALSE;
  m_wndStory.ShowWindow(SW_SHOW);
  return TRUE;
}

void CMainFrame::SetStripStopped(BOOL stopped) {
  CThumbnailPanel* strip = m_pMainPage ? m_pMainPage->m_pThumbnailPanel : nullptr;
  if (!strip) return;
  strip->m_bNavEnabled = stopped;
  if (strip->GetSafeHwnd()) strip->UpdateButtons();
}

void CMainFrame::LeavePreviewState() {
  CloseStoryWindow(TRUE);
  CloseVideoWindow();
  SetStripStopped(TRUE);
  if (!m_pMainPage) return;
  if (m_pMainPage->m_pBottomToolBar) m_pMainPage->m_pBottomToolBar->SetPlaying(STORY_STOPPED);
  m_pMainPage->LeavePreview();
  if (m_pMainPage->m_pThumbnailPanel) m_pMainPage->m_pThumbnailPanel->Fill(nullptr);
}

// ---- starting a story ----------------------------------------------------------------------

LRESULT CMainFrame::OnStartPreview(WPARAM wParam, LPARAM) {
  IPlugInInterface* current = CurrentModule();
  if (!current || !m_pMainPage || !EnsureStoryWindow()) return 0;
  m_bHomeSlideShow = FALSE;
  g_bStoryMode = 1;
  if (!CollectPreviews({current}, static_cast<int>(wParam))) {
    ShowMessage(StoryResString(kNoPreviewEntries), MB_ICONINFORMATION);
    g_bStoryMode = 0;
    if (current->GetModuleId() == ID_MODULE_DIARY) {
      // Back into the area a shown module has.
      CRect area;
      CWnd* container = m_pMainPage->m_pContainer;
      if (container) {
        container->GetWindowRect(&area);
        m_pMainPage->ScreenToClient(&area);
        area.bottom -= 20;
      }
      current->Activate(m_pMainPage, container ? &area : nullptr);
    }
    return 0;
  }

  // After a video or an edited diary page the story opens paused at that
  // entry, without music; otherwise it plays from its start. A story asked
  // for in the diary editor opens at the diary being edited.
  int itemId = m_nShownItemId;
  if (itemId == 0 && current->GetModuleId() == ID_MODULE_DIARY && current->GetCurrentPageCode() == DIARY_PAGE_EDIT) {
    if (auto* module = dynamic_cast<CWnd*>(current); module && module->GetSafeHwnd())
      module->SendMessage(UWM_DIARY_GETSTATE, reinterpret_cast<WPARAM>(&itemId), 0);
  }
  for (int id : {ID_MODULE_DIARY, ID_MODULE_PHOTO}) {
    IPlugInInterface* module = m_plnManager.GetModule(id, FALSE);
    if (module && module->m_nActive > 0) module->Deactivate();
  }
  m_pMainPage->EnterPreview(TRUE);
  m_wndStory.m_hOwner = m_hWnd;
  m_wndStory.m_nDelay = StoryDelay();
  m_wndStory.m_bMusic = TRUE;
  m_wndStory.m_bEditEnabled = current->WantsPreviewEndNotice();
  StartStory(itemId, itemId == 0);
  m_nShownItemId = 0;
  return 0;
}

LRESULT CMainFrame::OnStartPreviewAll(WPARAM wParam, LPARAM) {
  if (!m_pMainPage || !EnsureStoryWindow()) return 0;
  m_bHomeSlideShow = FALSE;
  m_wndStory.m_ftFrom = FILETIME{0, 0};
  m_wndStory.m_ftTo = FILETIME{0, 0};
  // An empty story of all modules says there is nothing to play (not that
  // a picture could not be saved).
  if (!CollectPreviews(m_arrModules, 0)) {
    ShowMessage(StoryResString(kNoPreviewEntries), MB_ICONINFORMATION);
    return 0;
  }
  m_pMainPage->EnterPreview(TRUE);
  m_wndStory.m_hOwner = m_hWnd;
  m_wndStory.m_nDelay = StoryDelay();
  StartStory(static_cast<int>(wParam), FALSE);
  return 0;
}

LRESULT CMainFrame::OnHomePreview(WPARAM, LPARAM) {
  if (!EnsureStoryWindow()) return 0;
  g_bStoryMode = 0;
  m_bHomeSlideShow = FALSE;
  if (!CollectPreviews(m_arrModules, 0)) return 0;  // nothing found: nothing shown
  m_bHomeSlideShow = TRUE;
  m_wndStory.m_hOwner = m_hWnd;
  m_wndStory.m_nDelay = kHomeDelayMs;
  m_wndStory.m_bMusic = FALSE;
  m_wndStory.m_bEditEnabled = FALSE;
  StartStory(0, TRUE);
  return 0;
}

LRESULT CMainFrame::OnSetDateRange(WPARAM wParam, LPARAM lParam) {
  if (const auto* from = reinterpret_cast<const FILETIME*>(wParam)) m_wndStory.m_ftFrom = *from;
  if (const auto* to = reinterpret_cast<const FILETIME*>(lParam)) m_wndStory.m_ftTo = *to;
  return 0;
}

// ---- what the story reports --------------------------------------------------------------

LRESULT CMainFrame::OnThreadDone(WPARAM wParam, LPARAM lParam) {
  auto* entry = reinterpret_cast<CPreviewData*>(wParam);
  // Nothing for the strip: the collecting thread is not let go either.
  if (!entry) return 0;
  // Only an entry of the story being shown is put on the strip: the strip
  // keeps a picture the entry owns.
  CThumbnailPanel* strip = m_pMainPage ? m_pMainPage->m_pThumbnailPanel : nullptr;
  BOOL ours = FALSE;
  if (m_wndStory.GetSafeHwnd()) {
    for (CPreviewData* item : m_wndStory.GetList()->m_arrEntries) ours = ours || item == entry;
  }
  if (strip && ours) {
    Gdiplus::Image* picture = entry->m_pThumbnail ? entry->m_pThumbnail : entry->m_pPageImage;
    strip->AddItem(picture, entry->m_strText, entry->m_nItemId);
  }
  // The collecting thread waits until the entry was taken.
  if (lParam) ::SetEvent(reinterpret_cast<HANDLE>(lParam));
  return 0;
}

LRESULT CMainFrame::OnPreviewPage(WPARAM wParam, LPARAM) {
  const int itemId = static_cast<int>(wParam);
  // Item id 0 names no entry (the story's entries arrived, and it was not
  // started at one): what is shown stays as it is.
  if (!m_pMainPage || itemId == 0) return 0;
  // The host page keeps the shown entry and its strip selects it.
  m_pMainPage->m_nStripItemId = itemId;
  CThumbnailPanel* strip = m_pMainPage->m_pThumbnailPanel;
  if (strip && strip->GetSafeHwnd()) strip->SelectById(itemId);
  if (!m_wndStory.GetSafeHwnd()) return 0;

  // The entry's title: in the home page's caption box, or on the bottom bar.
  const CPreviewData* shown = nullptr;
  for (const CPreviewData* entry : m_wndStory.GetList()->m_arrEntries) {
    if (entry->m_nItemId == itemId) {
      shown = entry;
      break;
    }
  }
  IPlugInInterface* current = CurrentModule();
  if (shown && current && current->GetModuleId() == ID_MODULE_HOME && m_bHomeSlideShow) {
    auto* home = dynamic_cast<CMainHomePage*>(current);
    if (home && home->m_pCaptionBox) home->m_pCaptionBox->SetText(shown->m_strTitle);
    return 0;
  }
  m_pMainPage->SetCaption(shown ? shown->m_strTitle : CString());
  return 0;
}

LRESULT CMainFrame::OnPreviewState(WPARAM wParam, LPARAM) {
  const int state = static_cast<int>(wParam);
  IPlugInInterface* current = CurrentModule();
  if (current && current->GetModuleId() == ID_MODULE_HOME && m_bHomeSlideShow) {
    // The home page's slide show starts again at its first entry.
    if (state == STORY_STOPPED && m_wndStory.GetSafeHwnd() && m_wndStory.GetList()->GetCount() > 0) {
      StartStory(0, TRUE);
    }
    return 0;
  }
  SetStripStopped(state != STORY_PLAYING);
  if (m_pMainPage && m_pMainPage->m_pBottomToolBar) m_pMainPage->m_pBottomToolBar->SetPlaying(state);
  return 0;
}

LRESULT CMainFrame::OnPreviewSelect(WPARAM wParam, LPARAM lParam) {
  if (m_wndStory.GetSafeHwnd()) {
    if (wParam == 0) {
      m_wndStory.RenderPage(static_cast<int>(lParam));
    } else {
      m_wndStory.ShowItem(static_cast<int>(lParam));
    }
    m_wndStory.Invalidate(FALSE);
  }
  if (m_wndVideo.GetSafeHwnd() && m_pMainPage) {
    CString path;
    if (m_pMainPage->GetPlayItemLabel(&path, static_cast<int>(lParam)) > 0) {
      if (m_wndVideo.OpenVideo(path, static_cast<int>(lParam))) {
        m_nShownItemId = static_cast<int>(lParam);
        m_wndVideo.Play();
      } else {
        // The strip stays on the video that is shown, which goes on.
        ShowMessage(StoryResString(VideoNotOpenedText(m_wndVideo)), MB_ICONEXCLAMATION);
        SendMessage(UWM_PREVIEW_PAGE, static_cast<WPARAM>(m_nShownItemId), 0);
        return 0;
      }
    }
  }
  SendMessage(UWM_PREVIEW_PAGE, static_cast<WPARAM>(lParam), 0);
  return 0;
}

LRESULT CMainFrame::OnPreviewStopped(WPARAM, LPARAM) {
  LeavePreviewState();
  // The module was deactivated for the story or the video, which hid its
  // page: it comes back active, as the host page brings back its module.
  IPlugInInterface* current = CurrentModule();
  if (current && current->m_nActive <= 0 && m_pMainPage) m_pMainPage->ShowModule(current);
  return 0;
}

LRESULT CMainFrame::OnPreviewPosition(WPARAM wParam, LPARAM) {
  if (m_pMainPage && m_pMainPage->m_pBottomToolBar) {
    m_pMainPage->m_pBottomToolBar->SetNavigationState(static_cast<int>(wParam));
  }
  return 0;
}

LRESULT CMainFrame::OnPlayControl(WPARAM wParam, LPARAM lParam) {
  if (m_wndStory.GetSafeHwnd()) m_wndStory.PostMessage(UWM_PLAY_CONTROL, wParam, lParam);
  if (m_wndVideo.GetSafeHwnd()) m_wndVideo.PostMessage(UWM_PLAY_CONTROL, wParam, lParam);
  return 0;
}

LRESULT CMainFrame::OnSetVolume(WPARAM wParam, LPARAM lParam) {
  // Kept for the players still to come, and given to those that play.
  m_bVideoMute = wParam != 0;
  m_nVideoVolume = static_cast<int>(lParam);
  if (m_wndStory.GetSafeHwnd()) HandVolumeToStory();
  if (m_wndVideo.GetSafeHwnd()) m_wndVideo.SetVolume(m_bVideoMute ? 0 : m_nVideoVolume);
  return 0;
}

// ---- video playback ------------------------------------------------------------------------

BOOL CMainFrame::CloseVideoWindow() {
  if (!m_wndVideo.GetSafeHwnd()) return FALSE;
  m_wndVideo.Stop();
  m_wndVideo.SendMessage(WM_CLOSE);
  return TRUE;
}

LRESULT CMainFrame::OnShowPlayArea(WPARAM wParam, LPARAM lParam) {
  IPlugInInterface* current = CurrentModule();
  const auto* path = reinterpret_cast<LPCWSTR>(wParam);
  if (!current || !path) return -1;
  CWnd* host = GetPreviewHost();
  if (!host || !host->GetSafeHwnd()) return -1;
  host->ModifyStyle(0, WS_CLIPCHILDREN);
  if (!m_wndVideo.GetSafeHwnd()) {
    CRect area;
    host->GetClientRect(&area);
    if (!m_wndVideo.Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area, host, CPlayVideo::kControlId))
      return -1;
    // A new player starts at the sound the bottom bar has.
    m_wndVideo.SetVolume(m_bVideoMute ? 0 : m_nVideoVolume);
  }
  m_wndVideo.SetOwnerWnd(m_hWnd);
  const int itemId = static_cast<int>(lParam);
  if (!m_wndVideo.OpenVideo(path, itemId)) {
    ShowMessage(StoryResString(VideoNotOpenedText(m_wndVideo)), MB_ICONEXCLAMATION);
    return -1;
  }

  current->Deactivate();
  if (m_pMainPage) m_pMainPage->EnterPreview(FALSE);
  m_wndVideo.PostMessage(UWM_PLAY_CONTROL, 0, 7);
  m_nShownItemId = itemId;
  PostMessage(UWM_PREVIEW_PAGE, static_cast<WPARAM>(itemId), 0);
  if (m_pMainPage) m_pMainPage->ShowPlayItems(itemId);
  return 0;
}

LRESULT CMainFrame::OnVideoState(WPARAM wParam, LPARAM lParam) {
  if (!m_wndVideo.GetSafeHwnd()) return -1;
  CString path;
  int next = 0;
  if (m_pMainPage && m_pMainPage->GetAdjacentPlayItem(static_cast<int>(lParam), &path, wParam != 0, &next) > 0 &&
      m_wndVideo.OpenVideo(path, next)) {
    m_nShownItemId = next;
    m_wndVideo.Play();
  } else {
    m_wndVideo.StopAtEnd();
  }
  PostMessage(UWM_PREVIEW_PAGE, static_cast<WPARAM>(m_nShownItemId), 0);
  return 0;
}

LRESULT CMainFrame::OnVideoTime(WPARAM wParam, LPARAM lParam) {
  if (!m_wndVideo.GetSafeHwnd()) return -1;
  // The player sends the length and the position in milliseconds.
  CString text;
  text.Format(L"%s/%s", static_cast<LPCWSTR>(CTools::FormatDuration(static_cast<UINT>(lParam))),
              static_cast<LPCWSTR>(CTools::FormatDuration(static_cast<UINT>(wParam))));
  if (m_pMainPage) m_pMainPage->SetCaption(text);
  return 0;
}

// ---- the story export ------------------------------------------------------------------------

INT_PTR CMainFrame::RunPackDialog(CProgressDlg& dialog) { return dialog.DoModal(); }

BOOL CMainFrame::ShellOpen(const wchar_t* file, const wchar_t* parameters) {
  const HINSTANCE result = ::ShellExecuteW(m_hWnd, L"open", file, parameters, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

LRESULT CMainFrame::OnPackStory(WPARAM, LPARAM) {
  CPreviewDataList* story = m_wndStory.GetList();
  const CString target = story->GetSavePath();
  const CString temp = CTools::GetTempMpegPath(target);
  // What an earlier export left behind never passes for this one; and the
  // temporary file's folder is made on a fresh account.
  if (!temp.IsEmpty()) {
    ::DeleteFileW(temp.GetString());
    const std::wstring folder = FolderOf(temp);
    if (!folder.empty()) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  }

  CProgressDlg dialog(TRUE, this);
  // The skin's busy animation and background, under the export's title.
  SetBusyLook(dialog, StoryResString(kExportTitle));
  dialog.m_bShowCancel = TRUE;
  dialog.m_bShowMinimize = TRUE;
  dialog.m_bKeepOpen = FALSE;
  dialog.m_nFramePause = kExportAnimationPause;

  // The hidden 800 x 600 window the pages are rendered for and the
  // transitions drawn into.
  CBaseModuleWnd render;
  render.Create(nullptr, L"", WS_CHILD | WS_CLIPCHILDREN, CRect(100, 100, 900, 700), this, kRenderWndId);

  HANDLE logical = ::CreateEventW(nullptr, TRUE, FALSE, L"Effect Logical Thread");
  HANDLE instance = ::CreateEventW(nullptr, TRUE, TRUE, L"Effect Instance Thread");
  HANDLE pause = ::CreateEventW(nullptr, TRUE, TRUE, L"PausePackage");
  HANDLE finished = ::CreateEventW(nullptr, TRUE, FALSE, L"SyncProgressDlg");
  // Named events outlive an export only when one was left open; each export
  // starts from their first states.
  if (logical) ::ResetEvent(logical);
  if (instance) ::SetEvent(instance);
  if (pause) ::SetEvent(pause);
  if (finished) ::ResetEvent(finished);

  PackJobParams params;
  params.pProgressDlg = &dialog;
  params.pRenderWnd = &render;
  params.pMainFrame = this;
  params.hInstanceEvent = instance;
  params.hLogicalEvent = logical;
  params.hPauseEvent = pause;
  params.pStoryList = story;
  params.pShownPictures[0] = m_wndStory.GetShownPicture();
  params.pShownPictures[1] = m_wndStory.GetComingPicture();

  INT_PTR answer = IDOK;
  int result = THREAD::CPackeMpegThread::kPackStartFailed;
  int error = 0;
  {
    THREAD::CPackeMpegThread packer(&m_ringBuf);
    packer.m_hSyncDlgEvent = finished;
    dialog.m_hStopEvent = packer.m_hStopEvent;
    dialog.m_hFinishedEvent = finished;
    dialog.m_hPauseEvent = pause;
    if (packer.Start(&params)) {
      {
        CModalState::CScope modal;
        answer = RunPackDialog(dialog);
      }
      // The thread has ended or ends now (its stop waits while messages go
      // on) before its file is touched.
      packer.Stop();
      result = packer.m_nResult;
      error = packer.m_nError;
    }
  }
  for (HANDLE event : {logical, instance, pause, finished}) {
    if (event) ::CloseHandle(event);
  }
  if (render.GetSafeHwnd()) render.DestroyWindow();

  // A cancelled export leaves the target as it was; a failed one says so.
  // Either way the temporary file goes.
  const BOOL cancelled = answer != IDOK || result == THREAD::CPackeMpegThread::kPackCancelled;
  if (cancelled) {
    if (!temp.IsEmpty()) ::DeleteFileW(temp.GetString());
    return 0;
  }
  if (result == THREAD::CPackeMpegThread::kPackDone && !temp.IsEmpty() &&
      !::CopyFileW(temp.GetString(), target.GetString(), FALSE)) {
    error = static_cast<int>(::GetLastError());
    result = -1;
  }
  if (!temp.IsEmpty()) ::DeleteFileW(temp.GetString());
  if (result != THREAD::CPackeMpegThread::kPackDone || temp.IsEmpty()) {
    CString text;
    text.Format(StoryResString(kExportFailed).GetString(), error);
    ShowMessage(text, 0);
    return 0;
  }

  // Where the desktop has no program to play the file or show its folder,
  // the user hears of it, as with the program's other links.
  switch (ShowMessage(StoryResString(kExportDone), MB_PLAYOPENLATER)) {
    case IDPLAY:
      if (!ShellOpen(target.GetString(), nullptr)) ShowMessage(StoryResString(kNotPlayed), MB_ICONERROR);
      break;
    case IDOPENFOLDER: {
      const CString select = L"/select," + target;
      if (!ShellOpen(L"explorer.exe", select.GetString())) ShowMessage(StoryResString(kFolderNotShown), MB_ICONERROR);
      break;
    }
    default:  // Later
      break;
  }
  return 0;
}
