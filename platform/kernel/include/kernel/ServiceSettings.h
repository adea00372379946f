// Settings of the online services: the update and resource servers, the
// cloud disk and the two microblog services, kept in "Services.ini" (UTF-8
// ini).
//
// The program folder ships a Services.ini whose server and cloud-disk values
// are empty (empty means the service is not configured) and which names the
// microblog services' public addresses; the user's own copy in
// $XDG_CONFIG_HOME/Ovelle/ (~/.config/Ovelle/) overrides it key by key.
#pragma once

#include <string>

namespace platform {

// The value of `key` in `section`: from the user's Services.ini when it has
// the key (an empty value there counts), else from the program folder's,
// else "". Sections and keys ignore case.
std::wstring ServiceSetting(const wchar_t* section, const wchar_t* key);
// Saves a key into the user's Services.ini (made with its folder when
// missing), keeping every other line. False, with nothing written, when the
// folder or file cannot be written or a name or value holds a line break.
bool SaveServiceSetting(const wchar_t* section, const wchar_t* key, const wchar_t* value);

}  // namespace platform
