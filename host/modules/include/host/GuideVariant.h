// IGuideVariant: a module page whose first-use guide comes in two versions
// (the track page while it shows the vaccination view, the diary list until a
// diary is saved, the photo list once pictures were imported). The main frame
// asks the current page, when it implements this, which guide to run for it.
#pragma once

#include "kernel/WinTypes.h"

class IGuideVariant {
 public:
  virtual ~IGuideVariant() = default;
  // TRUE when the page's other guide applies now.
  virtual BOOL UseGuideVariant() = 0;
};
