// Reading and comparing files byte for byte, for the checks that a copy
// really holds what its source does (a data-folder move, an import retry).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Reads until size bytes are in or the file ends, going on after an
// interrupted read; *got is how many came. False on a read error.
bool ReadFull(int fd, char* buffer, size_t size, size_t* got);

// Whether two files (native paths) hold the same bytes; false when either
// cannot be read. The buffers, of equal size, are the caller's, so that a
// long run of comparisons allocates them once.
bool SameFileBytes(const std::string& a, const std::string& b, std::vector<char>& bufA, std::vector<char>& bufB);
// The same for two files open for reading, each read from where it stands.
bool SameFileBytes(int fa, int fb, std::vector<char>& bufA, std::vector<char>& bufB);
// The same with buffers of its own.
bool SameFileBytes(const std::string& a, const std::string& b);
