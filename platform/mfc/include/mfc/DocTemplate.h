// Document templates: which document, frame and view classes make up a
// document window, and the resource (title string, icon) they share. The
// application owns its templates (CWinApp::AddDocTemplate).
#pragma once

#include <vector>

#include "mfc/CmdTarget.h"
#include "mfc/Object.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  ~CDocTemplate() override;
  CDocTemplate(const CDocTemplate&) = delete;
  CDocTemplate& operator=(const CDocTemplate&) = delete;

  UINT GetResourceID() const { return m_nIDResource; }
  // A new document of the template's class, listed with the template.
  virtual CDocument* CreateNewDocument();
  // A new frame of the template's class, loaded from the template's
  // resource, with a view of the template's class for `pDoc`; null when
  // its window cannot be made.
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  // A null path makes a new document in a new frame; the program keeps no
  // document files, so a path opens nothing (null).
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  // The title of a new document: the document name of the resource string
  // ("window\ndocument\n..."), else "Untitled".
  virtual void SetDefaultTitle(CDocument* pDocument);

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
               CRuntimeClass* pViewClass);

  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  std::vector<CDocument*> m_docList;
};

// One document at a time, in one frame.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                     CRuntimeClass* pViewClass);

  // A new document: with none open, a new document, frame and view (the
  // frame becomes the thread's main window when it has none); with one
  // open, that document starts afresh in its frame.
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  CDocument* GetOnlyDocument() const { return m_docList.empty() ? nullptr : m_docList.front(); }
};
