// A WebDAV server for tests, run as a child process on 127.0.0.1 at a free
// port, serving one folder: `rclone serve webdav`, Apache httpd (mod_dav_fs
// with its lock database), nginx (with its dav-ext module's locks) or
// lighttpd (mod_webdav, its locks in its SQLite file) or sabre/dav (its
// plain file-system tree, its Locks plugin with the File backend and Basic
// sign-in, under `php -S`), each from a configuration (sabre/dav's: a server
// script of its own) generated in a temporary folder. The constructor
// returns once the server answers; the destructor kills and reaps it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testkit {

class TempDir;

class WebDavServer {
 public:
  enum class Kind { kRclone, kApache, kNginx, kLighttpd, kSabre };

  struct Options {
    std::string folder;  // the folder served; empty: a fresh temporary folder
    std::string user;    // with user and pass set, requests must sign in (Basic)
    std::string pass;
    Kind kind = Kind::kRclone;
    int port = 0;        // the port to listen on; 0: a free one
  };

  WebDavServer();
  explicit WebDavServer(Options options);
  ~WebDavServer();
  WebDavServer(const WebDavServer&) = delete;
  WebDavServer& operator=(const WebDavServer&) = delete;

  // Why a server of this kind cannot run here (its program or module is not
  // installed; scripts/setup.sh installs them), or "" when it can.
  static std::string Missing(Kind kind);
  static const char* Name(Kind kind);

  int Port() const { return port_; }
  // "http://127.0.0.1:<port>" (no trailing '/').
  std::string Url() const;
  // The folder served (native path, no trailing '/').
  const std::string& Folder() const { return folder_; }
  Kind kind() const { return options_.kind; }
  // Gives what the test itself wrote into the served folder to the user the
  // server runs as (Apache, nginx and lighttpd, started by root, serve as www-data), so
  // that the server may replace and remove it.
  void Adopt() const;
  // Kills the server now (a server that went away); the folder stays.
  void Stop();

 private:
  bool Launch(int port);
  // Writes the server's configuration for the port; its command line.
  std::vector<std::string> Configure(int port);

  Options options_;
  std::unique_ptr<TempDir> own_;
  std::unique_ptr<TempDir> conf_;  // configuration, password file, locks, logs
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace testkit
