// The vaccination store on "UserBaccine.db" of a data folder: the person's
// copy of the default schedule (AntibirusInfoTable, one row per vaccination)
// of which only the date, the done flag and the place are ever written.
#pragma once

#include <string>
#include <vector>

#include "store/BaseDBInterface.h"

// One row without its PriKey. PersistTm: the date as year × 10000 + month ×
// 100 + day (0 none); RecordInfo 1 done; InoculateTm: due age in months;
// ReMark: the dose.
struct VaccinationRecord {
  int nAntivirusID = 0;
  std::wstring AntivirusName;
  int nStyle = 0;
  int PersistTm = 0;
  std::wstring DefendIll;
  std::wstring MainTip;
  int RecordInfo = 0;
  int InoculateTm = 0;
  std::wstring InoculateAddress;
  std::wstring ReMark;
  int ReservInt1 = 0;
  int ReservInt2 = 0;
  int ReservInt3 = 0;
  std::wstring ReservStr1;
  std::wstring ReservStr2;
  std::wstring ReservStr3;
};

class CAntivirusDBInfo : public CBaseDBInterface {
 public:
  explicit CAntivirusDBInfo(std::wstring dataFolder);

  // Writes PersistTm, RecordInfo and InoculateAddress of the row with the
  // record's nAntivirusID (creating an empty table when missing); 0 or −1.
  int UpdateVaccination(const VaccinationRecord& record);
  // Appends the rows that match every non-zero filter, in table order; 0, or
  // −1 when the file cannot be read or has no table.
  int QueryVaccinations(std::vector<VaccinationRecord>& out, int nStyle, int persistTm, int recordInfo,
                        int inoculateTm);
  // In: nAntivirusID; out: the other fields (unchanged without a row); 0 or −1.
  int GetVaccination(VaccinationRecord& record);

  // The vaccination pages also hand over the person's user name, which the
  // store does not need.
  int UpdateVaccination(const VaccinationRecord& record, const std::wstring&) { return UpdateVaccination(record); }
  int QueryVaccinations(std::vector<VaccinationRecord>& out, const std::wstring&, int nStyle, int persistTm,
                        int recordInfo, int inoculateTm) {
    return QueryVaccinations(out, nStyle, persistTm, recordInfo, inoculateTm);
  }
  int GetVaccination(VaccinationRecord& record, const std::wstring&) { return GetVaccination(record); }

 private:
  std::wstring FilePath() const;

  std::wstring m_strDataFolder;
};
