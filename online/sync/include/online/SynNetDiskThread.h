// The cloud sync worker. One run brings the current person's diary pages and
// the cloud disk level: it makes sure the account has its folder there,
// fetches the pages other installations changed since the last sync, sends
// the pages changed here, removes from the disk the pages deleted here,
// sends the change log and tells the host page it has finished.
//
// The host page owns the worker, the job record it works on and the
// cloud-disk client; it authorises the client on the UI thread before the
// start, and from then on only the worker touches the job and the client
// until the run ends. Everything the worker tells the page is posted.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/Thread.h"
#include "foundation/UserMessages.h"

class CXKliveDisk;
class CDiaryStore;
class CWnd;

// What the run posts to the owner (wParam, lParam): UWM_SYNC_FINISHED (0, 0)
// at the end of a run that no stop request ended, (1, 0) when the run ended on
// a failure or some page could not be sent or removed; UWM_SYNC_UPLOAD_STEP
// and UWM_SYNC_DELETE_STEP (position from 1, count) before each page sent or
// removed. The client posts UWM_SYNC_PROGRESS before each page fetched.
// A page that cannot be fetched, sent or removed is passed over (it stays
// listed or marked for the next run), named in the job's m_vecFailed, and
// the others still go; the job's m_strError, and the client's after the run,
// tell the first failure.

// The job record: a member of the host page, handed to the worker as its
// start parameter and reused by every run of that page.
struct SyncJob {
  CXKliveDisk* m_pDisk = nullptr;      // the page's client, authorised before the start; not owned
  std::wstring m_strDataFolder;        // the person's data folder ("netuser.db", "netdiary.db")
  std::wstring m_strTempFolder;        // GetTempPathW's folder, with its trailing separator
  std::string m_szUserName;            // the account name in the system code page: the account's folder
  std::vector<int> m_vecUpload;        // pages to send
  std::vector<int> m_vecDownload;      // pages to fetch
  std::vector<int> m_vecDelete;        // pages to remove from the disk
  CWnd* m_pOwner = nullptr;            // the window told of the run; null: nobody is told
  CDiaryStore* m_pDiaryStore = nullptr;  // the person's diary store; not owned
  std::wstring m_strError;             // the first failure's reason (the client's text); empty: none
  std::vector<int> m_vecKept;          // pages the run kept as copies beside a fetched version; the person is told
  std::vector<int> m_vecMoved;         // pages made here in the second of another installation's, moved to a free one
  std::vector<int> m_vecFailed;        // pages the run could not fetch, send or remove; they stay listed for the next
  std::vector<int> m_vecRestored;      // pages deleted here that another computer changed: back here; the person is told
  std::vector<int> m_vecKeptHere;      // pages gone from the disk with no word of a removal: kept here only; the person is told
  bool m_bLogRebuilt = false;          // the disk's change log could not be read (or was missing) and was made again, and
                                       // went up; the person is told
  // Pictures of pages sent from here whose files are missing here (page,
  // file name): the other computers keep theirs; the person is told.
  std::vector<std::pair<int, std::wstring>> m_vecMissing;
  // Pages whose version on the disk, another computer's, never arrived whole:
  // this computer's went over it; the person is told.
  std::vector<int> m_vecOverHalfSent;
  // Pictures of pages taken from the disk half-sent by another computer
  // (page, file name): the page came without them; the person is told.
  std::vector<std::pair<int, std::wstring>> m_vecTakenHalf;
};

namespace THREAD {

class CSynNetDiskThread : public CThread {
 public:
  CSynNetDiskThread() = default;
  // Stops a run that is still going and waits for it.
  ~CSynNetDiskThread() override;

  // One run over the SyncJob in param; the result is not used.
  DWORD Run(LPVOID param) override;

  // Points of a run that tests may stop a process at (the procedure is
  // called on the running thread; null, the default, calls nothing).
  // kRemoving: a page's removal from the disk is about to begin.
  enum Step { kLogFetched = 1, kPagesFetched, kPageSent, kPageRemoved, kLogSent, kRemoving };
  typedef void (*StepProc)(Step step);
  static void SetStepProc(StepProc proc);
};

}  // namespace THREAD
