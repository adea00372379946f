// A local media file opened with FFmpeg: its streams, its length and the
// picture shown at a given time. Internal to the media layer.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Upright.h"
#include "dshow/DShow.h"

struct AVFormatContext;
struct AVCodecContext;
struct SwsContext;

namespace platform::media {

// A decoded picture as the graph passes it on: rows of blue, green, red
// from the bottom row up, each row padded to 4 bytes.
struct Picture {
  std::vector<BYTE> bytes;
  int width = 0;
  int height = 0;
  REFERENCE_TIME time = 0;
};

// Bytes of one RGB24 row of the given width, padded to 4.
inline int Rgb24Stride(int width) { return (width * 3 + 3) & ~3; }

class MediaFile {
 public:
  // Null (and *hr the reason) when FFmpeg cannot read the file.
  static std::shared_ptr<MediaFile> Open(const std::wstring& path, HRESULT* hr);
  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  const std::wstring& Path() const { return path_; }
  // FFmpeg's name of the container ("mov,mp4,…", "asf", "avi", "mp3").
  std::string FormatName() const;
  // -1 when the file has no such stream (a cover picture is no video).
  int VideoStream() const { return video_; }
  int AudioStream() const { return audio_; }
  // FFmpeg's codec id of a stream.
  int CodecId(int stream) const;
  // The size of the pictures as the track shows them: a video stored on its
  // side with a quarter turn to show reports the turned size.
  int Width() const;
  int Height() const;
  int SampleRate() const;
  int Channels() const;
  REFERENCE_TIME FrameDuration() const;
  REFERENCE_TIME Duration() const { return duration_; }
  bool Seekable() const;

  // The picture shown at `time` (the first one at or after it, or the last
  // of the file), turned as the track shows it. False when none can be
  // decoded.
  bool DecodePictureAt(REFERENCE_TIME time, Picture* picture);
  // The picture after the last one decoded; false at the end.
  bool NextPicture(Picture* picture);

 private:
  MediaFile() = default;
  bool OpenVideoDecoder();
  // Decodes on until a picture at or after target (in stream ticks from
  // the start; INT64_MIN: the next one).
  bool DecodeFrom(int64_t target, Picture* picture);

  std::mutex mu_;
  std::wstring path_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* videoCodec_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int video_ = -1;
  int audio_ = -1;
  Orientation orientation_;  // how the video's pictures are turned to be shown
  bool draining_ = false;
  REFERENCE_TIME duration_ = 0;
};

}  // namespace platform::media
