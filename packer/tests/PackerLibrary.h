// The packing library as a third-party caller sees it: loaded by file name,
// its exports bound by name, unloaded when the object goes.
#pragma once

#include <functional>
#include <string>

#include "reelmint/Reelmint.h"

struct PackerLibrary {
  explicit PackerLibrary(const std::string& file = REELMINT_LIBRARY_FILE);
  ~PackerLibrary();
  PackerLibrary(const PackerLibrary&) = delete;
  PackerLibrary& operator=(const PackerLibrary&) = delete;

  bool loaded() const { return handle != nullptr; }

  void* handle = nullptr;
  PFN_AVEncodeStart AVEncodeStart = nullptr;
  PFN_IsAVEncodeing IsAVEncodeing = nullptr;
  PFN_AVEncodeStop AVEncodeStop = nullptr;
  PFN_AddAudioSource AddAudioSource = nullptr;
  PFN_SetAudioSource SetAudioSource = nullptr;
  PFN_StartDecode StartDecode = nullptr;
  PFN_GetAudioFrameSize GetAudioFrameSize = nullptr;
  PFN_GetAudioFillStatus GetAudioFillStatus = nullptr;
  PFN_Mp3Decoding Mp3Decoding = nullptr;
  PFN_SetAudioFrame SetAudioFrame = nullptr;
  PFN_GetVideoFillStatus GetVideoFillStatus = nullptr;
  PFN_SetVideoFrame SetVideoFrame = nullptr;
};

// Runs the calling contract's loop until `pictures` pictures (made by
// FillMovingPicture) have been pushed, then stops. Returns the pictures pushed,
// fewer when the library stopped taking them.
int EncodePictures(PackerLibrary& lib, int pictures);

// The same loop without the stop: pushes pictures first .. first + count - 1
// and returns once the library has taken the last of them, so that a later
// call goes on with the same encoding. Returns the pictures pushed, fewer
// when the library stopped taking them.
int PushPictures(PackerLibrary& lib, int first, int count);

// The loop itself: pushes picture(i) for i = 0 .. count - 1 (each 800 x 600
// of blue, green, red) with the music the library decodes in between.
int FeedPictures(PackerLibrary& lib, int count, const std::function<const char*(int)>& picture);
