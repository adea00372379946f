/*
 * Ties a document class, a frame class and a view class to one resource ID and builds working sets
 * from them. Opening creates the document, then the frame, which gets the view class and document
 * through a create context, then sets the title, resets the document and shows the frame. The
 * template lists its documents and each document points back to it; AddDocument and RemoveDocument
 * change both sides together. Until a frame exists a failed step must delete the document itself;
 * afterwards destroying the frame does so.
 */
#include "mfc/DocTemplate.h"

#include <algorithm>

#include "mfc/Document.h"
#include "mfc/FrameWnd.h"
#include "mfc/WinApp.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
  // Documents still shown stay with their views; the others go.
  const std::vector<CDocument*> documents = m_docList;
  // The list is emptied and each back pointer cleared before any delete, because a document's
  // destructor calls RemoveDocument on the template it still points to.
  m_docList.clear();
  for (CDocument* document : documents) {
    document->m_pDocTemplate = nullptr;
    if (document->GetViews().empty()) delete document;
  }
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* object = m_pDocClass->CreateObject();
  // The runtime class may create something other than a document. The cast then gives null and the
  // object is deleted through its CObject base.
  auto* document = dynamic_cast<CDocument*>(object);
  if (!document) {
    delete object;
    return nullptr;
  }
  AddDocument(document);
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  (void)pOther;
  if (!m_pFrameClass) return nullptr;
  CObject* object = m_pFrameClass->CreateObject();
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  CCreateContext context;
  // The frame learns only from this context which view to create and which document to attach to
  // it.
  context.m_pNewViewClass = m_pViewClass;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewDocTemplate = this;
  // A frame whose window cannot be made deletes itself.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
  if (!pDoc) return;
  pDoc->m_pDocTemplate = this;
  // Adding a listed document again only renews its back pointer.
  if (std::find(m_docList.begin(), m_docList.end(), pDoc) == m_docList.end()) m_docList.push_back(pDoc);
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  // Only takes the document off the list; deleting it is left to the caller, and a document not
  // listed here keeps its back pointer.
  auto at = std::find(m_docList.begin(), m_docList.end(), pDoc);
  if (at == m_docList.end()) return;
  m_docList.erase(at);
  pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  if (!pDocument) return;
  CString title;
  wchar_t text[512] = {};
  if (::LoadStringW(nullptr, m_nIDResource, text, 512) > 0) {
    // "window title\ndocument name\n...": the second part.
    const CString all(text);
    // For "Main\nReport\nText" the breaks are at 4 and 11, so Mid(5, 6) gives "Report". Without a
    // second break the rest of the string is taken, and an empty part falls back to the default
    // below.
    const int first = all.Find(L'\n');
    if (first >= 0) {
      const int second = all.Find(L'\n', first + 1);
      title = second >= 0 ? all.Mid(first + 1, second - first - 1) : all.Mid(first + 1);
    }
  }
  if (title.IsEmpty()) title = L"Untitled";
  pDocument->SetTitle(title.GetString());
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible) {
  // A null or empty path means a new document; any other path is refused.
  if (lpszPathName && *lpszPathName) return nullptr;  // no document files

  if (CDocument* document = GetOnlyDocument(); document && !document->GetViews().empty()) {
    // The document open starts afresh in its frame.
    if (!document->OnNewDocument()) return nullptr;
    SetDefaultTitle(document);
    return document;
  }

  CDocument* document = CreateNewDocument();
  if (!document) return nullptr;
  // The frame must not close the document while it is being made.
  const BOOL autoDelete = document->m_bAutoDelete;
  // A frame that fails after its view was attached would empty the view list, and with the flag
  // set the document would delete itself before the delete below.
  document->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(document, nullptr);
  document->m_bAutoDelete = autoDelete;
  if (!frame) {
    delete document;
    return nullptr;
  }
  SetDefaultTitle(document);
  if (!document->OnNewDocument()) {
    frame->DestroyWindow();  // takes the document with its view
    return nullptr;
  }
  CWinThread* thread = AfxGetThread();
  if (!thread) thread = AfxGetApp();
  // A main window already set is kept.
  if (thread && !thread->m_pMainWnd) thread->m_pMainWnd = frame;
  // Comes last, so that the frame is handed a document that already has its title and fresh
  // contents.
  InitialUpdateFrame(frame, document, bMakeVisible);
  return document;
}
