// THREAD::CLoadToManagerThread: the run the photo and the video import share.
// It waits for its progress dialog's window, clears the copies an import
// stopped half-way left, imports the chosen files one after another through
// the library's own ImportFile, advancing the dialog after each (a stop
// request ends the run between two files), has the view reload at the end
// and tells the dialog in every case that it has ended.
#pragma once

#include <string>
#include <vector>

#include "foundation/Thread.h"
#include "kernel/Kernel.h"

class CProgressDlg;

namespace THREAD {

class CLoadToManagerThread : public CThread {
 public:
  // The import; param is the CProgressDlg that shows it (may be null).
  DWORD Run(LPVOID param) override;

  // While dataFolder + *relativePath exists, "_Copy" goes before the
  // extension of the name (after the last separator of either kind); a name
  // without an extension gets it at its end. A name that would grow beyond
  // the file system's limit keeps its extension and loses the end of its
  // stem; once the marks alone would not fit, a counted mark ("_Copy51")
  // follows. 1 when the name was changed, 0 when it was free, -1 when no
  // free name fits (the path unchanged).
  static int MakeUniqueName(const std::wstring& dataFolder, std::wstring* relativePath);

  std::vector<std::wstring>* m_pFiles;  // not owned

 protected:
  // files: full paths in the order chosen; the caller's list outlives the
  // worker. filePauseMs: the pause after each file (0 for none).
  CLoadToManagerThread(std::vector<std::wstring>* files, DWORD filePauseMs);

  // The place of a source file in the library: "\<libraryName>\<subFolder>\"
  // and the file's name, made unique in dataFolder. False when the source
  // names no file (no separator after its first character, or none after it)
  // or no free name fits in the folder.
  static bool PlaceInLibrary(const std::wstring& dataFolder, const wchar_t* libraryName,
                             const std::wstring& subFolder, const std::wstring& source,
                             std::wstring* relativePath, std::wstring* name);

  // Whether a view receives the import; without one nothing is imported.
  virtual bool HasView() const = 0;
  // Deletes the copies without rows an earlier import left in the library.
  virtual void RemoveUnfinishedCopies(const std::wstring& dataFolder, const FILETIME& runStart) = 0;
  // Called once before the first file, and once after the last one (also
  // after a stop).
  virtual void BeginFiles(const std::wstring& dataFolder);
  virtual void EndFiles();
  // Imports one chosen file and makes the reports it calls for.
  virtual void ImportFile(const std::wstring& dataFolder, const std::wstring& source) = 0;
  // The percentage the dialog shows once `done` of `count` files are through.
  virtual int ProgressPercent(size_t done, size_t count) const = 0;
  // Where the import reports: the progress dialog's percentage, the view's
  // reload at the end.
  virtual void ReportProgress(CProgressDlg* dialog, int percent);
  virtual void ReportDone() = 0;

 private:
  DWORD m_dwFilePauseMs;
};

}  // namespace THREAD
