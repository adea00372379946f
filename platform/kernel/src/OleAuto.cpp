/*
 * Builds length-prefixed strings in one malloc block and hands out a pointer to the characters,
 * just past the prefix. The length and free functions step back over that prefix, so they accept
 * only pointers made here, or null.
 */
#include "kernel/OleAuto.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The block: the byte length, then the characters, then a terminator.
constexpr size_t kPrefix = sizeof(uint32_t);
static_assert(kPrefix % alignof(OLECHAR) == 0, "the characters follow the length aligned");

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  const uint64_t bytes = static_cast<uint64_t>(length) * sizeof(OLECHAR);
  // Keeps the whole block within 32 bits, so neither the prefix cast nor the malloc sum can
  // overflow.
  if (bytes > UINT32_MAX - kPrefix - sizeof(OLECHAR)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const uint32_t prefix = static_cast<uint32_t>(bytes);
  std::memcpy(block, &prefix, kPrefix);
  BSTR chars = reinterpret_cast<BSTR>(block + kPrefix);
  if (text)
    std::memcpy(chars, text, bytes);
  else
    std::memset(chars, 0, bytes);
  chars[length] = L'\0';
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  const size_t length = std::wcslen(text);
  if (length > UINT32_MAX) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

// Reads the stored byte count instead of scanning, so embedded null characters are counted.
UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - kPrefix, kPrefix);
  return bytes / sizeof(OLECHAR);
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}
