// MD5 digests (RFC 1321) of files, as 32 lower-case hexadecimal digits: the
// form the download checks compare with the keys of the update descriptions.
#pragma once

#include "kernel/Kernel.h"

class CMD5Checksum {
 public:
  // Opens the file for reading (others may read and write it meanwhile) and
  // digests it. A file that cannot be opened or read gives the empty text,
  // which equals no digest, so a download check treats it as a mismatch.
  static CString GetMD5(const CString& path);
  // Digests everything from the file's position to its end; empty when a
  // read fails.
  static CString GetMD5(CFile& file);

  virtual ~CMD5Checksum() = default;

 protected:
  CMD5Checksum();

  void Update(const BYTE* input, ULONG length);
  void Transform(const BYTE block[64]);
  CString Final();

  static void ByteToDWord(DWORD* output, const BYTE* input, UINT length);
  static void DWordToByte(BYTE* output, const DWORD* input, UINT length);

 private:
  BYTE m_lpszBuffer[64];  // input not yet transformed
  ULONG m_nCount[2];      // input bits so far, low word first
  ULONG m_lMD5[4];        // chaining values
};
