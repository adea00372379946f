// CBtnRngWnd: the layered-picture binding of a button, which only borrows
// its picture.
#pragma once

#include "foundation/PngRngWnd.h"

class CBtnRngWnd : public CPngRngWnd {
 public:
  CBtnRngWnd() = default;
  // Forgets the borrowed picture instead of deleting it.
  ~CBtnRngWnd() override;

  // Borrows picture (a null picture changes nothing) and binds wnd when given.
  virtual void SetImage(Gdiplus::Image* picture, CWnd* wnd);
};
