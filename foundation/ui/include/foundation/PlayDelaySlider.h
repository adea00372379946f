// The page-delay slider of the story tools, which the diary list's right tool
// bar and the photo page's play bar each show: the seconds a story page
// stays, over the one setting [General] PlayDelayTime of LocalSetting.ini.
#pragma once

#include <string>

class CCusSliderCtrl;

constexpr int kPlayDelayFirstSecond = 3;
constexpr int kPlayDelayLastSecond = 10;

// The stored page delay as a slider position: whole seconds, at least the first.
int StoredPlayDelaySeconds();

// Makes the slider the page-delay slider: its range, the stored position and
// its text (resource string 324, "%d" the seconds), which is also the format
// of the tool tip that shows the seconds while the thumb moves (TBS_TOOLTIPS).
void SetUpPlayDelaySlider(CCusSliderCtrl* slider);

// Puts the slider at the stored page delay again: the other tool bar may have
// changed it since this one was last shown.
void ShowStoredPlayDelay(CCusSliderCtrl* slider);
