// Digests one large file with CMD5Checksum::GetMD5 and with OpenSSL's MD5
// (1 MiB reads), and prints the rates and their ratio (the median of several
// runs each). Monitor digests every listed file at each start while an update
// is offered, so the file check should stay close to the library's speed.
// Both digests must agree; a difference fails the run.
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/MD5Checksum.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Bytes that are not all alike, written in 1 MiB pieces.
bool WriteFile(const std::string& path, int mib) {
  std::vector<unsigned char> piece(1u << 20);
  uint32_t state = 0x9e3779b9u;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool good = true;
  for (int m = 0; m < mib && good; ++m) {
    for (unsigned char& byte : piece) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<unsigned char>(state >> 24);
    }
    good = std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
  }
  return std::fclose(out) == 0 && good;
}

// OpenSSL's MD5 of the file as lower-case hexadecimal; empty on failure.
std::string LibraryMD5(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool good = context && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
  std::vector<unsigned char> buffer(1u << 20);
  ssize_t got = 0;
  while (good && (got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    good = EVP_DigestUpdate(context, buffer.data(), static_cast<size_t>(got)) == 1;
  }
  if (got < 0) good = false;
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  good = good && EVP_DigestFinal_ex(context, digest, &length) == 1;
  EVP_MD_CTX_free(context);
  if (!good) return {};
  std::string text;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  int mib = 256;
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--mib")) mib = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[++i]);
  }
  if (mib <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: md5_bench [--mib N] [--runs N]\n");
    return 2;
  }

  std::error_code ec;
  const std::string folder = std::filesystem::temp_directory_path(ec).string();
  const std::string path = (ec ? std::string("/tmp") : folder) + "/md5_bench-" + std::to_string(::getpid()) + ".bin";
  if (!WriteFile(path, mib)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::remove(path.c_str());
    return 1;
  }
  const CString widePath(platform::FromNativePath(path).c_str());

  // Both read the same file from the page cache; the order alternates so
  // neither always runs on a warmer cache.
  std::vector<double> own, library;
  std::string ownDigest, libraryDigest;
  int rc = 0;
  for (int run = 0; run < runs && rc == 0; ++run) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool ownTurn = (turn == 0) == (run % 2 == 0);
      const auto start = std::chrono::steady_clock::now();
      const std::string digest = ownTurn ? platform::ToUtf8(CMD5Checksum::GetMD5(widePath).GetString()) : LibraryMD5(path);
      (ownTurn ? own : library).push_back(Seconds(std::chrono::steady_clock::now() - start));
      (ownTurn ? ownDigest : libraryDigest) = digest;
    }
    if (ownDigest.size() != 32 || ownDigest != libraryDigest) {
      std::fprintf(stderr, "digests differ: GetMD5 \"%s\", OpenSSL \"%s\"\n", ownDigest.c_str(), libraryDigest.c_str());
      rc = 1;
    }
  }
  std::remove(path.c_str());
  if (rc != 0) return rc;

  const double megabytes = static_cast<double>(mib) * 1048576.0 / 1e6;
  const double a = Median(own), b = Median(library);
  std::printf("md5 of %d MiB, median of %d runs: GetMD5 %.1f MB/s, OpenSSL %.1f MB/s, time ratio %.2f (limit 2.00)\n", mib,
              runs, megabytes / a, megabytes / b, a / b);
  return 0;
}
