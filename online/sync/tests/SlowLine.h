// A slow line before a server, as a home uplink is: every byte a client
// sends reaches the server at a rate of a few kilobytes a second, as it
// comes (a request's headers first, its body trickling after them), and the
// answers come back at once. A client behind it is slow, never silent.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/HttpServer.h"

namespace synctest {

class SlowLine {
 public:
  // The line to 127.0.0.1:upstream, `bytesPerSecond` towards it.
  SlowLine(int upstream, int bytesPerSecond) : upstream_(upstream), rate_(std::max(bytesPerSecond, 20)) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listen_, 16) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~SlowLine() {
    stopping_ = true;
    shutdown(listen_, SHUT_RDWR);
    close(listen_);
    if (acceptor_.joinable()) acceptor_.join();
    {
      std::lock_guard<std::mutex> hold(lock_);
      for (const int fd : sockets_) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& relay : relays_) relay.join();
    for (const int fd : sockets_) close(fd);
  }
  SlowLine(const SlowLine&) = delete;
  SlowLine& operator=(const SlowLine&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Accept() {
    for (;;) {
      const int client = accept(listen_, nullptr, nullptr);
      if (client < 0) return;
      const int server = testkit::LoopbackConnect(upstream_);
      std::lock_guard<std::mutex> hold(lock_);
      if (stopping_ || server < 0) {
        close(client);
        if (server >= 0) close(server);
        if (stopping_) return;
        continue;
      }
      sockets_.push_back(client);
      sockets_.push_back(server);
      relays_.emplace_back([this, client, server] { Relay(client, server, true); });
      relays_.emplace_back([this, client, server] { Relay(server, client, false); });
    }
  }
  // Bytes from `from` to `to` until `from` ends; towards the server a slice
  // a twentieth of a second.
  void Relay(int from, int to, bool slow) {
    const size_t slice = slow ? static_cast<size_t>(rate_ / 20) : 65536;
    std::vector<char> buffer(slice);
    for (;;) {
      const ssize_t got = recv(from, buffer.data(), buffer.size(), 0);
      if (got <= 0) break;
      if (send(to, buffer.data(), static_cast<size_t>(got), MSG_NOSIGNAL) != got) break;
      if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    shutdown(to, SHUT_WR);
  }

  int upstream_;
  int rate_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex lock_;
  std::vector<int> sockets_;
  std::vector<std::thread> relays_;
  std::thread acceptor_;
};

}  // namespace synctest
