/*
 * Puts the stored play delay, kept in milliseconds, onto a slider that counts in whole seconds.
 */
#include "foundation/PlayDelaySlider.h"

#include <algorithm>

#include "foundation/AppConfig.h"
#include "foundation/CusSliderCtrl.h"
#include "foundation/Tools.h"

namespace {

constexpr int kDefaultDelayMs = 3000;
constexpr UINT kIdsDelay = 324;

}  // namespace

int StoredPlayDelaySeconds() {
  CAppConfig* config = CAppConfig::GetCurrent();
  const int delay = config ? config->GetPlayDelayTime() : kDefaultDelayMs;
  // The division drops the rest, so 3999 ms counts as 3; a result below the slider's first second
  // is raised to it.
  return std::max(delay / 1000, kPlayDelayFirstSecond);
}

void SetUpPlayDelaySlider(CCusSliderCtrl* slider) {
  if (!slider || !slider->GetSafeHwnd()) return;
  slider->SetRange(kPlayDelayFirstSecond, kPlayDelayLastSecond, FALSE);
  slider->SetPos(StoredPlayDelaySeconds());
  const CString text(CTools::LoadResString(kIdsDelay));
  slider->SetWindowText(text);
  slider->m_strTipFormat = text;
}

void ShowStoredPlayDelay(CCusSliderCtrl* slider) {
  if (!slider || !slider->GetSafeHwnd()) return;
  const int seconds = StoredPlayDelaySeconds();
  // Set only when it differs, so a repeated call leaves the slider untouched.
  if (slider->GetPos() != seconds) slider->SetPos(seconds);
}
