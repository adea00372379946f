// IGuideVariant: a module page whose first-use guide comes in two versions
// (the track page while it shows the growth chart, the diary list after a
// diary was opened from it, the photo list before any picture came in). The
// main frame asks the current page, when it implements this, which guide to
// run for it.
#pragma once

#include "kernel/WinTypes.h"

class IGuideVariant {
 public:
  virtual ~IGuideVariant() = default;
  // TRUE when the page's other guide applies now.
  virtual BOOL UseGuideVariant() = 0;
};
