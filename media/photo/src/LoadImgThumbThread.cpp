// The grid's thumbnail worker: every listed photo's file read and fitted
// into the 200 × 150 box, handed to the grid one by one. Only the thumbnail
// stays: the file's bytes and the decoded photo go as soon as it is made.
#include "media/LoadImgThumbThread.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/ImageFromMemory.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Files.h"
#include "media/PhotoThumbView.h"
#include "store/Person.h"

namespace THREAD {

namespace {

constexpr int kBoxWidth = 200;
constexpr int kBoxHeight = 150;
// A file larger than this is no photo the grid can show.
constexpr LONGLONG kMaxFileBytes = 512LL * 1024 * 1024;

// The whole file, opened for shared reading; false when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>* out) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxFileBytes;
  if (ok) {
    out->resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (ok && done < out->size()) {
      DWORD read = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(out->size() - done, 1u << 30));
      ok = ReadFile(file, out->data() + done, want, &read, nullptr) && read > 0;
      done += read;
    }
  }
  CloseHandle(file);
  return ok;
}

// The picture drawn whole into a new bitmap of its fitted size; null when it
// has no size or cannot be drawn.
Gdiplus::Bitmap* MakeThumbnail(Gdiplus::Image* picture) {
  const int width = static_cast<int>(picture->GetWidth());
  const int height = static_cast<int>(picture->GetHeight());
  if (width <= 0 || height <= 0) return nullptr;
  const RECT fit = CTools::CalcFitRect(kBoxWidth, kBoxHeight, width, height);
  const int fitWidth = fit.right - fit.left;
  const int fitHeight = fit.bottom - fit.top;
  if (fitWidth <= 0 || fitHeight <= 0) return nullptr;
  // Premultiplied, as the grid draws it: the bitmap holds one copy of its
  // pixels and no drawing twin beside it.
  auto thumbnail = std::make_unique<Gdiplus::Bitmap>(fitWidth, fitHeight, PixelFormat32bppPARGB);
  if (thumbnail->GetLastStatus() != Gdiplus::Ok) return nullptr;
  {
    Gdiplus::Graphics g(thumbnail.get());
    if (g.DrawImage(picture, 0, 0, fitWidth, fitHeight) != Gdiplus::Ok) return nullptr;
  }
  return thumbnail.release();
}

}  // namespace

CLoadImgThumbThread::CLoadImgThumbThread() = default;

CLoadImgThumbThread::~CLoadImgThumbThread() {
  // Stopped here, while the derived part still exists for a running Run.
  Stop();
}

DWORD CLoadImgThumbThread::Run(LPVOID param) {
  auto* grid = static_cast<CPhotoThumbView*>(param);
  if (!grid) return 0;
  CPerson* person = CPerson::GetCurrent();
  const std::wstring dataFolder = person ? person->GetDataFolder() : std::wstring();
  // The grid's list may lose photos while the worker runs (a delete shifts
  // the later ones back a place): each round takes the first photo not yet
  // done, from the start of the list, so none is skipped.
  std::set<std::wstring> done;
  while (!IsStopRequested()) {
    int index = -1;
    std::wstring relative;
    const int count = grid->GetPhotoCount();
    for (int i = 0; i < count; ++i) {
      std::wstring path;
      if (!grid->GetPhotoPath(i, &path)) break;
      if (!done.count(path)) {
        index = i;
        relative = path;
        break;
      }
    }
    if (index < 0) break;
    Gdiplus::Bitmap* thumbnail = nullptr;
    {
      std::vector<BYTE> bytes;
      if (person && ReadWholeFile(dataFolder + relative, &bytes)) {
        MemoryImage* picture = LoadImageFromMemory(bytes.data(), bytes.size());
        if (picture && picture->pImage) thumbnail = MakeThumbnail(picture->pImage);
        FreeMemoryImage(picture);
      }
    }
    // A missing or unreadable file still has its cell repainted (without a
    // picture); an item that changed meanwhile does not take the thumbnail.
    if (!grid->StoreThumbnail(index, relative, thumbnail)) {
      delete thumbnail;
      // The photo moved while it was read: the next round finds it again.
      std::wstring now;
      if (!grid->GetPhotoPath(index, &now) || now != relative) continue;
    }
    done.insert(relative);
  }
  return 0;
}

}  // namespace THREAD
