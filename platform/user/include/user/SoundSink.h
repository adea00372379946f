// The default audio output, for the sounds the layer plays (PlaySoundW, a
// media file's sound). The audio stack lies behind the sound library,
// libovelle_sound.so in the program folder, loaded when the first sound
// starts: a program that plays nothing never maps it, nor the sound servers'
// and codecs' libraries under it. Without the library, an output device or
// one that plays the format there is no sink, and nothing is heard.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class QIODevice;

namespace platform::sound {

enum class Sample { UInt8, Int16, Int32, Float };

struct Format {
  int rate = 0;
  int channels = 0;
  Sample sample = Sample::Int16;

  int BytesPerFrame() const;
  // How long that many bytes play, in microseconds.
  qint64 Microseconds(qint64 bytes) const;
};

// One output on the default device; it stops when destroyed. It is used from
// the thread that made it, whose events drive it.
class Sink {
 public:
  virtual ~Sink() = default;
  // Plays what the source gives (the caller keeps it open and alive); false
  // when the device refused to start.
  virtual bool Pull(QIODevice* source) = 0;
  // Starts playing what is written into the device it gives; null when the
  // device refused to start.
  virtual QIODevice* Push() = 0;
  // What can be written into the pushed device now without waiting.
  virtual qsizetype BytesFree() const = 0;
  // 0 silent to 1 full.
  virtual void SetVolume(double linear) = 0;
  // Called on the sink's thread each time it has played all it was given.
  // The sink may be destroyed from inside the call.
  virtual void OnIdle(std::function<void()> idle) = 0;
};

// A sink for the format on the default output, or null.
std::unique_ptr<Sink> MakeSink(const Format& format);

// The sound library's one entry, by the name "OvelleMakeSoundSink".
using MakeSinkProc = Sink* (*)(const Format* format);

}  // namespace platform::sound
