// Test support: another process that holds a store file's exclusive lock
// until the test lets it go, as a second copy of the program or a backup tool
// would. SQLite's file locks are between processes, so this is the real case.
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "testkit/TestFolders.h"

class LockingProcess {
 public:
  explicit LockingProcess(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0) return;
    if (pipe(release) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      sqlite3* db = nullptr;
      const char locked = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
      if (write(ready[1], &locked, 1) != 1) _exit(1);
      char byte;
      while (read(release[0], &byte, 1) > 0) {
      }  // until the test closes its end
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char locked = 0;
    locked_ = pid_ > 0 && read(ready[0], &locked, 1) == 1 && locked == 1;
    close(ready[0]);
  }
  ~LockingProcess() { Release(); }
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

  // True once the other process holds the lock.
  bool locked() const { return locked_; }
  // Lets the lock go and waits for the other process to end.
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    locked_ = false;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

// A store file every read must fail on: bytes that are no database, or a good
// file that another process holds locked.
struct UnusableStoreFile {
  const char* name;
  std::string bytes;
  bool lockedByAnotherProcess;
};

// Writes the case's bytes as the file name in dir and, when the case asks,
// starts the process that holds it locked (null otherwise); the lock lasts
// as long as the returned process.
inline std::unique_ptr<LockingProcess> PutUnusableFile(const testkit::TempDir& dir,
                                                       const std::string& name,
                                                       const UnusableStoreFile& c) {
  const std::string path = dir.Write(name, c.bytes);
  if (!c.lockedByAnotherProcess) return nullptr;
  return std::make_unique<LockingProcess>(path);
}
