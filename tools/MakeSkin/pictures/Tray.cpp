// The tray's notice window: its close button, a small round glyph button that
// sits on whatever picture the notice shows.
#include "../Painted.h"

namespace {

using skin::State;

const skin::Painted kTrayPictures[] = {
    {{"TaryIcon\\Btn_Close_Normal.png", "TaryIcon\\Btn_Close_Hover.png", "TaryIcon\\Btn_Close_Down.png",
      "TaryIcon\\Btn_Close_Disable.png"},
     20, 20,
     [](int w, int h, State s) { return skin::GlyphButton(w, h, skin::Glyph::Close, s); }},
};

SKIN_PICTURES(kTrayPictures);

}  // namespace
