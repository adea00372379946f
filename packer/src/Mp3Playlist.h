// The story's background music: a list of MP3 files decoded frame by frame
// into 16-bit interleaved PCM, the list playing over and over. Everything here
// runs after a successful start of the encoder, which binds FFmpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

namespace reelmint {

// Offset of the first MP3 frame sync among the n bytes, or 0 when none of the
// known patterns occurs (the data is then decoded from its first byte).
size_t FindFrameSync(const uint8_t* data, size_t n);

// Writes the frame's samples as interleaved signed 16-bit, its own channel
// count kept, into out; at most outBytes bytes. Returns the bytes written.
int CopyFrameAsS16(const AVFrame* frame, char* out, int outBytes);

class CMp3Playlist {
 public:
  // The file is read through a small buffer, topped up as the parser takes
  // it; the first frame sync is looked for within the file's first
  // kSyncSearchBytes, read through the same buffer.
  static constexpr size_t kReadBufferBytes = 65536;
  static constexpr size_t kSyncSearchBytes = 2097152;
  static constexpr size_t kTopUpBelow = 4096;

  CMp3Playlist();
  ~CMp3Playlist();
  CMp3Playlist(const CMp3Playlist&) = delete;
  CMp3Playlist& operator=(const CMp3Playlist&) = delete;

  // Keeps the caller's pointer; returns the number of entries.
  int AddSource(const char* path);

  // Prepares the decoder and opens the first entry: 0, or -1 no MP3 decoder,
  // -2 decoder not opened, -3 first file not opened.
  int OpenMp3Decoder();

  // Decodes the next frame into out (outBytes long): 0 a frame was written,
  // 1 input consumed without a frame, -1 error.
  int DecodeMp3Frame(char* out, int outBytes);

  bool IsFileOpen() const { return m_file != nullptr; }

 private:
  void RefillMp3Buffer();
  // Where the first frame sync lies in the open file, as FindFrameSync gives
  // it over the file's first kSyncSearchBytes; the file is read from its start.
  long SearchFrameSync();
  void TopUp();
  bool OpenNextMp3File();
  void RestartStream();
  void CloseFile();
  void FreeDecoder();

  std::vector<const char*> m_playlist;
  std::vector<bool> m_unusable;  // entries that could not be opened or gave no frame
  size_t m_index = 0;
  FILE* m_file = nullptr;
  bool m_fileRead = false;     // the current file has been read since it was opened
  bool m_frameInPass = false;  // a frame came from the current pass through the file
  bool m_atEnd = false;        // the last read of the current file reached its end
  long m_syncOffset = -1;
  std::unique_ptr<uint8_t[]> m_buffer;  // the read buffer, with FFmpeg's padding
  size_t m_cursor = 0;
  size_t m_buffered = 0;
  AVCodecContext* m_decoder = nullptr;
  AVCodecParserContext* m_parser = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
};

}  // namespace reelmint
