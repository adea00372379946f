// The growth store's record and interface: a child's height and weight once
// per month of age, months 0 to 60, in SelfBodyTable of "UserData.db".
#pragma once

#include <string>
#include <vector>

struct GrowthRecord {
  int Height = 0;  // whole centimetres; 0 = not measured
  int Time = 0;    // month of age, 0 to 60
  int Weight = 0;  // tenths of a kilogram; 0 = not measured
};

class ITrackDBInfo {
 public:
  virtual ~ITrackDBInfo() = default;
  // Makes the table with its 61 rows when missing, then writes the height
  // and weight of each record's month. The text is not looked at. 0, or −1
  // with nothing written.
  virtual int SaveGrowthRecords(const std::wstring& text, const std::vector<GrowthRecord>& records) = 0;
  // Appends the months first..last in month order; 0, −1 when the file
  // cannot be read, −3 when the table does not exist yet.
  virtual int LoadGrowthRecords(const std::wstring& text, int first, int last, std::vector<GrowthRecord>& out) = 0;
};
