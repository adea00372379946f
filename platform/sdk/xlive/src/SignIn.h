// Signing in to the cloud disk: checking an account against the server, and
// the dialog that asks the person for one.
#pragma once

#include <string>

#include "WebDav.h"

namespace xlive {

// Asks the server for its root with the account; a missing root folder is
// made. 0 when the account signs in, else what failed, as
// XLIVE_GetErrorInfo tells it (401: the account was refused;
// XLIVE_FAILURE_OTHER: the address is not an http one); `error` gets the
// reason (English, for the error text).
int CheckAccount(Connection& connection, const Account& account, std::string* error);

// The address as the person typed it, trimmed, without trailing '/'.
std::string CleanUrl(const std::string& url);

enum class Asked { SignedIn, Cancelled, NoDesktop };

// The sign-in dialog, modal on the desktop's thread, filled from `account`.
// OK checks the account and keeps the dialog open with the reason while it
// fails; SignedIn once it passes (account then holds what was typed).
// NoDesktop when this thread cannot show windows.
Asked AskAccount(Account* account);

}  // namespace xlive
