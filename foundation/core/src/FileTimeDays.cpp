#include "foundation/FileTimeDays.h"

void AddDaysToFileTime(FILETIME* time, int days) {
  if (!time) return;
  FILETIME local;
  if (!::FileTimeToLocalFileTime(time, &local)) return;
  ULARGE_INTEGER value;
  value.LowPart = local.dwLowDateTime;
  value.HighPart = local.dwHighDateTime;
  value.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(days) * 86400LL * 10000000LL);
  local.dwLowDateTime = value.LowPart;
  local.dwHighDateTime = value.HighPart;
  FILETIME utc;
  if (::LocalFileTimeToFileTime(&local, &utc)) *time = utc;
}
