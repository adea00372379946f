// The test kit's WebDAV server: it serves its folder, asks for the account
// when it has one, and is gone once stopped.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "testkit/TestFolders.h"
#include "testkit/WebDavServer.h"

namespace {

size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// The status of a GET (0 when nothing answered) and the body.
long Get(const std::string& url, const std::string& userPwd, std::string* body) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
  if (!userPwd.empty()) curl_easy_setopt(curl, CURLOPT_USERPWD, userPwd.c_str());
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

TEST(WebDavServer, ServesItsFolderUntilStopped) {
  testkit::WebDavServer server;
  const std::string file = server.Folder() + "/hello.txt";
  {
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("hello", f);
    fclose(f);
  }
  std::string body;
  EXPECT_EQ(Get(server.Url() + "/hello.txt", "", &body), 200);
  EXPECT_EQ(body, "hello");
  server.Stop();
  body.clear();
  EXPECT_EQ(Get(server.Url() + "/hello.txt", "", &body), 0);
}

TEST(WebDavServer, WithAnAccountAsksForIt) {
  testkit::TempDir folder;
  folder.Write("a.txt", "A");
  testkit::WebDavServer server({folder.path(), "reader", "secret"});
  EXPECT_EQ(server.Folder(), folder.path());
  std::string body;
  EXPECT_EQ(Get(server.Url() + "/a.txt", "", &body), 401);
  EXPECT_EQ(Get(server.Url() + "/a.txt", "reader:wrong", &body), 401);
  body.clear();
  EXPECT_EQ(Get(server.Url() + "/a.txt", "reader:secret", &body), 200);
  EXPECT_EQ(body, "A");
}

TEST(WebDavServer, TwoAtOnceGetTheirOwnPorts) {
  testkit::WebDavServer a, b;
  EXPECT_NE(a.Port(), b.Port());
  EXPECT_NE(a.Folder(), b.Folder());
}

}  // namespace
