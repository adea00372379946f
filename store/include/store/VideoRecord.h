// One video of a person's library: a row of VideoIndexTable.
#pragma once

#include <string>

#include "kernel/WinTypes.h"

struct VideoRecord {
  int PriKey = 0;
  std::wstring VideoTime;      // the file's last-write time as text
  int VideoDay = 0;            // local midnight of the file's date, seconds since 1970
  // The video file's full path (the import keeps its copy under the person's
  // PersonalVideo folder).
  std::wstring VideoPath;
  std::wstring VideoName;      // its file name
  // 57600 bytes of 160 × 90 ARGB pixels, or null. Not owned by the record:
  // copying or destroying it neither copies nor frees them.
  BYTE* VideoThumb = nullptr;
  std::wstring VideoHint;
  std::wstring VideoGroup;
  std::wstring VideoType;
  std::wstring VideoDuration;  // "hh:mm:ss", empty until a frame was grabbed
  int HasThumb = 0;            // 1 once the thumbnail is a grabbed frame
  int Reserv1 = 0;
  int Reserv2 = 0;
  int Reserv3 = 0;
  std::wstring Reserv4;
  std::wstring Reserv5;
  std::wstring Reserv6;
};
