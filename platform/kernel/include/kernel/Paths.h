// Paths of the layer.
//
// The separator is '/'. Paths that come from stored files and layouts use
// '\' and rely on Windows' case-blind names, so every file function of the
// layer normalises a path and, when the exact spelling does not exist,
// resolves each component ignoring case against what is on disk. A component
// that does not exist keeps its spelling: a new file gets the name as given.
// A path that starts with a drive ("C:\...") names nothing here.
#pragma once

#include <string>

#include "kernel/WinTypes.h"

namespace platform {

// '\' becomes '/', repeated separators collapse and "." components go.
// A leading '/' and a trailing one are kept.
std::wstring NormalizePath(std::wstring path);

// True for "C:", "C:\…" and "C:/…": a Windows drive, which does not exist here.
bool IsDrivePath(const std::wstring& path);

// The normalised path with every existing component spelled as on disk.
std::wstring ResolvePath(std::wstring path);

// The resolved path as UTF-8 bytes for the C library and the libraries
// under the layer (SQLite, TinyXML, FFmpeg). A drive path becomes a path
// that every open refuses.
std::string NativePath(const wchar_t* path);
std::string NativePath(const std::wstring& path);

// The inverse: a native (UTF-8) path as the wide path the layer hands back.
// Bytes that are not UTF-8 survive the round trip.
std::wstring FromNativePath(const std::string& native);

// folder + name with exactly one separator between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// Whether name, read from a listing (a folder on disk, an index, a list
// another program wrote), is one name in its folder: not empty, not "." or
// "..", no drive, and neither '/' nor '\'. Every function of the layer reads
// '\' as a separator, so a name holding one would name another file, maybe
// in another folder; such a name is left out, and the person told.
bool IsPlainName(const std::wstring& name);

// The path of the listed name in folder (JoinPath), or "" when the name is
// not a plain name: what a listing names is read from that folder only.
std::wstring JoinListedName(const std::wstring& folder, const std::wstring& name);

// The longest name a file or folder may have here, in bytes of its native
// (UTF-8) spelling.
constexpr size_t kMaxFileNameBytes = 255;

// Whether name is short enough to be one file or folder name.
bool FitsFileName(const std::wstring& name);

// stem followed by tail, the stem shortened by whole characters from its end
// as far as the name must to fit (kMaxFileNameBytes); "" when it cannot fit,
// or only with nothing left of a stem that was not empty.
std::wstring FitFileName(const std::wstring& stem, const std::wstring& tail);

}  // namespace platform
