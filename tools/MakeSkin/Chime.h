// The message box's notification sound: a short, soft two-note chime as a
// 16-bit mono PCM WAVE file.
#pragma once

#include <QByteArray>

namespace chime {

// The whole WAVE file (RIFF header and samples).
QByteArray MakeWave();

}  // namespace chime
