#include "Mp3Playlist.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "FfmpegApi.h"

namespace reelmint {

namespace {

// Offset of the first frame sync among the n bytes, or n when there is none.
size_t FirstSync(const uint8_t* data, size_t n) {
  for (size_t p = 0; p + 2 < n; ++p) {
    if (data[p] != 0xFF) continue;
    const uint8_t a = data[p + 1], b = data[p + 2];
    if (a == 0xFB || a == 0xFA) return p;
    if (a == 0xFD && (b == 0x74 || b == 0xB0)) return p;
    if (a == 0xF3 && (b == 0x68 || b == 0x74 || b == 0x40)) return p;
  }
  return n;
}

}  // namespace

size_t FindFrameSync(const uint8_t* data, size_t n) {
  const size_t at = FirstSync(data, n);
  return at < n ? at : 0;
}

namespace {

int16_t FromFloat(double x) {
  const double scaled = std::nearbyint(x * 32768.0);
  return static_cast<int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

int16_t SampleAt(const AVFrame* frame, int channel, int index) {
  const int channels = frame->ch_layout.nb_channels;
  const int at = index * channels + channel;  // position in an interleaved plane
  uint8_t* const* planes = frame->extended_data;
  switch (frame->format) {
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(planes[0])[at];
    case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(planes[channel])[index];
    case AV_SAMPLE_FMT_S32: return static_cast<int16_t>(reinterpret_cast<const int32_t*>(planes[0])[at] >> 16);
    case AV_SAMPLE_FMT_S32P:
      return static_cast<int16_t>(reinterpret_cast<const int32_t*>(planes[channel])[index] >> 16);
    case AV_SAMPLE_FMT_FLT: return FromFloat(reinterpret_cast<const float*>(planes[0])[at]);
    case AV_SAMPLE_FMT_FLTP: return FromFloat(reinterpret_cast<const float*>(planes[channel])[index]);
    case AV_SAMPLE_FMT_DBL: return FromFloat(reinterpret_cast<const double*>(planes[0])[at]);
    case AV_SAMPLE_FMT_DBLP: return FromFloat(reinterpret_cast<const double*>(planes[channel])[index]);
    case AV_SAMPLE_FMT_U8: return static_cast<int16_t>((planes[0][at] - 128) * 256);
    case AV_SAMPLE_FMT_U8P: return static_cast<int16_t>((planes[channel][index] - 128) * 256);
    default: return 0;
  }
}

}  // namespace

// The encoder reads 16-bit samples, so whatever the decoder delivers is turned
// into that; rate and channel count stay as decoded.
int CopyFrameAsS16(const AVFrame* frame, char* out, int outBytes) {
  const int channels = frame->ch_layout.nb_channels;
  if (channels <= 0 || frame->nb_samples <= 0 || outBytes < 2) return 0;
  const long values = std::min<long>(static_cast<long>(frame->nb_samples) * channels, outBytes / 2);
  int16_t* dest = reinterpret_cast<int16_t*>(out);
  for (long k = 0; k < values; ++k) {
    const int16_t s = SampleAt(frame, static_cast<int>(k % channels), static_cast<int>(k / channels));
    std::memcpy(dest + k, &s, sizeof s);
  }
  return static_cast<int>(values * 2);
}

CMp3Playlist::CMp3Playlist()
    : m_buffer(new uint8_t[kReadBufferBytes + AV_INPUT_BUFFER_PADDING_SIZE]()) {}

CMp3Playlist::~CMp3Playlist() {
  CloseFile();
  FreeDecoder();
}

int CMp3Playlist::AddSource(const char* path) {
  m_playlist.push_back(path);
  m_unusable.push_back(false);
  return static_cast<int>(m_playlist.size());
}

void CMp3Playlist::FreeDecoder() {
  if (!FfmpegBound()) return;
  const FfmpegApi& ff = Ff();
  if (m_parser) ff.av_parser_close(m_parser);
  m_parser = nullptr;
  ff.avcodec_free_context(&m_decoder);
  ff.av_frame_free(&m_frame);
  ff.av_packet_free(&m_packet);
}

void CMp3Playlist::CloseFile() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_cursor = m_buffered = 0;
}

int CMp3Playlist::OpenMp3Decoder() {
  if (!FfmpegBound()) return -1;
  const FfmpegApi& ff = Ff();
  FreeDecoder();
  CloseFile();
  const AVCodec* codec = ff.avcodec_find_decoder(AV_CODEC_ID_MP3);
  if (!codec) return -1;
  m_decoder = ff.avcodec_alloc_context3(codec);
  m_packet = ff.av_packet_alloc();
  m_parser = ff.av_parser_init(AV_CODEC_ID_MP3);
  if (!m_decoder || !m_packet || !m_parser || ff.avcodec_open2(m_decoder, codec, nullptr) < 0) {
    FreeDecoder();
    return -2;
  }
  m_index = 0;
  m_fileRead = false;
  if (m_playlist.empty()) return 0;
  m_file = m_playlist[0] ? std::fopen(m_playlist[0], "rb") : nullptr;
  if (!m_file) return -3;
  m_syncOffset = -1;
  return 0;
}

// A new pass through a file: whatever the parser and the decoder hold of the
// previous data belongs to another stream and is dropped.
void CMp3Playlist::RestartStream() {
  const FfmpegApi& ff = Ff();
  ff.avcodec_flush_buffers(m_decoder);
  if (m_parser) ff.av_parser_close(m_parser);
  m_parser = ff.av_parser_init(AV_CODEC_ID_MP3);
}

void CMp3Playlist::RefillMp3Buffer() {
  m_cursor = m_buffered = 0;
  m_fileRead = true;
  m_frameInPass = false;
  m_atEnd = true;
  RestartStream();
  if (!m_file || std::fseek(m_file, 0, SEEK_SET) != 0) return;
  if (m_syncOffset < 0) m_syncOffset = SearchFrameSync();
  if (std::fseek(m_file, m_syncOffset, SEEK_SET) != 0) return;
  const size_t n = std::fread(m_buffer.get(), 1, kReadBufferBytes, m_file);
  m_atEnd = n < kReadBufferBytes;
  m_buffered = n;
}

long CMp3Playlist::SearchFrameSync() {
  // A sync spans three bytes: the last two of each read stay in front of the
  // next, so that one across the boundary is found as in one long read.
  constexpr size_t kCarry = 2;
  uint8_t* buffer = m_buffer.get();
  size_t start = 0;  // file offset of buffer[0]
  size_t held = 0;
  for (;;) {
    const size_t room = std::min(kReadBufferBytes - held, kSyncSearchBytes - (start + held));
    const size_t n = std::fread(buffer + held, 1, room, m_file);
    held += n;
    // The whole search window read, or the file ended within it: the last
    // bytes begin no sync.
    const bool last = n < room || start + held == kSyncSearchBytes;
    const size_t found = FirstSync(buffer, held);
    if (found < held) return static_cast<long>(start + found);
    if (last || held <= kCarry) return 0;
    std::memmove(buffer, buffer + held - kCarry, kCarry);
    start += held - kCarry;
    held = kCarry;
  }
}

void CMp3Playlist::TopUp() {
  if (!m_file || !m_fileRead || m_atEnd || m_buffered >= kTopUpBelow) return;
  std::memmove(m_buffer.get(), m_buffer.get() + m_cursor, m_buffered);
  m_cursor = 0;
  const size_t wanted = kReadBufferBytes - m_buffered;
  const size_t n = std::fread(m_buffer.get() + m_buffered, 1, wanted, m_file);
  m_buffered += n;
  m_atEnd = n < wanted;
}

// Moves to the next entry that opens, from the last back to the first. An
// entry that cannot be opened is skipped from then on. False when no usable
// file is left (the current one is unusable and no other opens).
bool CMp3Playlist::OpenNextMp3File() {
  const size_t count = m_playlist.size();
  for (size_t step = 1; step < count; ++step) {
    const size_t next = (m_index + step) % count;
    if (m_unusable[next]) continue;
    FILE* file = m_playlist[next] ? std::fopen(m_playlist[next], "rb") : nullptr;
    if (!file) {
      m_unusable[next] = true;
      continue;
    }
    CloseFile();
    m_file = file;
    m_index = next;
    m_fileRead = false;
    m_syncOffset = -1;
    return true;
  }
  return m_file && !m_unusable[m_index];
}

int CMp3Playlist::DecodeMp3Frame(char* out, int outBytes) {
  if (!m_file || !m_decoder) return 0;  // nothing to decode
  const FfmpegApi& ff = Ff();
  if (!m_frame && !(m_frame = ff.av_frame_alloc())) return -1;
  bool failedOnce = false;
  for (;;) {
    TopUp();
    if (m_buffered == 0) {
      if (m_fileRead) {
        // A whole pass that gave no frame: the file is no MP3 (or empty).
        if (!m_frameInPass) m_unusable[m_index] = true;
        if (!OpenNextMp3File()) {
          CloseFile();
          return -1;
        }
      }
      RefillMp3Buffer();
      continue;
    }
    uint8_t* frameData = nullptr;
    int frameSize = 0;
    const int chunk = static_cast<int>(std::min<size_t>(m_buffered, INT_MAX));
    const int used = ff.av_parser_parse2(m_parser, m_decoder, &frameData, &frameSize, m_buffer.get() + m_cursor,
                                         chunk, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    bool failed = used < 0 || (used == 0 && frameSize == 0);
    if (used > 0) {
      m_cursor += used;
      m_buffered -= used;
    }
    if (!failed && frameSize == 0) continue;  // bytes taken, no whole frame yet
    if (!failed) {
      m_packet->data = frameData;
      m_packet->size = frameSize;
      int rc = ff.avcodec_send_packet(m_decoder, m_packet);
      m_packet->data = nullptr;
      m_packet->size = 0;
      if (rc >= 0 || rc == AVERROR(EAGAIN)) {
        rc = ff.avcodec_receive_frame(m_decoder, m_frame);
        if (rc == AVERROR(EAGAIN)) return 1;
        if (rc >= 0) {
          m_frameInPass = true;
          CopyFrameAsS16(m_frame, out, outBytes);
          TopUp();
          return 0;
        }
      }
    }
    // Before the first frame of a pass the data is skipped up to a frame
    // that decodes (or to the end of the file, which then counts as no MP3).
    if (!m_frameInPass && used > 0) continue;
    // The data cannot be decoded here: go on with the next entry once.
    if (!m_frameInPass) m_unusable[m_index] = true;
    if (failedOnce) return -1;
    failedOnce = true;
    if (!OpenNextMp3File()) {
      CloseFile();
      return -1;
    }
    RefillMp3Buffer();
  }
}

}  // namespace reelmint
