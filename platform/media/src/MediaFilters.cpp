// The media graph's filters: the two file sources, the splitter, the
// decoders (also behind the decoder-object wrapper), the picture grabber and
// the two renderers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "FfmpegApi.h"
#include "Filters.h"
#include "SoundOutput.h"
#include "kernel/Errors.h"
#include "kernel/Memory.h"
#include "kernel/Paths.h"
#include "user/WinUser.h"

namespace platform::media {

namespace {

// Any stream other than the file's video stream is typed as audio. Only the major type and subtype
// are filled in, with no format block: a decoder downstream takes sizes and rates from the shared
// MediaFile, not from the type.
MediaType CompressedType(const MediaFile& file, int stream) {
  MediaType t;
  t.major = stream == file.VideoStream() ? MEDIATYPE_Video : MEDIATYPE_Audio;
  t.sub = CodecSubtype(file.CodecId(stream));
  return t;
}

// Output pins for the streams of a file: "Video", then "Audio".
void AddStreamPins(Filter* filter, std::vector<std::unique_ptr<Pin>>& pins, const std::shared_ptr<MediaFile>& file) {
  // Stream numbers are -1 when absent, so a file with sound alone gets just the "Audio" pin. Each
  // pin shares ownership of the file, and the pair of file and stream is how a decoder downstream
  // gets at the data; no compressed bytes pass between pins.
  if (file->VideoStream() >= 0) {
    pins.push_back(std::make_unique<Pin>(filter, PINDIR_OUTPUT, L"Video"));
    pins.back()->file = file;
    pins.back()->stream = file->VideoStream();
  }
  if (file->AudioStream() >= 0) {
    pins.push_back(std::make_unique<Pin>(filter, PINDIR_OUTPUT, L"Audio"));
    pins.back()->file = file;
    pins.back()->stream = file->AudioStream();
  }
}

// ---- sources ------------------------------------------------------------------------

class SourceFilter : public Filter, public IFileSourceFilter {
 public:
  using Filter::Filter;
  // Both base classes declare these three methods. Overriding them here sends calls through either
  // base to Filter, so every interface pointer shares one reference count.
  HRESULT QueryInterface(REFIID iid, void** out) override { return Filter::QueryInterface(iid, out); }
  ULONG AddRef() override { return Filter::AddRef(); }
  ULONG Release() override { return Filter::Release(); }
  void* OtherInterface(REFIID iid) override {
    // The cast to the interface has to come before the conversion to void*: with two bases, the
    // interface part may lie at another address than the object itself.
    return IsEqualIID(iid, IID_IFileSourceFilter) ? static_cast<IFileSourceFilter*>(this) : nullptr;
  }
  HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* type) override {
    if (!fileName) return E_POINTER;
    *fileName = nullptr;
    // An empty path means that no Load has succeeded yet.
    if (path_.empty()) return E_FAIL;
    // The name is allocated with the COM task allocator because the caller takes it over and frees
    // it with CoTaskMemFree. The extra character holds the terminating zero, which the copy below
    // includes.
    auto* name = static_cast<WCHAR*>(CoTaskMemAlloc((path_.size() + 1) * sizeof(WCHAR)));
    if (!name) return E_OUTOFMEMORY;
    std::wmemcpy(name, path_.c_str(), path_.size() + 1);
    *fileName = name;
    if (type) {
      MediaType t;
      t.major = MEDIATYPE_Stream;
      t.ToAm(type);
    }
    return S_OK;
  }
  const std::wstring& Path() const { return path_; }

 protected:
  // Doubles as the loaded flag: empty until Load succeeds, after which a second Load is refused
  // with E_UNEXPECTED.
  std::wstring path_;
};

// A file as one byte stream for a splitter.
class FileSource : public SourceFilter {
 public:
  FileSource() : SourceFilter(CLSID_AsyncReader) {}
  HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) override {
    if (!fileName || !*fileName) return E_POINTER;
    if (!path_.empty()) return E_UNEXPECTED;
    // The file is opened just to prove that it can be read, then closed again. The splitter later
    // fetches the path through SourceFileOf and opens the file itself. Any failure to open is
    // reported as file not found.
    FILE* f = std::fopen(platform::NativePath(fileName).c_str(), "rb");
    if (!f) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::fclose(f);
    path_ = fileName;
    // The output pin appears only after a successful load, so there is nothing to connect before a
    // file is known.
    AddPin(PINDIR_OUTPUT, L"Output");
    return S_OK;
  }
  HRESULT OutputType(Pin*, MediaType* type) override {
    type->major = MEDIATYPE_Stream;
    return S_OK;
  }
};

// Windows Media files, one output pin per stream.
class AsfReader : public SourceFilter {
 public:
  AsfReader() : SourceFilter(CLSID_WMAsfReader) {}
  HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) override {
    if (!fileName || !*fileName) return E_POINTER;
    if (!path_.empty()) return E_UNEXPECTED;
    HRESULT hr = S_OK;
    std::shared_ptr<MediaFile> file = MediaFile::Open(fileName, &hr);
    if (!file) return hr;
    // The comparison is exact, so a readable file in another container, such as "avi", is turned
    // away here. The members are set only after this test, which leaves the filter unloaded and
    // open to another Load after a failure.
    if (file->FormatName() != "asf") return VFW_E_INVALID_FILE_FORMAT;
    path_ = fileName;
    file_ = file;
    AddStreamPins(this, pins_, file);
    return S_OK;
  }
  HRESULT OutputType(Pin* pin, MediaType* type) override {
    *type = CompressedType(*pin->file, pin->stream);
    return S_OK;
  }
  // -1 stands for no known length, here because no file is loaded.
  REFERENCE_TIME Duration() const override { return file_ ? file_->Duration() : -1; }
  bool Seekable() const override { return file_ && file_->Seekable(); }

 private:
  std::shared_ptr<MediaFile> file_;
};

// ---- the splitter -----------------------------------------------------------------------

class Splitter : public Filter {
 public:
  Splitter() : Filter(CLSID_MediaSplitter) { AddPin(PINDIR_INPUT, L"Input"); }
  HRESULT CheckInput(Pin*, const MediaType& type) override {
    return IsEqualGUID(type.major, MEDIATYPE_Stream) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT OnInputConnected(Pin* in) override {
    // Looks past the pin to the filter that owns it, because the splitter needs a path and not a
    // byte stream. A peer that is not one of this file's source filters gives an empty path, and
    // the connection fails.
    const std::wstring path = SourceFileOf(in->Peer()->Owner());
    if (path.empty()) return VFW_E_NOT_CONNECTED;
    HRESULT hr = S_OK;
    file_ = MediaFile::Open(path, &hr);
    // Without a file the result must be a failure, so a success code left in hr is replaced. The
    // stream pins are added only once the file is open, since they are made from its streams.
    if (!file_) return FAILED(hr) ? hr : VFW_E_UNSUPPORTED_STREAM;
    AddStreamPins(this, pins_, file_);
    return S_OK;
  }
  void OnInputDisconnected(Pin*) override {
    DropOutputs();
    // From here Duration() gives -1 and Seekable() false again, as before the connection.
    file_.reset();
  }
  HRESULT OutputType(Pin* pin, MediaType* type) override {
    *type = CompressedType(*pin->file, pin->stream);
    return S_OK;
  }
  REFERENCE_TIME Duration() const override { return file_ ? file_->Duration() : -1; }
  bool Seekable() const override { return file_ && file_->Seekable(); }

 private:
  std::shared_ptr<MediaFile> file_;
};

// ---- decoders ------------------------------------------------------------------------

bool IsWindowsMediaVideo(int codec) {
  // This list and the audio one below matter only to a decoder limited to Windows Media, which is
  // what Init makes of the wrapper; the plain decoders accept whatever FFmpeg can decode.
  return codec == AV_CODEC_ID_WMV1 || codec == AV_CODEC_ID_WMV2 || codec == AV_CODEC_ID_WMV3 ||
         codec == AV_CODEC_ID_VC1 || codec == AV_CODEC_ID_MSMPEG4V3;
}
bool IsWindowsMediaAudio(int codec) {
  return codec == AV_CODEC_ID_WMAV1 || codec == AV_CODEC_ID_WMAV2 || codec == AV_CODEC_ID_WMAPRO ||
         codec == AV_CODEC_ID_WMALOSSLESS || codec == AV_CODEC_ID_WMAVOICE;
}

// Compressed pictures in, RGB24 out; or compressed sound in, PCM out.
class Decoder : public Filter, public IDMOWrapperFilter {
 public:
  // kNone is the wrapper before Init: it has no pins and accepts no input.
  enum Kind { kNone, kVideo, kAudio };
  Decoder(const CLSID& clsid, Kind kind, bool windowsMediaOnly) : Filter(clsid) { Become(kind, windowsMediaOnly); }

  HRESULT QueryInterface(REFIID iid, void** out) override { return Filter::QueryInterface(iid, out); }
  ULONG AddRef() override { return Filter::AddRef(); }
  ULONG Release() override { return Filter::Release(); }
  void* OtherInterface(REFIID iid) override {
    // Only a filter created as the wrapper answers for this interface, so a plain decoder cannot
    // be given another kind through Init.
    return IsEqualIID(clsid_, CLSID_DMOWrapperFilter) && IsEqualIID(iid, IID_IDMOWrapperFilter)
               ? static_cast<IDMOWrapperFilter*>(this)
               : nullptr;
  }

  HRESULT Init(REFCLSID clsidDMO, REFCLSID category) override {
    // Init can succeed once only, because Become adds a pair of pins each time it is given a real
    // kind. A refused class leaves the kind at kNone, so Init may be called again with another
    // one.
    if (kind_ != kNone) return E_UNEXPECTED;
    // Class and category have to match as a pair; the video decoder's class under the audio
    // category is refused.
    if (IsEqualGUID(clsidDMO, CLSID_CWMVDecMediaObject) && IsEqualGUID(category, DMOCATEGORY_VIDEO_DECODER)) {
      Become(kVideo, true);
      return S_OK;
    }
    if (IsEqualGUID(clsidDMO, CLSID_CWMADecMediaObject) && IsEqualGUID(category, DMOCATEGORY_AUDIO_DECODER)) {
      Become(kAudio, true);
      return S_OK;
    }
    return REGDB_E_CLASSNOTREG;
  }

  HRESULT CheckInput(Pin* in, const MediaType& type) override {
    const GUID& major = kind_ == kVideo ? MEDIATYPE_Video : MEDIATYPE_Audio;
    // For kNone the line above picks audio merely as a default; the test of kind_ here rejects the
    // type before that choice can count.
    if (kind_ == kNone || !IsEqualGUID(type.major, major)) return VFW_E_TYPE_NOT_ACCEPTED;
    const int codec = CodecOfSubtype(type.sub);
    // The order matters: a zero codec ends the test early, and BindFfmpeg has to succeed before
    // Ff() is used to ask for a decoder.
    if (!codec || !BindFfmpeg() || !Ff().avcodec_find_decoder(static_cast<AVCodecID>(codec))) return VFW_E_TYPE_NOT_ACCEPTED;
    if (windowsMediaOnly_ && !(kind_ == kVideo ? IsWindowsMediaVideo(codec) : IsWindowsMediaAudio(codec)))
      return VFW_E_TYPE_NOT_ACCEPTED;
    // A peer without a MediaFile is refused even when the type fits, since the decoder reads from
    // that file and not from the pin. With no peer set yet this test is passed over, and
    // OnInputConnected checks the file again.
    if (in->Peer() && !in->Peer()->file) return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
  }
  HRESULT OnInputConnected(Pin* in) override {
    file_ = in->Peer()->file;
    if (!file_) return VFW_E_NOT_CONNECTED;
    // The output carries the same stream on, decoded.
    Pin* out = FirstPin(PINDIR_OUTPUT);
    // Passing the file on lets a renderer further down find it: AudioRenderer::OnRun takes the
    // sound's path from its peer pin.
    out->file = file_;
    out->stream = in->Peer()->stream;
    return S_OK;
  }
  void OnInputDisconnected(Pin*) override {
    // The output's type is derived from the input's file, so the output connection cannot outlast
    // the input. Both ends are disconnected, the peer first because it is reached through this
    // pin.
    Pin* out = FirstPin(PINDIR_OUTPUT);
    if (out && out->Peer()) {
      out->Peer()->Disconnect();
      out->Disconnect();
    }
    file_.reset();
  }
  HRESULT OutputType(Pin*, MediaType* type) override {
    // Size, rate and channels all come from the file, so there is no output type until the input
    // is connected.
    if (!file_) return VFW_E_NOT_CONNECTED;
    if (kind_ == kVideo) {
      const int w = file_->Width(), h = file_->Height();
      VIDEOINFOHEADER info{};
      info.rcSource = RECT{0, 0, w, h};
      info.rcTarget = RECT{0, 0, w, h};
      info.AvgTimePerFrame = file_->FrameDuration();
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = w;
      info.bmiHeader.biHeight = h;  // positive: rows from the bottom up
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 24;
      info.bmiHeader.biCompression = BI_RGB;
      // The size counts the row padding: a picture 10 wide has rows of 32 bytes, not 30. For 640
      // by 480 it is 1920 * 480 = 921600.
      info.bmiHeader.biSizeImage = static_cast<DWORD>(Rgb24Stride(w) * h);
      // A nominal rate at 25 pictures a second, whatever the real frame duration. The 8ull makes
      // the product 64 bits wide before the cast: 921600 * 8 * 25 = 184320000.
      info.dwBitRate = static_cast<DWORD>(info.bmiHeader.biSizeImage * 8ull * 25);
      type->major = MEDIATYPE_Video;
      type->sub = MEDIASUBTYPE_RGB24;
      type->format = FORMAT_VideoInfo;
      type->fixedSize = TRUE;
      type->sampleSize = info.bmiHeader.biSizeImage;
      const BYTE* raw = reinterpret_cast<const BYTE*>(&info);
      // The header is stored as raw bytes. VideoRenderer::GetNativeVideoSize reads the same
      // structure back, after checking that the block is large enough.
      type->block.assign(raw, raw + sizeof info);
    } else {
      WAVEFORMATEX wave{};
      wave.wFormatTag = 1;  // PCM
      // Sound with more than two channels is announced as stereo, in line with SoundWorker, which
      // clamps to the same range and mixes down to it.
      wave.nChannels = static_cast<WORD>(std::clamp(file_->Channels(), 1, 2));
      wave.nSamplesPerSec = static_cast<DWORD>(file_->SampleRate() > 0 ? file_->SampleRate() : 44100);
      wave.wBitsPerSample = 16;
      // Two bytes a sample for each channel: stereo gives 4 bytes a frame, and at 48000 frames a
      // second 192000 bytes a second in the next line.
      wave.nBlockAlign = static_cast<WORD>(wave.nChannels * 2);
      wave.nAvgBytesPerSec = wave.nSamplesPerSec * wave.nBlockAlign;
      type->major = MEDIATYPE_Audio;
      type->sub = MEDIASUBTYPE_PCM;
      type->format = FORMAT_WaveFormatEx;
      type->fixedSize = TRUE;
      type->sampleSize = wave.nBlockAlign;
      const BYTE* raw = reinterpret_cast<const BYTE*>(&wave);
      type->block.assign(raw, raw + sizeof wave);
    }
    return S_OK;
  }
  void Cue(REFERENCE_TIME time) override {
    Pin* out = FirstPin(PINDIR_OUTPUT);
    // A picture held back belongs to the old position, and the end may no longer be reached, so
    // both marks are cleared before the jump. PlayUntil then goes on from the picture decoded
    // here.
    hasPending_ = false;
    ended_ = false;
    if (kind_ != kVideo || !file_ || !out || !out->Peer()) return;
    Picture picture;
    if (file_->DecodePictureAt(time, &picture)) out->Deliver(picture);
  }
  // Delivers the newest picture due by `now` and returns the time of the one held back, or -1 when
  // none is held. With pictures at 0, 40 and 80 ms and `now` at 50 ms, the first is dropped, the
  // one at 40 is delivered, the one at 80 stays in pending_ and its time is returned.
  REFERENCE_TIME PlayUntil(REFERENCE_TIME now) override {
    Pin* out = FirstPin(PINDIR_OUTPUT);
    if (kind_ != kVideo || !file_ || !out || !out->Peer() || ended_) return -1;
    // Late pictures are skipped: only the newest one due is passed on.
    bool due = false;
    Picture latest;
    for (int n = 0; n < 1000; ++n) {
      if (!hasPending_) {
        if (!file_->NextPicture(&pending_)) {
          // Remembered until the next Cue, so later calls return at once and do not ask the file
          // again.
          ended_ = true;
          break;
        }
        hasPending_ = true;
      }
      // A picture that is not due yet stays in pending_ with hasPending_ set, so the next call
      // starts with it and it is not lost.
      if (pending_.time > now) break;
      latest = std::move(pending_);
      hasPending_ = false;
      due = true;
    }
    // Delivery waits until the loop is over, so skipped pictures cost decoding but are never
    // handed on or drawn.
    if (due) out->Deliver(latest);
    return hasPending_ ? pending_.time : -1;
  }

 private:
  // Called by the constructor and, for the wrapper, once more by Init. For kNone it stops before
  // adding pins, because their names and the types they take depend on the kind.
  void Become(Kind kind, bool windowsMediaOnly) {
    kind_ = kind;
    windowsMediaOnly_ = windowsMediaOnly;
    if (kind == kNone) return;
    AddPin(PINDIR_INPUT, kind == kVideo ? L"Video In" : L"Audio In");
    AddPin(PINDIR_OUTPUT, kind == kVideo ? L"Video Out" : L"Audio Out");
  }

  Kind kind_ = kNone;
  bool windowsMediaOnly_ = false;
  // Holds a picture only while hasPending_ is true; once moved into `latest` its contents must not
  // be used.
  Picture pending_;
  bool hasPending_ = false;
  bool ended_ = false;
  std::shared_ptr<MediaFile> file_;
};

// ---- the picture grabber ----------------------------------------------------------------

class SampleGrabber : public Filter, public ISampleGrabber {
 public:
  SampleGrabber() : Filter(CLSID_SampleGrabber) {
    AddPin(PINDIR_INPUT, L"Input");
    AddPin(PINDIR_OUTPUT, L"Output");
  }
  HRESULT QueryInterface(REFIID iid, void** out) override { return Filter::QueryInterface(iid, out); }
  ULONG AddRef() override { return Filter::AddRef(); }
  ULONG Release() override { return Filter::Release(); }
  void* OtherInterface(REFIID iid) override {
    return IsEqualIID(iid, IID_ISampleGrabber) ? static_cast<ISampleGrabber*>(this) : nullptr;
  }

  HRESULT SetOneShot(BOOL oneShot) override {
    std::lock_guard<std::mutex> lock(mu_);
    oneShot_ = oneShot;
    return S_OK;
  }
  HRESULT SetMediaType(const AM_MEDIA_TYPE* type) override {
    if (!type) return E_POINTER;
    std::lock_guard<std::mutex> lock(mu_);
    // Sets the filter that CheckInput applies to later connections; a connection already made is
    // not examined again.
    wanted_ = MediaType::FromAm(*type);
    return S_OK;
  }
  HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) override {
    if (!type) return E_POINTER;
    Pin* in = FirstPin(PINDIR_INPUT);
    if (!in->Peer()) {
      *type = AM_MEDIA_TYPE{};
      return VFW_E_NOT_CONNECTED;
    }
    in->Type().ToAm(type);
    return S_OK;
  }
  HRESULT SetBufferSamples(BOOL buffer) override {
    std::lock_guard<std::mutex> lock(mu_);
    buffer_ = buffer;
    return S_OK;
  }
  // Meant to be called twice: with a null buffer it reports the size needed, then with a buffer of
  // at least that size it copies the picture. A 640 by 480 picture needs 921600 bytes. The lock
  // keeps Receive from replacing the picture during the copy.
  HRESULT GetCurrentBuffer(long* size, long* buffer) override {
    if (!size) return E_POINTER;
    std::lock_guard<std::mutex> lock(mu_);
    // Tests the flag and not the size, so "nothing kept yet" is told apart from a picture without
    // bytes.
    if (!kept_) return VFW_E_WRONG_STATE;
    const long bytes = static_cast<long>(sample_.size());
    if (!buffer) {
      *size = bytes;
      return S_OK;
    }
    // On input *size is the room the caller has. Too little copies nothing at all, not a part of
    // the picture.
    if (*size < bytes) return E_INVALIDARG;
    std::memcpy(buffer, sample_.data(), sample_.size());
    *size = bytes;
    return S_OK;
  }
  HRESULT GetCurrentSample(IMediaSample** sample) override {
    if (sample) *sample = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetCallback(ISampleGrabberCB*, long) override { return E_NOTIMPL; }

  HRESULT CheckInput(Pin*, const MediaType& type) override {
    std::lock_guard<std::mutex> lock(mu_);
    // Major type and subtype are tested separately, and a null GUID in either lets anything
    // through. A wish for video with a null subtype thus accepts video of every subtype.
    if (!IsEqualGUID(wanted_.major, MEDIATYPE_NULL) && !IsEqualGUID(wanted_.major, type.major))
      return VFW_E_TYPE_NOT_ACCEPTED;
    if (!IsEqualGUID(wanted_.sub, MEDIASUBTYPE_NULL) && !IsEqualGUID(wanted_.sub, type.sub))
      return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
  }
  void OnInputDisconnected(Pin*) override {
    // The output offers the input's own type, so it has to be disconnected when the input goes.
    Pin* out = FirstPin(PINDIR_OUTPUT);
    if (out->Peer()) {
      out->Peer()->Disconnect();
      out->Disconnect();
    }
  }
  HRESULT OutputType(Pin*, MediaType* type) override {
    Pin* in = FirstPin(PINDIR_INPUT);
    if (!in->Peer()) return VFW_E_NOT_CONNECTED;
    *type = in->Type();
    return S_OK;
  }
  void OnStreamStart() override {
    std::lock_guard<std::mutex> lock(mu_);
    // Only the one-shot mark is cleared. The picture kept from an earlier stream stays readable
    // through GetCurrentBuffer until a new one replaces it.
    passed_ = false;
  }
  void Receive(Pin*, const Picture& picture) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Later pictures are neither stored nor passed on, so whatever is connected downstream also
      // sees just the first.
      if (oneShot_ && passed_) return;  // one picture per stream, then nothing
      passed_ = true;
      if (buffer_) {
        sample_ = picture.bytes;
        kept_ = true;
      }
    }
    // Delivered after the lock is released: the filters downstream may take long to draw, and a
    // call from there back into the grabber would deadlock on this non-recursive mutex.
    FirstPin(PINDIR_OUTPUT)->Deliver(picture);
  }

 private:
  std::mutex mu_;
  MediaType wanted_;
  BOOL oneShot_ = FALSE;
  BOOL buffer_ = FALSE;
  bool passed_ = false;
  bool kept_ = false;
  std::vector<BYTE> sample_;
};

// ---- renderers ------------------------------------------------------------------------

// Draws each picture into the video window's backing image, inside the
// destination rectangle (black bars where the kept aspect leaves room);
// nothing before both a window and a destination are set.
class VideoRenderer : public Filter, public IMFGetService, public IMFVideoDisplayControl {
 public:
  VideoRenderer() : Filter(CLSID_EnhancedVideoRenderer) { AddPin(PINDIR_INPUT, L"EVR Input0"); }
  HRESULT QueryInterface(REFIID iid, void** out) override { return Filter::QueryInterface(iid, out); }
  ULONG AddRef() override { return Filter::AddRef(); }
  ULONG Release() override { return Filter::Release(); }
  void* OtherInterface(REFIID iid) override {
    // The display control is not offered here; callers get it through GetService.
    if (IsEqualIID(iid, IID_IMFGetService)) return static_cast<IMFGetService*>(this);
    return nullptr;
  }
  HRESULT GetService(REFGUID service, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(service, MR_VIDEO_RENDER_SERVICE)) return E_NOINTERFACE;
    if (!IsEqualIID(iid, IID_IMFVideoDisplayControl)) return E_NOINTERFACE;
    // The pointer handed out counts as a reference of its own, which the caller has to release.
    AddRef();
    *out = static_cast<IMFVideoDisplayControl*>(this);
    return S_OK;
  }
  HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspect) override {
    std::lock_guard<std::mutex> lock(mu_);
    const Pin* in = FirstPin(PINDIR_INPUT);
    SIZE size{0, 0};
    if (in->Peer() && in->Type().block.size() >= sizeof(VIDEOINFOHEADER)) {
      const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(in->Type().block.data());
      // Zero by zero while not connected. A bitmap header may use a negative height to mark rows
      // from the top down, so its absolute value is the size.
      size = SIZE{info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight)};
    }
    if (video) *video = size;
    if (aspect) *aspect = size;
    return S_OK;
  }
  HRESULT SetVideoPosition(const MFVideoNormalizedRect*, const RECT* dest) override {
    // Edges that coincide are accepted: an empty rectangle is stored, and PaintLocked draws
    // nothing for it.
    if (dest && (dest->right < dest->left || dest->bottom < dest->top)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    // A null rectangle leaves the old destination in place. A new one repaints the last picture at
    // once, so a resize shows even while no pictures arrive.
    if (dest) {
      dest_ = *dest;
      hasDest_ = true;
      PaintLocked();
    }
    return S_OK;
  }
  HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* dest) override {
    std::lock_guard<std::mutex> lock(mu_);
    // The source is the full unit square because PaintLocked draws the whole picture each time.
    if (source) *source = MFVideoNormalizedRect{0, 0, 1, 1};
    if (dest) *dest = dest_;
    return S_OK;
  }
  HRESULT SetAspectRatioMode(DWORD mode) override {
    if (mode > MFVideoARMode_PreservePicture) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    // Takes effect at the next paint; nothing is redrawn here.
    aspect_ = mode;
    return S_OK;
  }
  HRESULT GetAspectRatioMode(DWORD* mode) override {
    if (!mode) return E_POINTER;
    *mode = aspect_;
    return S_OK;
  }
  HRESULT SetVideoWindow(HWND hwnd) override {
    // A null window is allowed and stops the drawing, since PaintLocked returns early without one.
    if (hwnd && !IsWindow(hwnd)) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    window_ = hwnd;
    return S_OK;
  }
  HRESULT GetVideoWindow(HWND* hwnd) override {
    if (!hwnd) return E_POINTER;
    *hwnd = window_;
    return S_OK;
  }
  HRESULT RepaintVideo() override {
    std::lock_guard<std::mutex> lock(mu_);
    PaintLocked();
    return S_OK;
  }

  HRESULT CheckInput(Pin*, const MediaType& type) override {
    // The size test on the block is what allows the format to be read as a VIDEOINFOHEADER later
    // on.
    return IsEqualGUID(type.major, MEDIATYPE_Video) && IsEqualGUID(type.sub, MEDIASUBTYPE_RGB24) &&
                   IsEqualGUID(type.format, FORMAT_VideoInfo) && type.block.size() >= sizeof(VIDEOINFOHEADER)
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  void Receive(Pin*, const Picture& picture) override {
    std::lock_guard<std::mutex> lock(mu_);
    // A copy is kept so that RepaintVideo and SetVideoPosition can draw again without the stream
    // running.
    last_ = picture;
    PaintLocked();
  }

 private:
  // The caller must hold mu_, which guards the window, the destination and the last picture
  // together.
  void PaintLocked() {
    const int dw = dest_.right - dest_.left, dh = dest_.bottom - dest_.top;
    // The window is tested again because it may have been destroyed since SetVideoWindow. The test
    // for an empty picture also comes before the divisions by its width and height below.
    if (!window_ || !hasDest_ || dw <= 0 || dh <= 0 || last_.bytes.empty() || !IsWindow(window_)) return;
    RECT to = dest_;
    if (aspect_ == MFVideoARMode_PreservePicture) {
      // The largest rectangle of the picture's shape, centred.
      const double scale = std::min(double(dw) / last_.width, double(dh) / last_.height);
      // Adding 0.5 rounds to the nearest pixel, and the minimum of 1 keeps a very flat picture
      // from vanishing. A 1920 by 1080 picture in 800 by 600 gets the scale 0.4167, so 800 by 450,
      // with bars of 75 above and below.
      const int w = std::max(1, int(last_.width * scale + 0.5)), h = std::max(1, int(last_.height * scale + 0.5));
      to.left = dest_.left + (dw - w) / 2;
      to.top = dest_.top + (dh - h) / 2;
      to.right = to.left + w;
      to.bottom = to.top + h;
    }
    HDC dc = GetDC(window_);
    if (!dc) return;
    // The black fill is done only when the picture leaves part of the destination uncovered; a
    // picture that fills it is drawn straight over the old one, without a black flash.
    if (to.left != dest_.left || to.top != dest_.top || to.right != dest_.right || to.bottom != dest_.bottom)
      FillRect(dc, &dest_, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = last_.width;
    // A positive height tells GDI that the rows run from the bottom up, as Picture stores them.
    // GDI also expects rows padded to 4 bytes, which matches Rgb24Stride.
    info.bmiHeader.biHeight = last_.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, last_.width, last_.height,
                  last_.bytes.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window_, dc);
  }

  std::mutex mu_;
  HWND window_ = nullptr;
  DWORD aspect_ = MFVideoARMode_PreservePicture;
  RECT dest_{0, 0, 0, 0};
  bool hasDest_ = false;
  Picture last_;
};

// Takes PCM and plays the file's sound on the audio device while the graph
// runs; the graph's clock runs whether or not a device plays it.
class AudioRenderer : public Filter, public IBasicAudio {
 public:
  AudioRenderer() : Filter(CLSID_DSoundRender) { AddPin(PINDIR_INPUT, L"Audio Input pin (rendered)"); }
  HRESULT QueryInterface(REFIID iid, void** out) override { return Filter::QueryInterface(iid, out); }
  ULONG AddRef() override { return Filter::AddRef(); }
  ULONG Release() override { return Filter::Release(); }
  void* OtherInterface(REFIID iid) override {
    return IsEqualIID(iid, IID_IBasicAudio) ? static_cast<IBasicAudio*>(this) : nullptr;
  }
  HRESULT put_Volume(long volume) override {
    // The scale is hundredths of a decibel below full volume: 0 is full, -10000 is silence.
    if (volume < -10000 || volume > 0) return E_INVALIDARG;
    // Stored even when nothing plays yet; OnRun hands the value to the sound output when it
    // creates it.
    volume_ = volume;
    std::lock_guard<std::mutex> lock(mu_);
    if (sound_) sound_->SetVolume(volume);
    return S_OK;
  }
  HRESULT get_Volume(long* volume) override {
    if (!volume) return E_POINTER;
    *volume = volume_;
    return S_OK;
  }
  HRESULT put_Balance(long balance) override {
    if (balance < -10000 || balance > 10000) return E_INVALIDARG;
    balance_ = balance;
    return S_OK;
  }
  HRESULT get_Balance(long* balance) override {
    if (!balance) return E_POINTER;
    *balance = balance_;
    return S_OK;
  }
  HRESULT CheckInput(Pin*, const MediaType& type) override {
    return IsEqualGUID(type.major, MEDIATYPE_Audio) && IsEqualGUID(type.sub, MEDIASUBTYPE_PCM)
               ? S_OK
               : VFW_E_TYPE_NOT_ACCEPTED;
  }
  bool IsAudioRenderer() const override { return true; }
  void OnRun(REFERENCE_TIME from) override {
    Pin* in = FirstPin(PINDIR_INPUT);
    if (!in->Peer() || !in->Peer()->file) return;
    std::lock_guard<std::mutex> lock(mu_);
    if (!sound_) {
      // Made at the first run and kept for later ones. It gets the path and not the shared
      // MediaFile, so the sound is read by its own decoder at its own position, independent of the
      // pictures.
      sound_ = std::make_unique<SoundOutput>(in->Peer()->file->Path());
      sound_->SetVolume(volume_);
    }
    sound_->Play(from);
  }
  void OnHalt() override {
    std::lock_guard<std::mutex> lock(mu_);
    // The output is stopped but not destroyed, so the next run can reuse it.
    if (sound_) sound_->Halt();
  }
  void OnInputDisconnected(Pin*) override {
    std::lock_guard<std::mutex> lock(mu_);
    // The next connection may bring another file, so the output made for this one's path must go.
    sound_.reset();
  }

 private:
  std::mutex mu_;
  std::unique_ptr<SoundOutput> sound_;
  // Atomic because the getters read these values without taking mu_.
  std::atomic<long> volume_{0};
  std::atomic<long> balance_{0};
};

}  // namespace

Filter* MakeFileSource() { return new FileSource; }
Filter* MakeAsfReader() { return new AsfReader; }
Filter* MakeSplitter() { return new Splitter; }
Filter* MakeVideoDecoder() { return new Decoder(CLSID_MediaVideoDecoder, Decoder::kVideo, false); }
Filter* MakeAudioDecoder() { return new Decoder(CLSID_MediaAudioDecoder, Decoder::kAudio, false); }
// Starts without pins or a kind; Init supplies both and sets the limit to Windows Media.
Filter* MakeDmoWrapper() { return new Decoder(CLSID_DMOWrapperFilter, Decoder::kNone, false); }
Filter* MakeSampleGrabber() { return new SampleGrabber; }
Filter* MakeVideoRenderer() { return new VideoRenderer; }
Filter* MakeAudioRenderer() { return new AudioRenderer; }

std::wstring SourceFileOf(Filter* filter) {
  // The cast yields null for any other kind of filter and for a null pointer, so both give an
  // empty path, as does a source that has not loaded a file.
  auto* source = dynamic_cast<SourceFilter*>(filter);
  return source ? source->Path() : std::wstring();
}

}  // namespace platform::media
