// The test kit's WebDAV servers (rclone, Apache httpd, nginx, lighttpd, sabre/dav): each serves
// its folder, asks for the account when it has one, takes writes the test
// can read back, and is gone (workers too) once stopped.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "testkit/TestFolders.h"
#include "testkit/WebDavServer.h"

namespace {

using Kind = testkit::WebDavServer::Kind;

// libcurl's write callback. It appends, so a string reused over several requests keeps the earlier
// bodies until the caller clears it. Returning anything but size * n would make libcurl abort the
// transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// libcurl's read callback. It hands out the front of the string and erases what it gave, so the
// string itself is the read position. For "written" with a large buffer, the first call gives 7
// bytes and a further one 0, which libcurl takes as the end.
size_t Feed(char* buffer, size_t size, size_t n, void* in) {
  auto* text = static_cast<std::string*>(in);
  const size_t take = std::min(size * n, text->size());
  text->copy(buffer, take);
  text->erase(0, take);
  return take;
}

// The status of a request (0 when nothing answered) and the body; a PUT
// sends `upload`.
long Ask(const char* method, const std::string& url, const std::string& userPwd, std::string* body,
         std::string upload = "") {
  // A new handle for each request, so no open connection or sign-in carries over from an earlier
  // one.
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
  if (std::string(method) == "PUT") {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, Feed);
    // `upload` is this function's own copy, so Feed may consume it, and it outlives the transfer.
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  } else if (std::string(method) != "GET") {
    // Only the method word changes here; libcurl otherwise treats the request as a GET and still
    // reads a body.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  }
  if (!userPwd.empty()) curl_easy_setopt(curl, CURLOPT_USERPWD, userPwd.c_str());
  long status = 0;
  // An HTTP error still counts as CURLE_OK here, so a 401 is returned as 401; only a failed
  // transfer leaves 0.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

long Get(const std::string& url, const std::string& userPwd, std::string* body) {
  return Ask("GET", url, userPwd, body);
}

class EachServer : public ::testing::TestWithParam<Kind> {
 protected:
  // A skip raised in SetUp keeps the test's body from running, so a server that is not installed
  // does not fail the suite.
  void SetUp() override {
    const std::string missing = testkit::WebDavServer::Missing(GetParam());
    if (!missing.empty()) GTEST_SKIP() << missing;
  }
};

TEST_P(EachServer, ServesItsFolderUntilStopped) {
  testkit::WebDavServer server({"", "", "", GetParam()});
  const std::string file = server.Folder() + "/hello.txt";
  {
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("hello", f);
    // Closing flushes the text to disk before the server is asked for it.
    fclose(f);
  }
  std::string body;
  EXPECT_EQ(Get(server.Url() + "/hello.txt", "", &body), 200);
  EXPECT_EQ(body, "hello");
  server.Stop();
  body.clear();
  EXPECT_EQ(Get(server.Url() + "/hello.txt", "", &body), 0);
}

// Signed in, it writes folders and files the test reads where they lie, and
// replaces and removes what the test put there itself once adopted.
TEST_P(EachServer, WithAnAccountAsksForItAndWrites) {
  testkit::TempDir folder;
  folder.Write("a.txt", "A");
  testkit::WebDavServer server({folder.path(), "reader", "se cret", GetParam()});
  EXPECT_EQ(server.Folder(), folder.path());
  std::string body;
  EXPECT_EQ(Get(server.Url() + "/a.txt", "", &body), 401);
  EXPECT_EQ(Get(server.Url() + "/a.txt", "reader:wrong", &body), 401);
  // The refusals above may have left error pages in the string, which would spoil the comparison
  // with "A".
  body.clear();
  EXPECT_EQ(Get(server.Url() + "/a.txt", "reader:se cret", &body), 200);
  EXPECT_EQ(body, "A");
  EXPECT_EQ(Ask("MKCOL", server.Url() + "/sub/", "reader:se cret", &body), 201);
  EXPECT_EQ(Ask("PUT", server.Url() + "/sub/b.txt", "reader:se cret", &body, "written"), 201);
  EXPECT_EQ(testkit::ReadFileBytes(folder.path() + "/sub/b.txt"), "written");
  folder.Write("sub/c.txt", "the test's");
  server.Adopt();
  // Replacing a file may be answered with 200, 201 or 204, so only the class is compared: 204 /
  // 100 is 2.
  EXPECT_EQ(Ask("PUT", server.Url() + "/sub/c.txt", "reader:se cret", &body, "over") / 100, 2);
  EXPECT_EQ(testkit::ReadFileBytes(folder.path() + "/sub/c.txt"), "over");
  EXPECT_EQ(Ask("DELETE", server.Url() + "/sub/", "reader:se cret", &body) / 100, 2);
  EXPECT_FALSE(testkit::ReadFileBytes(folder.path() + "/a.txt").empty());
  EXPECT_TRUE(testkit::ReadFileBytes(folder.path() + "/sub/b.txt").empty());
}

TEST_P(EachServer, TwoAtOnceGetTheirOwnPorts) {
  // Both servers are alive together, so neither can reuse the other's port.
  testkit::WebDavServer a({"", "", "", GetParam()}), b({"", "", "", GetParam()});
  EXPECT_NE(a.Port(), b.Port());
  EXPECT_NE(a.Folder(), b.Folder());
}

INSTANTIATE_TEST_SUITE_P(Servers, EachServer,
                         ::testing::Values(Kind::kRclone, Kind::kApache, Kind::kNginx, Kind::kLighttpd, Kind::kSabre),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           // A kind not named here falls through to "Sabre"; a kind added to the
                           // values needs its own branch, since googletest requires unique names.
                           return std::string(info.param == Kind::kRclone     ? "Rclone"
                                              : info.param == Kind::kApache   ? "Apache"
                                              : info.param == Kind::kNginx    ? "Nginx"
                                              : info.param == Kind::kLighttpd ? "Lighttpd"
                                                                              : "Sabre");
                         });

}  // namespace
