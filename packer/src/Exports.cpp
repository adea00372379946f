// The library's exports. All state is module-wide: one encoding per load,
// released when the library is unloaded.
#include "reelmint/Reelmint.h"

#include "Mp3Playlist.h"
#include "MpegEncoder.h"

namespace {

reelmint::CMpegEncoder g_encoder;
reelmint::CMp3Playlist g_music;

}  // namespace

extern "C" {

REELMINT_API int AVEncodeStart(const char* path) { return g_encoder.OpenEncoder(path); }

REELMINT_API int IsAVEncodeing(void) { return g_encoder.WriteNextFrame(); }

REELMINT_API int AVEncodeStop(void) { return g_encoder.CloseOutput(); }

REELMINT_API int AddAudioSource(const char* path) { return g_music.AddSource(path); }

REELMINT_API int SetAudioSource(const char* path) { return g_music.AddSource(path); }

REELMINT_API int StartDecode(void) { return g_music.OpenMp3Decoder(); }

REELMINT_API int GetAudioFrameSize(void) { return g_encoder.GetAudioFrameSize(); }

REELMINT_API int GetAudioFillStatus(void) { return g_music.IsFileOpen() ? g_encoder.AudioFillFlag() : -1; }

REELMINT_API int Mp3Decoding(char* pcm) {
  if (!pcm) return -1;
  const int result = g_music.DecodeMp3Frame(pcm, g_encoder.GetAudioFrameSize() * 4);
  // When no entry of the list can be played any more the caller stops asking
  // for music; the rest of the track is silence, not the last frame repeated.
  if (result < 0 && !g_music.IsFileOpen()) g_encoder.ClearAudioFrame();
  return result;
}

REELMINT_API int SetAudioFrame(const char* pcm) {
  g_encoder.SetAudioFrame(pcm);
  return 0;
}

REELMINT_API int GetVideoFillStatus(void) { return g_encoder.VideoFillFlag(); }

REELMINT_API int SetVideoFrame(const char* picture) {
  g_encoder.SetVideoFrame(picture);
  return 0;
}

}  // extern "C"
