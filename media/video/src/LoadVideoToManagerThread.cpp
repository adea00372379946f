// The video import worker.
#include "media/LoadVideoToManagerThread.h"

namespace THREAD {

CLoadVideoToManagerThread::CLoadVideoToManagerThread(CVideoManagerView* view,
                                                     std::vector<std::wstring>* files)
    : m_pView(view), m_pFiles(files) {}

CLoadVideoToManagerThread::~CLoadVideoToManagerThread() { Stop(); }

DWORD CLoadVideoToManagerThread::Run(LPVOID) { return 0; }
void CLoadVideoToManagerThread::ReportProgress(CProgressDlg*, int) {}
void CLoadVideoToManagerThread::ReportImported(const std::wstring&, const VideoRecord&) {}
void CLoadVideoToManagerThread::ReportLibraryPath(const std::wstring&) {}
void CLoadVideoToManagerThread::ReportDone() {}

}  // namespace THREAD
