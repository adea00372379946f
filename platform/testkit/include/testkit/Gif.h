// Small animated pictures for the tests of the picture code.
#pragma once

#include <string>
#include <vector>

namespace testkit {

// The bytes of a looping GIF of w × h pixels, one plain colour per frame
// (an index into black, red, green, blue), with the given delays in
// hundredths of a second.
std::string AnimatedGif(int w, int h, const std::vector<int>& frameColours,
                        const std::vector<int>& delays);

}  // namespace testkit
