// The growth page's two entries to the current person's growth store.
#pragma once

#include <string>
#include <vector>

#include "store/ITrackDBInfo.h"

// The store's LoadGrowthRecords on the current person (the text is handed
// on, unused); −1 when there is no current person or no growth store.
int LoadPersonGrowth(std::wstring text, int first, int last, std::vector<GrowthRecord>& out);
// The store's SaveGrowthRecords with the busy cursor shown meanwhile; 0 when
// the store returned 0, else −1. An empty list only makes the table.
int SavePersonGrowth(std::wstring text, const std::vector<GrowthRecord>& records);

// The window layer shows and restores the busy cursor (the store links no
// window code); without a hook nothing is shown.
typedef void (*BusyCursorProc)(bool busy);
void SetBusyCursorProc(BusyCursorProc proc);
