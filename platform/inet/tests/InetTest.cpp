/*
 * Downloads pages from a local testkit::HttpServer through the WinINet-style calls and checks what
 * a caller sees, along with the requests the server received. Most tests go through Fetch, which
 * opens a session and a request, reads the body to its end or to a failure, closes both and
 * returns the outcome as a Fetched. Canned builds the pages to serve. The tests of text queries
 * and of closing call the API directly, and the redirect rule is also checked by itself through
 * inet::RedirectAllowed.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "curlapi/CurlApi.h"
#include "inet/WinInet.h"
#include "kernel/CodePage.h"
#include "testkit/HttpServer.h"
#include "../src/Redirect.h"

namespace {

using Response = testkit::HttpServer::Response;

// Which fields mean anything depends on how far Fetch got: openError only when opened is false,
// lengthError only when hasLength is false, readError only when readOk is false. body also keeps
// what was read before a failure.
struct Fetched {
  bool opened = false;
  DWORD openError = 0;
  DWORD status = 0;
  bool hasLength = false;
  DWORD length = 0;
  DWORD lengthError = 0;
  std::string body;
  bool readOk = true;
  DWORD readError = 0;
};

// A limit of 0 leaves the session's default in place, so a real limit of 0 can't be tried this
// way. A failed open is returned in the result and isn't a test failure, since several tests
// expect one.
Fetched Fetch(const std::wstring& url, DWORD flags = INTERNET_FLAG_RELOAD, const wchar_t* agent = L"Testing",
              ULONGLONG limit = 0) {
  Fetched f;
  HINTERNET session = InternetOpenW(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  EXPECT_NE(session, nullptr);
  if (limit) {
    EXPECT_TRUE(InternetSetOptionW(session, INTERNET_OPTION_BODY_LIMIT, &limit, sizeof limit));
  }
  HINTERNET request = InternetOpenUrlW(session, url.c_str(), nullptr, 0, flags, 0);
  if (!request) {
    // Taken before the session is closed, as InternetCloseHandle sets the last error itself.
    f.openError = GetLastError();
    InternetCloseHandle(session);
    return f;
  }
  f.opened = true;
  DWORD size = sizeof f.status;
  EXPECT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &f.status, &size, nullptr));
  size = sizeof f.length;
  f.hasLength =
      HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &f.length, &size, nullptr) != FALSE;
  if (!f.hasLength) f.lengthError = GetLastError();
  char chunk[1000];
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request, chunk, sizeof chunk, &got)) {
      f.readOk = false;
      f.readError = GetLastError();
      break;
    }
    // A successful read of no bytes is the end of the body; without this the loop would never
    // stop.
    if (got == 0) break;
    f.body.append(chunk, got);
  }
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_TRUE(InternetCloseHandle(session));
  return f;
}

std::wstring Wide(const std::string& s) { return platform::FromUtf8(s); }

// With cutAfter the server stops after that many bytes of the body, though the length it announces
// stays that of the whole; -1 sends it all.
Response Canned(int status, std::string body, bool withLength = true, int64_t cutAfter = -1) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  r.withLength = withLength;
  r.cutAfter = cutAfter;
  return r;
}

// Runs one table of addresses against one server. Those that open are checked down to the path the
// server was asked for, which shows how an address is rewritten before it goes out; for the others
// the error code is enough.
TEST(Inet, FetchesAsTheServerAnswers) {
  testkit::HttpServer server;
  server.Serve("/ok.xml", Canned(200, "<Update Count=\"1\"/>"));
  server.Serve("/missing", Canned(404, "no such page"));
  server.Serve("/broken", Canned(500, "server error page"));
  server.Serve("/open-ended", Canned(200, std::string(70000, 'x'), false));
  server.Serve("/cut", Canned(200, std::string(5000, 'c'), true, 1200));
  server.Serve("/update/Resource/Region/Update.xml", Canned(200, "region"));
  server.Serve("/%E7%B4%A0%E6%9D%90/a%20b.png", Canned(200, "encoded"));
  Response moved = Canned(302, "");
  moved.headers = {{"Location", "/ok.xml"}};
  server.Serve("/moved", moved);

  const std::string root = server.Root();
  const std::string refused = "http://127.0.0.1:" + std::to_string(testkit::FreePort());
  struct Case {
    std::string url;
    bool opens;
    DWORD openError;
    DWORD status;
    bool hasLength;
    std::string body;
    DWORD readError;  // 0: the body reads to its end
    std::string askedPath;
  };
  const Case cases[] = {
      {root + "/ok.xml", true, 0, 200, true, "<Update Count=\"1\"/>", 0, "/ok.xml"},
      {root + "/missing", true, 0, 404, true, "no such page", 0, "/missing"},
      {root + "/broken", true, 0, 500, true, "server error page", 0, "/broken"},
      {root + "/open-ended", true, 0, 200, false, std::string(70000, 'x'), 0, "/open-ended"},
      {root + "/cut", true, 0, 200, true, std::string(1200, 'c'), ERROR_INTERNET_CONNECTION_RESET, "/cut"},
      {root + "//update\\Resource\\Region\\Update.xml", true, 0, 200, true, "region", 0,
       "/update/Resource/Region/Update.xml"},
      {root + "//update//Resource\\\\Region//Update.xml", true, 0, 200, true, "region", 0,
       "/update/Resource/Region/Update.xml"},
      {root + "/素材/a b.png", true, 0, 200, true, "encoded", 0, "/%E7%B4%A0%E6%9D%90/a%20b.png"},
      {root + "/moved", true, 0, 200, true, "<Update Count=\"1\"/>", 0, "/ok.xml"},
      {refused + "/ok.xml", false, ERROR_INTERNET_CANNOT_CONNECT, 0, false, "", 0, ""},
      {"http://no-such-host.invalid/ok.xml", false, ERROR_INTERNET_NAME_NOT_RESOLVED, 0, false, "", 0, ""},
      {"127.0.0.1/ok.xml", false, ERROR_INTERNET_UNRECOGNIZED_SCHEME, 0, false, "", 0, ""},
      {"file:///etc/hostname", false, ERROR_INTERNET_UNRECOGNIZED_SCHEME, 0, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The last request is compared below, so this case must be known to have made one. The
    // redirect makes two, hence a check that the count grew and not that it grew by 1.
    const size_t before = server.Requests().size();
    const Fetched f = Fetch(Wide(c.url));
    ASSERT_EQ(f.opened, c.opens);
    if (!c.opens) {
      EXPECT_EQ(f.openError, c.openError);
      continue;
    }
    EXPECT_EQ(f.status, c.status);
    EXPECT_EQ(f.hasLength, c.hasLength);
    if (c.hasLength) {
      // The cut page announces 5000 bytes and delivers 1200, so its length isn't that of the body
      // read.
      EXPECT_EQ(f.length, c.readError ? 5000u : c.body.size());
    } else {
      EXPECT_EQ(f.lengthError, static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
    }
    EXPECT_EQ(f.body, c.body);
    EXPECT_EQ(f.readOk, c.readError == 0);
    EXPECT_EQ(f.readError, c.readError);
    const auto requests = server.Requests();
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().path, c.askedPath);
    EXPECT_EQ(requests.back().Header("User-Agent"), "Testing");
  }
}

TEST(Inet, ReloadAsksPastCaches) {
  testkit::HttpServer server;
  server.Serve("/a", Canned(200, "a"));
  struct Case {
    DWORD flags;
    const char* cacheControl;
  };
  // The header comes from the flag alone: with flags 0 the request goes out without it.
  const Case cases[] = {{INTERNET_FLAG_RELOAD, "no-cache"}, {0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Fetch(Wide(server.Root() + "/a"), c.flags, L"Agent 2.0 (x)").body, "a");
    EXPECT_EQ(server.Requests().back().Header("Cache-Control"), c.cacheControl);
    EXPECT_EQ(server.Requests().back().Header("User-Agent"), "Agent 2.0 (x)");
  }
}

TEST(Inet, AsksStatusAndLengthAsText) {
  testkit::HttpServer server;
  server.Serve("/a", Canned(404, "12345"));
  HINTERNET session = InternetOpenW(L"Testing", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET request = InternetOpenUrlW(session, Wide(server.Root() + "/a").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(request, nullptr);
  wchar_t text[8] = {};
  // Two bytes can't hold "404" and its null, so the call fails and puts the size needed into size,
  // 4 characters. The successful call below reports 3, leaving out the null.
  DWORD size = 2;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, text, &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 4 * sizeof(wchar_t));
  size = sizeof text;
  ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE, text, &size, nullptr));
  EXPECT_STREQ(text, L"404");
  EXPECT_EQ(size, 3 * sizeof(wchar_t));
  size = sizeof text;
  ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr));
  EXPECT_STREQ(text, L"5");
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_TRUE(InternetCloseHandle(session));
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Inet, ClosingMidBodyReturnsAtOnce) {
  testkit::HttpServer server;
  // The server goes silent after part of the body: more than the layer
  // buffers while nobody reads (its transfer paused for the reader), or a
  // little while a worker waits in a read (its socket silent). Either way
  // the close must not wait for the server.
  struct Case {
    int64_t sent;
    bool workerReads;
  };
  // 9 MiB is more than the 4 MiB at which the layer pauses, and a single read of at most 65536
  // bytes leaves far more than the 2 MiB at which it would resume. With 100 bytes the buffer is
  // soon empty, so the reader's next call waits.
  const Case cases[] = {{9 << 20, false}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    Response stalled = Canned(200, std::string(12u << 20, 's'), true, c.sent);
    stalled.stall = true;
    server.Serve("/stalled", stalled);
    HINTERNET session = InternetOpenW(L"Testing", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET request = InternetOpenUrlW(session, Wide(server.Root() + "/stalled").c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(request, nullptr);
    size_t total = 0;
    DWORD lastError = 0;
    std::thread reader([&] {
      std::vector<char> chunk(65536);
      DWORD got = 0;
      while (InternetReadFile(request, chunk.data(), static_cast<DWORD>(chunk.size()), &got) && got > 0) {
        total += got;
        // Leaves before lastError is set, which is why it is checked for the waiting reader alone.
        if (!c.workerReads) return;
      }
      lastError = GetLastError();
    });
    if (!c.workerReads) reader.join();
    // Gives the worker time to fill the buffer and pause, or the reader time to empty it and wait,
    // so that the close meets the state meant.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(InternetCloseHandle(request));
    // Far below the minute a silent body is given, which is all that is
    // checked here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    if (c.workerReads) {
      // Joined before total and lastError are read, as the thread writes them without a lock.
      reader.join();
      // The waiting read is cancelled; a read begun after the close finds
      // no handle.
      EXPECT_TRUE(lastError == static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED) ||
                  lastError == static_cast<DWORD>(ERROR_INVALID_HANDLE))
          << lastError;
    }
    EXPECT_GT(total, 0u);
    EXPECT_TRUE(InternetCloseHandle(session));
  }
}

TEST(Inet, BodiesEndAtTheirLimit) {
  testkit::HttpServer server;
  Response huge = Canned(200, std::string(1000, 'h'));
  huge.repeat = 24000;  // 24 MB behind a listing of 2950 bytes
  server.Serve("/huge", huge);
  // Just as long as the limit it is read with. The transfer is refused only when a byte beyond the
  // limit arrives, so this one must succeed.
  server.Serve("/exact", Canned(200, std::string(2950, 'e')));
  server.Serve("/open-ended", Canned(200, std::string(5000, 'o'), false));
  Response index = Canned(200, std::string(1u << 20, 'i'));
  index.repeat = 5;  // past the cap of a document without a listed size
  server.Serve("/index.xml", index);
  struct Case {
    const char* path;
    ULONGLONG limit;  // 0: none set
    size_t bodyRead;
    DWORD readError;
  };
  // The page /open-ended appears twice: it is cut at a limit of 2950 and reads whole, 5000 bytes,
  // under the default.
  const Case cases[] = {
      {"/huge", 2950, 2950, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"/exact", 2950, 2950, 0},
      {"/open-ended", 2950, 2950, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"/open-ended", 0, 5000, 0},
      {"/index.xml", 0, INTERNET_DEFAULT_BODY_LIMIT, ERROR_HTTP_INVALID_SERVER_RESPONSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Fetched f = Fetch(Wide(server.Root() + c.path), INTERNET_FLAG_RELOAD, L"Testing", c.limit);
    // Opens even where the limit is passed, as the headers arrive before the body; the failure
    // shows in the reads, after the bytes up to the limit.
    ASSERT_TRUE(f.opened);
    EXPECT_EQ(f.body.size(), c.bodyRead);
    EXPECT_EQ(f.readError, c.readError);
  }
}

TEST(Inet, TricklingServerEndsByTheDeadline) {
  // A byte every 100 ms keeps the silence rule from ever firing; only the
  // overall deadline ends the transfer.
  testkit::HttpServer server;
  Response trickle = Canned(200, std::string(1000, 't'));
  trickle.trickleMs = 100;
  server.Serve("/slow", trickle);
  // At 100 ms a byte the whole page would take 100 seconds; 1500 ms leaves room for about 15
  // bytes.
  InternetSetDeadlineForTesting(1500);
  const auto start = std::chrono::steady_clock::now();
  const Fetched f = Fetch(Wide(server.Root() + "/slow"));
  const auto took = std::chrono::steady_clock::now() - start;
  // Set back before the first ASSERT, which would leave the test at once and hand the short
  // deadline on to later tests. The checks of the rule at the end need it gone as well.
  InternetSetDeadlineForTesting(0);
  ASSERT_TRUE(f.opened);
  EXPECT_EQ(f.readError, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  EXPECT_GT(f.body.size(), 0u);
  EXPECT_LT(f.body.size(), 1000u);
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  EXPECT_LT(took, std::chrono::seconds(5));
  // The rule itself: a floor for small bodies, a slow line's pace for big ones.
  EXPECT_EQ(InternetDeadlineFor(2950), InternetDeadlineFor(0));
  EXPECT_GT(InternetDeadlineFor(400ull << 20), 50 * InternetDeadlineFor(INTERNET_DEFAULT_BODY_LIMIT));
}

TEST(Inet, RedirectsStayOnTheirHost) {
  testkit::HttpServer server;
  server.Serve("/ok.xml", Canned(200, "ok"));
  const std::string port = std::to_string(server.Port());
  auto redirect = [](const std::string& to) {
    Response r = Canned(302, "");
    r.headers = {{"Location", to}};
    return r;
  };
  server.Serve("/same", redirect("http://127.0.0.1:" + port + "/ok.xml"));
  server.Serve("/elsewhere", redirect("http://localhost:" + port + "/ok.xml"));
  // Another server on the same host: anyone on the machine may run one.
  testkit::HttpServer other;
  other.Serve("/ok.xml", Canned(200, "ok"));
  server.Serve("/otherport", redirect("http://127.0.0.1:" + std::to_string(other.Port()) + "/ok.xml"));
  struct Case {
    const char* path;
    bool opens;
  };
  for (const Case& c : {Case{"/same", true}, Case{"/elsewhere", false}, Case{"/otherport", false}}) {
    SCOPED_TRACE(c.path);
    const size_t before = server.Requests().size();
    const Fetched f = Fetch(Wide(server.Root() + c.path));
    EXPECT_EQ(f.opened, c.opens);
    if (c.opens) {
      EXPECT_EQ(f.body, "ok");
    } else {
      EXPECT_EQ(f.openError, static_cast<DWORD>(ERROR_HTTP_REDIRECT_FAILED));
      // The other host is never asked.
      EXPECT_EQ(server.Requests().size(), before + 1);
      EXPECT_TRUE(other.Requests().empty());
    }
  }
  // The rule behind it, for the cases no plain local server can show.
  struct Rule {
    const char* first;
    const char* current;
    const char* location;
    bool allowed;
  };
  // A move from http on port 80 to https on 443 passes, with A.example equal to a.example once
  // lower-cased, but 8443 is outside that exception. A written :80 equals the port left out, so
  // 8080 to no port is 8080 to 80 and refused. From https back to http is allowed where the first
  // address was http, as that one is the measure. a.example.b.example fails because whole hosts
  // are compared.
  const Rule rules[] = {
      {"https://a.example/x", "https://a.example/x", "/y", true},
      {"https://a.example/x", "https://a.example/x", "http://a.example/y", false},
      {"https://a.example/x", "https://a.example/x", "//b.example/y", false},
      {"http://a.example/x", "http://a.example/x", "https://A.example/y", true},
      {"http://a.example/x", "http://a.example/x", "https://A.example:8443/y", false},
      {"http://a.example:8080/x", "http://a.example:8080/x", "/y", true},
      {"http://a.example:8080/x", "http://a.example:8080/x", "http://a.example:8081/y", false},
      {"http://a.example:8080/x", "http://a.example:8080/x", "http://a.example/y", false},
      {"http://a.example/x", "http://a.example/x", "http://a.example:80/y", true},
      {"https://a.example/x", "https://a.example/x", "https://a.example:444/y", false},
      {"http://a.example/x", "https://a.example/y", "http://a.example/z", true},
      {"http://a.example/x", "http://a.example/x", "http://a.example.b.example/y", false},
      {"http://a.example/x", "http://a.example/x", "ftp://a.example/y", false},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE(std::string(r.first) + " " + r.location);
    EXPECT_EQ(inet::RedirectAllowed(r.first, r.current, r.location), r.allowed);
  }
}

// libcurl is loaded by the first download. Where it cannot be loaded the
// program still runs: a download fails as when no transfer can be set up,
// no redirect is allowed, and once the library is there downloads work.
TEST(Inet, WithoutTheTransferLibraryDownloadsFailAndLaterWork) {
  testkit::HttpServer server;
  server.Serve("/ok.xml", Canned(200, "ok"));
  // Names a library that isn't there, so LoadCurl gives null until the reset below.
  platform::UseCurlLibrary("libovelle-absent-transfer.so.4");
  EXPECT_EQ(platform::LoadCurl(), nullptr);
  Fetched f = Fetch(Wide(server.Root() + "/ok.xml"));
  // EXPECT and not ASSERT, so that a failure here still reaches the reset below and doesn't leave
  // later tests without curl.
  EXPECT_FALSE(f.opened);
  EXPECT_EQ(f.openError, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // Addresses are split by curl's own URL functions, so without the library no redirect can be
  // judged and the answer is no. The same call succeeds at the end.
  EXPECT_FALSE(inet::RedirectAllowed("http://a.example/x", "http://a.example/x", "/y"));
  EXPECT_TRUE(server.Requests().empty());

  platform::UseCurlLibrary(nullptr);
  f = Fetch(Wide(server.Root() + "/ok.xml"));
  EXPECT_TRUE(f.opened);
  EXPECT_EQ(f.body, "ok");
  EXPECT_TRUE(inet::RedirectAllowed("http://a.example/x", "http://a.example/x", "/y"));
}

}  // namespace
