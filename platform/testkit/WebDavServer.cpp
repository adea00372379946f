/*
 * Runs one of five real WebDAV servers on a loopback port, serving a given folder or a temporary
 * one. The constructor checks that the programs are installed, hands the folder to the serving
 * user where needed, and calls Launch until a server answers. Launch has Configure write the
 * settings for that port and return the command line, then forks and waits for a connection to
 * succeed. pid_ is the state that Launch and Stop share: it is positive while there is a child to
 * end and reap, and -1 once it is gone.
 */
#include "testkit/WebDavServer.h"
#include "testkit/HttpServer.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <fcntl.h>
#include <pwd.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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
  // Binding to port 0 lets the kernel choose, and getsockname() tells which port it chose. The
  // socket is closed before the failure is thrown, so no path leaks it.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  if (port == 0) throw std::runtime_error("no free port");
  return port;
}

namespace {

// A completed connection is enough; no HTTP request is sent, so this shows that the port is
// listening, not that WebDAV works.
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

// A program's full path, found before fork() so the child only execs. The
// servers' programs lie in sbin, which a user's PATH may lack.
std::string Program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path && *path ? path : "/usr/local/bin:/usr/bin:/bin") + ":/usr/sbin:/sbin";
  size_t start = 0;
  // Walks the colon-separated list, taking its end as a last colon. In "/a::/b" the entries start
  // at 0, 3 and 4; the one at 3 is empty and is skipped rather than read as the current folder.
  // The sbin folders come last, so PATH wins.
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string candidate = dirs.substr(start, colon - start) + "/" + name;
    if (colon > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = colon + 1;
  }
  return std::string();
}

// Missing() probes these paths and Configure() writes them into the servers' settings, so a change
// here reaches both.
constexpr const char* kApacheModules = "/usr/lib/apache2/modules";
constexpr const char* kNginxDavModule = "/usr/lib/nginx/modules/ngx_http_dav_ext_module.so";
constexpr const char* kLighttpdModules = "/usr/lib/lighttpd";
constexpr const char* kSabreLibrary = "/usr/share/php/Sabre/autoload.php";

const char* ProgramName(WebDavServer::Kind kind) {
  switch (kind) {
    case WebDavServer::Kind::kApache: return "apache2";
    case WebDavServer::Kind::kNginx: return "nginx";
    case WebDavServer::Kind::kLighttpd: return "lighttpd";
    case WebDavServer::Kind::kSabre: return "php";
    default: return "rclone";
  }
}

// Apache, nginx and lighttpd run as a user of their own when root starts
// them; rclone and PHP's server run as the test.
bool SwitchesUser(WebDavServer::Kind kind) {
  // Written as exclusions: a new kind counts as switching unless it is named here.
  return kind != WebDavServer::Kind::kRclone && kind != WebDavServer::Kind::kSabre;
}

// Started by root, Apache, nginx and lighttpd hand their requests to www-data: the
// folders they write must be its own.
struct ServingUser {
  bool switches = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Looked up once per process. Without root, or without a www-data account, switches stays false:
// GiveToServer then does nothing and Configure leaves out the user lines.
const ServingUser& Serving() {
  static const ServingUser user = [] {
    ServingUser u;
    if (geteuid() != 0) return u;
    if (const passwd* pw = getpwnam("www-data")) {
      u.switches = true;
      u.uid = pw->pw_uid;
      u.gid = pw->pw_gid;
    }
    return u;
  }();
  return user;
}

// Everything under (and including) path given to the serving user; the
// folders above it inside the run's tree opened for it to pass through.
void GiveToServer(const std::string& path) {
  const ServingUser& user = Serving();
  if (!user.switches) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  // lchown() changes a link itself, so a link inside the folder does not hand over a target
  // elsewhere.
  if (lchown(path.c_str(), user.uid, user.gid) != 0) throw std::runtime_error("cannot give " + path + " to www-data");
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (lchown(it->path().c_str(), user.uid, user.gid) != 0) throw std::runtime_error("cannot give a file to www-data");
  }
  const std::string& root = RunRoot();
  // With a run root of /r and a path of /r/a/b, this opens /r/a and /r, then stops at / because it
  // is shorter than the root. Folders outside the run's tree are left as they are. The bit added
  // lets others pass through a folder, not list it.
  for (fs::path up = fs::path(path).parent_path(); up.string().size() >= root.size() && up.string().compare(0, root.size(), root) == 0;
       up = up.parent_path()) {
    fs::permissions(up, fs::perms::others_exec, fs::perm_options::add, ec);
    if (up == up.parent_path()) break;
  }
}

// A password file line for Basic sign-in, the password hashed as both
// servers read it (crypt, SHA-512).
std::string PasswordLine(const std::string& user, const std::string& pass) {
  // 64 characters, so the remainder below picks each with equal chance. "$6$" is what selects
  // SHA-512 in crypt.
  static const char kSalt[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789./";
  std::random_device device;
  std::string setting = "$6$";
  for (int i = 0; i < 16; ++i) setting += kSalt[device() % 64];
  crypt_data data = {};
  const char* hash = crypt_r(pass.c_str(), setting.c_str(), &data);
  // crypt_r() reports failure by a null result or by text starting with '*', depending on the
  // library.
  if (!hash || hash[0] == '*') throw std::runtime_error("cannot hash the test's password");
  return user + ":" + hash + "\n";
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The flush brings a write error out here; left to the stream's destructor it would go
  // unnoticed.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

WebDavServer::WebDavServer() : WebDavServer(Options{}) {}

const char* WebDavServer::Name(Kind kind) {
  switch (kind) {
    case Kind::kApache: return "Apache httpd";
    case Kind::kNginx: return "nginx";
    case Kind::kLighttpd: return "lighttpd";
    case Kind::kSabre: return "sabre/dav";
    default: return "rclone serve webdav";
  }
}

// Names the first thing lacking, or returns an empty string when this kind can run. The
// constructor throws the same text.
std::string WebDavServer::Missing(Kind kind) {
  const std::string name = ProgramName(kind);
  if (Program(name).empty()) return name + " is not installed (scripts/setup.sh installs it)";
  if (kind == Kind::kApache &&
      access((std::string(kApacheModules) + "/mod_dav_fs.so").c_str(), R_OK) != 0)
    return "Apache's mod_dav_fs is not installed (scripts/setup.sh installs apache2)";
  if (kind == Kind::kNginx && access(kNginxDavModule, R_OK) != 0)
    return "nginx's dav-ext module is not installed (scripts/setup.sh installs libnginx-mod-http-dav-ext)";
  if (kind == Kind::kLighttpd && access((std::string(kLighttpdModules) + "/mod_webdav.so").c_str(), R_OK) != 0)
    return "lighttpd's mod_webdav is not installed (scripts/setup.sh installs lighttpd-mod-webdav)";
  if (kind == Kind::kSabre && access(kSabreLibrary, R_OK) != 0)
    return "sabre/dav is not installed (scripts/setup.sh installs php-sabre-dav)";
  return std::string();
}

WebDavServer::WebDavServer(Options options) : options_(std::move(options)) {
  const std::string missing = Missing(options_.kind);
  if (!missing.empty()) throw std::runtime_error(missing);
  if (options_.folder.empty()) {
    own_ = std::make_unique<TempDir>();
    folder_ = own_->path();
  } else {
    // "/srv/d//" becomes "/srv/d", while "/" alone is kept.
    folder_ = options_.folder;
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  }
  // rclone takes its settings on the command line, so conf_ stays null for it; the log paths here
  // and in Launch test for that.
  if (options_.kind != Kind::kRclone) conf_ = std::make_unique<TempDir>();
  // Done before the first launch, so the server can write to the folder from its first request.
  if (SwitchesUser(options_.kind)) GiveToServer(folder_);
  // Without a fixed port, each attempt draws a new one, which gets past a port lost to another
  // process. A fixed port is tried again as it is.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Launch(options_.port > 0 ? options_.port : FreePort())) return;
  }
  throw std::runtime_error(std::string(Name(options_.kind)) + " did not start (its log: " +
                           (conf_ ? conf_->path() : RunRoot()) + ")");
}

// Members are destroyed after this body, so the temporary folders outlast the server that uses
// them.
WebDavServer::~WebDavServer() { Stop(); }

std::string WebDavServer::Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Hands over files that were put into the folder after the constructor did so; they belong to the
// test until then.
void WebDavServer::Adopt() const {
  if (SwitchesUser(options_.kind)) GiveToServer(folder_);
}

// Writes the settings for one port and returns the arguments to run. The first is a full path,
// since execv() does not search PATH. It runs again for each attempt because the port is part of
// the settings.
std::vector<std::string> WebDavServer::Configure(int port) {
  const std::string addr = "127.0.0.1:" + std::to_string(port);
  // Either a name or a password alone turns sign-in on.
  const bool signIn = !options_.user.empty() || !options_.pass.empty();
  if (options_.kind == Kind::kRclone) {
    std::vector<std::string> args = {Program("rclone"), "serve", "webdav", folder_, "--addr", addr, "--config", ""};
    if (signIn) args.insert(args.end(), {"--user", options_.user, "--pass", options_.pass});
    return args;
  }
  const std::string& conf = conf_->path();
  const std::string passwords = conf + "/passwords";
  // Written before the branches below hand conf over, so the serving user comes to own this file
  // too.
  if (signIn) WriteText(passwords, PasswordLine(options_.user, options_.pass));
  const bool root = Serving().switches;
  std::string text;
  if (options_.kind == Kind::kApache) {
    std::filesystem::create_directories(conf + "/locks");
    const std::string mod = kApacheModules;
    // For example, dav_fs gives "LoadModule dav_fs_module /usr/lib/apache2/modules/mod_dav_fs.so".
    for (const char* m : {"mpm_event", "authz_core", "authn_core", "authn_file", "auth_basic", "authz_user", "dav", "dav_fs"})
      text += std::string("LoadModule ") + m + "_module " + mod + "/mod_" + m + ".so\n";
    text += "ServerRoot " + conf + "\nServerName 127.0.0.1\nListen " + addr + "\n";
    text += "PidFile " + conf + "/httpd.pid\nErrorLog " + conf + "/error.log\nDefaultRuntimeDir " + conf + "\n";
    if (root) text += "User www-data\nGroup www-data\n";
    text += "DavLockDB " + conf + "/locks/DavLock\nDocumentRoot \"" + folder_ + "\"\n";
    text += "<Directory \"" + folder_ + "\">\n  Dav On\n";
    text += signIn ? "  AuthType Basic\n  AuthName disk\n  AuthUserFile " + passwords + "\n  Require valid-user\n"
                   : std::string("  Require all granted\n");
    text += "</Directory>\n";
    WriteText(conf + "/httpd.conf", text);
    GiveToServer(conf);
    // The server has to stay in the foreground: Launch takes the exit of its child as a failed
    // start, and Stop signals that same pid. lighttpd's -D and nginx's "daemon off" serve the same
    // end.
    return {Program("apache2"), "-f", conf + "/httpd.conf", "-DFOREGROUND"};
  }
  if (options_.kind == Kind::kSabre) {
    // The set-up sabre/dav's documents show: the plain file-system tree (no
    // entity tags), the Locks plugin with the File backend, Basic sign-in
    // against the password file's hash. PHP's server runs one request at a
    // time, which the File backend's locks need.
    std::string php = "<?php\nrequire_once '" + std::string(kSabreLibrary) + "';\n";
    php += "date_default_timezone_set('UTC');\n";
    // Splits a line at its first colon, so the user name must not contain one. The stored hash
    // begins with its own method and salt, so passing it to crypt() as the setting gives the same
    // hash again for the right password.
    php += "class TestAccount extends \\Sabre\\DAV\\Auth\\Backend\\AbstractBasic {\n";
    php += "  protected function validateUserPass($user, $pass) {\n";
    php += "    foreach (file('" + passwords + "', FILE_IGNORE_NEW_LINES) ?: [] as $line) {\n";
    php += "      $at = strpos($line, ':');\n";
    php += "      if ($at !== false && substr($line, 0, $at) === $user &&\n";
    php += "          hash_equals(substr($line, $at + 1), crypt($pass, substr($line, $at + 1)))) return true;\n";
    php += "    }\n    return false;\n  }\n}\n";
    php += "$server = new \\Sabre\\DAV\\Server(new \\Sabre\\DAV\\FS\\Directory('" + folder_ + "'));\n";
    php += "$server->setBaseUri('/');\n";
    php += "$server->addPlugin(new \\Sabre\\DAV\\Locks\\Plugin(new \\Sabre\\DAV\\Locks\\Backend\\File('" + conf +
           "/locks')));\n";
    // The class is defined either way, but it is put to use, and the password file read, when
    // sign-in is on.
    if (signIn) php += "$server->addPlugin(new \\Sabre\\DAV\\Auth\\Plugin(new TestAccount(), 'disk'));\n";
    php += "$server->exec();\n";
    WriteText(conf + "/server.php", php);
    // The script is given as the router, so requests go to it instead of being looked up as files
    // under conf.
    return {Program("php"), "-S", addr, "-t", conf, conf + "/server.php"};
  }
  if (options_.kind == Kind::kLighttpd) {
    // Its locks in its SQLite file; request bodies buffered in the scratch
    // folder, not in /var/tmp.
    std::filesystem::create_directories(conf + "/temp");
    text = "server.modules = (\"mod_webdav\"" + std::string(signIn ? ", \"mod_auth\", \"mod_authn_file\"" : "") + ")\n";
    text += "server.module-directory = \"" + std::string(kLighttpdModules) + "\"\n";
    text += "server.document-root = \"" + folder_ + "\"\nserver.bind = \"127.0.0.1\"\n";
    text += "server.port = " + std::to_string(port) + "\n";
    text += "server.pid-file = \"" + conf + "/lighttpd.pid\"\nserver.errorlog = \"" + conf + "/error.log\"\n";
    text += "server.upload-dirs = (\"" + conf + "/temp\")\n";
    if (root) text += "server.username = \"www-data\"\nserver.groupname = \"www-data\"\n";
    text += "webdav.activate = \"enable\"\nwebdav.is-readonly = \"disable\"\n";
    text += "webdav.sqlite-db-name = \"" + conf + "/webdav.sqlite\"\n";
    if (signIn) {
      text += "auth.backend = \"htpasswd\"\nauth.backend.htpasswd.userfile = \"" + passwords + "\"\n";
      text += "auth.require = (\"/\" => (\"method\" => \"basic\", \"realm\" => \"disk\", \"require\" => \"valid-user\"))\n";
    }
    WriteText(conf + "/lighttpd.conf", text);
    GiveToServer(conf);
    return {Program("lighttpd"), "-D", "-f", conf + "/lighttpd.conf"};
  }
  // nginx creates the folders named below itself, but not their parent.
  std::filesystem::create_directories(conf + "/temp");
  text = std::string("load_module ") + kNginxDavModule + ";\n";
  if (root) text += "user www-data www-data;\n";
  text += "worker_processes 1;\ndaemon off;\npid " + conf + "/nginx.pid;\nerror_log " + conf + "/error.log;\n";
  text += "events { worker_connections 64; }\nhttp {\n  access_log off;\n";
  for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    text += std::string("  ") + t + "_temp_path " + conf + "/temp/" + t + ";\n";
  // The zone's name must match the dav_ext_lock line below. Locks are kept in this shared memory,
  // so they do not survive a restart.
  text += "  dav_ext_lock_zone zone=disk:1m timeout=30s;\n";
  // A body size of 0 lifts nginx's upload limit, which would otherwise refuse larger files.
  text += "  server {\n    listen " + addr + ";\n    root \"" + folder_ + "\";\n    client_max_body_size 0;\n";
  // The methods are split between two modules: the standard one writes, copies and deletes, and
  // the loaded dav-ext module adds listing and locks.
  text += "    location / {\n      dav_methods PUT DELETE MKCOL COPY MOVE;\n";
  text += "      dav_ext_methods PROPFIND OPTIONS LOCK UNLOCK;\n      dav_ext_lock zone=disk;\n";
  text += "      create_full_put_path on;\n      dav_access user:rw group:rw all:r;\n";
  if (signIn) text += "      auth_basic disk;\n      auth_basic_user_file " + passwords + ";\n";
  text += "    }\n  }\n}\n";
  WriteText(conf + "/nginx.conf", text);
  GiveToServer(conf);
  // -e sets the log for messages that come before the configuration has been read.
  return {Program("nginx"), "-p", conf, "-c", conf + "/nginx.conf", "-e", conf + "/error.log"};
}

// Returns true once the port accepts connections, and false when the server exits first or 20
// seconds pass. In both false cases the child has been reaped and pid_ is -1, ready for another
// attempt.
bool WebDavServer::Launch(int port) {
  std::vector<std::string> args = Configure(port);
  // Port 40123 logs to 40123.log in conf, or to rclone-40123.log in the run's root, so attempts on
  // different ports keep separate logs.
  const std::string log = (conf_ ? conf_->path() + "/" : RunRoot() + "/rclone-") + std::to_string(port) + ".log";
  // Built before fork(): in a program with threads, the child could hang on a heap lock that
  // another thread held at that moment.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The server never outlives the test program, even one that crashed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers a parent that dies after prctl(). If it died earlier, the child
    // already has another parent and must leave by itself.
    if (getppid() != parent) _exit(127);
    // A group of its own: the server's workers end with it.
    setpgid(0, 0);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execv(argv[0], argv.data());
    // Reached when execv() fails. _exit() skips the exit handlers and buffered output copied from
    // the test program.
    _exit(127);
  }
  pid_ = pid;
  port_ = port;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // gone: port taken
      pid_ = -1;
      return false;
    }
    if (Answers(port_)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Stop();
  return false;
}

// Ends the server and reaps it; calling it again does nothing.
void WebDavServer::Stop() {
  // This guard matters for the signals below: kill() on 0 reaches the caller's own group, and on
  // -1 every process it may signal.
  if (pid_ <= 0) return;
  int status = 0;
  if (options_.kind != Kind::kRclone) {
    // Apache, nginx and lighttpd end their workers and reap them on SIGTERM; a worker
    // killed under its master would stay a zombie of no one.
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t got = waitpid(pid_, &status, WNOHANG);
      // An error other than EINTR means there is no such child left to wait for, so it counts as
      // ended.
      if (got == pid_ || (got < 0 && errno != EINTR)) {
        kill(-pid_, SIGKILL);  // anything of the group left over
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Reached at once for rclone, and for the others after 10 seconds without an exit. The pid is
  // signalled as well as the group, since the child may not have made its group yet.
  kill(-pid_, SIGKILL);
  kill(pid_, SIGKILL);
  // SIGKILL cannot be ignored, so this wait blocks; a signal that interrupts it starts it again,
  // and the child is not left a zombie.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace testkit
