// The steps of Monitor's workers: fetching a document, the update check, the
// download of the update files and the refresh of the installed resource
// databases. Each step runs on the worker's thread and ends early when the
// worker's stop event is set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/Kernel.h"
#include "monitor/UpdateCheck.h"

// Read sizes and rests of the two documents.
constexpr DWORD kUpdateDocumentChunk = 1000;
constexpr DWORD kUpdateDocumentPauseMs = 50;
constexpr DWORD kResourceDocumentChunk = 65536;

// Saves the document at url as path. Only a whole 200 answer replaces path;
// FALSE, with path as it was, when there is no session, no such document,
// a broken body, a stop or no file to write.
BOOL SaveUpdateDocument(const std::wstring& url, const std::wstring& path, DWORD chunk, DWORD pauseMs,
                        HANDLE stopEvent);

// The check: saves updateFolderUrl + "/Update.xml" as documentPath, reads it
// (ParseUpdateXml against the installed version, null when unknown) and,
// when the update applies, sums the content lengths of the listed files into
// info.dwTotalSize (a file the server does not answer adds nothing). 1 when
// the update applies.
int CheckUpdate(UpdateInfo& info, const std::wstring& updateFolderUrl, const std::wstring& documentPath,
                const FileVersion* installed, HANDLE stopEvent);

// Fetches every update file, verified, into the download folder, in list
// order; the package path follows the files and ends on the package.
// showPercent (may be empty) gets the job's percentage of info.dwTotalSize.
// TRUE when every file is in place; FALSE when one never matched, or when a
// stop was requested (then *stopped is set).
BOOL DownloadUpdateFiles(UpdateInfo& info, const std::wstring& updateFolderUrl, const std::wstring& downloadFolder,
                         HANDLE stopEvent, BOOL* stopped, const std::function<void(int)>& showPercent);

// Fetches the stale databases from the server's resource folder into the
// cache folder, each under its name with the extension "db", verified.
// The number of databases fetched.
int FetchResourceFiles(const std::vector<UpdateFileRecord>& records, const std::wstring& resourceFolderUrl,
                       const std::wstring& cacheFolder, HANDLE stopEvent);

// Installs the cached copy of each database into the program folder, when
// that copy has the listed digest. The copy is written beside the installed
// file and renamed over it, so a reader that holds the old file keeps it
// whole and a failed copy leaves it as it was. The number installed.
int InstallResourceFiles(const std::vector<UpdateFileRecord>& records, const std::wstring& cacheFolder,
                         const std::wstring& programFolder);
