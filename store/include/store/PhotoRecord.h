// One photo of a person's library: a row of PhotoIndexTable.
#pragma once

#include <string>

#include "kernel/WinTypes.h"

struct PhotoRecord {
  int PriKey = 0;           // row id
  std::wstring PhotoTime;   // when taken, "%Y:%m:%d %H:%M:%S"
  int PhotoDay = 0;         // local midnight of that day, seconds since 1970
  // The photo file's full path (the import keeps its copy under the person's
  // PersonalPhoto folder).
  std::wstring PhotoPath;
  std::wstring PhotoName;   // its file name
  // 120000 bytes of 200 × 150 ARGB pixels, or null. Not owned: copying or
  // destroying a record neither copies nor frees them.
  BYTE* PhotoThumb = nullptr;
  std::wstring PhotoHint;
  std::wstring PhotoGroup;
  std::wstring PhotoType;
  int Reserv1 = 0;
  int Reserv2 = 0;
  int Reserv3 = 0;
  std::wstring Reserv4;
  std::wstring Reserv5;
  std::wstring Reserv6;
};
