// DragItemInfo: what a resource drag carries under the registered clipboard
// format "MY_CUSTOM_FORMAT" — the item's full path (a font's face name, empty
// for the strip's default cell), its resource kind and, for a theme, its
// template serial number. The strip, the cells and the canvas all write and
// read it through the two functions below, so they agree on one encoding.
//
// The payload travels by value: a small header (a tag, the kind, the serial
// and the path's length) followed by the path's characters and a zero, so a
// reader never follows an address into the source's memory and a short,
// foreign or damaged block is refused instead of read past its end.
#pragma once

#include <string>

#include "mfc/Afx.h"
#include "user/Ole.h"

class COleDataObject;

// The name of the payload's clipboard format.
#define DRAG_ITEM_FORMAT_NAME L"MY_CUSTOM_FORMAT"

struct DragItemInfo {
  std::wstring strPath;  // full path of the item's file, or a face name
  int nKind = 0;         // ResKind of the item
  int nSerial = 0;       // template serial number of a theme item, else 0

  // "MY_CUSTOM_FORMAT", registered (or looked up) by name.
  static CLIPFORMAT GetClipFormat();

  // The one writer: a new movable global block holding the payload; the
  // caller owns it (a data source takes it over with CacheGlobalData). NULL
  // when no memory could be had.
  HGLOBAL WriteGlobal() const;
  // The one reader: fills this record from a payload block (locking and
  // unlocking it; the block stays the caller's). FALSE, this record left
  // as it was, when the block is missing or not a whole payload.
  BOOL ReadGlobal(HGLOBAL hData);
  // Reads the payload a dragged data object offers under the format. FALSE
  // when the format is absent or the data cannot be read.
  BOOL ReadData(COleDataObject* pData);

  // Starts an OLE drag of this record (DROPEFFECT_MOVE only) and returns
  // when the drag has ended, with the drop target's answer or
  // DROPEFFECT_NONE. The data source and the block end with the drag.
  DROPEFFECT DoDragDrop() const;
};
