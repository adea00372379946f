// Everything of the kernel half of the platform layer, for system code that
// reads like a Windows program. The window layer adds its own umbrella.
#pragma once

#include "kernel/WinTypes.h"
#include "kernel/Errors.h"
#include "kernel/Handles.h"
#include "kernel/MessagePump.h"
#include "kernel/ProgramFolder.h"
#include "kernel/ResourceTable.h"

// Text, numbers and time.
#if __has_include("kernel/String.h")
#include "kernel/String.h"
#endif
#if __has_include("kernel/CodePage.h")
#include "kernel/CodePage.h"
#endif
#if __has_include("kernel/Crt.h")
#include "kernel/Crt.h"
#endif
#if __has_include("kernel/Time.h")
#include "kernel/Time.h"
#endif
#if __has_include("kernel/Geometry.h")
#include "kernel/Geometry.h"
#endif

// Files, folders, settings.
#if __has_include("kernel/Paths.h")
#include "kernel/Paths.h"
#endif
#if __has_include("kernel/Files.h")
#include "kernel/Files.h"
#endif
#if __has_include("kernel/File.h")
#include "kernel/File.h"
#endif
#if __has_include("kernel/Profile.h")
#include "kernel/Profile.h"
#endif
#if __has_include("kernel/KnownFolders.h")
#include "kernel/KnownFolders.h"
#endif
#if __has_include("kernel/Registry.h")
#include "kernel/Registry.h"
#endif
#include "kernel/ServiceSettings.h"
#include "kernel/OleAuto.h"

// Kernel objects, processes and modules.
#if __has_include("kernel/Sync.h")
#include "kernel/Sync.h"
#endif
#if __has_include("kernel/Threads.h")
#include "kernel/Threads.h"
#endif
#if __has_include("kernel/SyncObjects.h")
#include "kernel/SyncObjects.h"
#endif
#if __has_include("kernel/Process.h")
#include "kernel/Process.h"
#endif
#if __has_include("kernel/Modules.h")
#include "kernel/Modules.h"
#endif
#if __has_include("kernel/Version.h")
#include "kernel/Version.h"
#endif
