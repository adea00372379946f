// Where the text editor and its panels send their changes: the parent of the
// canvas that owns them (the edit page) takes UWM_TEXT_CHANGED.
#pragma once

class CBaseEditPanel;

namespace textedit {

// Posts UWM_TEXT_CHANGED with the working object to the owner canvas's
// parent; nothing without a canvas or a parent.
void PostTextChanged(CBaseEditPanel* owner, const void* textObj);

// The layout profile of the editor and its panels.
inline const wchar_t* LayoutProfileName() { return L"DiaryModule.xml"; }

}  // namespace textedit
