// The sound of a file played on the default audio device, on a thread of
// its own. Without an audio device (or an application) nothing is played
// and nothing fails: the graph's clock runs on regardless. Internal to the
// media layer.
#pragma once

#include <string>

#include "dshow/DShow.h"

class QThread;

namespace platform::media {

class SoundWorker;

class SoundOutput {
 public:
  explicit SoundOutput(std::wstring path);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Plays from the position on (again from there when already playing).
  void Play(REFERENCE_TIME from);
  // Stops playing (the device is let go).
  void Halt();
  // Hundredths of a decibel, -10000 silent to 0 full.
  void SetVolume(long volume);

 private:
  QThread* thread_ = nullptr;
  SoundWorker* worker_ = nullptr;
};

}  // namespace platform::media
