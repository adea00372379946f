// Where Monitor fetches from and where it keeps what it fetched: the update
// server's two folders (from "[Update] Root" of the services' settings), the
// scratch folder that holds the saved documents and fetched databases, the
// download folder of the update files, the log of downloads that failed
// their checksum, and the program folder the databases are installed into.
#pragma once

#include <string>

// Root + "/update/Running"; empty when no update server is configured.
std::wstring UpdateFolderUrl();
// Root + "/update/Resource"; empty when no update server is configured.
std::wstring ResourceFolderUrl();
// The scratch folder (made when missing), without a trailing separator;
// empty when it cannot be made.
std::wstring CommonTemplatesFolder();
// The scratch folder + "/ovelle"; empty when the scratch folder is.
std::wstring UpdateDownloadFolder();
// The saved update document of the scratch folder.
std::wstring SavedUpdateDocument();
// The scratch folder + "/Checksum.log"; empty when the scratch folder is.
std::wstring ChecksumLogPath();
// The folder part of the main program's path, with its trailing separator;
// empty for a path without one.
std::wstring ProgramFolderOf(const std::wstring& mainProgramPath);
