/*
 * Runs a small HTTP/1.1 server on a loopback port, with two plain socket helpers for talking to
 * such a port. An acceptor thread starts one thread per connection; that thread reads a request,
 * records it, chooses a response and sends it with the faults the response asks for, such as a
 * cut, a trickle or a stall. Routes, handlers, the request record and the list of open sockets are
 * shared under mu_. Stop wakes and joins all these threads, and must have finished before the
 * listening socket is closed.
 */
#include "testkit/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testkit {

namespace {

// send may take just part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a peer that has gone into a false result instead of a SIGPIPE that would end the process.
bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

// Names are stored in lower case, so the lookup ignores case. A missing header and an empty one
// both give an empty string.
std::string HttpServer::Request::Header(const std::string& name) const {
  const auto it = headers.find(Lower(name));
  return it == headers.end() ? std::string() : it->second;
}

HttpServer::HttpServer() {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0) throw std::runtime_error("socket");
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 64) != 0 ||
      getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(listen_);
    throw std::runtime_error("bind");
  }
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpServer::~HttpServer() {
  Stop();
  close(listen_);
}

std::string HttpServer::Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HttpServer::Serve(const std::string& path, Response response) {
  std::lock_guard<std::mutex> lock(mu_);
  routes_[path] = std::move(response);
}

void HttpServer::ServeWith(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  handlers_[path] = std::move(handler);
}

void HttpServer::ServeOthers(Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  others_ = std::move(handler);
}

std::vector<HttpServer::Request> HttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

// The order matters: the flag is set first, then waiting threads are woken, then the acceptor is
// joined so that no new thread can appear, and last the connection threads are joined.
void HttpServer::Stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (stopping_) return;
    stopping_ = true;
    // This ends a blocked recv or send. The descriptor itself is closed by its own connection
    // thread.
    for (int fd : connections_) shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  shutdown(listen_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The threads are taken out under the lock but joined without it, since each needs mu_ to
    // finish.
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

void HttpServer::AcceptLoop() {
  for (;;) {
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    std::lock_guard<std::mutex> lock(mu_);
    // A connection accepted after Stop went through the list would never be shut down there, so it
    // is dropped here.
    if (stopping_) {
      close(fd);
      return;
    }
    connections_.push_back(fd);
    threads_.emplace_back([this, fd] { HandleConnection(fd); });
  }
}

void HttpServer::HandleConnection(int fd) {
  // One request per connection.
  std::string head;
  char chunk[4096];
  // The head may arrive in pieces; reading stops at the blank line or once 1 MiB has come in
  // without one.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < (1u << 20)) {
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    head.append(chunk, static_cast<size_t>(got));
  }
  Request request;
  Response response;
  bool parsed = false;
  const size_t end = head.find("\r\n\r\n");
  if (end != std::string::npos) {
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    const size_t b = first.find(' ', a + 1);
    if (a != std::string::npos && b != std::string::npos) {
      // For "GET /a?x=1 HTTP/1.1" the spaces are at a = 3 and b = 10, so path is "/a?x=1" and
      // query is "x=1". The path keeps its query.
      parsed = true;
      request.method = first.substr(0, a);
      request.path = first.substr(a + 1, b - a - 1);
      const size_t mark = request.path.find('?');
      if (mark != std::string::npos) request.query = request.path.substr(mark + 1);
      size_t pos = lineEnd + 2;
      while (pos < end) {
        lineEnd = head.find("\r\n", pos);
        const std::string line = head.substr(pos, lineEnd - pos);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
          size_t v = colon + 1;
          while (v < line.size() && line[v] == ' ') ++v;
          // A header sent twice keeps its last value.
          request.headers[Lower(line.substr(0, colon))] = line.substr(v);
        }
        pos = lineEnd + 2;
      }
    }
  }
  if (parsed) {
    // The body: what came with the head, then the rest of Content-Length.
    const std::string length = request.Header("content-length");
    const size_t want = length.empty() ? 0 : static_cast<size_t>(std::strtoull(length.c_str(), nullptr, 10));
    request.body = head.substr(end + 4);
    // A client that waits for leave to send its body gets it at once.
    if (request.body.size() < want && Lower(request.Header("expect")) == "100-continue") {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      SendAll(fd, kContinue, sizeof kContinue - 1);
    }
    // A body announced as 64 MiB or more is not read beyond what came with the head.
    while (request.body.size() < want && want < (size_t{64} << 20)) {
      const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      request.body.append(chunk, static_cast<size_t>(got));
    }
    if (request.body.size() > want) request.body.resize(want);
  }
  if (parsed) {
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back(request);
      // Fixed routes match the path with its query and win over handlers, which match the part
      // before '?'.
      const auto it = routes_.find(request.path);
      const auto by = handlers_.find(request.path.substr(0, request.path.find('?')));
      if (it != routes_.end()) {
        response = it->second;
      } else if (by != handlers_.end()) {
        handler = by->second;
      } else if (others_) {
        handler = others_;
      } else {
        response.status = 404;
        response.body = "not found";
      }
    }
    // Called without mu_, so a handler may itself use Serve or Requests, and a slow one does not
    // hold up other connections.
    if (handler) response = handler(request);
  }
  if (parsed) {
    // The announced length ignores cutAfter, which is how a broken transfer is made: a body of
    // 1000 bytes with repeat 3 and cutAfter 1500 announces 3000, then sends 1000 and 500.
    const uint64_t total = static_cast<uint64_t>(response.body.size()) * response.repeat;
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    for (const auto& h : response.headers) out += h.first + ": " + h.second + "\r\n";
    if (response.withLength) out += "Content-Length: " + std::to_string(total) + "\r\n";
    out += "Connection: close\r\n\r\n";
    bool ok = SendAll(fd, out.data(), out.size());
    uint64_t left = response.cutAfter >= 0 ? std::min<uint64_t>(total, static_cast<uint64_t>(response.cutAfter))
                                           : total;
    // Sends one byte per interval, starting the body again at its end. The wait is on stopped_, so
    // Stop does not have to sit out the interval.
    for (uint64_t at = 0; ok && left > 0 && response.trickleMs > 0 && !response.body.empty(); ++at, --left) {
      ok = SendAll(fd, response.body.data() + at % response.body.size(), 1);
      std::unique_lock<std::mutex> lock(mu_);
      if (stopped_.wait_for(lock, std::chrono::milliseconds(response.trickleMs), [this] { return stopping_; })) {
        ok = false;
      }
    }
    while (ok && left > 0 && !response.body.empty()) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, response.body.size()));
      ok = SendAll(fd, response.body.data(), n);
      left -= n;
    }
    if (ok && response.stall) {
      std::unique_lock<std::mutex> lock(mu_);
      // Keeps the connection open and silent after the body until Stop.
      stopped_.wait(lock, [this] { return stopping_; });
    }
  }
  // Removal and close share one lock, so Stop cannot shut down a descriptor number that has
  // already been reused.
  std::lock_guard<std::mutex> lock(mu_);
  connections_.erase(std::remove(connections_.begin(), connections_.end(), fd), connections_.end());
  close(fd);
}

int LoopbackConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads until the other end closes, so it suits answers sent with "Connection: close". A failed
// connect gives an empty string.
std::string LoopbackExchange(int port, const std::string& request) {
  const int fd = LoopbackConnect(port);
  if (fd < 0) return std::string();
  std::string answer;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return answer;
}

}  // namespace testkit
