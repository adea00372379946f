// FFmpeg is loaded by the media layer with the first file it opens, not at
// the start of the program. Without it (a library missing) every graph that
// needs it fails with a result and nothing crashes; once the libraries are
// there the next call loads them and the same file plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "FfmpegApi.h"
#include "dshow/DShow.h"
#include "kernel/Paths.h"
#include "testkit/MediaClips.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

using platform::media::BindFfmpeg;
using platform::media::FfmpegLibraryNames;
using platform::media::Ff;
using platform::media::UseFfmpegLibraries;

std::string g_failures;

void Expect(bool ok, const std::string& what) {
  if (!ok) g_failures += what + "\n";
}

// Whether this process has a library of the codec stack mapped.
bool CodecStackMapped() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  const std::string all = text.str();
  return all.find("/libavcodec.so") != std::string::npos || all.find("/libavformat.so") != std::string::npos;
}

HRESULT RenderInNewGraph(const std::string& path) {
  IGraphBuilder* graph = nullptr;
  if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                       reinterpret_cast<void**>(&graph)) != S_OK)
    return E_FAIL;
  const HRESULT hr = graph->RenderFile(platform::FromNativePath(path).c_str(), nullptr);
  graph->Release();
  return hr;
}

// Runs in a program of its own, where nothing has loaded FFmpeg yet.
void WithoutThenWithFfmpeg() {
  platform::user::test::EnsureApplication();
  testkit::TempDir folder;
  const std::string video = testkit::MakeClip(folder.path(), "clip.mp4", testkit::PictureInput(64, 48, "0.4"),
                                              "-c:v libx264 -pix_fmt yuv420p");
  const std::string song = testkit::MakeClip(folder.path(), "song.mp3", testkit::SineInput("0.4"), "-c:a libmp3lame");

  Expect(!CodecStackMapped(), "the codec stack was mapped before any media call");
  Expect(Ff().avformat_open_input == nullptr, "FFmpeg was bound before any media call");

  // Each of the libraries missing in turn.
  for (int missing = 0; missing < 5; ++missing) {
    FfmpegLibraryNames names;
    const char** library[] = {&names.util, &names.codec, &names.format, &names.scale, &names.resample};
    *library[missing] = "libovelle-no-such-library.so.0";
    UseFfmpegLibraries(names);
    const std::string which = " (library " + std::to_string(missing) + " missing)";
    Expect(!BindFfmpeg(), "the bind succeeded" + which);
    Expect(Ff().avformat_open_input == nullptr && Ff().av_rescale_q == nullptr, "a function was bound" + which);
    for (const std::string& file : {video, song}) {
      const HRESULT hr = RenderInNewGraph(file);
      Expect(hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "rendering " + file + " gave " + std::to_string(hr) + which);
    }
  }
  // A missing file is still told as such.
  Expect(RenderInNewGraph(folder.path() + "/none.mp4") == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
         "a missing file was not told as missing");

  UseFfmpegLibraries(FfmpegLibraryNames());
  Expect(RenderInNewGraph(video) == S_OK, "the video did not render once FFmpeg was there");
  Expect(RenderInNewGraph(song) == S_OK, "the song did not render once FFmpeg was there");
  Expect(CodecStackMapped(), "the codec stack is not mapped after a file was rendered");

  std::fputs(g_failures.c_str(), stderr);
  std::fflush(stderr);
  _exit(g_failures.empty() ? 0 : 1);
}

}  // namespace

TEST(FfmpegLoad, WithoutFfmpegGraphsFailWithAResultAndLoadItOnceItIsThere) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a new program, not a fork of this one
  EXPECT_EXIT(WithoutThenWithFfmpeg(), ::testing::ExitedWithCode(0), "");
}
