// Moving a UTC FILETIME by whole days as the local calendar counts them.
#pragma once

#include "kernel/Kernel.h"

// Adds days in place: the time's local calendar fields become seconds since
// 1970 by the local-time rules (sub-second parts dropped), days x 86400
// seconds are added, and the sum goes back through local time to UTC. Over a
// daylight-saving change the local time of day shifts by the change. A time
// before 1970 local time, or one that cannot be converted, is left as it is.
void AddDaysToFileTime(FILETIME* time, int days);

// The time's local calendar fields as seconds since 1970 by the local-time
// rules (daylight saving found by the C runtime), sub-second parts dropped;
// false for a time before 1970 local time or one that cannot be converted.
bool FileTimeToLocalSeconds(const FILETIME& time, long long* seconds);
