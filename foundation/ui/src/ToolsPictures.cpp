// CTools: the image encoders, window snapshots written as picture files, and
// the date a photo was taken.
#include <cstring>
#include <vector>

#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "mfc/FileDialog.h"

namespace {

// EXIF: the date and time the picture was taken.
const PROPID kPropertyDateTaken = 0x9003;
const WORD kPropertyTypeAscii = 2;
// The picture types a page's picture can be saved as, for the file dialog.
const UINT kPictureFilter = 330;

}  // namespace

int CTools::GetEncoderClsid(const wchar_t* mime, CLSID* out) {
  if (!mime) return -1;
  UINT count = 0;
  UINT size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0) {
    return -1;
  }
  std::vector<BYTE> block(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return -1;
  for (UINT i = 0; i < count; ++i) {
    if (encoders[i].MimeType && std::wcscmp(encoders[i].MimeType, mime) == 0) {
      if (out) *out = encoders[i].Clsid;
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {

// An error box over the program's windows, repainted first.
void ReportSaveFailure(const CString& text) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  CTools::ShowMsgBox(text.GetString(), MB_ICONERROR);
}

}  // namespace

BOOL CTools::SaveWndImage(CDC* source, int width, int height, const CString& path) {
  // The extension chooses the encoder: one the program cannot write is told
  // as such, with the name, and nothing is written.
  CLSID encoder;
  if (!path.IsEmpty() && GetEncoderClsid(GetMimeType(path).GetString(), &encoder) < 0) {
    CString text;
    text.Format(LoadResString(458), PathFindFileNameW(path.GetString()));
    ReportSaveFailure(text);
    return FALSE;
  }
  Gdiplus::Status status = Gdiplus::GenericError;
  if (source && source->GetSafeHdc() && width > 0 && height > 0 && !path.IsEmpty()) {
    CDC memory;
    CBitmap bitmap;
    if (memory.CreateCompatibleDC(source) && bitmap.CreateCompatibleBitmap(source, width, height)) {
      CBitmap* old = memory.SelectObject(&bitmap);
      memory.BitBlt(0, 0, width, height, source, 0, 0, SRCCOPY);
      memory.SelectObject(old);

      Gdiplus::Bitmap copied(static_cast<HBITMAP>(bitmap.GetSafeHandle()), nullptr);
      Gdiplus::Bitmap picture(width, height, PixelFormat32bppARGB);
      {
        Gdiplus::Graphics graphics(&picture);
        graphics.DrawImage(&copied, 0, 0);
      }
      ULONG quality = 100;
      Gdiplus::EncoderParameters parameters;
      parameters.Count = 1;
      parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
      parameters.Parameter[0].NumberOfValues = 1;
      parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
      parameters.Parameter[0].Value = &quality;
      status = picture.Save(path.GetString(), &encoder, &parameters);
    }
  }
  if (status == Gdiplus::Ok) return TRUE;
  ReportSaveFailure(LoadResString(459));
  return FALSE;
}

BOOL CTools::AskPicturePath(CString* path) {
  const CString filter = LoadResString(kPictureFilter);
  // The empty default extension stands for the chosen type's.
  CFileDialog dialog(FALSE, L"", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr, 0, TRUE);
  if (dialog.DoModal() != IDOK) return FALSE;
  if (path) *path = dialog.GetPathName();
  return TRUE;
}

void CTools::GetPhotoTakenTime(const wchar_t* path, CString& out) {
  if (!path || !*path) return;
  Gdiplus::Image picture(path);
  if (picture.GetLastStatus() != Gdiplus::Ok) return;
  UINT size = picture.GetPropertyItemSize(kPropertyDateTaken);
  if (size < sizeof(Gdiplus::PropertyItem)) return;
  std::vector<BYTE> block(size);
  auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(block.data());
  if (picture.GetPropertyItem(kPropertyDateTaken, size, item) != Gdiplus::Ok) return;
  if (item->type != kPropertyTypeAscii || !item->value || item->length == 0) return;
  const char* text = static_cast<const char*>(item->value);
  std::string value(text, strnlen(text, item->length));
  if (value.empty()) return;
  out = CString(AnsiToWide(value).c_str());
}

void CTools::GetPhotoTakenTime(const wchar_t* path, CString* out) {
  if (out) GetPhotoTakenTime(path, *out);
}
