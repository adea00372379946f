/*
 * Walks the dialog's file names on the worker thread, one index serving as name, list item and
 * image, and updates the list by messages sent to its window.
 */
#include "media/LoadImgFromFolderThread.h"

#include <string>

#include "foundation/UserMessages.h"
#include "kernel/Paths.h"
#include "media/ImportImgDlg.h"
#include "media/PhotoScalers.h"

namespace THREAD {

DWORD CLoadImgFromFolderThread::Run(LPVOID param) {
  CImportImgDlg* dlg = m_pDlg;
  if (dlg) {
    const std::wstring folder(static_cast<LPCWSTR>(dlg->m_strFolder));
    for (size_t i = 0; i < dlg->m_arrFileNames.size(); ++i) {
      // Asked once per picture, so a stop still waits for the thumbnail in progress.
      if (IsStopRequested()) break;
      const std::wstring path = platform::JoinListedName(folder, dlg->m_arrFileNames[i]);
      HBITMAP thumbnail = MakeListThumbnail(path.c_str(), CImportImgDlg::THUMB_WIDTH, CImportImgDlg::THUMB_HEIGHT);
      const int item = static_cast<int>(i);
      HWND list = dlg->m_listCtrl.GetSafeHwnd();
      if (list) {
        LVITEM lv{};
        lv.mask = LVIF_PARAM;
        lv.iItem = item;
        // Set even when no thumbnail could be made.
        lv.lParam = 1;
        ::SendMessageW(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&lv));
      }
      // The image list copies the bitmap, so this one is still deleted below.
      if (thumbnail) ImageList_Replace(dlg->m_imageList.GetSafeHandle(), item, thumbnail, nullptr);
      if (list) ::SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(item), static_cast<LPARAM>(item));
      if (thumbnail) DeleteObject(thumbnail);
    }
  }
  auto notify = static_cast<HWND>(param);
  // Posted, not sent, so the thread ends without waiting for the receiver; a stopped run posts it
  // too.
  if (notify && ::IsWindow(notify)) ::PostMessageW(notify, UWM_THREAD_DONE, 0, 0);
  return 0;
}

}  // namespace THREAD
