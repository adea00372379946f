// Shared pieces of the download tests: a recording HTTP server named as the
// update server in the test's own Services.ini, the kind folders in a
// temporary folder instead of the program folder, index documents, digests
// and the files a run leaves.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "kernel/CodePage.h"
#include "kernel/ServiceSettings.h"
#include "online/BaseDownLoad.h"
#include "testkit/HttpServer.h"
#include "testkit/TestFolders.h"

namespace downloadtest {

namespace kit = platform::user::test;
namespace fs = std::filesystem;
using Response = testkit::HttpServer::Response;

inline std::string Md5(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

inline std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

inline Response Body(std::string body, int status = 200) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Compares file contents; a failure shows sizes and beginnings, not whole
// bodies.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.size() << " bytes \"" << actual.substr(0, 24)
                                       << "\", want " << expected.size() << " bytes \"" << expected.substr(0, 24)
                                       << "\"";
}

// One listed file of an index: its name, key and size as the texts stand.
struct Listed {
  std::string file, key, size;
};

// A listed file whose key and size are those of its content.
inline Listed Of(const std::string& file, const std::string& content) {
  return {file, Md5(content), std::to_string(content.size())};
}

// An index document: a "Filelist" section (or the given one) with Count and
// the entries; count overrides the Count text.
inline std::string IndexXml(const std::vector<Listed>& files, const std::string& section = "Filelist",
                            std::string count = "") {
  if (count.empty()) count = std::to_string(files.size());
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n"
      "<Config Section=\"Version\"><Item Key=\"Key\" Value=\"1.0.0.1\"/></Config>\n<Config Section=\"" +
      section + "\">\n<Item Key=\"Count\" Value=\"" + count + "\"/>\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i);
    xml += "<Item Key=\"File" + n + "\" Value=\"" + files[i].file + "\"/>\n";
    xml += "<Item Key=\"Key" + n + "\" Value=\"" + files[i].key + "\"/>\n";
    xml += "<Item Key=\"Size" + n + "\" Value=\"" + files[i].size + "\"/>\n";
  }
  return xml + "</Config>\n</GKConfig>\n";
}

// The server path of a file in a kind's folder.
inline std::string KindPath(const std::string& kind, const std::string& file) {
  std::string path = "/update/Resource/" + kind + "/" + file;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

class DownloadTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CTools::GetInstance();
    ASSERT_TRUE(platform::SaveServiceSetting(L"Update", L"Root", Wide(server_.Root()).c_str()));
    CBaseDownLoad::SetLocalRoot(root_.wpath());
    for (const char* kind : {"BKGround", "Region", "PhotoFrame", "Ornament", "Theme"})
      fs::create_directories(fs::path(root_.path()) / kind);
  }
  void TearDown() override {
    kit::RunUntilIdle();
    CBaseDownLoad::SetLocalRoot(L"");
    platform::SaveServiceSetting(L"Update", L"Root", L"");
    ProgramTest::TearDown();
  }

  std::string Local(const std::string& relative) const { return (fs::path(root_.path()) / relative).string(); }
  std::string Read(const std::string& relative) const { return testkit::ReadFileBytes(Local(relative)); }
  bool Exists(const std::string& relative) const { return fs::exists(Local(relative)); }
  void Put(const std::string& relative, const std::string& bytes) const { root_.Write(relative, bytes); }

  // Every file under the folder, relative to it, sorted.
  std::vector<std::string> FilesUnder(const std::string& relative) const {
    std::vector<std::string> out;
    const fs::path base = Local(relative);
    if (!fs::exists(base)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(base))
      if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), base).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The paths asked of the server so far.
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const auto& r : server_.Requests()) out.push_back(r.path);
    return out;
  }
  bool WasAsked(const std::string& path) const {
    const auto asked = Asked();
    return std::find(asked.begin(), asked.end(), path) != asked.end();
  }

  testkit::HttpServer server_;
  testkit::TempDir root_;
};

// The progress window that is up, if any.
inline CProgressDlg* OpenProgressWindow() {
  CProgressDlg* found = nullptr;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        if (auto* dlg = dynamic_cast<CProgressDlg*>(CWnd::FromHandlePermanent(hwnd)))
          if (::IsWindowVisible(hwnd)) *reinterpret_cast<CProgressDlg**>(lParam) = dlg;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs step on the test thread every few milliseconds until it returns true
// (or the watch ends with the returned object).
class Poll {
 public:
  explicit Poll(std::function<bool()> step, int everyMs = 10) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A step that runs a modal loop of its own is not entered again.
      if (done_ || busy_) return;
      busy_ = true;
      done_ = step_();
      busy_ = false;
    });
    timer_.start(everyMs);
  }
  bool Done() const { return done_; }

 private:
  std::function<bool()> step_;
  QTimer timer_;
  bool done_ = false;
  bool busy_ = false;
};

// Presses Cancel of the progress window that is up; false when there is none.
inline bool PressCancel() {
  CProgressDlg* dlg = OpenProgressWindow();
  if (!dlg) return false;
  HWND button = ::GetDlgItem(dlg->GetSafeHwnd(), IDC_PROGRESS_CANCEL);
  if (!button) return false;
  RECT rc;
  ::GetClientRect(button, &rc);
  if (rc.right <= rc.left || rc.bottom <= rc.top) return false;
  kit::Click(button, POINT{(rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2});
  return true;
}

}  // namespace downloadtest
