/*
 * Binds the packing library's exports at run time and drives an encoding through them. Binding is
 * all or nothing: one absent export leaves the object unloaded. EncodePictures builds on
 * PushPictures, which builds on FeedPictures, where pictures and sound go in whenever the library
 * reports room and IsAVEncodeing is called once per step to move the encoding on.
 */
#include "PackerLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "Mp3Fixture.h"

namespace {
template <typename Fn>
void Bind(void* handle, const char* name, Fn& slot) {
  slot = handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}
}  // namespace

PackerLibrary::PackerLibrary(const std::string& file) {
  handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  Bind(handle, "AVEncodeStart", AVEncodeStart);
  Bind(handle, "IsAVEncodeing", IsAVEncodeing);
  Bind(handle, "AVEncodeStop", AVEncodeStop);
  Bind(handle, "AddAudioSource", AddAudioSource);
  Bind(handle, "SetAudioSource", SetAudioSource);
  Bind(handle, "StartDecode", StartDecode);
  Bind(handle, "GetAudioFrameSize", GetAudioFrameSize);
  Bind(handle, "GetAudioFillStatus", GetAudioFillStatus);
  Bind(handle, "Mp3Decoding", Mp3Decoding);
  Bind(handle, "SetAudioFrame", SetAudioFrame);
  Bind(handle, "GetVideoFillStatus", GetVideoFillStatus);
  Bind(handle, "SetVideoFrame", SetVideoFrame);
  if (!AVEncodeStart || !IsAVEncodeing || !AVEncodeStop || !AddAudioSource || !SetAudioSource || !StartDecode ||
      !GetAudioFrameSize || !GetAudioFillStatus || !Mp3Decoding || !SetAudioFrame || !GetVideoFillStatus ||
      !SetVideoFrame) {
    if (handle) dlclose(handle);
    // Makes loaded() answer false and keeps the destructor from closing the library a second time.
    handle = nullptr;
  }
}

PackerLibrary::~PackerLibrary() {
  if (handle) dlclose(handle);
}

int FeedPictures(PackerLibrary& lib, int count, const std::function<const char*(int)>& picture) {
  std::vector<char> pcm(static_cast<size_t>(lib.GetAudioFrameSize()) * 4);
  int pushed = 0;
  // About 2.5 steps a picture; a library that stops taking pictures ends the
  // loop instead of hanging it.
  for (long steps = 0; steps < 10L * (count + 1); ++steps) {
    if (lib.GetVideoFillStatus() == 0) {
      // Tested only once the library has room again, so the loop ends after the last picture was
      // taken, not merely handed over.
      if (pushed == count) break;
      lib.SetVideoFrame(picture(pushed++));
    }
    if (lib.GetAudioFillStatus() == 0) {
      std::memset(pcm.data(), 0, pcm.size());
      int rc;
      while ((rc = lib.Mp3Decoding(pcm.data())) == 1) {
      }
      // Any result but 0 means no PCM frame was filled, so nothing is passed on in this step.
      if (rc == 0) lib.SetAudioFrame(pcm.data());
    }
    lib.IsAVEncodeing();
  }
  return pushed;
}

int PushPictures(PackerLibrary& lib, int first, int count) {
  std::vector<char> picture(REELMINT_PICTURE_BYTES);
  return FeedPictures(lib, count, [&](int i) {
    // One buffer is redrawn for each picture; with first = 10 and count = 3 it holds pictures 10,
    // 11 and 12 in turn.
    FillMovingPicture(reinterpret_cast<unsigned char*>(picture.data()), first + i);
    return picture.data();
  });
}

int EncodePictures(PackerLibrary& lib, int pictures) {
  const int pushed = PushPictures(lib, 0, pictures);
  lib.AVEncodeStop();
  return pushed;
}
