// A WebDAV server for tests: `rclone serve webdav` run as a child process on
// 127.0.0.1 at a free port, serving one folder. The constructor returns once
// the server answers; the destructor kills and reaps it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace testkit {

class TempDir;

class WebDavServer {
 public:
  struct Options {
    std::string folder;  // the folder served; empty: a fresh temporary folder
    std::string user;    // with user and pass set, requests must sign in (Basic)
    std::string pass;
  };

  WebDavServer();
  explicit WebDavServer(Options options);
  ~WebDavServer();
  WebDavServer(const WebDavServer&) = delete;
  WebDavServer& operator=(const WebDavServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" (no trailing '/').
  std::string Url() const;
  // The folder served (native path, no trailing '/').
  const std::string& Folder() const { return folder_; }
  // Kills the server now (a server that went away); the folder stays.
  void Stop();

 private:
  bool Launch(int port);

  Options options_;
  std::unique_ptr<TempDir> own_;
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace testkit
