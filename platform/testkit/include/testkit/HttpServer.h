// A recording HTTP server for tests: it listens on 127.0.0.1 on a free
// port, in a thread, notes each request (method, path, headers, body) and
// answers with the canned response set for its path, or with what the
// handler set for its path makes of it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

class HttpServer {
 public:
  struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    uint64_t repeat = 1;         // the body is sent this many times over
    bool withLength = true;      // a Content-Length header; without, the close ends the body
    int64_t cutAfter = -1;       // when >= 0: only this many body bytes, then the connection drops
    bool stall = false;          // after the bytes sent, silence until the server stops
    int trickleMs = 0;           // when > 0: the body goes a byte at a time, this many ms apart
  };
  struct Request {
    std::string method;
    std::string path;                            // as sent, query included
    std::string query;                           // the text after '?' ("" when none)
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;                            // Content-Length bytes
    std::string Header(const std::string& name) const;
  };

  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>".
  std::string Root() const;
  using Handler = std::function<Response(const Request&)>;

  // The response for a path ("/a/b.xml"); unknown paths get a 404.
  void Serve(const std::string& path, Response response);
  // A handler for a path without its query ("/oauth/token"), called on the
  // server's thread for each request a canned response does not answer.
  void ServeWith(const std::string& path, Handler handler);
  // A handler for every request that neither a canned response nor a
  // path's handler answers (a proxy in front of another server).
  void ServeOthers(Handler handler);
  // The requests so far, oldest first.
  std::vector<Request> Requests() const;
  // Stops answering: stalled responses end and every connection closes.
  void Stop();

 private:
  void AcceptLoop();
  void HandleConnection(int fd);

  int listen_ = -1;
  int port_ = 0;
  mutable std::mutex mu_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::map<std::string, Response> routes_;
  std::map<std::string, Handler> handlers_;
  Handler others_;
  std::vector<Request> requests_;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// A port on 127.0.0.1 that nothing listens on right now (bound once, then let
// go; another process may take it before the caller does).
int FreePort();

// One HTTP exchange with 127.0.0.1:port, as a browser makes it: the request
// sent, then everything read until the other side closes; "" when the
// connection failed.
std::string LoopbackExchange(int port, const std::string& request);

// A connection to 127.0.0.1:port, opened and left to the caller (who closes
// the descriptor), as a browser opens one ahead of its request; -1 when it
// failed.
int LoopbackConnect(int port);

}  // namespace testkit
