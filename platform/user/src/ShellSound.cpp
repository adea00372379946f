// PlaySoundW: the WAVE is parsed here (PCM and float samples) and its
// samples played through an audio sink (user/SoundSink.h) on the GUI thread.
// One sound plays at a time. Without an audio device (or a Qt application)
// a valid sound is accepted and nothing is heard: sound is never worth a
// failure or a wait.
#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "ShellInternal.h"
#include "UserInternal.h"
#include "kernel/Paths.h"
#include "user/MMSystem.h"
#include "user/SoundSink.h"

namespace platform::user {
namespace {

std::mutex g_soundMu;
std::map<UINT, QByteArray> g_sounds;  // the program's own WAVEs by number

struct Wave {
  sound::Format format;
  QByteArray samples;
};

uint32_t Le32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // the machines this runs on are little-endian, as WAVE is
}
uint16_t Le16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// The samples of a RIFF WAVE, or nothing when the bytes are not one.
std::optional<Wave> ParseWave(const QByteArray& bytes) {
  const char* p = bytes.constData();
  const qsizetype size = bytes.size();
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return std::nullopt;
  uint16_t tag = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  std::optional<QByteArray> data;
  for (qsizetype at = 12; at + 8 <= size;) {
    const uint32_t length = Le32(p + at + 4);
    const qsizetype body = at + 8;
    const qsizetype avail = std::min<qsizetype>(length, size - body);  // a cut-off file plays what it has
    if (std::memcmp(p + at, "fmt ", 4) == 0 && avail >= 16) {
      tag = Le16(p + body);
      channels = Le16(p + body + 2);
      rate = Le32(p + body + 4);
      bits = Le16(p + body + 14);
      if (tag == 0xFFFE && avail >= 26) tag = Le16(p + body + 24);  // extensible: the sub-format
      haveFormat = true;
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      data = QByteArray(p + body, avail);
    }
    at = body + static_cast<qsizetype>(length) + (length & 1);
    if (at < body) break;  // a length that wraps
  }
  if (!haveFormat || !data || channels < 1 || channels > 8 || rate < 1 || rate > 384000) return std::nullopt;
  Wave wave;
  wave.format.channels = channels;
  wave.format.rate = static_cast<int>(rate);
  if (tag == 1 && bits == 8) {
    wave.format.sample = sound::Sample::UInt8;
  } else if (tag == 1 && bits == 16) {
    wave.format.sample = sound::Sample::Int16;
  } else if (tag == 1 && bits == 32) {
    wave.format.sample = sound::Sample::Int32;
  } else if (tag == 3 && bits == 32) {
    wave.format.sample = sound::Sample::Float;
  } else if (tag == 1 && bits == 24) {
    // The sink has no 24-bit samples: widen them to 32 bits.
    wave.format.sample = sound::Sample::Int32;
    QByteArray wide;
    wide.reserve(data->size() / 3 * 4);
    for (qsizetype i = 0; i + 3 <= data->size(); i += 3) {
      const char s[4] = {0, (*data)[i], (*data)[i + 1], (*data)[i + 2]};
      wide.append(s, 4);
    }
    data = wide;
  } else {
    return std::nullopt;
  }
  const int frame = wave.format.BytesPerFrame();
  wave.samples = data->left(data->size() / frame * frame);
  return wave;
}

// The sound now playing; GUI thread only.
struct Player {
  std::unique_ptr<sound::Sink> sink;
  QBuffer* buffer = nullptr;
  QByteArray samples;
  bool loop = false;
};
Player* g_player = nullptr;
std::atomic<bool> g_playing{false};

void StopPlayer() {
  if (!g_player) return;
  Player* p = g_player;
  g_player = nullptr;
  g_playing = false;
  p->sink.reset();  // stops it before its samples go
  p->buffer->deleteLater();
  delete p;
}

// Starts the sound; false when no device can play it.
bool StartPlayer(const Wave& wave, bool loop) {
  StopPlayer();
  std::unique_ptr<sound::Sink> sink = sound::MakeSink(wave.format);
  if (!sink) return false;
  auto* p = new Player;
  p->sink = std::move(sink);
  p->samples = wave.samples;
  p->loop = loop;
  p->buffer = new QBuffer(&p->samples);
  p->buffer->open(QIODevice::ReadOnly);
  p->sink->OnIdle([p] {
    if (g_player != p) return;
    if (p->loop) {
      p->buffer->seek(0);
      return;
    }
    StopPlayer();
  });
  g_player = p;
  g_playing = true;
  if (!p->sink->Pull(p->buffer)) {
    StopPlayer();
    return false;
  }
  return true;
}

void StopSound() {
  if (!qApp) return;
  if (IsGuiThread()) StopPlayer();
  else QMetaObject::invokeMethod(qApp, [] { StopPlayer(); }, Qt::QueuedConnection);
}

std::optional<QByteArray> SoundBytes(LPCWSTR sound, DWORD flags) {
  if ((flags & SND_RESOURCE) == SND_RESOURCE) {
    if (!IS_INTRESOURCE(sound)) return std::nullopt;
    std::lock_guard<std::mutex> lock(g_soundMu);
    auto it = g_sounds.find(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(sound)));
    if (it == g_sounds.end()) return std::nullopt;
    return it->second;
  }
  if (flags & SND_MEMORY) {
    // The block starts with the RIFF header, which gives its length.
    const char* p = reinterpret_cast<const char*>(sound);
    if (std::memcmp(p, "RIFF", 4) != 0) return std::nullopt;
    return QByteArray(p, static_cast<qsizetype>(Le32(p + 4)) + 8);
  }
  if (flags & SND_ALIAS) return std::nullopt;  // no system sounds by name here
  QFile file(QString::fromStdString(platform::NativePath(platform::ResolvePath(sound))));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace

bool SoundPlaying() { return g_playing; }

}  // namespace platform::user

void platform::RegisterProgramSound(UINT id, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(platform::user::g_soundMu);
  platform::user::g_sounds[id] = QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size));
}

using namespace platform::user;

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
  if (!sound || (flags & SND_PURGE)) {
    StopSound();
    return TRUE;
  }
  if ((flags & SND_NOSTOP) && g_playing) return FALSE;
  const std::optional<QByteArray> bytes = SoundBytes(sound, flags);
  if (!bytes) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::optional<Wave> wave = ParseWave(*bytes);
  if (!wave) {
    SetLastError(13);  // ERROR_INVALID_DATA
    return FALSE;
  }
  if (!qApp) return TRUE;
  const bool loop = (flags & SND_LOOP) && (flags & SND_ASYNC);
  const bool wait = !(flags & SND_ASYNC);
  if (!IsGuiThread()) {
    QMetaObject::invokeMethod(qApp, [w = *wave, loop] { StartPlayer(w, loop); }, Qt::QueuedConnection);
    if (wait) {
      const qint64 us = wave->format.Microseconds(wave->samples.size());
      QThread::usleep(static_cast<unsigned long>(us));
    }
    return TRUE;
  }
  if (!StartPlayer(*wave, loop) || !wait) return TRUE;
  // A synchronous sound: run the thread's events until it has played, bounded
  // by its length.
  const qint64 ms = wave->format.Microseconds(wave->samples.size()) / 1000;
  QEventLoop loopUntilDone;
  QTimer::singleShot(static_cast<int>(ms) + 500, &loopUntilDone, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loopUntilDone, [&] {
    if (!g_playing) loopUntilDone.quit();
  });
  poll.start(20);
  loopUntilDone.exec();
  return TRUE;
}
