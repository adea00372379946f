// The encoding of one story: an MPEG program stream with one MPEG-1 video
// stream of 800 x 600 pictures and one MPEG audio stream, written frame by
// frame from the picture and PCM buffers that the caller fills.
#pragma once

#include <cstdint>
#include <memory>

#include "ColourConverter.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVOutputFormat;

namespace reelmint {

class CMpegEncoder {
 public:
  static constexpr int kPathBytes = 260;
  static constexpr int kDefaultAudioFrameSize = 4608;

  CMpegEncoder();
  ~CMpegEncoder();
  CMpegEncoder(const CMpegEncoder&) = delete;
  CMpegEncoder& operator=(const CMpegEncoder&) = delete;

  // 0, or -2 no output format or context (also while an encoding is open),
  // -3 video stream not created, -4 audio stream not created, -5 encoders,
  // picture or file not opened.
  int OpenEncoder(const char* path);
  // One interleaving step: writes a frame of whichever stream is behind.
  // 0, or -1 once a write of the file has failed.
  int WriteNextFrame();
  // Trailer, then everything of the encoding is freed and the file closed;
  // -1 when a write of the file failed.
  int CloseOutput();

  int GetAudioFrameSize() const;
  int AudioFillFlag() const { return m_audioFill; }
  int VideoFillFlag() const { return m_videoFill; }
  void SetAudioFrame(const char* pcm);
  // Null keeps the last picture: it is written again without being
  // converted again.
  void SetVideoFrame(const char* picture);
  // Silence in the sample buffer, for when the music has ended for good.
  void ClearAudioFrame();

 private:
  int CreateOutputContext();
  int AddVideoStream();
  int AddAudioStream();
  int OpenOutputFile();
  bool OpenVideoCodec();
  bool AllocPicture();
  bool OpenAudioCodec();
  int WriteVideoFrame();
  int WriteAudioFrame();
  int EncodeAndWrite(AVCodecContext* codec, AVStream* stream, AVFrame* frame, bool everyPacketKey);
  // -1 when closing the file failed.
  int FreeOutput();

  // The picture's Y, U and V planes back to back, made on first need with a
  // black picture in them. Each picture given is converted into them at once
  // and they outlive an encoding, so that a picture kept is written again by
  // the next one.
  static constexpr int kPlanesBytes = CColourConverter::kPixels + 2 * CColourConverter::kChromaPixels;
  uint8_t* Planes();
  // The planes may be written: the encoder holds no reference to them.
  bool PlanesWritable() const;

  char m_path[kPathBytes] = {};
  std::unique_ptr<uint8_t[]> m_planes;
  // Only while the encoder still held the planes when a picture came: the
  // picture, blue green red, converted into them by the next write.
  std::unique_ptr<uint8_t[]> m_frameBuffer;
  CColourConverter m_converter;

  const AVOutputFormat* m_format = nullptr;
  AVFormatContext* m_output = nullptr;
  AVStream* m_videoStream = nullptr;
  AVStream* m_audioStream = nullptr;
  AVCodecContext* m_videoCodec = nullptr;
  AVCodecContext* m_audioCodec = nullptr;
  AVFrame* m_picture = nullptr;
  AVFrame* m_audioFrame = nullptr;
  uint8_t* m_samples = nullptr;
  int m_sampleBytes = 0;
  AVPacket* m_packet = nullptr;
  bool m_headerWritten = false;
  bool m_writeFailed = false;  // a write of the open file failed

  int m_audioFrameSize = 0;
  int64_t m_videoFrames = 0;   // pictures encoded: the video stream's clock
  int64_t m_audioSamples = 0;  // samples per channel encoded: the audio clock
  int m_videoFill = 0;
  int m_audioFill = 0;
};

}  // namespace reelmint
