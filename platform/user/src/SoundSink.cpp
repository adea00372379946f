#include "user/SoundSink.h"

#include "kernel/Modules.h"

namespace platform::sound {

int Format::BytesPerFrame() const {
  const int bytes = sample == Sample::UInt8 ? 1 : sample == Sample::Int16 ? 2 : 4;
  return bytes * channels;
}

qint64 Format::Microseconds(qint64 bytes) const {
  const qint64 perSecond = qint64(BytesPerFrame()) * rate;
  return perSecond > 0 ? bytes * 1000000 / perSecond : 0;
}

std::unique_ptr<Sink> MakeSink(const Format& format) {
  // Loaded once and kept: the audio stack keeps threads and process-wide
  // state that is not safe to unload.
  static MakeSinkProc make = [] {
    HMODULE library = ::LoadLibraryW(L"ovelle_sound.dll");
    return library ? reinterpret_cast<MakeSinkProc>(
                         reinterpret_cast<void (*)()>(::GetProcAddress(library, "OvelleMakeSoundSink")))
                   : nullptr;
  }();
  if (!make || format.rate <= 0 || format.channels <= 0) return nullptr;
  return std::unique_ptr<Sink>(make(&format));
}

}  // namespace platform::sound
