// Sound: PlaySoundW of a WAVE file, of the program's own WAVE resources or of
// a WAVE held in memory. Qt-free.
#pragma once

#include <cstddef>

#include "kernel/WinTypes.h"

#define SND_SYNC 0x00000000
#define SND_ASYNC 0x00000001
#define SND_NODEFAULT 0x00000002
#define SND_MEMORY 0x00000004
#define SND_LOOP 0x00000008
#define SND_NOSTOP 0x00000010
#define SND_PURGE 0x00000040
#define SND_APPLICATION 0x00000080
#define SND_NOWAIT 0x00002000
#define SND_ALIAS 0x00010000
#define SND_FILENAME 0x00020000
#define SND_RESOURCE 0x00040004

// Plays a WAVE (PCM or float samples): a file (SND_FILENAME), a resource by
// number of the running program (SND_RESOURCE, MAKEINTRESOURCEW(id)) or a
// block in memory (SND_MEMORY). A new sound stops the one playing; a null
// sound or SND_PURGE stops it. FALSE when the sound cannot be found or is no
// WAVE. Without an audio device a valid sound is accepted and not heard.
BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);

#define PlaySound PlaySoundW

namespace platform {
// Registers a WAVE of the running program under its number (the bytes of a
// .wav file compiled into the program).
void RegisterProgramSound(UINT id, const void* data, size_t size);
}  // namespace platform
