/*
 * Reads and writes a person's vaccination records and does the date arithmetic for them. Reading
 * first makes sure that the person's folder holds a usable database file, then queries the store
 * of the current person. Edits are made on a working list and compared with a snapshot, so just
 * the changed records are written. Dates are whole numbers in the form year * 10000 + month * 100
 * + day.
 */
#include "growth/VaccineData.h"

#include "foundation/Tools.h"
#include "store/Person.h"

namespace {

const wchar_t kVaccineFile[] = L"UserBaccine.db";

std::wstring Joined(const std::wstring& folder, const wchar_t* name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + L"\\" + name;
}

// Null when there is no current person or the store cannot be had; the callers test for it.
CAntivirusDBInfo* Store() {
  CPerson* person = CPerson::GetCurrent();
  void* object = nullptr;
  if (!person || FAILED(person->GetDBObject(&object, kAntivirusDB))) return nullptr;
  return static_cast<CAntivirusDBInfo*>(object);
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// Keeps a database that has content and copies the one beside the program over a missing or empty
// file. A folder of that name gives FALSE.
BOOL EnsureVaccineDB(const std::wstring& folder) {
  const std::wstring path = Joined(folder, kVaccineFile);
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FALSE;
    // Both halves of the size are tested, because the low half alone is 0 for a file of exactly 4
    // GB.
    if (info.nFileSizeLow != 0 || info.nFileSizeHigh != 0) return TRUE;
  }
  const std::wstring source = CTools::ExeFolder() + kVaccineFile;
  return ::CopyFileW(source.c_str(), path.c_str(), FALSE);
}

std::vector<VaccinationRecord> LoadPersonVaccinations() {
  std::vector<VaccinationRecord> records;
  CPerson* person = CPerson::GetCurrent();
  if (!person) return records;
  PersonRecord me;
  person->GetBasicInfo(me);
  ReadVaccinations(records, me.UserName);
  return records;
}

void ReadVaccinations(std::vector<VaccinationRecord>& out, const std::wstring& userName) {
  CPerson* person = CPerson::GetCurrent();
  if (!person) return;
  // Has to come before Store(), so that the file is in place when the store is fetched.
  EnsureVaccineDB(person->GetDataFolder());
  if (CAntivirusDBInfo* store = Store()) store->QueryVaccinations(out, userName, 0, 0, 0, 0);
}

int ReadFirstVaccination(VaccinationRecord& record, const std::wstring& userName) {
  record.nAntivirusID = 1;
  if (CAntivirusDBInfo* store = Store()) store->GetVaccination(record, userName);
  return 0;
}

int WriteVaccination(const VaccinationRecord& record, const std::wstring& userName) {
  CAntivirusDBInfo* store = Store();
  if (!store) return -1;
  return store->UpdateVaccination(record, userName) == 0 ? 0 : -1;
}

// Compares just these three fields, so a change in any other field is not written.
bool VaccinationChanged(const VaccinationRecord& now, const VaccinationRecord& snapshot) {
  return now.PersistTm != snapshot.PersistTm || now.RecordInfo != snapshot.RecordInfo ||
         now.InoculateAddress != snapshot.InoculateAddress;
}

// Records are paired by index, so both lists must be in the same order. The snapshot takes over a
// record just after a successful write, so a failed one still differs and is tried again at the
// next save. Returns the number of failures.
int SaveChangedVaccinations(const std::vector<VaccinationRecord>& working, std::vector<VaccinationRecord>& snapshot,
                            const std::wstring& userName) {
  int failed = 0;
  for (size_t i = 0; i < working.size() && i < snapshot.size(); ++i) {
    if (!VaccinationChanged(working[i], snapshot[i])) continue;
    if (WriteVaccination(working[i], userName) == 0)
      snapshot[i] = working[i];
    else
      ++failed;
  }
  return failed;
}

// Subtracting 1 before the division keeps December in its own year. Born 30 November 2020 and due
// after 3 months: s is 14, the month 2, the year 2021, and day 30 is cut to 28, giving 20210228.
// Returns 0 for a birthday that cannot be converted.
int VaccineDueDate(const FILETIME& birthday, int dueMonths) {
  SYSTEMTIME birth{};
  if (!::FileTimeToSystemTime(&birthday, &birth)) return 0;
  const int s = birth.wMonth + dueMonths;
  const int month = ((s - 1) % 12) + 1;
  const int year = birth.wYear + (s - 1) / 12;
  int day = birth.wDay;
  if (month == 2 && day > 28) day = 28;
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day == 31) day = 30;
  return year * 10000 + month * 100 + day;
}

// Splits 20210228 into 2021, 2 and 28, and rejects 20210229 because 2021 is no leap year. The
// outputs are written after all checks have passed, so a failure leaves them alone.
bool DecodeVaccineDate(int persistTm, int* year, int* month, int* day) {
  const int y = persistTm / 10000, m = (persistTm % 10000) / 100, d = persistTm % 100;
  if (persistTm <= 0 || y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  if (d > 28 && m == 2 && d > (IsLeap(y) ? 29 : 28)) return false;
  if (d == 31 && (m == 4 || m == 6 || m == 9 || m == 11)) return false;
  if (year) *year = y;
  if (month) *month = m;
  if (day) *day = d;
  return true;
}

// Appends the records of the first three different ages from the given month on, and needs the
// input sorted by age. With ages 0, 1, 1, 2, 3, 4 and months 1 it takes 1, 1, 2, 3 and stops at 4,
// the third change.
void CollectAgeGroup(const std::vector<VaccinationRecord>& working, int months,
                     std::vector<VaccinationRecord>& out) {
  int changes = 0;
  const VaccinationRecord* last = nullptr;
  for (const VaccinationRecord& record : working) {
    if (last && record.InoculateTm != last->InoculateTm) ++changes;
    if (changes > 2) break;
    if (record.InoculateTm >= months) {
      out.push_back(record);
      // Set again after each push_back, because growing the vector may move its elements.
      last = &out.back();
    }
  }
}
