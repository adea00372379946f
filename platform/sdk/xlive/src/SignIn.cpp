/*
 * Checks that a cloud-disk account can be used, by asking for the properties of its root folder.
 * CheckAccount first refuses an address that is not http or https, then sends the PROPFIND; on a
 * 404 it has MakeRoot create the folders of the address and asks once more. The last reply decides
 * both the result and the error text.
 */
#include "SignIn.h"

#include <strings.h>

#include "sdk/XLiveSdk.h"

namespace xlive {

namespace {

bool IsHttpUrl(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos || scheme + 3 >= url.size()) return false;
  const std::string name = url.substr(0, scheme);
  return strcasecmp(name.c_str(), "http") == 0 || strcasecmp(name.c_str(), "https") == 0;
}

Reply PropfindRoot(Connection& connection, const Account& account) {
  Request request;
  request.method = "PROPFIND";
  request.path = "/";
  request.depth = 0;
  request.body = PropfindBody();
  return connection.Perform(account, request);
}

// Makes the folders of the address's path from the top down; folders that
// exist already are fine.
bool MakeRoot(Connection& connection, const Account& account, Reply* reply) {
  const std::string path = UrlPath(account.url);
  Account host = account;
  host.url = account.url.substr(0, account.url.size() - path.size());
  std::string prefix;
  size_t start = 1;
  while (start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) {
      prefix += path.substr(start - 1, slash - start + 1);
      Request request;
      request.method = "MKCOL";
      request.path = prefix + "/";
      *reply = connection.Perform(host, request);
      // Other statuses go on, since a server commonly answers 405 for a folder that exists; the
      // PROPFIND that follows shows whether the root is there.
      if (!reply->Answered() || reply->status == 401 || reply->status == 403) return false;
    }
    start = slash + 1;
  }
  return true;
}

}  // namespace

std::string CleanUrl(const std::string& url) {
  const size_t first = url.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  std::string out = url.substr(first, url.find_last_not_of(" \t\r\n") - first + 1);
  while (!out.empty() && out.back() == '/' && out.find("://") + 3 < out.size()) out.pop_back();
  return out;
}

int CheckAccount(Connection& connection, const Account& account, std::string* error) {
  if (!IsHttpUrl(account.url)) {
    *error = account.url.empty() ? "cloud disk address not set" : "not an http address: " + account.url;
    return XLIVE_FAILURE_OTHER;
  }
  Reply reply = PropfindRoot(connection, account);
  if (reply.Answered() && reply.status == 404) {
    // A folder that cannot be made is why the root stays missing.
    Reply made;
    reply = MakeRoot(connection, account, &made) ? PropfindRoot(connection, account) : made;
  }
  if (reply.Answered() && (reply.status == 207 || reply.status == 200)) return 0;
  if (reply.Answered() && (reply.status == 401 || reply.status == 403)) {
    *error = "account or password rejected";
  } else if (reply.Answered()) {
    *error = "server answered " + std::to_string(reply.status) + " to PROPFIND /";
  } else if (reply.code == CURLE_ABORTED_BY_CALLBACK) {
    *error = "sign-in cancelled";
  } else {
    *error = "cannot connect to server: " + reply.error;
  }
  // The error text is set by now; the kind or status comes from the same reply.
  return FailureOf(reply);
}

}  // namespace xlive
