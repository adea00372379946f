// Environment variables, read as wide text.
#include <cstdlib>
#include <string>

#include "kernel/CodePage.h"
#include "kernel/Errors.h"
#include "kernel/Process.h"

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* value = std::getenv(platform::ToUtf8(name).c_str());
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::wstring text = platform::FromUtf8(value);
  // The needed size counts the terminator but the length returned on success does not: for "abc",
  // size 3 returns 4 and size 4 returns 3.
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  // Clearing the error lets callers tell an empty value from a missing variable, since both return
  // 0.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}
