// Plovan: posts one picture with a text to Tencent's microblog after an
// OAuth authorisation in the desktop's browser. The main program starts it
// with three arguments: the picture, the text and the delete flag.
#pragma once

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

// The document of the single-document template: empty.
class CPlovanDoc : public CDocument {
  DECLARE_DYNCREATE(CPlovanDoc)

 public:
  CPlovanDoc() = default;
  BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
};

class CPlovanApp : public CWinApp {
 public:
  CPlovanApp();
  ~CPlovanApp() override;

  BOOL InitInstance() override;
  // Shuts GDI+ down and deletes the picture when the delete flag is
  // exactly "1".
  int ExitInstance() override;

  // First argument the picture, second the text, every further one the
  // delete flag (the last one wins); split by the Windows rules.
  void ReadArguments();
  void ReadArguments(LPCWSTR commandLine);

  CString m_strPicturePath;
  CString m_strText;
  CString m_strDeleteFlag = L"1";
  ULONG_PTR m_gdiplusToken = 0;
};

// The running Plovan's application object, or null.
CPlovanApp* GetPlovanApp();

extern const wchar_t kPlovanOleFailed[];
