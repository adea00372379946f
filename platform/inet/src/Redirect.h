// Which redirects a download follows.
#pragma once

#include <string>

namespace inet {

// Whether a request first sent to `first`, now at `current`, may follow a
// Location of `location` (relative to current or whole): only to the host
// it was first sent to, and from https only to https.
bool RedirectAllowed(const std::string& first, const std::string& current, const std::string& location);

}  // namespace inet
