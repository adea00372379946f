// Shared pieces of Kestrix's tests: a private data and settings tree, a
// local Sina service (the test kit's HTTP server) that Services.ini points
// at, and a catcher of the system message boxes the program shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/HttpServer.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace kestrixtest {

namespace kit = platform::user::test;
using Response = testkit::HttpServer::Response;
using Request = testkit::HttpServer::Request;

inline Response Answer(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

inline std::string ReplyOfRequestToken() { return "oauth_token=rt1&oauth_token_secret=rs1&oauth_callback_confirmed=true"; }
inline std::string ReplyOfAuthorize() { return "{\"oauth_token\":\"rt1\",\"oauth_verifier\":\"v2468\",\"display\":\"json\"}"; }
inline std::string ReplyOfAccessToken() { return "oauth_token=at9&oauth_token_secret=as9&user_id=1001"; }

// HOME's data and settings folders of one test, and the user's Services.ini
// in it.
class KestrixTest : public ::testing::Test {
 protected:
  KestrixTest()
      : data_("XDG_DATA_HOME", (tree_.path() + "/data").c_str()),
        config_("XDG_CONFIG_HOME", (tree_.path() + "/config").c_str()) {}

  void SetUp() override { kit::EnsureApplication(); }

  void WriteServices(const std::string& text) {
    const std::string folder = tree_.path() + "/config/Ovelle";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Services.ini", std::ios::binary | std::ios::trunc) << text;
  }
  // A service that answers every step of a login, the upload and the log-out.
  void ServeEverything() {
    server_.Serve("/oauth/request_token", Answer(200, ReplyOfRequestToken()));
    server_.Serve("/oauth/authorize", Answer(200, ReplyOfAuthorize()));
    server_.Serve("/oauth/access_token", Answer(200, ReplyOfAccessToken()));
    server_.Serve("/statuses/upload.json", Answer(200, "{\"id\":1}"));
    server_.Serve("/account/end_session.json", Answer(200, "{}"));
    WriteServices("[Sina]\nApi=" + server_.Root() + "\n");
  }
  // Services.ini pointing at a port where nothing listens.
  void ServeNothing() { WriteServices("[Sina]\nApi=http://127.0.0.1:" + std::to_string(testkit::FreePort()) + "\n"); }

  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const Request& r : server_.Requests()) out.push_back(r.method + " " + r.path);
    return out;
  }
  // The UserRecord.ini of this test's data folder.
  std::string UserRecordFile() const { return tree_.path() + "/data/Ovelle/UserRecord.ini"; }

  testkit::TempDir tree_;
  testkit::ScopedEnv data_;
  testkit::ScopedEnv config_;
  testkit::HttpServer server_;
};

// A system message box that was up: its caption and text.
struct Box {
  std::wstring caption;
  std::wstring text;
  bool operator==(const Box& o) const { return caption == o.caption && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "{" << QString::fromStdWString(b.caption).toStdString() << ": "
             << QString::fromStdWString(b.text).toStdString() << "}";
}

// Runs action; every system message box that opens meanwhile is noted and
// closed. Returns the boxes in order.
inline std::vector<Box> CatchBoxes(const std::function<void()>& action) {
  struct State {
    bool running = true;
    std::vector<Box> boxes;
  };
  auto state = std::make_shared<State>();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [state, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (!state->running) return;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      state->boxes.push_back(Box{box->windowTitle().toStdWString(), box->text().toStdWString()});
      box->reject();
    }
    if (auto again = weak.lock()) QTimer::singleShot(15, *again);
  };
  QTimer::singleShot(15, *poll);
  action();
  kit::RunUntilIdle();
  state->running = false;
  return state->boxes;
}

}  // namespace kestrixtest
