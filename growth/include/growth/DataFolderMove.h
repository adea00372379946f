// The move of the current person's data folder to another location, which
// the system settings page runs when it applies a new data location.
//
// The move copies the person's folder into the new location, checks the copy
// (every source file there, same size, same bytes), switches the person to
// the copy (the person's folder and the account's stored path, both or
// neither), and only then deletes from the source what was verified. A file
// that appeared or changed in the source after it was copied stays where it
// is and is reported. Once started the move is not cancellable; the progress
// window has no Cancel button and always closes when the worker ends.
//
// The copy is marked as unfinished (a marker file naming its source, written
// first and removed once the copy is verified), so a move that was killed
// half-way leaves a folder the next move of the same source recognises and
// replaces; a folder of that name without the marker is never touched. The
// folders the move makes are their owner's only, as every person folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/ProgressDlg.h"
#include "foundation/Thread.h"
#include "mfc/Afx.h"

// Texts of the resource text library that the move shows.
enum : UINT {
  IDS_DATA_LOCATION_BROWSE = 316,     // the folder browser's title
  IDS_DATA_LOCATION_MISSING = 528,    // the location is not an existing folder
  IDS_DATA_LOCATION_INSIDE = 530,     // the new location lies in the current one
  IDS_DATA_MOVE_PROGRESS = 531,       // the progress window's title
  IDS_DATA_LOCATION_UNUSABLE = 532,   // the chosen folder cannot be used
  IDS_DATA_MOVE_DONE = 637,           // moved
  IDS_DATA_MOVE_FAILED = 638,         // not moved
  IDS_DATA_MOVE_TARGET_EXISTS = 1620, // the new location already holds a folder of that name
  IDS_DATA_MOVE_FILES_LEFT = 1621,    // files that stayed in the old folder (a list follows)
};

// Why a move ended as it did (for the starter's report and for tests).
enum class MoveOutcome {
  Moved,            // copied, verified, switched, source deleted
  NoSource,         // empty or missing source
  TargetExists,     // <destination>/<name> exists, in any letter case
  CopyFailed,       // a file could not be copied (disk full, unreadable ...)
  VerifyFailed,     // the copy differs from the source
  SwitchFailed,     // the person or the stored path could not be switched
};

// The progress window of the move: no percentage and no Cancel button; it
// runs the worker's switch on its own thread (UWM_RUN_MOVE_JOB).
#define UWM_RUN_MOVE_JOB (WM_APP + 0x120)
class CMoveProgressDlg : public CProgressDlg {
 public:
  CMoveProgressDlg();

 protected:
  afx_msg LRESULT OnRunJob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CFileOperationThread : public THREAD::CThread {
 public:
  // result: where the worker writes 1 (moved) or 0 (not moved).
  explicit CFileOperationThread(int* result);
  ~CFileOperationThread() override;

  // Copies, verifies, switches and deletes; the parameter is not used. The
  // progress window (when attached) is told 100 % at the end in every case.
  DWORD Run(LPVOID param) override;

  CProgressDlg* m_pProgressDlg = nullptr;  // not owned, may be null
  std::wstring m_strSourcePath;            // the folder to move
  std::wstring m_strDestPath;              // the folder to copy it into
  int* m_pResult;                          // not owned

  // Switches the person to the verified copy (its full path); TRUE when
  // both the person and the stored path took it. Runs on the thread of a
  // CMoveProgressDlg, on the worker's with any other window or none. Without
  // it the move counts as switched.
  std::function<BOOL(const std::wstring& copy)> m_fnSwitch;

  // After the run: how it ended, the copy's path, and the source entries that
  // stayed (not verified, or changed after their verification).
  MoveOutcome m_outcome = MoveOutcome::NoSource;
  std::wstring m_strCopyPath;
  std::vector<std::wstring> m_vecLeft;

  // Called after each step of the move with the step's number (1, 2, …), so
  // tests can stop the process between any two steps; null (the default)
  // calls nothing.
  typedef void (*MoveStepProc)(int step);
  static void SetMoveStepProc(MoveStepProc proc);

  // Finishes the move into personFolder that was killed after its switch:
  // from the old folder the copy's note names, every file and link still the
  // same in the copy goes, then the folders with a counterpart in the copy
  // that are left empty. Only a move this installation made into this very
  // folder is finished: the old folder must hold the move's own note with
  // the same token and this folder as the copy, be reached without a link,
  // and neither lie around or inside the person's folder or one of
  // keptFolders (every account's folder) nor hold the program's data or
  // users folder. Nothing is followed on either side. The note goes in any
  // case. Returns what stayed there (changed or new files); nothing when no
  // move into the folder was finished.
  static std::vector<std::wstring> FinishMoveInto(const std::wstring& personFolder,
                                                  const std::vector<std::wstring>& keptFolders = {});

 protected:
  // Writes a block of a copied file; false with errno set on failure. The
  // copy's single writer (tests put a full disk here).
  virtual bool WriteBlock(int fd, const char* data, size_t size);

 private:
  MoveOutcome Move(HWND dialogWnd);
  // Removes the folders (relative to source, deepest first) and source when
  // empty; the files still below source.
  static std::vector<std::wstring> RemoveEmptyFolders(const std::string& source, std::vector<std::string> folders);
  // The files (and links) still below source.
  static std::vector<std::wstring> FilesBelow(const std::string& source);
  bool SwitchTo(HWND dialogWnd, const std::wstring& copy);
};

// Whether a new location may take the person folder: 0, or the text that
// refuses it (528 not an existing folder, 530 it contains the current
// location, by text or once links are resolved, 1620 it already holds a
// folder of the person folder's name in any letter case, other than the
// unfinished copy an interrupted move of that same folder left).
UINT CheckNewDataLocation(const std::wstring& newLocation, const std::wstring& currentLocation,
                          const std::wstring& personFolder);

// The current person onto a new folder and the account's stored path with
// it; TRUE when both were taken, otherwise the person keeps the old folder.
BOOL SwitchCurrentPersonFolder(const std::wstring& folder);

// Moves the person folder source into destination behind a modal progress
// window (no parent), repaints the page's parent, reports 637 or 638 (and
// 1621 with the files that stayed) and returns 1 moved or 0.
int MoveDataFolder(CWnd* page, const wchar_t* source, const wchar_t* destination);

// Run when a person's folder is taken up at start: finishes a move into it
// that was killed after its switch (CFileOperationThread::FinishMoveInto,
// every account's folder of the program's account store kept out of it) and
// tells the files that stayed in the old folder (1621).
void FinishInterruptedMove(const std::wstring& personFolder);

// The data-folder step of the system page's Apply: checks the new location
// (showing the refusing text), moves the current person's folder and, when
// it moved, sets currentLocation to the new one. −1 refused (Apply returns 0),
// 0 not moved (Apply goes on), 1 moved.
int ApplyDataFolderStep(CWnd* page, const std::wstring& newLocation, std::wstring& currentLocation);
// The same as the page's Apply wants it: FALSE refused, TRUE go on.
BOOL ApplyDataFolderMove(CWnd* page, const std::wstring& newLocation, std::wstring& currentLocation);

// The folder browser's callback: selects the data (a path) when it opens and
// shows the selected path as its status text.
int BrowseFolderCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

// Runs the folder browser (title 316, starting at initial) until the user
// picks a writable folder on a usable drive or cancels; a refused pick shows
// 532 and opens the browser again. TRUE with the path in chosen.
BOOL ChooseDataLocation(CWnd* owner, const std::wstring& initial, std::wstring& chosen);

// What the system page calls for its browse button and for the data-folder
// step of Apply; tests of the page put stand-ins here. The page keeps the one
// instance (GetDataFolderMoveSteps, defined with the page).
struct DataFolderMoveSteps {
  std::function<BOOL(CWnd* page, const std::wstring& current, std::wstring& chosen)> browse = ChooseDataLocation;
  std::function<BOOL(CWnd* page, const std::wstring& newLocation, std::wstring& currentLocation)> apply =
      ApplyDataFolderMove;
};
DataFolderMoveSteps& GetDataFolderMoveSteps();
