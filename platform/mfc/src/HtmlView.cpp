#include "mfc/HtmlView.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/CodePage.h"
#include "kernel/Process.h"
#include "mfc/DC.h"
#include "mfc/WinApp.h"

namespace {

// Wakes the view's thread for the navigations queued from other threads.
const UINT kNavigationDone = ::RegisterWindowMessageW(L"OvelleHtmlViewNavigationDone");

// How long one browser connection may take to send its request; the others
// are served meanwhile.
constexpr int kRequestWaitMs = 5000;
// A request line and headers beyond this are refused.
constexpr size_t kMaxRequest = 16 * 1024;
// Connections waiting for their request at once; a further one takes the
// place of the oldest.
constexpr size_t kMaxWaiting = 32;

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

std::string Page(const std::string& title, const std::string& text) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscaped(title) +
         "</title></head>\n<body><p>" + HtmlEscaped(text) + "</p></body></html>\n";
}

// The connections are non-blocking; an answer this small fits the socket's
// buffer, and a peer that takes none of it loses it.
void SendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

std::string Response(const char* status, const std::string& type, const std::string& body, bool withBody = true) {
  std::string head = std::string("HTTP/1.1 ") + status + "\r\n";
  head += "Content-Type: " + type + "\r\n";
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  return withBody ? head + body : head;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The values of every header named `name` (lower case) in the request head.
std::vector<std::string> HeaderValues(const std::string& head, const std::string& name) {
  std::vector<std::string> values;
  for (size_t line = head.find("\r\n"); line != std::string::npos && line + 2 < head.size();) {
    const size_t start = line + 2;
    const size_t end = head.find("\r\n", start);
    const std::string field = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t colon = field.find(':');
    if (colon != std::string::npos && Lower(Trimmed(field.substr(0, colon))) == name) {
      values.push_back(Trimmed(field.substr(colon + 1)));
    }
    line = end;
  }
  return values;
}

// The decoded values of every `name` parameter in the query of `target`.
std::vector<std::string> QueryValues(const std::string& target, const std::string& name) {
  std::vector<std::string> values;
  const size_t question = target.find('?');
  if (question == std::string::npos) return values;
  const std::string query = target.substr(question + 1, target.find('#') - question - 1);
  for (size_t pos = 0; pos <= query.size();) {
    size_t amp = query.find('&', pos);
    if (amp == std::string::npos) amp = query.size();
    const std::string pair = query.substr(pos, amp - pos);
    const size_t equals = pair.find('=');
    if (PercentDecoded(pair.substr(0, equals)) == name) {
      values.push_back(equals == std::string::npos ? std::string() : PercentDecoded(pair.substr(equals + 1)));
    }
    pos = amp + 1;
  }
  return values;
}

}  // namespace

// The loopback listener: one thread that serves the browser's connections
// side by side (a browser may open one ahead and leave it silent), answers
// each and queues the addresses it takes for the view. It takes the browser
// back only at its own address (the Host the browser names) and, once the
// view names a return key, only with that key's value in the query; any
// other request gets the refusal page and listening goes on.
class CHtmlView::Listener {
 public:
  Listener(CHtmlView* view, std::string page, std::string refusal)
      : view_(view), page_(std::move(page)), refusal_(std::move(refusal)) {}
  ~Listener() { Stop(); }

  bool Start() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd_, 16) != 0 ||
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

  void SetReturnKey(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(keyMutex_);
    keyName_ = name;
    keyValue_ = value;
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Connection {
    int fd;
    Clock::time_point deadline;
    std::string request;
  };

  void Close() {
    for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  void Run() {
    std::deque<Connection> waiting;  // oldest first
    for (;;) {
      std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
      int timeoutMs = -1;
      const Clock::time_point now = Clock::now();
      for (const Connection& c : waiting) {
        fds.push_back({c.fd, POLLIN, 0});
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
        const int ms = static_cast<int>(std::max<long long>(0, left)) + 1;
        if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
      }
      const int n = ::poll(fds.data(), fds.size(), timeoutMs);
      if (n < 0 && errno != EINTR) break;
      if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP))) break;  // the view stops the listener

      // Read what the waiting connections sent; a finished request is answered.
      std::deque<Connection> still;
      const Clock::time_point after = Clock::now();
      for (size_t i = 0; i < waiting.size(); ++i) {
        Connection& c = waiting[i];
        bool done = false;
        if (n > 0 && fds[i + 2].revents) done = Receive(c);
        if (!done && after >= c.deadline) done = true;  // too slow: dropped without an answer
        if (done) {
          ::close(c.fd);
        } else {
          still.push_back(std::move(c));
        }
      }
      waiting.swap(still);

      if (n > 0 && (fds[1].revents & POLLIN)) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
          if (waiting.size() >= kMaxWaiting) {
            ::close(waiting.front().fd);
            waiting.pop_front();
          }
          waiting.push_back({client, Clock::now() + std::chrono::milliseconds(kRequestWaitMs), std::string()});
        }
      }
    }
    for (const Connection& c : waiting) ::close(c.fd);
  }

  // Takes what the connection has; true once it is finished with (answered,
  // closed by the peer or too long).
  bool Receive(Connection& c) {
    char buffer[2048];
    for (;;) {
      const ssize_t n = ::recv(c.fd, buffer, sizeof(buffer), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (n <= 0) return true;
      c.request.append(buffer, static_cast<size_t>(n));
      if (c.request.find("\r\n\r\n") != std::string::npos) {
        Answer(c.fd, c.request.substr(0, c.request.find("\r\n\r\n") + 2));
        return true;
      }
      if (c.request.size() > kMaxRequest) return true;
    }
  }

  bool OwnHost(const std::string& head) const {
    const std::vector<std::string> hosts = HeaderValues(head, "host");
    if (hosts.size() != 1) return false;
    const std::string host = Lower(hosts[0]);
    const std::string port = ":" + std::to_string(port_);
    return host == "127.0.0.1" + port || host == "localhost" + port;
  }

  bool CarriesKey(const std::string& target) {
    std::string name, value;
    {
      std::lock_guard<std::mutex> lock(keyMutex_);
      name = keyName_;
      value = keyValue_;
    }
    if (name.empty()) return true;  // the view takes any return
    if (value.empty()) return false;  // none expected yet
    const std::vector<std::string> values = QueryValues(target, name);
    return !values.empty() && std::all_of(values.begin(), values.end(), [&](const std::string& v) { return v == value; });
  }

  // `head`: the request line and headers, each line ended by CR LF.
  void Answer(int client, const std::string& head) {
    const std::string html = "text/html; charset=utf-8";
    // "GET /path?query HTTP/1.1"
    const std::string line = head.substr(0, head.find("\r\n"));
    const size_t space = line.find(' ');
    const size_t second = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
    const std::string method = line.substr(0, space);
    const std::string target =
        second == std::string::npos ? std::string() : line.substr(space + 1, second - space - 1);
    const bool withBody = method != "HEAD";
    if ((method != "GET" && method != "HEAD") || target.empty() || target[0] != '/' ||
        line.compare(second + 1, 5, "HTTP/") != 0) {
      SendAll(client, Response("400 Bad Request", html, refusal_));
      return;
    }
    if (!OwnHost(head)) {
      SendAll(client, Response("403 Forbidden", html, refusal_, withBody));
      return;
    }
    // The browser's icon request is no navigation.
    if (target == "/favicon.ico") {
      SendAll(client, Response("404 Not Found", "text/plain; charset=utf-8", std::string(), withBody));
      return;
    }
    if (!CarriesKey(target)) {
      SendAll(client, Response("403 Forbidden", html, refusal_, withBody));
      return;
    }
    SendAll(client, Response("200 OK", html, page_, withBody));
    ::shutdown(client, SHUT_WR);
    view_->QueueNavigation(
        CString(platform::FromUtf8("http://127.0.0.1:" + std::to_string(port_) + target).c_str()));
  }

  CHtmlView* view_;
  std::string page_;
  std::string refusal_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::mutex keyMutex_;
  std::string keyName_, keyValue_;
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
    const std::string title = platform::ToUtf8(AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : L"");
    auto listener = std::make_unique<Listener>(this, Page(title, platform::ToUtf8(GetLoopbackPageText().GetString())),
                                               Page(title, platform::ToUtf8(GetLoopbackRefusalText().GetString())));
    if (!listener->Start()) return CString();
    listener->SetReturnKey(m_returnKeyName, m_returnKeyValue);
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

CString CHtmlView::GetLoopbackRefusalText() const {
  CString app;
  if (CWinApp* winApp = AfxGetApp(); winApp && winApp->m_pszAppName) app = winApp->m_pszAppName;
  return L"这不是 " + app + L" 正在等待的授权返回，已忽略。请回到 " + app + L" 重新打开授权页面。";
}

void CHtmlView::SetLoopbackReturnKey(const CString& name, const CString& value) {
  m_returnKeyName = platform::ToUtf8(name.GetString());
  m_returnKeyValue = platform::ToUtf8(value.GetString());
  if (m_listener) m_listener->SetReturnKey(m_returnKeyName, m_returnKeyValue);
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
