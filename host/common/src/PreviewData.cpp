/*
 * Frees an entry's pictures, which needs the full Gdiplus Image type.
 */
#include "host/PreviewData.h"

#include "gdiplus/GdiPlus.h"

CPreviewData::CPreviewData() = default;

CPreviewData::~CPreviewData() {
  delete m_pPageImage;
  m_pPageImage = nullptr;
  delete m_pThumbnail;
  m_pThumbnail = nullptr;
}
