// The growth store on "UserData.db" of a data folder.
#pragma once

#include <string>
#include <vector>

#include "store/BaseDBInterface.h"
#include "store/ITrackDBInfo.h"

// Carries out the growth interface's save and load on the shared SQLite base, which holds the
// connection and batch state; the object itself adds only its folder.
class CTrackDBInfo : public ITrackDBInfo, public CBaseDBInterface {
 public:
  explicit CTrackDBInfo(std::wstring dataFolder);

  int SaveGrowthRecords(const std::wstring& text, const std::vector<GrowthRecord>& records) override;
  int LoadGrowthRecords(const std::wstring& text, int first, int last, std::vector<GrowthRecord>& out) override;

 private:
  std::wstring m_strDataFolder;
};
