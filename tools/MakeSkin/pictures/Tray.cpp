// The tray's notice window: its close button, a small round glyph button that
// sits on whatever picture the notice shows.
#include "../Painted.h"

namespace tray_pictures {

using skin::State;

const skin::Painted kTrayPictures[] = {
    {{SKIN_STATES("TaryIcon", "Btn_Close")},
     20, 20,
     [](int w, int h, State s) { return skin::GlyphButton(w, h, skin::Glyph::Close, s); }},
};

SKIN_PICTURES(tray_pictures::kTrayPictures);

}  // namespace tray_pictures
