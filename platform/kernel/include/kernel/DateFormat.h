// The user's short date: GetDateFormatW takes it from the date format of the
// locale the environment names for times.
#pragma once

#include <string>

namespace platform {

// A strftime date format ("%d/%m/%Y") as a date picture ("dd'/'MM'/'yyyy").
std::wstring DatePictureOfStrftime(const std::wstring& format);

}  // namespace platform
