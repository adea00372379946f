// The program folder: the folder of the running executable, where the
// companion programs, the libraries and Res/ lie.
#pragma once

#include <string>

namespace platform {
// Native path of the program folder, with a trailing '/'.
const std::string& ProgramFolder();
// Points the program folder elsewhere (the test kit points it at the
// build's bin/, where the programs' data is laid out).
void SetProgramFolder(const std::string& folder);
}  // namespace platform
