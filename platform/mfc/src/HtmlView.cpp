#include "mfc/HtmlView.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "kernel/CodePage.h"
#include "kernel/Process.h"
#include "mfc/DC.h"
#include "mfc/WinApp.h"

namespace {

// Wakes the view's thread for the navigations queued from other threads.
const UINT kNavigationDone = ::RegisterWindowMessageW(L"OvelleHtmlViewNavigationDone");

// How long one browser connection may take to send its request.
constexpr int kRequestWaitMs = 5000;
// A request line and headers beyond this are refused.
constexpr size_t kMaxRequest = 16 * 1024;

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

std::string Response(const char* status, const std::string& type, const std::string& body) {
  std::string head = std::string("HTTP/1.1 ") + status + "\r\n";
  head += "Content-Type: " + type + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  return head + body;
}

}  // namespace

// The loopback listener: one thread that accepts the browser's connections
// one at a time, answers each and queues the addresses for the view.
class CHtmlView::Listener {
 public:
  Listener(CHtmlView* view, std::string page) : view_(view), page_(std::move(page)) {}
  ~Listener() { Stop(); }

  bool Start() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
      Close();
      return false;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Stop() {
    if (thread_.joinable()) {
      const char byte = 1;
      while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    Close();
  }

  int Port() const { return port_; }

 private:
  void Close() {
    for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  // Waits for `fd` to be readable; false when the view stops the listener
  // or the wait runs out.
  bool WaitReadable(int fd, int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      const int n = ::poll(fds, 2, timeoutMs);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || (fds[1].revents & (POLLIN | POLLHUP))) return false;
      return true;
    }
  }

  void Run() {
    for (;;) {
      if (!WaitReadable(fd_, -1)) return;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Serve(client);
      ::close(client);
    }
  }

  void Serve(int client) {
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
      if (request.size() > kMaxRequest || !WaitReadable(client, kRequestWaitMs)) return;
      const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    // "GET /path?query HTTP/1.1"
    const std::string line = request.substr(0, request.find("\r\n"));
    const size_t space = line.find(' ');
    const size_t second = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
    const std::string method = line.substr(0, space);
    const std::string target =
        second == std::string::npos ? std::string() : line.substr(space + 1, second - space - 1);
    if ((method != "GET" && method != "HEAD") || target.empty() || target[0] != '/') {
      SendAll(client, Response("400 Bad Request", "text/plain; charset=utf-8", std::string()));
      return;
    }
    // The browser's icon request is no navigation.
    if (target == "/favicon.ico") {
      SendAll(client, Response("404 Not Found", "text/plain; charset=utf-8", std::string()));
      return;
    }
    std::string answer = Response("200 OK", "text/html; charset=utf-8", page_);
    if (method == "HEAD") answer.resize(answer.size() - page_.size());
    SendAll(client, answer);
    ::shutdown(client, SHUT_WR);
    view_->QueueNavigation(
        CString(platform::FromUtf8("http://127.0.0.1:" + std::to_string(port_) + target).c_str()));
  }

  CHtmlView* view_;
  std::string page_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

IMPLEMENT_DYNAMIC(CHtmlView, CView)

BEGIN_MESSAGE_MAP(CHtmlView, CView)
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(kNavigationDone, &CHtmlView::OnNavigationDone)
END_MESSAGE_MAP()

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView() { StopListener(); }

BOOL CHtmlView::Navigate2(LPCTSTR lpszURL, DWORD, LPCTSTR, LPCTSTR, LPVOID, DWORD) {
  const CString url = lpszURL ? lpszURL : L"";
  if (!url.IsEmpty()) {
    const auto started = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(m_hWnd, L"open", url.GetString(), nullptr, nullptr, SW_SHOWNORMAL));
    if (started <= 32) return FALSE;
  }
  QueueNavigation(url);
  return TRUE;
}

CString CHtmlView::GetLoopbackUrl() {
  if (!m_listener) {
    const std::string text = platform::ToUtf8(GetLoopbackPageText().GetString());
    const std::string title = platform::ToUtf8(AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : L"");
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscaped(title) +
                       "</title></head>\n<body><p>" + HtmlEscaped(text) + "</p></body></html>\n";
    auto listener = std::make_unique<Listener>(this, std::move(page));
    if (!listener->Start()) return CString();
    m_listener = std::move(listener);
  }
  CString url;
  url.Format(L"http://127.0.0.1:%d/", m_listener->Port());
  return url;
}

CString CHtmlView::GetLoopbackPageText() const {
  CString text = L"授权完成，请回到 ";
  if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName) text += app->m_pszAppName;
  text += L" 继续发布。";
  return text;
}

void CHtmlView::OnNavigateComplete2(LPCTSTR) {}

void CHtmlView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(255, 255, 255));
}

void CHtmlView::QueueNavigation(const CString& url) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done.push_back(url);
  }
  if (m_hWnd) ::PostMessageW(m_hWnd, kNavigationDone, 0, 0);
}

LRESULT CHtmlView::OnNavigationDone(WPARAM, LPARAM) {
  // One at a time: a handler may run a modal loop in which the rest arrive.
  for (;;) {
    CString url;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_done.empty()) break;
      url = m_done.front();
      m_done.pop_front();
    }
    m_strLocation = url;
    const HWND self = m_hWnd;
    OnNavigateComplete2(url.GetString());
    if (!::IsWindow(self) || m_hWnd != self) break;  // the view went with the handler
  }
  return 0;
}

void CHtmlView::StopListener() {
  if (m_listener) {
    m_listener->Stop();
    m_listener.reset();
  }
}

void CHtmlView::OnDestroy() {
  StopListener();
  CView::OnDestroy();
}
