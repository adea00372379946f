// What a package says of each file it names: the size and MD5 of the
// version that goes with it, in its table "DiaryFileTable" (one row a file,
// by the file's bare name). A fetch stores a page only with those versions:
// a file of an earlier edit under the same name (the new one still on its
// way) is no part of it. An older installation reads the other tables only,
// and its packages have no such table: their files are taken as they are.
#pragma once

#include <map>
#include <string>

namespace xkl {

struct FileVersion {
  long long size = -1;
  std::string digest;
  bool operator==(const FileVersion& other) const { return size == other.size && digest == other.digest; }
};
using FileVersions = std::map<std::wstring, FileVersion>;

// The version of a local file; no digest when it cannot be read.
FileVersion VersionOfFile(const std::wstring& path);

// Writes the table into the package file: true when it went.
bool WriteFileVersions(const std::wstring& packageFile, const FileVersions& files);

// 1 read, 0 the package has no such table (an older installation's), −1
// not readable.
int ReadFileVersions(const std::wstring& packageFile, FileVersions& files);

}  // namespace xkl
