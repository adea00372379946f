// Moving a UTC FILETIME by whole days as the local calendar counts them.
#pragma once

#include "kernel/Kernel.h"

// Adds days in place: the time is taken to local time, moved by days x 86400
// seconds and taken back to UTC. A time that cannot be converted is left.
void AddDaysToFileTime(FILETIME* time, int days);
