// ResItemInfo: one cell of the resource strip — where it lies, the picture it
// shows, the cache row it was built from and the texts drawn with it. The
// strip fills and draws these records; the record frees nothing itself.
#pragma once

#include <string>

#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"

struct ResThumbInfo;

struct ResItemInfo {
  RECT rect = {0, 0, 0, 0};              // the cell in the strip's client coordinates
  Gdiplus::Bitmap* pImage = nullptr;     // owned picture shown in the cell
  int nSource = 1;                       // CacheSource of the item; 1 for the default cell
  ResThumbInfo* pThumb = nullptr;        // pixel buffer the picture reads; null for the default cell
  int nImgNo = -1;                       // ImgNo of the cache row, -1 for the default cell
  std::wstring strName;                  // the row's stored ImgName
  std::wstring strLabel;                 // text drawn under the cell
  int nSerial = 0;                       // template serial of a theme, 0 else, -1 for the default cell
};
