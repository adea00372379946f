// CDocument: the data that a template's frame and views show. A document
// knows its views; when the last one goes it closes and, unless told
// otherwise (m_bAutoDelete), deletes itself.
#pragma once

#include <vector>

#include "kernel/Kernel.h"
#include "mfc/CmdTarget.h"

class CView;
class CDocTemplate;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  BOOL m_bAutoDelete = TRUE;  // deleted when the last view goes

  CDocument() = default;
  ~CDocument() override;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : L""; }
  const CString& GetPathName() const { return m_strPathName; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  // The views showing the document, oldest first.
  void AddView(CView* pView);
  void RemoveView(CView* pView);
  const std::vector<CView*>& GetViews() const { return m_viewList; }
  // Every view but the sender is told of a change (CView::OnUpdate).
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  // A new, empty document: its contents are cleared and it is unmodified.
  virtual BOOL OnNewDocument();
  virtual void DeleteContents() {}
  // Closes the frames that show the document, then deletes it when it
  // deletes itself.
  virtual void OnCloseDocument();
  // Called after a view came or went; closes the document without views.
  virtual void OnChangedViewList();

 protected:
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  std::vector<CView*> m_viewList;
  BOOL m_bModified = FALSE;

  friend class CDocTemplate;
};
