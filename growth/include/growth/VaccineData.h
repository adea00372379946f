// The person's vaccination schedule: the copy of "UserBaccine.db" in the data
// folder, the due dates of its vaccines and the age groups the vaccination
// window shows. Dates are year × 10000 + month × 100 + day (0 = none); due
// ages are whole months since birth.
#pragma once

#include <string>
#include <vector>

#include "kernel/Kernel.h"
#include "store/AntivirusDBInfo.h"

// Makes sure that `folder` holds a non-empty "UserBaccine.db": a missing or
// empty file is replaced by the program folder's default; a file with
// content (even one that another program holds open) is left alone. TRUE
// when the folder holds a non-empty file afterwards.
BOOL EnsureVaccineDB(const std::wstring& folder);

// Every record of the current person (none without a current person).
std::vector<VaccinationRecord> LoadPersonVaccinations();
// EnsureVaccineDB on the current person's data folder, then every row of the
// schedule appended in table order.
void ReadVaccinations(std::vector<VaccinationRecord>& out, const std::wstring& userName);
// The row with id 1 into `record` (its other fields kept without one); 0.
int ReadFirstVaccination(VaccinationRecord& record, const std::wstring& userName);
// Writes the date, the done flag and the place of the record's row: 0, or −1
// when the store could not write it (or there is no current person).
int WriteVaccination(const VaccinationRecord& record, const std::wstring& userName);

// Whether the record differs from its snapshot in what the window writes
// (date, done flag, place).
bool VaccinationChanged(const VaccinationRecord& now, const VaccinationRecord& snapshot);
// Writes every working record that differs from the snapshot at its index
// and takes each one written into the snapshot, so that saving again writes
// nothing; the number of records that could not be written (they stay
// different, and the next save tries them again).
int SaveChangedVaccinations(const std::vector<VaccinationRecord>& working, std::vector<VaccinationRecord>& snapshot,
                            const std::wstring& userName);

// The due date of a vaccine `dueMonths` after the birthday (the calendar
// fields of the stored file time, as they stand): the birth day in the due
// month, the 28th in February above it (leap years too), the 30th for a 31st
// in a 30-day month.
int VaccineDueDate(const FILETIME& birthday, int dueMonths);
// A stored date as year, month and day; false for 0 or a value that is no
// date (year before 1900, month outside 1–12, day outside 1–31).
bool DecodeVaccineDate(int persistTm, int* year, int* month, int* day);

// The records of the first three distinct due ages from `months` on, walked
// in list order (the schedule is in ascending due age).
void CollectAgeGroup(const std::vector<VaccinationRecord>& working, int months,
                     std::vector<VaccinationRecord>& out);
