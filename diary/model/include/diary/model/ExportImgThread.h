// CExportImgThread: the import worker of the resource strip. It copies the
// pictures the user chose into the person's own folder of a resource kind
// and registers each copy in the kind's user thumbnail cache, advancing the
// strip's progress dialog after every file.
#pragma once

#include <list>
#include <vector>

#include "foundation/Thread.h"
#include "kernel/Kernel.h"

class CGetDiaryEditRes;
class CProgressDlg;

// The block the starter hands to Run; it lives on the starter's stack for the
// length of the modal progress dialog.
struct ExportImgParam {
  void* pReserved[3] = {nullptr, nullptr, nullptr};  // the starter's own words
  std::list<CString> files;                          // the chosen files, full paths
  CGetDiaryEditRes* pResLib = nullptr;               // the strip's resource library
  int nKind = 0;                                     // ResKind
  CProgressDlg* pProgressDlg = nullptr;              // advanced after every file
  // Written by the worker: the chosen files that could not be registered
  // (no picture, or the cache could not take them); the starter reports them
  // once the dialog has closed.
  std::vector<CString> failedFiles;
};

class CExportImgThread : public THREAD::CThread {
 public:
  CExportImgThread();
  ~CExportImgThread() override;

  // The import; a null parameter returns at once.
  DWORD Run(LPVOID param) override;
};
