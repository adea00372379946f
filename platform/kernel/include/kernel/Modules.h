// Libraries and resource strings.
//
// LoadLibraryW(L"Name.dll") loads libName.so from the program folder (the
// name compared ignoring case); a name ending in ".so" is loaded as given,
// from the program folder when relative, else from the system. Loading the
// same library again returns the same module and counts a reference.
// The system's own libraries ("user32.dll", "kernel32.dll") are built in:
// the layer registers the functions that programs look up in them.
// LoadStringW reads the string table of a resource library, or the
// program's own table for the program's module (or a null module).
#pragma once

#include <string>

#include "kernel/ResourceTable.h"
#include "kernel/WinTypes.h"

typedef INT_PTR(WINAPI* FARPROC)();

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u

HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
// Null: the program's own module. A name: a module loaded already, or null.
HMODULE GetModuleHandleW(LPCWSTR name);
#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW

// n == 0: *(LPCWSTR*)buffer receives a read-only pointer to the text and the
// result is its length. Otherwise at most n - 1 characters and a terminator
// are copied. 0 when the string does not exist.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
#define LoadString LoadStringW

namespace platform {
// Makes GetProcAddress(LoadLibraryW(module), name) find a function of the
// layer. module is a system library name such as L"user32.dll".
void RegisterBuiltinProc(const std::wstring& module, const char* name, FARPROC proc);
template <class Function>
void RegisterBuiltinProc(const std::wstring& module, const char* name, Function* function) {
  // Through void (*)(), the type every function pointer may pass as.
  RegisterBuiltinProc(module, name, reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function)));
}
}  // namespace platform
