// The sound library: the layer's audio sinks over Qt Multimedia, in a
// library of its own that the layer loads when the first sound starts
// (user/SoundSink.h). It exports one entry and links nothing of the layer.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "user/SoundSink.h"

namespace platform::sound {
namespace {

QAudioFormat::SampleFormat QtSample(Sample sample) {
  switch (sample) {
    case Sample::UInt8: return QAudioFormat::UInt8;
    case Sample::Int16: return QAudioFormat::Int16;
    case Sample::Int32: return QAudioFormat::Int32;
    case Sample::Float: return QAudioFormat::Float;
  }
  return QAudioFormat::Unknown;
}

class QtSink : public Sink {
 public:
  QtSink(const QAudioDevice& device, const QAudioFormat& format) : sink_(new QAudioSink(device, format)) {
    QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State state) {
      if (state == QAudio::IdleState && idle_) idle_();
    });
  }
  // The idle call may destroy the sink while its own signal runs: the Qt
  // sink goes once control is back in the event loop.
  ~QtSink() override {
    sink_->disconnect();
    sink_->stop();
    sink_->deleteLater();
  }

  bool Pull(QIODevice* source) override {
    sink_->start(source);
    return sink_->error() == QAudio::NoError;
  }
  QIODevice* Push() override {
    QIODevice* device = sink_->start();
    return sink_->error() == QAudio::NoError ? device : nullptr;
  }
  qsizetype BytesFree() const override { return sink_->bytesFree(); }
  void SetVolume(double linear) override { sink_->setVolume(linear); }
  void OnIdle(std::function<void()> idle) override { idle_ = std::move(idle); }

 private:
  QAudioSink* sink_;
  std::function<void()> idle_;
};

}  // namespace
}  // namespace platform::sound

extern "C" __attribute__((visibility("default"))) platform::sound::Sink* OvelleMakeSoundSink(
    const platform::sound::Format* format) {
  using namespace platform::sound;
  if (!format) return nullptr;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return nullptr;
  QAudioFormat qt;
  qt.setSampleRate(format->rate);
  qt.setChannelCount(format->channels);
  qt.setSampleFormat(QtSample(format->sample));
  if (!device.isFormatSupported(qt)) return nullptr;
  return new QtSink(device, qt);
}
