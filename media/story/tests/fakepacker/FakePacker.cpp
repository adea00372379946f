// A stand-in for the packing library: the exports of the real one, with a
// small model of its fill flags and its interleaving of sound and pictures,
// recording every call into the record the test attached. Built twice: once
// whole, once without Mp3Decoding.
#include "fakepacker/FakePacker.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kPictureBytes = 800 * 600 * 3;
constexpr int kAudioFrameSize = 1152;

FakePackerRecord* g_record = nullptr;
// The caller's pointers, kept as the real library keeps them.
const char* g_sourcePointers[16] = {};
bool g_started = false;
bool g_stopped = false;
bool g_musicOpen = false;
int g_sources = 0;
int g_videoFill = 0;
int g_audioFill = 0;
long long g_videoFrames = 0;
long long g_audioSamples = 0;
// The last picture given, kept as the real library keeps it: a null picture
// is that one again. Black before the first.
std::vector<unsigned char> g_picture(kPictureBytes, 0);

// Counts a call of an export that needs a good start.
void Note() {
  if (!g_record) return;
  if (g_stopped) ++g_record->callsAfterStop;
  if (!g_started && !g_stopped) ++g_record->callsBeforeStart;
}

int Classify(const unsigned char* bgr) {
  // Every pixel equals the first exactly when the picture equals itself
  // shifted by one pixel.
  if (std::memcmp(bgr, bgr + 3, kPictureBytes - 3) != 0) return -1;
  return (bgr[2] << 16) | (bgr[1] << 8) | bgr[0];
}

}  // namespace

FAKE_API void FakePacker_Attach(FakePackerRecord* record) { g_record = record; }

FAKE_API int AVEncodeStart(const char* path) {
  if (g_record) {
    if (g_stopped) ++g_record->callsAfterStop;
    ++g_record->starts;
    std::strncpy(g_record->startPath, path ? path : "", sizeof g_record->startPath - 1);
    g_record->staleFileAtStart = path && access(path, F_OK) == 0;
  }
  const int result = g_record ? g_record->startResult : 0;
  g_started = result == 0;
  return result;
}

FAKE_API int AVEncodeStop(void) {
  Note();
  if (g_record) {
    ++g_record->stops;
    bool intact = true;
    for (int i = 0; i < g_sources && i < 16; ++i)
      intact = intact && g_record->audioSources.size() > size_t(i) &&
               g_record->audioSources[size_t(i)] == g_sourcePointers[i];
    g_record->sourcesIntactAtStop = intact;
  }
  g_started = false;
  g_stopped = true;
  return 0;
}

FAKE_API int AddAudioSource(const char* path) {
  Note();
  if (g_record) g_record->audioSources.push_back(path ? path : "");
  if (g_sources < 16) g_sourcePointers[g_sources] = path;
  return ++g_sources;
}

FAKE_API int SetAudioSource(const char* path) { return AddAudioSource(path); }

FAKE_API int StartDecode(void) {
  Note();
  if (g_record) ++g_record->startDecodes;
  g_musicOpen = g_sources > 0;
  return g_musicOpen ? 0 : -3;
}

FAKE_API int GetAudioFrameSize(void) {
  Note();
  return kAudioFrameSize;
}

FAKE_API int GetAudioFillStatus(void) {
  Note();
  return g_musicOpen ? g_audioFill : -1;
}

#ifndef FAKE_PACKER_WITHOUT_MP3DECODING
// Every other call consumes input without a frame.
FAKE_API int Mp3Decoding(char* pcm) {
  Note();
  static int calls = 0;
  if (g_record) ++g_record->decodeCalls;
  if (++calls % 2) return 1;
  if (pcm) pcm[0] = 1;
  return 0;
}
#endif

FAKE_API int SetAudioFrame(const char*) {
  Note();
  if (g_record) ++g_record->audioFrames;
  g_audioFill = 1;
  return 0;
}

FAKE_API int GetVideoFillStatus(void) {
  Note();
  return g_videoFill;
}

FAKE_API int SetVideoFrame(const char* picture) {
  Note();
  if (picture) std::memcpy(g_picture.data(), picture, g_picture.size());
  if (g_record) {
    if (g_record->onPicture) g_record->onPicture(g_record, int(g_record->pictures.size()), g_picture.data());
    g_record->pictures.push_back(Classify(g_picture.data()));
    if (!picture) ++g_record->keptPictures;
  }
  g_videoFill = 1;
  return 0;
}

FAKE_API int IsAVEncodeing(void) {
  Note();
  if (g_record && g_record->failAfterPictures > 0 && int(g_record->pictures.size()) >= g_record->failAfterPictures)
    return -1;
  // The stream behind in time is written and wants new data.
  const double audioClock = double(g_audioSamples) / 44100.0, videoClock = double(g_videoFrames) / 25.0;
  if (g_musicOpen && audioClock < videoClock) {
    g_audioFill = 0;
    g_audioSamples += kAudioFrameSize;
  } else {
    g_videoFill = 0;
    ++g_videoFrames;
  }
  return 0;
}
