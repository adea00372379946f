// Downloads a large body from a local test server through the layer
// (64 KiB reads) and through the curl command, and prints the rates and
// their ratio (the median of several runs each).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inet/WinInet.h"
#include "kernel/CodePage.h"
#include "testkit/HttpServer.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty, which
// holds because main refuses runs below 1. For an even count it gives the upper of the two middle
// values: index 2 of 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int mib = 256;
  int runs = 5;
  // Stops one short of the end so that an option always has a value after it; an option given last
  // without one is ignored.
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--mib")) mib = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[++i]);
  }
  // atoi gives 0 for text that is not a number, so such values end up here too.
  if (mib <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: inet_bench [--mib N] [--runs N]\n");
    return 2;
  }
  testkit::HttpServer server;
  testkit::HttpServer::Response big;
  // One block of 1 MiB is repeated `mib` times, so the large body need not be held here in full.
  // With 256 the expected total is 256 << 20 = 268435456 bytes.
  big.body = std::string(1u << 20, 'b');
  big.repeat = static_cast<uint64_t>(mib);
  server.Serve("/big.bin", big);
  const std::string url = server.Root() + "/big.bin";
  const uint64_t want = static_cast<uint64_t>(mib) << 20;

  // Without the curl command only the layer is measured.
  const bool haveTool = std::system("command -v curl >/dev/null 2>&1") == 0;
  std::vector<double> layer, tool;
  std::vector<char> chunk(65536);
  for (int run = 0; run < runs; ++run) {
    // The time covers opening and closing the session as well as reading, just as the curl time
    // below includes starting its process.
    auto start = std::chrono::steady_clock::now();
    HINTERNET session = InternetOpenW(L"Testing", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET request = InternetOpenUrlW(session, platform::FromUtf8(url).c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    if (!request) {
      std::fprintf(stderr, "open failed: %u\n", static_cast<unsigned>(GetLastError()));
      return 1;
    }
    uint64_t total = 0;
    DWORD got = 0;
    while (InternetReadFile(request, chunk.data(), static_cast<DWORD>(chunk.size()), &got) && got > 0) total += got;
    InternetCloseHandle(request);
    InternetCloseHandle(session);
    layer.push_back(Seconds(std::chrono::steady_clock::now() - start));
    // The loop ends on a failed read as well as at the end of the body, so only the total tells
    // the two apart.
    if (total != want) {
      std::fprintf(stderr, "layer read %llu of %llu bytes\n", static_cast<unsigned long long>(total),
                   static_cast<unsigned long long>(want));
      return 1;
    }

    if (!haveTool) continue;
    start = std::chrono::steady_clock::now();
    // Bypasses any proxy, matching the direct session above, and discards the body so that no disk
    // writing is timed.
    const std::string command = "curl -s --noproxy '*' -o /dev/null '" + url + "'";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "the curl command failed\n");
      return 1;
    }
    tool.push_back(Seconds(std::chrono::steady_clock::now() - start));
  }
  const double a = Median(layer);
  if (!haveTool) {
    // Turns MiB into millions of bytes: 256 MiB read in 0.5 s is 268.4 / 0.5 = 536.9 MB/s.
    std::printf("layer: %.1f MB/s  (no curl command to compare with)\n", mib * 1.048576 / a);
    return 0;
  }
  const double b = Median(tool);
  // The ratio is of times, not rates: 0.6 s against curl's 0.5 s gives 1.20, so above 1 the layer
  // is slower. The target is only printed and does not change the exit code.
  std::printf("layer: %.1f MB/s  curl: %.1f MB/s  ratio %.2f (target <= 1.5)\n", mib * 1.048576 / a,
              mib * 1.048576 / b, a / b);
  return 0;
}
