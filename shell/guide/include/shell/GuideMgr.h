// CGuideMgr: runs one first-use guide. It lays a half-dark matte over the
// main window and runs the guide box modally over it; the box shows the
// steps of one page from "guide.xml". The main frame runs one on its stack
// for each guide request: Init(page), then Run(), which ends with Cleanup().
#pragma once

class CDlgMatteWnd;
class CGuideBox;

class CGuideMgr {
 public:
  CGuideMgr();
  virtual ~CGuideMgr();  // Cleanup

  // Makes the matte (hidden, over the main window's screen rectangle) and the
  // guide box with the steps of the page.
  void Init(int page);
  // Delivers what waits in the queue; when the page has steps, shows the
  // matte and runs the box modally; then Cleanup. A page without steps shows
  // nothing.
  void Run();
  // Destroys and deletes the box and the matte, each when it exists.
  void Cleanup();

  CDlgMatteWnd* m_pMatteWnd = nullptr;  // owned
  CGuideBox* m_pGuideBox = nullptr;     // owned
};
