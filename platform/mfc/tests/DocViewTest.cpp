// Document/view: a single-document template makes the document, the frame
// and its first-pane view from their classes, runs the view's first update
// before the frame shows, gives the view the frame's focus and first look
// at commands, and closing the frame takes the view and the document along.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/Afx.h"
#include "user/TestKit.h"

namespace {

constexpr UINT IDR_DOCFRAME = 301;
constexpr UINT ID_VIEW_ONLY = 40001;
constexpr UINT ID_SHARED = 40002;
constexpr UINT ID_DOC_ONLY = 40003;
constexpr UINT ID_FRAME_ONLY = 40004;

// One resource string holds several parts separated by line breaks. The first becomes the frame's
// title, and the document's title is 画册, as the first test checks.
const ResourceString kDocViewStrings[] = {{IDR_DOCFRAME, L"文档窗口\n画册\n画册"}};

// What the classes made by the template saw.
struct Record {
  std::vector<std::wstring> log;
  // Counts of live objects: constructors add one and destructors take one away, so 0 after closing
  // means that nothing was left behind.
  int documents = 0;
  int views = 0;
  bool viewHiddenAtFirstUpdate = false;
  bool documentAtFirstUpdate = false;
};
// Global because the template builds the objects from their runtime classes, which leaves no way
// to pass them a pointer to a record.
Record g_record;

class CAlbumDoc : public CDocument {
  // Creation by runtime class needs this macro, its IMPLEMENT_DYNCREATE partner and a constructor
  // without arguments.
  DECLARE_DYNCREATE(CAlbumDoc)

 public:
  CAlbumDoc() { ++g_record.documents; }
  ~CAlbumDoc() override { --g_record.documents; }
  BOOL OnNewDocument() override {
    g_record.log.push_back(L"new-document");
    return CDocument::OnNewDocument();
  }
  // ID_SHARED is mapped in the document, the frame and the view, so the logged name tells which of
  // them was asked first.
  afx_msg void OnShared() { g_record.log.push_back(L"doc-shared"); }
  afx_msg void OnDocOnly() { g_record.log.push_back(L"doc-only"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CAlbumDoc, CDocument)
BEGIN_MESSAGE_MAP(CAlbumDoc, CDocument)
  ON_COMMAND(ID_SHARED, &CAlbumDoc::OnShared)
  ON_COMMAND(ID_DOC_ONLY, &CAlbumDoc::OnDocOnly)
END_MESSAGE_MAP()

class CAlbumFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CAlbumFrame)

 public:
  afx_msg void OnShared() { g_record.log.push_back(L"frame-shared"); }
  afx_msg void OnFrameOnly() { g_record.log.push_back(L"frame-only"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CAlbumFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CAlbumFrame, CFrameWnd)
  ON_COMMAND(ID_SHARED, &CAlbumFrame::OnShared)
  ON_COMMAND(ID_FRAME_ONLY, &CAlbumFrame::OnFrameOnly)
END_MESSAGE_MAP()

class CAlbumView : public CView {
  DECLARE_DYNCREATE(CAlbumView)

 public:
  CAlbumView() { ++g_record.views; }
  ~CAlbumView() override { --g_record.views; }
  // The state is recorded before the base class runs its own update. It is the frame's visibility
  // that is tested, since the view sits inside it.
  void OnInitialUpdate() override {
    g_record.log.push_back(L"initial-update");
    g_record.viewHiddenAtFirstUpdate = !::IsWindowVisible(GetParentFrame()->GetSafeHwnd());
    g_record.documentAtFirstUpdate = GetDocument() != nullptr;
    CView::OnInitialUpdate();
  }
  // CView declares OnDraw pure virtual, so the class needs a body to be created at all.
  void OnDraw(CDC*) override {}
  afx_msg void OnViewOnly() { g_record.log.push_back(L"view-only"); }
  afx_msg void OnShared() { g_record.log.push_back(L"view-shared"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CAlbumView, CView)
BEGIN_MESSAGE_MAP(CAlbumView, CView)
  ON_COMMAND(ID_VIEW_ONLY, &CAlbumView::OnViewOnly)
  ON_COMMAND(ID_SHARED, &CAlbumView::OnShared)
END_MESSAGE_MAP()

// What the program saw between the start-up and the end of its loop.
struct Seen {
  // These values are gathered inside InitInstance, because the windows and the document are gone
  // by the time AfxWinMain returns.
  BOOL processed = FALSE;
  CFrameWnd* frame = nullptr;
  bool frameOfClass = false;
  bool viewOfClass = false;
  bool viewIsFirstPane = false;
  bool viewFillsFrame = false;
  bool documentKnowsView = false;
  bool frameVisible = false;
  bool focusOnView = false;
  CString documentTitle;
  CString frameTitle;
  std::vector<std::wstring> commandLog;
};

class CAlbumApp : public CWinApp {
 public:
  Seen seen;

  BOOL InitInstance() override {
    AddDocTemplate(new CSingleDocTemplate(IDR_DOCFRAME, RUNTIME_CLASS(CAlbumDoc), RUNTIME_CLASS(CAlbumFrame),
                                          RUNTIME_CLASS(CAlbumView)));
    // A default CCommandLineInfo asks for a new file, so ProcessShellCommand creates the document,
    // frame and view through the template.
    CCommandLineInfo info;
    seen.processed = ProcessShellCommand(info);
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    if (!seen.processed || !frame) return FALSE;
    seen.frame = frame;
    seen.frameOfClass = frame->IsKindOf(RUNTIME_CLASS(CAlbumFrame));
    CView* view = frame->GetActiveView();
    seen.viewOfClass = view && view->IsKindOf(RUNTIME_CLASS(CAlbumView));
    if (!view) return TRUE;
    seen.viewIsFirstPane = frame->GetDlgItem(AFX_IDW_PANE_FIRST) == view;
    CRect client, pane;
    frame->GetClientRect(&client);
    view->GetWindowRect(&pane);
    // The client rectangle is in client coordinates and the pane's in screen coordinates, so the
    // sizes can be compared but not the corners.
    seen.viewFillsFrame = pane.Width() == client.Width() && pane.Height() == client.Height();
    CDocument* document = view->GetDocument();
    seen.documentKnowsView = document && frame->GetActiveDocument() == document &&
                             document->GetViews().size() == 1 && document->GetViews()[0] == view;
    if (document) seen.documentTitle = document->GetTitle();
    frame->GetWindowText(seen.frameTitle);
    seen.frameVisible = frame->IsWindowVisible() != FALSE;
    // The focus is given to the frame on purpose: the next line checks that the frame passed it on
    // to its view.
    frame->SetFocus();
    seen.focusOnView = CWnd::GetFocus() == view;

    // Each command reaches the first of view, document, frame that has it.
    g_record.log.clear();
    // SendMessage returns after the handler has run, so the log is complete when it is copied.
    // ID_DOC_ONLY, for example, is not in the view's map and goes on to the document.
    for (UINT id : {ID_VIEW_ONLY, ID_SHARED, ID_DOC_ONLY, ID_FRAME_ONLY}) frame->SendMessage(WM_COMMAND, id);
    seen.commandLog = g_record.log;
    // Posted, not sent: the close waits until InitInstance has returned TRUE and the message loop
    // runs, and it then ends that loop.
    frame->PostMessage(WM_CLOSE);
    return TRUE;
  }
};

TEST(DocViewTest, NewDocumentMakesFrameAndViewAndClosingTakesThemAlong) {
  platform::user::test::EnsureApplication();
  platform::RegisterProgramStrings(kDocViewStrings, 1);
  g_record = Record{};
  // The application object must exist before AfxWinMain, which finds it without being passed it.
  CAlbumApp app;
  char a0[] = "Album";
  char* argv[] = {a0, nullptr};
  EXPECT_EQ(AfxWinMain(1, argv), 0);

  const Seen& seen = app.seen;
  EXPECT_TRUE(seen.processed);
  EXPECT_TRUE(seen.frameOfClass);
  EXPECT_TRUE(seen.viewOfClass);
  EXPECT_TRUE(seen.viewIsFirstPane);
  EXPECT_TRUE(seen.viewFillsFrame);
  EXPECT_TRUE(seen.documentKnowsView);
  EXPECT_EQ(seen.frameTitle, CString(L"文档窗口"));
  EXPECT_EQ(seen.documentTitle, CString(L"画册"));
  EXPECT_TRUE(g_record.viewHiddenAtFirstUpdate);
  EXPECT_TRUE(g_record.documentAtFirstUpdate);
  EXPECT_TRUE(seen.frameVisible);
  EXPECT_TRUE(seen.focusOnView);
  const std::vector<std::wstring> routed = {L"view-only", L"view-shared", L"doc-only", L"frame-only"};
  EXPECT_EQ(seen.commandLog, routed);
  // The frame's close ended the loop and took the view and the document.
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(g_record.views, 0);
  EXPECT_EQ(g_record.documents, 0);
}

TEST(DocViewTest, StartUpOrderAndNothingToDo) {
  platform::user::test::EnsureApplication();
  platform::RegisterProgramStrings(kDocViewStrings, 1);
  g_record = Record{};
  {
    // The inner scope destroys this application before `bare` is constructed below.
    CWinApp app;
    app.AddDocTemplate(new CSingleDocTemplate(IDR_DOCFRAME, RUNTIME_CLASS(CAlbumDoc), RUNTIME_CLASS(CAlbumFrame),
                                              RUNTIME_CLASS(CAlbumView)));
    CCommandLineInfo nothing;
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    // Having nothing to do counts as success, and no document is made.
    EXPECT_TRUE(app.ProcessShellCommand(nothing));
    EXPECT_EQ(g_record.documents, 0);
    CCommandLineInfo open;
    open.m_nShellCommand = CCommandLineInfo::FileOpen;
    open.m_strFileName = L"album.doc";
    // Opening the named file fails here, and the count shows that no document stays behind.
    EXPECT_FALSE(app.ProcessShellCommand(open));
    EXPECT_EQ(g_record.documents, 0);

    CCommandLineInfo fresh;
    ASSERT_TRUE(app.ProcessShellCommand(fresh));
    // The document starts empty before the frame shows and the view is updated.
    const std::vector<std::wstring> order = {L"new-document", L"initial-update"};
    // The whole log is compared, so it also shows that the two earlier commands created no
    // document.
    EXPECT_EQ(g_record.log, order);
    // The handle is saved first, so that IsWindow can still be asked about it after the frame is
    // destroyed.
    HWND frame = app.m_pMainWnd->GetSafeHwnd();
    app.m_pMainWnd->DestroyWindow();
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(g_record.views, 0);
    EXPECT_EQ(g_record.documents, 0);
    // Works off whatever the destruction left in the queue while the application still exists.
    platform::user::test::RunUntilIdle();
  }
  // An application without templates makes nothing for a new document.
  CWinApp bare;
  CCommandLineInfo fresh;
  EXPECT_FALSE(bare.ProcessShellCommand(fresh));
  EXPECT_EQ(bare.m_pMainWnd, nullptr);
}

}  // namespace
