// Signing in to the cloud disk: checking an account against the server, and
// the dialog that asks the person for one.
#pragma once

#include <string>

#include "WebDav.h"

namespace xlive {

enum class SignIn { Ok, CannotConnect, Rejected };

// Asks the server for its root with the account; a missing root folder is
// made. `error` gets the reason of a failure (English, for the error text).
SignIn CheckAccount(Connection& connection, const Account& account, std::string* error);

// The address as the person typed it, trimmed, without trailing '/'.
std::string CleanUrl(const std::string& url);

enum class Asked { SignedIn, Cancelled, NoDesktop };

// The sign-in dialog, modal on the desktop's thread, filled from `account`.
// OK checks the account and keeps the dialog open with the reason while it
// fails; SignedIn once it passes (account then holds what was typed).
// NoDesktop when this thread cannot show windows.
Asked AskAccount(Account* account);

}  // namespace xlive
