/*
 * Takes layout pictures 4, 5 and 6 and works out the rectangles of the sync display from them.
 * Fill stores these, and GetIndicatorRect reads them back, so Fill has to run first.
 */
#include "host/SyncUI.h"

namespace {

// An index past the end or a null entry gives an all-zero rectangle.
RECT PictureRect(const LayoutPhotoList& pictures, size_t index) {
  if (index >= pictures.size() || !pictures[index]) return RECT{0, 0, 0, 0};
  return pictures[index]->rc;
}

}  // namespace

CSyncUI::CSyncUI() = default;

CSyncUI::~CSyncUI() = default;

void CSyncUI::Fill(const LayoutPhotoList& pictures) {
  m_rcArea = PictureRect(pictures, 4);
  m_rcText = {m_rcArea.left + 20, m_rcArea.top, m_rcArea.left + 196, m_rcArea.bottom};
  m_rcPicture = PictureRect(pictures, 5);
  // The state picture sits 5 pixels in from the area's right edge.
  const RECT state = PictureRect(pictures, 6);
  const LONG width = state.right - state.left;
  m_rcState = {m_rcArea.right - 5 - width, state.top, m_rcArea.right - 5, state.bottom};
  m_rcLabel = {m_rcState.left - 70, m_rcState.top, m_rcState.left, m_rcState.bottom};
}

RECT CSyncUI::GetIndicatorRect() const {
  RECT rc = m_rcPicture;
  const LONG width = rc.right - rc.left;
  rc.left = m_rcText.left;
  rc.right = rc.left + width;
  // A 16-wide picture moves 32 right and 5 down; an empty one stays put.
  if (width > 0) {
    rc.left += 2 * width;
    rc.right += 2 * width;
    rc.top += 5;
    rc.bottom += 5;
  }
  return rc;
}
