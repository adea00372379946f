// CVideoModule: the video library's module (id and control id 10387). A
// skinned child window of the host page that is also a module interface. It
// owns the library's manage pages (code 14), switches to them and keeps the
// page history, answers the messages the main frame routes to the modules and
// hands the main page the videos of a year for its play strip. It offers no
// story entries.
#pragma once

#include "host/PagedModule.h"

// The video library's page code.
#define VIDEO_PAGE_MANAGE 14

class CVideoManagePage;

class CVideoModule : public CPagedModule {
  DECLARE_DYNAMIC(CVideoModule)

 public:
  // Module information 10387 "Manage Video" / "Video"; no page yet.
  CVideoModule();

  // ---- the module interface ----
  // (list, key, reserved): the entries of the year that holds the video of
  // that key (the view's thumbnail address), else of the new imports.
  // E_FAIL for key 0, without a current page or when nothing was listed.
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM key, LPARAM reserved) override;

  // The current manage page, or null.
  CVideoManagePage* GetManagePage() const;

 protected:
  // Whatever the code asks for, the page built is a manage page (MakePage()).
  CBaseModulePage* MakePage(int code) override;
  // A new manage page (code 14) with the module's background callback; tests
  // replace it.
  virtual CVideoManagePage* MakePage();
  // The date chosen on the host page (now without one) as a local time value.
  long long SelectedDateTime();
  // Now or the chosen date as a time value, whatever its range.
  bool CommandTime(bool now, WPARAM* time) override;

  DECLARE_MESSAGE_MAP()
};
