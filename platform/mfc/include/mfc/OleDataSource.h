// COleDataSource: data the program offers to a drag, kept in global blocks
// by format, and the drag that carries it to a drop target.
#pragma once

#include "kernel/WinTypes.h"
#include "mfc/CmdTarget.h"
#include "user/Ole.h"

class COleDropSource;

class COleDataSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDataSource)

 public:
  COleDataSource();
  ~COleDataSource() override;
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  // Offers `hGlobal` under `cfFormat`. The data source owns the block from
  // then on and frees it when emptied or destroyed; a block cached before
  // under the same format is freed at once.
  void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, FORMATETC* lpFormatEtc = nullptr);
  // Offers a medium (global memory only); the data source owns it.
  void CacheData(CLIPFORMAT cfFormat, STGMEDIUM* lpStgMedium, FORMATETC* lpFormatEtc = nullptr);
  // Frees everything offered.
  void Empty();

  // Runs a drag of the data: waits for the drag to start (see
  // COleDropSource::OnBeginDrag; the rectangle defaults to the cursor's
  // position widened by the minimum drag distance), then follows the cursor
  // over the drop targets. Returns the effect the target dropped with, or
  // DROPEFFECT_NONE when the drag never started or was cancelled.
  DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        const RECT* lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);

  // The IDataObject the drag hands to targets; with bAddRef the caller gets
  // a reference. It stays valid for holders of a reference after the data
  // source is gone.
  IDataObject* GetIDataObject(BOOL bAddRef);

 private:
  struct Data;
  Data* m_pData = nullptr;
};
