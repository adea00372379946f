// The value record of one diary page's index row (DiaryIndexTable of the
// person's "UserData.db"). It owns its strings and is copied by value into
// lists, the page document, the head-bar dialog and the sync packages.
#pragma once

#include <string>

struct DiaryIndexRecord {
  DiaryIndexRecord() = default;

  std::wstring DiaryName;        // the page's title
  int PriKey = 0;                // row number the database gave; never written
  int SerialNumber = 0;          // the page's identity and date, seconds since 1970
  int Time = 0;                  // last save, seconds since 1970
  int Editer = 0;                // writer code 1, 2, 4 … 128
  int Weather = 0;               // weather picker number
  int Mood = 0;                  // mood picker number
  int DiaryType = 0;             // the page's kind number, not interpreted here
  std::wstring DiaryHintContent; // the multi-line hint under the title
  std::wstring SpareText;        // carried with the header; no column stores it
  int Flag1 = 0;                 // bit 0 of ReservInt1
  int Flag2 = 0;                 // bit 1 of ReservInt1
  int ReservInt1 = 0;            // the packed flags word
  int ReservInt2 = 0;            // template mode: 0 normal, else photos under the background
  int ReservInt3 = 0;
  std::wstring ReservStr1;
  std::wstring ReservStr2;
  std::wstring ReservStr3;

  // The flags word an insert stores: 1 for Flag1, 2 for Flag2, nothing else.
  int PackedFlags() const { return (Flag1 ? 1 : 0) | (Flag2 ? 2 : 0); }
  // Sets ReservInt1 to a stored value and the two flags from its bits.
  void UnpackFlags(int stored) {
    ReservInt1 = stored;
    Flag1 = stored & 1;
    Flag2 = (stored >> 1) & 1;
  }

  // Copies the header fields (name, hint, spare text, serial number, time,
  // writer, weather, mood, kind); the key, the flags and the spare values of
  // the target stay.
  static void CopyHeader(DiaryIndexRecord& target, const DiaryIndexRecord& source);
  // 1 when weather, mood, name, hint, writer, serial number and time are all
  // equal (texts compared exactly), else 0. Kind and spare text do not count.
  static int IsSameHeader(const DiaryIndexRecord& a, const DiaryIndexRecord& b);
};
