// The every-day mode data kept with one diary page (DiaryEverydayModeTable).
#pragma once

#include <string>

struct EverydayModeRecord {
  int SerialNumber = 0;      // the page
  int WeiboNum = 0;          // microblog count kept with the page
  std::wstring Declaration;  // a text kept with the page
  int ModeID = 0;            // the every-day mode number
  int Reserved = 0;          // not stored
};
