#include "testkit/WebDavServer.h"
#include "testkit/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "testkit/TestFolders.h"

namespace testkit {

// A port nobody listens on right now. Another process may still take it
// before the server binds; Launch() then sees the server die and tries again.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  if (port == 0) throw std::runtime_error("no free port");
  return port;
}

namespace {

bool Answers(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// rclone's full path, found before fork() so the child only execs.
std::string Rclone() {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = dirs.substr(start, colon - start) + "/rclone";
    if (colon > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return std::string();
}

}  // namespace

WebDavServer::WebDavServer() : WebDavServer(Options{}) {}

WebDavServer::WebDavServer(Options options) : options_(std::move(options)) {
  if (options_.folder.empty()) {
    own_ = std::make_unique<TempDir>();
    folder_ = own_->path();
  } else {
    folder_ = options_.folder;
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  }
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Launch(FreePort())) return;
  }
  throw std::runtime_error("rclone serve webdav did not start");
}

WebDavServer::~WebDavServer() { Stop(); }

std::string WebDavServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool WebDavServer::Launch(int port) {
  static const std::string rclone = Rclone();
  if (rclone.empty()) throw std::runtime_error("rclone is not installed (scripts/setup.sh installs it)");
  const std::string addr = "127.0.0.1:" + std::to_string(port);
  const std::string log = RunRoot() + "/rclone-" + std::to_string(port) + ".log";
  std::vector<std::string> args = {rclone, "serve", "webdav", folder_, "--addr", addr, "--config", ""};
  if (!options_.user.empty() || !options_.pass.empty()) {
    args.insert(args.end(), {"--user", options_.user, "--pass", options_.pass});
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The server never outlives the test program, even one that crashed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  pid_ = pid;
  port_ = port;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // gone: port taken or no rclone
      pid_ = -1;
      return false;
    }
    if (Answers(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return false;
}

void WebDavServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace testkit
