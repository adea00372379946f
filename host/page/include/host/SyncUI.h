// CSyncUI: where the right tool bar draws the cloud sync's state: the area,
// its text, the picture beside the text, the state picture at the area's
// right and the label left of it, taken from the bar's picture items.
#pragma once

#include "foundation/LayoutDescriptions.h"

class CSyncUI {
 public:
  CSyncUI();
  virtual ~CSyncUI();

  // Fills the rectangles from picture items 4, 5 and 6 of the bar's layout
  // (counted from 0 in layout order); missing items give empty rectangles.
  void Fill(const LayoutPhotoList& pictures);
  // Where the running indicator is drawn.
  RECT GetIndicatorRect() const;

  RECT m_rcArea = {0, 0, 0, 0};
  RECT m_rcText = {0, 0, 0, 0};
  RECT m_rcPicture = {0, 0, 0, 0};
  RECT m_rcState = {0, 0, 0, 0};
  RECT m_rcLabel = {0, 0, 0, 0};
};
