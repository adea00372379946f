// Version resources of programs and libraries.
//
// Every program and library of the build carries its version block in the
// ELF section ".ovelle_version": a VS_VERSIONINFO record (key
// "VS_VERSION_INFO" in UTF-16) whose value is a VS_FIXEDFILEINFO. The
// functions read the block from the file's section headers; the file is
// neither loaded nor run.
//
// GetFileVersionInfoSizeW gives the size of the block, or 0 with
//   ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND / ERROR_ACCESS_DENIED for a file that cannot be read,
//   ERROR_BAD_FORMAT for a file that is not a whole 64-bit ELF file,
//   ERROR_RESOURCE_TYPE_NOT_FOUND for an ELF file without the section,
//   ERROR_INVALID_DATA for a section that holds no sound block or is over 16 KB.
// GetFileVersionInfoW copies the block; a buffer smaller than the block fails
// with ERROR_INSUFFICIENT_BUFFER. VerQueryValueW(block, L"\\", …) points into
// the block at its VS_FIXEDFILEINFO.
#pragma once

#include "kernel/WinTypes.h"

#ifndef ERROR_INVALID_DATA
#define ERROR_INVALID_DATA 13L
#endif
#ifndef ERROR_BAD_FORMAT
#define ERROR_BAD_FORMAT 11L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VS_FFI_FILEFLAGSMASK 0x0000003Fu
#define VFT_UNKNOWN 0x00000000u
#define VFT_APP 0x00000001u
#define VFT_DLL 0x00000002u

typedef UINT* PUINT;

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
#define GetFileVersionInfoSize GetFileVersionInfoSizeW
#define GetFileVersionInfo GetFileVersionInfoW
#define VerQueryValue VerQueryValueW
