// Start-up, the codec tables, decoding (Qt's readers, every GIF frame with
// its delay) and encoding (JPEG quality honoured), and EXIF properties read
// with libexif.
#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include <libexif/exif-data.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "GdiplusInternal.h"
#include "gdi/ImageDC.h"
#include "kernel/Memory.h"
#include "kernel/Paths.h"

namespace Gdiplus {

// Identifiers as the system's callers know them.
const GUID EncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
const GUID EncoderCompression = {0xe09d739d, 0xccd4, 0x44ee, {0x8e, 0xba, 0x3f, 0xbf, 0x8b, 0xe4, 0xfc, 0x58}};
const GUID EncoderColorDepth = {0x66087055, 0xad66, 0x4c7c, {0x9a, 0x18, 0x38, 0xa2, 0x31, 0x0b, 0x83, 0x37}};
const GUID FrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const GUID FrameDimensionPage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};
const GUID FrameDimensionResolution = {0x84236f7b, 0x3bd3, 0x428f, {0x8d, 0xab, 0x4e, 0xa1, 0x43, 0x9c, 0xa3, 0x15}};
#define OVELLE_IMAGE_FORMAT(name, n) \
  const GUID name = {0xb96b3ca0 + n, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}}
OVELLE_IMAGE_FORMAT(ImageFormatUndefined, 0x09);
OVELLE_IMAGE_FORMAT(ImageFormatMemoryBMP, 0x0a);
OVELLE_IMAGE_FORMAT(ImageFormatBMP, 0x0b);
OVELLE_IMAGE_FORMAT(ImageFormatJPEG, 0x0e);
OVELLE_IMAGE_FORMAT(ImageFormatPNG, 0x0f);
OVELLE_IMAGE_FORMAT(ImageFormatGIF, 0x10);
OVELLE_IMAGE_FORMAT(ImageFormatTIFF, 0x11);
OVELLE_IMAGE_FORMAT(ImageFormatIcon, 0x15);
#undef OVELLE_IMAGE_FORMAT

namespace {

std::atomic<ULONG_PTR> g_nextToken{1};

GUID CodecClsid(BYTE n) { return {0x557cf400u + n, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}}; }

struct Codec {
  BYTE clsid;
  const GUID* format;
  const char* qtFormat;
  const WCHAR* name;
  const WCHAR* extensions;
  const WCHAR* mime;
  bool encoder;
};
const Codec kCodecs[] = {
    {0, &ImageFormatBMP, "bmp", L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", true},
    {1, &ImageFormatJPEG, "jpg", L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg", true},
    {2, &ImageFormatGIF, "gif", L"GIF", L"*.GIF", L"image/gif", false},
    {6, &ImageFormatPNG, "png", L"PNG", L"*.PNG", L"image/png", true},
    {7, &ImageFormatIcon, "ico", L"ICO", L"*.ICO", L"image/x-icon", false},
};

UINT CodecCount(bool encoders) {
  UINT n = 0;
  for (const Codec& c : kCodecs) n += (!encoders || c.encoder) ? 1 : 0;
  return n;
}

Status FillCodecs(bool encoders, UINT num, UINT size, ImageCodecInfo* out) {
  const UINT count = CodecCount(encoders);
  if (!out || num != count) return InvalidParameter;
  if (size < count * sizeof(ImageCodecInfo)) return InsufficientBuffer;
  UINT i = 0;
  for (const Codec& c : kCodecs) {
    if (encoders && !c.encoder) continue;
    ImageCodecInfo info{};
    info.Clsid = CodecClsid(c.clsid);
    info.FormatID = *c.format;
    info.CodecName = c.name;
    info.FormatDescription = c.name;
    info.FilenameExtension = c.extensions;
    info.MimeType = c.mime;
    info.Flags = ImageCodecFlagsBuiltin | ImageCodecFlagsSupportBitmap |
                 (c.encoder ? ImageCodecFlagsEncoder : 0) | ImageCodecFlagsDecoder;
    info.Version = 1;
    out[i++] = info;
  }
  return Ok;
}

const Codec* EncoderOf(const CLSID* clsid) {
  if (!clsid) return nullptr;
  for (const Codec& c : kCodecs)
    if (c.encoder && IsEqualGUID(*clsid, CodecClsid(c.clsid))) return &c;
  return nullptr;
}

QByteArray LittleEndian32(const std::vector<uint32_t>& values) {
  QByteArray b;
  for (uint32_t v : values)
    for (int k = 0; k < 4; ++k) b.append(char((v >> (8 * k)) & 0xFF));
  return b;
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion < 1 || input->GdiplusVersion > 2) return UnsupportedGdiplusVersion;
  if (output) *output = GdiplusStartupOutput{};
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) platform::gdi::InstallFontSubstitutions();
  *token = g_nextToken++;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Status GetImageEncodersSize(UINT* num, UINT* size) {
  if (!num || !size) return InvalidParameter;
  *num = CodecCount(true);
  *size = *num * sizeof(ImageCodecInfo);
  return Ok;
}
Status GetImageEncoders(UINT num, UINT size, ImageCodecInfo* out) { return FillCodecs(true, num, size, out); }
Status GetImageDecodersSize(UINT* num, UINT* size) {
  if (!num || !size) return InvalidParameter;
  *num = CodecCount(false);
  *size = *num * sizeof(ImageCodecInfo);
  return Ok;
}
Status GetImageDecoders(UINT num, UINT size, ImageCodecInfo* out) { return FillCodecs(false, num, size, out); }

namespace {

// Files from this size on are read from as their pictures need them; the
// head read at once holds the JPEG's headers and EXIF segment.
constexpr qint64 kOpenFrom = 1 << 20;
constexpr qint64 kHeadBytes = 256 << 10;
// Past this many open picture files, pictures read their files whole again,
// so no number of pictures runs the process out of file handles.
constexpr int kMostOpenFiles = 256;
std::atomic<int> g_openFiles{0};

// One read of at most `most` bytes at offset: what pread gives, a signal
// interrupting it taken as no answer yet.
ssize_t ReadSome(int fd, char* data, qint64 most, qint64 offset) {
  for (;;) {
    const ssize_t n = ::pread(fd, data, size_t(most), off_t(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

// length bytes from offset, or false on a read error; fewer at the file's end.
bool ReadAt(int fd, qint64 length, QByteArray* out, qint64 offset = 0) {
  out->resize(length);
  qint64 have = 0;
  while (have < length) {
    const ssize_t n = ReadSome(fd, out->data() + have, length - have, offset + have);
    if (n < 0) return false;
    if (n == 0) break;
    have += n;
  }
  out->resize(have);
  return true;
}

// A reader over an open picture file at its own position, so copies of a
// picture decoding on several threads never move each other's place.
class OpenedFileDevice : public QIODevice {
 public:
  explicit OpenedFileDevice(const OpenedFile& file) : file_(file) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return false; }
  qint64 size() const override { return file_.size; }
  bool seek(qint64 at) override {
    if (at < 0) return false;
    at_ = at;
    return QIODevice::seek(at);
  }

 protected:
  qint64 readData(char* data, qint64 most) override {
    const ssize_t n = ReadSome(file_.fd, data, most, at_);
    if (n < 0) return -1;
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const OpenedFile& file_;
  qint64 at_ = 0;
};

}  // namespace

OpenedFile::OpenedFile(int descriptor, qint64 length) : fd(descriptor), size(length) { ++g_openFiles; }

OpenedFile::~OpenedFile() {
  if (fd >= 0) ::close(fd);
  --g_openFiles;
}

namespace {

// The whole file from its start, read straight into the array sized once
// from its length; a file that grows meanwhile is read to its end all the
// same. (Appending piece by piece copies the whole array again at each piece
// with this Qt.) False on a read error.
bool ReadToEnd(int fd, qint64 expected, QByteArray* out) {
  out->clear();
  qsizetype size = qsizetype(qMax<qint64>(expected, 0)), have = 0;
  for (;;) {
    if (have == size) {
      // All that was expected is in: more only when the file has grown.
      char next;
      const ssize_t more = have > 0 ? ReadSome(fd, &next, 1, have) : 1;
      if (more < 0) return false;
      if (more == 0) break;
      size = have + qMax<qsizetype>(65536, have / 2);
    }
    out->resize(size);
    const ssize_t n = ReadSome(fd, out->data() + have, size - have, have);
    if (n < 0) return false;
    if (n == 0) break;
    have += n;
  }
  out->resize(have);
  return true;
}

}  // namespace

bool ReadPictureFile(const WCHAR* filename, QByteArray* out, std::shared_ptr<const OpenedFile>* file,
                     Status* why) {
  file->reset();
  if (!filename || !*filename) {
    *why = InvalidParameter;
    return false;
  }
  const int fd = ::open(platform::NativePath(filename).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = (errno == EACCES) ? AccessDenied : FileNotFound;
    return false;
  }
  struct stat info {};
  const qint64 size = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
  if (size >= kOpenFrom && g_openFiles.load() < kMostOpenFiles) {
    auto opened = std::make_shared<const OpenedFile>(fd, size);
    if (!ReadAt(fd, kHeadBytes, out)) {
      *why = Win32Error;
      return false;
    }
    *file = std::move(opened);
    return true;
  }
  const bool read = ReadToEnd(fd, size, out);
  ::close(fd);
  if (!read) *why = Win32Error;
  return read;
}

bool ReadWholeStream(IStream* stream, QByteArray* out) {
  if (!stream) return false;
  // From the stream's current position to its end, as a decoder reads it.
  // Read straight into the array, whose room grows by half again when it is
  // full (appending piece by piece copies the whole array each time with
  // this Qt).
  constexpr ULONG kPiece = 65536;
  out->clear();
  qsizetype have = 0;
  for (;;) {
    if (out->size() < have + qsizetype(kPiece)) out->resize(have + qMax<qsizetype>(kPiece, have / 2));
    ULONG got = 0;
    const HRESULT hr = stream->Read(out->data() + have, kPiece, &got);
    if (FAILED(hr)) {
      out->clear();
      return false;
    }
    have += qsizetype(qMin(got, kPiece));
    if (got < kPiece) break;
  }
  out->resize(have);
  return true;
}

namespace {

// The most memory one decoded picture may take, in megabytes.
constexpr int kPictureMegabytes = 1024;
// The most pixels a picture may declare: as many as fit that memory at four
// bytes a pixel.
constexpr qint64 kMaxPicturePixels = qint64(kPictureMegabytes) * 1024 * 1024 / 4;

void RaiseAllocationLimit() {
  // Photos from today's cameras pass Qt's default allocation limit.
  static const bool limitRaised = [] {
    QImageReader::setAllocationLimit(kPictureMegabytes);
    return true;
  }();
  (void)limitRaised;
}

// Decoders hand out straight colour; it stays straight.
QImage::Format StorageOf(const QImage& frame) {
  return !frame.hasAlphaChannel()                                   ? QImage::Format_RGB32
         : frame.format() == QImage::Format_ARGB32_Premultiplied ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_ARGB32;
}

// The payload of the first segment of a JPEG with `marker` whose payload
// starts with `tag`, found by walking the segments from the start marker to
// the first scan; empty where there is none. A segment cut short by the end
// of the bytes gives what there is of it.
QByteArray JpegSegment(const QByteArray& bytes, uchar marker, const QByteArray& tag) {
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype n = bytes.size();
  if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return {};
  for (qsizetype at = 2; at + 4 <= n && b[at] == 0xFF;) {
    const uchar m = b[at + 1];
    if (m == 0xFF) {
      ++at;  // a fill byte before the marker
    } else if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {
      at += 2;  // a marker without a length
    } else if (m == 0xDA || m == 0xD9) {
      return {};  // the scan, or the end: no more headers
    } else {
      const qsizetype length = (qsizetype(b[at + 2]) << 8) | b[at + 3];
      if (length < 2) return {};
      if (m == marker) {
        const QByteArray payload = bytes.mid(at + 4, qMin(length - 2, n - at - 4));
        if (payload.startsWith(tag)) return payload;
      }
      at += 2 + length;
    }
  }
  return {};
}

// The resolution a JPEG's JFIF header gives, as the decoder would set it on
// the picture; a default picture's where the header gives none.
void JfifResolution(const QByteArray& bytes, ImageData* out) {
  QImage plain(1, 1, QImage::Format_RGB32);
  int dpmX = plain.dotsPerMeterX(), dpmY = plain.dotsPerMeterY();
  // An APP0 "JFIF\0" holds the version, the units and the X and Y density.
  const QByteArray jfif = JpegSegment(bytes, 0xE0, QByteArray("JFIF", 5));
  if (jfif.size() >= 12) {
    const auto* b = reinterpret_cast<const uchar*>(jfif.constData());
    const int units = b[7];
    const int x = (b[8] << 8) | b[9], y = (b[10] << 8) | b[11];
    if (units == 1) {
      dpmX = int(100. * x / 2.54);
      dpmY = int(100. * y / 2.54);
    } else if (units == 2) {
      dpmX = int(100. * x);
      dpmY = int(100. * y);
    }
  }
  if (dpmX > 0) out->dpiX = REAL(dpmX * 0.0254);
  if (dpmY > 0) out->dpiY = REAL(dpmY * 0.0254);
}

uint32_t BigEndian32(const uchar* at) {
  return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

// The resolution a PNG's pHYs chunk gives in pixels a metre, as the decoder
// would set it on the picture; a default picture's where it gives none.
void PngResolution(const QByteArray& bytes, ImageData* out) {
  QImage plain(1, 1, QImage::Format_RGB32);
  int dpmX = plain.dotsPerMeterX(), dpmY = plain.dotsPerMeterY();
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype n = bytes.size();
  // The chunks after the 8-byte signature, up to the first image data.
  for (qsizetype at = 8; at + 8 <= n;) {
    const uint32_t length = BigEndian32(b + at);
    const char* type = reinterpret_cast<const char*>(b + at + 4);
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "pHYs", 4) == 0 && length >= 9 && at + 17 <= n) {
      if (b[at + 16] == 1) {  // the unit is the metre
        dpmX = int(BigEndian32(b + at + 8));
        dpmY = int(BigEndian32(b + at + 12));
      }
      break;
    }
    if (length > uint32_t(n)) break;
    at += 12 + qsizetype(length);
  }
  if (dpmX > 0) out->dpiX = REAL(dpmX * 0.0254);
  if (dpmY > 0) out->dpiY = REAL(dpmY * 0.0254);
}

// Whether a PNG's chunks are all there, each with its CRC right, up to its
// end chunk: only such a file is left undecoded, so a cut or damaged one
// fails when it is opened, as it always did.
bool PngWhole(const QByteArray& bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype at = 8; at + 12 <= n;) {
    const qsizetype length = qsizetype(BigEndian32(b + at));
    if (length > n - at - 12) return false;
    uint32_t crc = 0xFFFFFFFFu;
    for (qsizetype i = at + 4; i < at + 8 + length; ++i) crc = table[(crc ^ b[i]) & 0xFF] ^ (crc >> 8);
    if ((crc ^ 0xFFFFFFFFu) != BigEndian32(b + at + 8 + length)) return false;
    if (std::memcmp(b + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

}  // namespace

namespace {

// Whether pixels stored in the orientation lie on their side: their width
// is the upright picture's height.
bool OnItsSide(int orientation) { return orientation >= 5 && orientation <= 8; }

// The EXIF orientation (1 to 8) of a picture's stored pixels, 1 where it
// gives none or another number. The pixels it hands out are upright, so its
// orientation property says so from then on: nothing turns them twice.
int TakeOrientation(ImageData* d) {
  for (ImageData::Property& p : d->properties) {
    if (p.id != PropertyTagOrientation || p.type != PropertyTagTypeShort || p.value.size() < 2) continue;
    uint16_t orientation = 0;
    std::memcpy(&orientation, p.value.constData(), 2);
    if (orientation < 1 || orientation > 8) return 1;
    const uint16_t upright = 1;
    std::memcpy(p.value.data(), &upright, 2);
    return orientation;
  }
  return 1;
}

QImage DecodeFrom(QIODevice* device, QSize scaled, int orientation) {
  RaiseAllocationLimit();
  QImageReader reader(device);
  reader.setAutoTransform(false);
  if (scaled.isValid()) reader.setScaledSize(OnItsSide(orientation) ? scaled.transposed() : scaled);
  QImage frame;
  if (!reader.read(&frame) || frame.isNull()) return QImage();
  frame.convertTo(StorageOf(frame));
  return RotatedFlipped(std::move(frame), UprightTurn(orientation));
}

}  // namespace

QImage DecodePixels(const LazyPixels& lazy, QSize scaled) {
  if (lazy.file) {
    OpenedFileDevice device(*lazy.file);
    return DecodeFrom(&device, scaled, lazy.orientation);
  }
  QBuffer buffer;
  buffer.setData(lazy.bytes);
  buffer.open(QIODevice::ReadOnly);
  return DecodeFrom(&buffer, scaled, lazy.orientation);
}

void ImageData::DecodeWhole() const {
  if (!lazy.pending.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(lazy.lock);
  if (!lazy.pending.load()) return;
  // Every ImageData is made with new, so the frames may change here.
  auto* self = const_cast<ImageData*>(this);
  // Undecodable after all: one null frame, so the picture reads as empty.
  QImage frame = DecodePixels(lazy);
  const bool straight = frame.format() == QImage::Format_ARGB32;
  if (straight) frame.convertTo(QImage::Format_ARGB32_Premultiplied);
  self->frames.assign(1, std::move(frame));
  self->active = 0;
  if (straight) {
    lazy.drawnOnly.store(true, std::memory_order_release);
  } else {
    lazy.bytes.clear();
  }
  lazy.file.reset();
  lazy.reduced = QImage();
  lazy.pending.store(false, std::memory_order_release);
}

void ImageData::DecodeExact() const {
  DecodeWhole();
  if (!lazy.drawnOnly.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(lazy.lock);
  if (!lazy.drawnOnly.load()) return;
  auto* self = const_cast<ImageData*>(this);
  self->frames.assign(1, DecodePixels(lazy));
  self->active = 0;
  lazy.bytes.clear();
  lazy.drawnOnly.store(false, std::memory_order_release);
}

QImage ImageData::Reduced(QSize size) const {
  if (!Pending() || size.isEmpty() || !IsEqualGUID(rawFormat, ImageFormatJPEG)) return QImage();
  std::lock_guard<std::mutex> hold(lazy.lock);
  if (!lazy.pending.load()) return QImage();
  if (size.width() * 2 > lazy.size.width() || size.height() * 2 > lazy.size.height()) return QImage();
  if (lazy.reduced.size() != size) lazy.reduced = DecodePixels(lazy, size);
  return lazy.reduced;
}

Status DecodeImage(const QByteArray& bytes, ImageData* out, std::shared_ptr<const OpenedFile> file) {
  RaiseAllocationLimit();
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  const QByteArray format = reader.format();
  if (format.isEmpty() || !reader.canRead()) return UnknownImageFormat;
  // A header declaring more pixels than a picture may hold makes the file
  // unreadable, as a damaged one is, before anything is decoded: a few bytes
  // can declare 65000 × 65000 pixels, and even a reduced decoding of that
  // costs seconds and hundreds of megabytes.
  const QSize declared = reader.size();
  if (declared.isValid() && qint64(declared.width()) * qint64(declared.height()) > kMaxPicturePixels)
    return UnknownImageFormat;

  // A JPEG or true-colour PNG whose header gives its size is only read now;
  // the decoder reports its pixel format from the header too.
  const bool jpeg = format == "jpeg" || format == "jpg";
  if (jpeg || format == "png") {
    const QSize size = reader.size();
    const QImage::Format pixels = reader.imageFormat();
    const bool trueColour = pixels == QImage::Format_ARGB32 || pixels == QImage::Format_RGB32;
    if (size.isValid() && !size.isEmpty() && pixels != QImage::Format_Invalid &&
        (jpeg || (trueColour && PngWhole(bytes)))) {
      out->frames.clear();
      out->active = 0;
      out->fromFile = true;
      out->rawFormat = jpeg ? ImageFormatJPEG : ImageFormatPNG;
      out->format = ReportedFormat(QImage(1, 1, pixels));
      if (jpeg)
        JfifResolution(bytes, out);
      else
        PngResolution(bytes, out);
      // The EXIF segment lies among the headers at the start of the file;
      // it tells how the pixels are turned, and so the upright size.
      if (jpeg) ReadExifProperties(bytes, out);
      const int orientation = TakeOrientation(out);
      if (file && jpeg)
        out->lazy.file = std::move(file);
      else
        out->lazy.bytes = bytes;
      out->lazy.orientation = orientation;
      out->lazy.size = OnItsSide(orientation) ? size.transposed() : size;
      out->lazy.pending = true;
      return Ok;
    }
  }
  // Every other picture is decoded now, from the whole file.
  if (file) {
    QByteArray whole;
    if (!ReadAt(file->fd, file->size, &whole)) return Win32Error;
    return DecodeImage(whole, out);
  }

  const bool animated = format == "gif";
  std::vector<uint32_t> delays;
  out->frames.clear();
  // A frame cap keeps a hostile file from eating the memory.
  while (out->frames.size() < 5000) {
    QImage frame;
    if (!reader.read(&frame)) break;
    if (out->frames.empty()) {
      out->format = ReportedFormat(frame);
      if (frame.dotsPerMeterX() > 0) out->dpiX = REAL(frame.dotsPerMeterX() * 0.0254);
      if (frame.dotsPerMeterY() > 0) out->dpiY = REAL(frame.dotsPerMeterY() * 0.0254);
    }
    out->frames.push_back(frame.convertToFormat(StorageOf(frame)));
    delays.push_back(uint32_t(qMax(0, reader.nextImageDelay()) / 10));
    if (!animated || !reader.canRead()) break;
  }
  if (out->frames.empty()) return UnknownImageFormat;
  out->active = 0;
  out->fromFile = true;

  if (format == "jpeg" || format == "jpg") out->rawFormat = ImageFormatJPEG;
  else if (format == "png") out->rawFormat = ImageFormatPNG;
  else if (format == "bmp") out->rawFormat = ImageFormatBMP;
  else if (format == "gif") out->rawFormat = ImageFormatGIF;
  else if (format == "ico") out->rawFormat = ImageFormatIcon;
  else out->rawFormat = ImageFormatUndefined;

  if (animated) {
    out->timeFrames = true;
    out->properties.push_back({PropertyTagFrameDelay, PropertyTagTypeLong, LittleEndian32(delays)});
    const int loops = qMax(0, reader.loopCount());
    QByteArray loop;
    loop.append(char(loops & 0xFF));
    loop.append(char((loops >> 8) & 0xFF));
    out->properties.push_back({PropertyTagLoopCount, PropertyTagTypeShort, loop});
  }
  if (IsEqualGUID(out->rawFormat, ImageFormatJPEG)) {
    ReadExifProperties(bytes, out);
    const RotateFlipType upright = UprightTurn(TakeOrientation(out));
    for (QImage& frame : out->frames) frame = RotatedFlipped(std::move(frame), upright);
  }
  return Ok;
}

void ReadExifProperties(const QByteArray& bytes, ImageData* out) {
  // Any segment may stand before the EXIF one (a comment, a JFIF header, a
  // colour profile): it is found by walking them.
  const QByteArray segment = JpegSegment(bytes, 0xE1, QByteArray("Exif\0\0", 6));
  if (segment.isEmpty()) return;
  ExifData* exif = exif_data_new();
  if (!exif) return;
  // Take the tags as they are in the file; add none the standard calls for.
  exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(exif, reinterpret_cast<const unsigned char*>(segment.constData()), unsigned(segment.size()));
  const ExifByteOrder order = exif_data_get_byte_order(exif);
  const ExifIfd ifds[] = {EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_GPS, EXIF_IFD_INTEROPERABILITY};
  for (ExifIfd ifd : ifds) {
    ExifContent* content = exif->ifd[ifd];
    if (!content) continue;
    for (unsigned i = 0; i < content->count; ++i) {
      const ExifEntry* e = content->entries[i];
      if (!e || (!e->data && e->size)) continue;
      bool seen = false;
      for (const auto& p : out->properties) seen = seen || p.id == PROPID(e->tag);
      if (seen) continue;
      QByteArray value;
      const unsigned width = exif_format_get_size(e->format);
      // Numbers come back in this machine's (little-endian) order.
      for (unsigned k = 0; width && k < e->components && (k + 1) * width <= e->size; ++k) {
        const unsigned char* at = e->data + k * width;
        switch (e->format) {
          case EXIF_FORMAT_SHORT:
          case EXIF_FORMAT_SSHORT: {
            const uint16_t v = exif_get_short(at, order);
            value.append(reinterpret_cast<const char*>(&v), 2);
            break;
          }
          case EXIF_FORMAT_LONG:
          case EXIF_FORMAT_SLONG: {
            const uint32_t v = exif_get_long(at, order);
            value.append(reinterpret_cast<const char*>(&v), 4);
            break;
          }
          case EXIF_FORMAT_RATIONAL:
          case EXIF_FORMAT_SRATIONAL: {
            const uint32_t v[2] = {exif_get_long(at, order), exif_get_long(at + 4, order)};
            value.append(reinterpret_cast<const char*>(v), 8);
            break;
          }
          default:
            value.append(reinterpret_cast<const char*>(at), qsizetype(width));
        }
      }
      out->properties.push_back({PROPID(e->tag), WORD(e->format), value});
    }
  }
  exif_data_unref(exif);
}

Status EncodeImage(const QImage& image, PixelFormat format, const CLSID* clsid, const EncoderParameters* params,
                   QByteArray* out) {
  const Codec* codec = EncoderOf(clsid);
  if (!codec) return UnknownImageFormat;
  if (image.isNull()) return InvalidParameter;
  int quality = -1;
  if (params) {
    for (UINT i = 0; i < params->Count; ++i) {
      const EncoderParameter& p = params->Parameter[i];
      if (!IsEqualGUID(p.Guid, EncoderQuality)) continue;
      if (p.NumberOfValues < 1 || !p.Value || (p.Type != EncoderParameterValueTypeLong && p.Type != EncoderParameterValueTypeLongRange))
        return InvalidParameter;
      quality = int(qBound<ULONG>(0, *static_cast<const ULONG*>(p.Value), 100));
    }
  }
  const bool jpeg = codec->format == &ImageFormatJPEG;
  if (jpeg && quality < 0) quality = 75;
  // JPEG has no alpha; an opaque picture is written without it elsewhere too.
  const bool alpha = !jpeg && IsAlphaPixelFormat(format) && image.hasAlphaChannel();
  const QImage pixels = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);

  QBuffer buffer(out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, codec->qtFormat);
  if (jpeg) writer.setQuality(quality);
  if (!writer.write(pixels)) return Win32Error;
  return Ok;
}

}  // namespace Gdiplus
