/*
 * Plays a file's sound on the audio device from a thread of its own. Calls on SoundOutput are
 * posted to a SoundWorker living on that thread, so decoder, sink and timer are used there alone
 * and need no lock. Play opens the file if necessary, seeks and starts a timer; at each tick Fill
 * tops up the device's buffer with 16-bit samples, calling Decode whenever pending_ is empty. The
 * destructor waits until the worker is deleted on its own thread before ending that thread.
 */
#include "SoundOutput.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "FfmpegApi.h"
#include "kernel/Paths.h"
#include "user/SoundSink.h"

namespace platform::media {

// Lives on the output's thread: decodes the file's sound and keeps the
// device's buffer filled.
class SoundWorker : public QObject {
 public:
  explicit SoundWorker(std::wstring path) : path_(std::move(path)) {}
  ~SoundWorker() override {
    Halt();
    if (!format_) return;  // never opened (FFmpeg may not even be loaded)
    Ff().swr_free(&resampler_);
    Ff().avcodec_free_context(&codec_);
    Ff().avformat_close_input(&format_);
  }

  void Play(REFERENCE_TIME from) {
    Halt();
    if (!Open()) return;
    sound::Format format;
    format.rate = codec_->sample_rate;
    format.channels = channels_;
    format.sample = sound::Sample::Int16;
    sink_ = sound::MakeSink(format);
    if (!sink_) return;  // no device: the clock alone
    AVStream* stream = format_->streams[stream_];
    // `from` counts units of 100 ns and is converted to the stream's time base: 20000000 (2 s)
    // becomes 88200 at a base of 1/44100. The backward flag picks a point at or before that time.
    Ff().av_seek_frame(format_, stream_, Ff().av_rescale_q(from, AVRational{1, 10000000}, stream->time_base),
                  AVSEEK_FLAG_BACKWARD);
    // The decoder may still hold sound from before the seek, and so may pending_; both are emptied
    // so that none of it is heard at the new position.
    Ff().avcodec_flush_buffers(codec_);
    pending_.clear();
    ended_ = false;
    sink_->SetVolume(Linear(volume_));
    out_ = sink_->Push();
    if (!out_) {
      Halt();
      return;
    }
    if (!timer_) {
      // Created here because Play runs on the worker's thread, and a QTimer must be used on the
      // thread it belongs to.
      timer_ = new QTimer(this);
      QObject::connect(timer_, &QTimer::timeout, this, [this] { Fill(); });
    }
    timer_->start(20);
    Fill();
  }

  void Halt() {
    if (timer_) timer_->stop();
    sink_.reset();
    // The device pointer came from the sink and must not be used after it. The file and decoder
    // stay open, so the next Play only has to seek.
    out_ = nullptr;
  }

  void SetVolume(long volume) {
    volume_ = volume;
    if (sink_) sink_->SetVolume(Linear(volume));
  }

 private:
  // Turns hundredths of a decibel into an amplitude factor: -2000 is -20 dB and gives 0.1, -600
  // gives about 0.5. The lowest value is made true silence.
  static double Linear(long volume) { return volume <= -10000 ? 0.0 : std::pow(10.0, volume / 2000.0); }

  bool Open() {
    if (codec_) return true;
    if (failed_) return false;
    // Set in advance so that each early return below leaves it set; a file that failed once is not
    // tried again. Only success clears it.
    failed_ = true;
    if (!BindFfmpeg()) return false;
    const std::string native = platform::NativePath(path_);
    if (Ff().avformat_open_input(&format_, native.c_str(), nullptr, nullptr) < 0 ||
        Ff().avformat_find_stream_info(format_, nullptr) < 0)
      return false;
    stream_ = Ff().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream_ < 0) return false;
    const AVCodecParameters* par = format_->streams[stream_]->codecpar;
    const AVCodec* decoder = Ff().avcodec_find_decoder(par->codec_id);
    if (!decoder) return false;
    codec_ = Ff().avcodec_alloc_context3(decoder);
    if (!codec_ || Ff().avcodec_parameters_to_context(codec_, par) < 0 || Ff().avcodec_open2(codec_, decoder, nullptr) < 0) {
      Ff().avcodec_free_context(&codec_);
      return false;
    }
    channels_ = std::clamp(codec_->ch_layout.nb_channels, 1, 2);
    AVChannelLayout outLayout;
    Ff().av_channel_layout_default(&outLayout, channels_);
    if (Ff().swr_alloc_set_opts2(&resampler_, &outLayout, AV_SAMPLE_FMT_S16, codec_->sample_rate, &codec_->ch_layout,
                            codec_->sample_fmt, codec_->sample_rate, 0, nullptr) < 0 ||
        Ff().swr_init(resampler_) < 0) {
      Ff().avcodec_free_context(&codec_);
      return false;
    }
    failed_ = false;
    return true;
  }

  // Decodes the next stretch of sound into pending_; false at the end.
  bool Decode() {
    AVPacket* packet = Ff().av_packet_alloc();
    AVFrame* frame = Ff().av_frame_alloc();
    bool got = false;
    // Frames already in the decoder are taken first, and a packet is read only when none is ready.
    // After 200 rounds without sound it gives up with ended_ unset, so a later tick can go on.
    for (int n = 0; !got && n < 200; ++n) {
      if (Ff().avcodec_receive_frame(codec_, frame) == 0) {
        const int most = Ff().swr_get_out_samples(resampler_, frame->nb_samples);
        FfmpegBuffer samples(static_cast<size_t>(std::max(most, 0)) * channels_ * sizeof(int16_t));
        uint8_t* planes[1] = {samples.data()};
        const int made = Ff().swr_convert(resampler_, planes, std::max(most, 0),
                                     const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (made > 0) {
          const char* bytes = reinterpret_cast<const char*>(samples.data());
          // `made` counts samples per channel: 1024 in stereo are 4096 bytes.
          pending_.insert(pending_.end(), bytes, bytes + made * channels_ * 2);
          got = true;
        }
        continue;
      }
      const int read = Ff().av_read_frame(format_, packet);
      if (read < 0) {
        ended_ = true;
        break;
      }
      if (packet->stream_index == stream_) Ff().avcodec_send_packet(codec_, packet);
      Ff().av_packet_unref(packet);
    }
    Ff().av_frame_free(&frame);
    Ff().av_packet_free(&packet);
    return got;
  }

  void Fill() {
    if (!sink_ || !out_) return;
    qsizetype room = sink_->BytesFree();
    while (room > 0) {
      if (pending_.empty() && (ended_ || !Decode())) break;
      // The device may take less than offered; only what it took is erased, and the rest waits in
      // pending_ for the next round or tick.
      const qint64 wrote = out_->write(pending_.data(), std::min<qsizetype>(room, qsizetype(pending_.size())));
      if (wrote <= 0) break;
      pending_.erase(pending_.begin(), pending_.begin() + wrote);
      room -= wrote;
    }
  }

  std::wstring path_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  int stream_ = -1;
  int channels_ = 2;
  bool failed_ = false;
  bool ended_ = false;
  std::vector<char> pending_;
  std::unique_ptr<sound::Sink> sink_;
  QIODevice* out_ = nullptr;
  QTimer* timer_ = nullptr;
  long volume_ = 0;
};

SoundOutput::SoundOutput(std::wstring path) {
  // Without an application there is no event loop to feed a device.
  if (!QCoreApplication::instance()) return;
  thread_ = new QThread;
  worker_ = new SoundWorker(std::move(path));
  // Moved before any call is posted, so that posted calls run on the new thread.
  worker_->moveToThread(thread_);
  thread_->start();
}

SoundOutput::~SoundOutput() {
  if (!thread_) return;
  SoundWorker* worker = worker_;
  // The worker's timer and sink have to be destroyed on their own thread, while its event loop
  // still runs. Blocking makes sure that this is done before quit.
  QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete thread_;
}

void SoundOutput::Play(REFERENCE_TIME from) {
  if (!worker_) return;
  SoundWorker* worker = worker_;
  QMetaObject::invokeMethod(worker, [worker, from] { worker->Play(from); }, Qt::QueuedConnection);
}

void SoundOutput::Halt() {
  if (!worker_) return;
  SoundWorker* worker = worker_;
  QMetaObject::invokeMethod(worker, [worker] { worker->Halt(); }, Qt::QueuedConnection);
}

void SoundOutput::SetVolume(long volume) {
  if (!worker_) return;
  SoundWorker* worker = worker_;
  QMetaObject::invokeMethod(worker, [worker, volume] { worker->SetVolume(volume); }, Qt::QueuedConnection);
}

}  // namespace platform::media
