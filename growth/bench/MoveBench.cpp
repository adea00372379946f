// move_bench [MiB] [folder]: the data-folder move against the shell tools.
//
// Builds a person folder of about MiB mebibytes (default 1024: photos in
// date folders, their thumbnails and a UserData.db) in folder (default the
// temporary folder), then in the same run:
//   cp -r + sync of the tree, and rm -r of that copy;
//   the real move worker behind a headless progress window, whose switch
//   marks the end of copy + verify, the rest being the delete.
// Prints MiB/s of each and the ratios (copy + verify against cp -r + sync,
// delete against rm -r), and the longest wait of a 10 ms timer on the
// window's thread while the move ran. Nothing is asserted.
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ProgressDlg.h"
#include "growth/DataFolderMove.h"
#include "kernel/Paths.h"
#include "testkit/Stopwatch.h"
#include "user/TestKit.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, size_t bytes, unsigned seed) {
  fs::create_directories(path.parent_path());
  std::vector<char> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u + seed) >> 13);
  std::ofstream out(path, std::ios::binary);
  while (bytes > 0) {
    const size_t n = std::min(bytes, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    bytes -= n;
  }
}

// Photos of 2 MiB, each with a 24 KiB thumbnail, and a 1 MiB database.
size_t MakePersonFolder(const fs::path& folder, size_t mib) {
  size_t total = 0;
  WriteFile(folder / "UserData.db", 1 << 20, 1);
  total += 1 << 20;
  for (unsigned i = 0; total < mib * (1u << 20); ++i) {
    const fs::path day = folder / ("y_2012/m_" + std::to_string(i / 60 % 12 + 1)) / ("d_" + std::to_string(i % 28 + 1));
    WriteFile(day / ("photo " + std::to_string(i) + ".jpg"), 2 << 20, i);
    WriteFile(folder / "UserPhoto" / (std::to_string(i) + "ss.jpg"), 24 << 10, i + 7);
    total += (2 << 20) + (24 << 10);
  }
  return total;
}

double Run(const std::string& command) {
  testkit::Stopwatch watch;
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "move_bench: \"%s\" failed\n", command.c_str());
  return watch.Elapsed().wall;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? static_cast<size_t>(std::max(1, std::atoi(argv[1]))) : 1024;
  const fs::path base = fs::path(argc > 2 ? argv[2] : fs::temp_directory_path().string()) / "move_bench";
  fs::remove_all(base);
  const fs::path source = base / "old" / "宝宝 数据";
  const fs::path target = base / "新 位置";
  fs::create_directories(target);
  const size_t bytes = MakePersonFolder(source, mib);
  const double size = static_cast<double>(bytes) / (1 << 20);
  std::printf("move_bench: a person folder of %.0f MiB in %s\n", size, base.string().c_str());

  const double cp = Run("cp -r " + Quoted(source) + " " + Quoted(base / "cp-copy") + " && sync");
  const double rm = Run("rm -r " + Quoted(base / "cp-copy"));

  platform::user::test::EnsureApplication();
  CMoveProgressDlg progress;
  SetBusyLook(progress, CString(L"move"));
  int result = 0;
  testkit::Stopwatch watch;
  double switched = 0;
  double longestTick = 0;
  auto last = std::chrono::steady_clock::now();
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const auto now = std::chrono::steady_clock::now();
    longestTick = std::max(longestTick, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  });
  {
    CFileOperationThread worker(&result);
    worker.m_strSourcePath = platform::FromNativePath(source.string());
    worker.m_strDestPath = platform::FromNativePath(target.string());
    worker.m_pProgressDlg = &progress;
    worker.m_fnSwitch = [&](const std::wstring&) {
      switched = watch.Elapsed().wall;
      return TRUE;
    };
    worker.Start(nullptr);
    last = std::chrono::steady_clock::now();
    tick.start();
    const INT_PTR shown = progress.DoModal();
    tick.stop();
    WaitForWorkerPumping(worker.m_hThread);
    if (worker.m_outcome != MoveOutcome::Moved)
      std::fprintf(stderr, "move_bench: not moved (window %d, outcome %d)\n", static_cast<int>(shown),
                   static_cast<int>(worker.m_outcome));
  }
  const double moved = watch.Elapsed().wall;
  const double removed = moved - switched;
  std::printf("  %-24s %8.1f MiB/s  %6.2f s\n", "cp -r + sync", size / cp, cp);
  std::printf("  %-24s %8.1f MiB/s  %6.2f s\n", "copy + verify (move)", size / switched, switched);
  std::printf("  %-24s %8.1f MiB/s  %6.2f s\n", "rm -r", size / rm, rm);
  std::printf("  %-24s %8.1f MiB/s  %6.2f s\n", "delete (move)", size / removed, removed);
  std::printf("  copy + verify / (cp -r + sync): %.2f   (target <= 2.0)\n", switched / cp);
  std::printf("  delete / rm -r:                 %.2f   (target <= 1.5)\n", removed / rm);
  std::printf("  longest wait of the 10 ms tick: %.1f ms   (target <= 100)\n", longestTick);
  std::printf("  moved: %s, source gone: %s\n", result == 1 ? "yes" : "no", fs::exists(source) ? "no" : "yes");
  fs::remove_all(base);
  return result == 1 ? 0 : 1;
}
