// The cloud-disk library (libxlivesdk.so in the program folder, what
// LoadLibraryW(L"xlivesdk.dll") loads): 38 entries with C linkage, bound one by
// one with GetProcAddress. The library speaks WebDAV to the server named by
// [CloudDisk] Url of Services.ini; "/" is that address.
//
// Contexts and listings are DWORD handles, 0 = none. In-strings are
// zero-terminated wide texts; out-texts are BSTRs the caller frees with
// SysFreeString (also when a call fails; a text not produced is null).
// Results are int, 0 = success; XLIVE_Init returns the context itself.
//
// A request made on the desktop's thread, where a person waits for it, runs
// on a thread of its own while the desktop goes on answering; past a moment
// a small window says that the disk is being reached, with 取消. Such a
// request has seconds to be answered, not the deadline of a transfer.
#pragma once

#include "kernel/OleAuto.h"
#include "kernel/WinTypes.h"

#ifndef XLIVE_API
#define XLIVE_API __attribute__((visibility("default")))
#endif

extern "C" {

// A context for the program's consumer pair, its area ("app_folder") and an
// access-token pair ("" and "" when there is none). 0 when the consumer key or
// secret is empty.
XLIVE_API DWORD XLIVE_Init(const WCHAR* consumerKey, const WCHAR* consumerSecret, const WCHAR* appFolder,
                           const WCHAR* accessToken, const WCHAR* accessSecret);
XLIVE_API int XLIVE_Destory(DWORD context);
// The context's last error text (a 404 reads "... file not exist ..."). The
// result says what failed, for the person to be told: 0 nothing (the last
// call succeeded), one of the XLIVE_FAILURE_ kinds below, or the HTTP status
// the server answered with (401 and 403: the account was refused); -1 for
// an unknown context.
XLIVE_API int XLIVE_GetErrorInfo(DWORD context, BSTR* text);

// Sign-in in three steps: a temporary pair made here, the user's consent
// (stored account or the sign-in dialog), then the access pair the context
// uses from then on.
XLIVE_API int XLIVE_GetTempToken(DWORD context, const WCHAR* callback, BSTR* tempToken, BSTR* tempSecret,
                                 BSTR* authorizeUrl);
XLIVE_API int XLIVE_GetAuthorize(const WCHAR* tempToken, BSTR* verifier);
XLIVE_API int XLIVE_GetAccessToken(DWORD context, const WCHAR* tempToken, const WCHAR* tempSecret,
                                   const WCHAR* verifier, BSTR* accessToken, BSTR* accessSecret);
XLIVE_API int XLIVE_RegisterUser(DWORD context);
// 0 when the context's pair signs in to the server.
XLIVE_API int XLIVE_AccountInfo(DWORD context, int* quota, BSTR* info, int reserved);

// The entries of a folder (not the folder itself) as a listing handle.
XLIVE_API int XLIVE_Metadata(DWORD context, const WCHAR* path, DWORD* listing, int withEntries);
XLIVE_API int XLIVE_Delete(DWORD context, const WCHAR* path);
XLIVE_API int XLIVE_Move(DWORD context, const WCHAR* from, const WCHAR* to);
// An existing folder counts as made.
XLIVE_API int XLIVE_CreateFolder(DWORD context, const WCHAR* path, BSTR* info);
XLIVE_API int XLIVE_Copy(DWORD context, const WCHAR* from, const WCHAR* to);
XLIVE_API int XLIVE_Shares(DWORD context, const WCHAR* path, BSTR* link);
XLIVE_API int XLIVE_History(DWORD context, const WCHAR* path, DWORD* listing);
XLIVE_API int XLIVE_Upload(DWORD context, const WCHAR* remotePath, const WCHAR* localPath, const WCHAR* tempFolder,
                           BSTR* info, BSTR* fileId);
// The file arrives under a temporary name and replaces localPath only once
// the whole body is in; a failed download leaves localPath as it was.
XLIVE_API int XLIVE_Download(DWORD context, const WCHAR* remotePath, const WCHAR* localPath,
                             const WCHAR* tempFolder, const WCHAR* revision);

// Reading a listing; type 0 is a folder, 1 a file.
XLIVE_API int XLIVE_GetFilesNum(DWORD listing, int* count);
XLIVE_API int XLIVE_GetFileType(DWORD listing, int index, int* type);
XLIVE_API int XLIVE_GetFileId(DWORD listing, int index, BSTR* id);
XLIVE_API int XLIVE_GetFolderPath(DWORD listing, BSTR* path);
XLIVE_API int XLIVE_GetFolderHash(DWORD listing, BSTR* hash);
XLIVE_API int XLIVE_GetFileCreateTime(DWORD listing, int index, BSTR* time);
XLIVE_API int XLIVE_GetFileModifyTime(DWORD listing, int index, BSTR* time);
XLIVE_API int XLIVE_GetFileName(DWORD listing, int index, BSTR* name);
XLIVE_API int XLIVE_GetFileRev(DWORD listing, int index, BSTR* rev);
XLIVE_API int XLIVE_GetFileSize(DWORD listing, int index, LONGLONG* size);
XLIVE_API int XLIVE_GetFileIsDeleted(DWORD listing, int index, int* deleted);
XLIVE_API int XLIVE_QueryProgress(DWORD context, int* percent);
XLIVE_API int XLIVE_CancelTransport(DWORD context);
XLIVE_API int XLIVE_DestoryFiles(DWORD listing);

// A file stored only while the remote one is still the version `tag` names:
// "" no file there (none, a lock-null resource or an empty file),
// "md5:<32 lower-case hex digits>" a file of exactly those bytes, anything
// else an entity tag as XLIVE_GetLastTag gave it after a download.
// XLIVE_CHANGED when it is not: another client stored it since, holds it
// locked right now, or the server refused the condition.
// How the file is held between its comparison and the write depends on the
// server, learned once per context and address by a few requests on a file
// of its own in the folder that holds the path's first name (the account's
// folder of the sync), removed again (XLIVE_GetHoldWay):
// - a server that refuses a write under If-None-Match: * over a file and
//   under If-Match with a stale entity tag, with tags that change with the
//   bytes, is sent the write with that condition: no lock, which a run cut
//   off could leave on the server for as long as it keeps locks;
// - elsewhere the file is locked, read, compared, written and unlocked (an
//   empty file the lock itself made is removed again when nothing was
//   written); each lock is noted in the file XLIVE_KeepLocks named, from
//   the moment it is granted until it is released. Another client's lock
//   on the file is respected when met, and released through the server's
//   lock discovery once met again after it outlived any client's hold (the
//   thirty seconds asked, with a minute's margin): the lock of a run that
//   ended without releasing it, on a server that never lets one lapse.
//   When each such lock was first met is noted beside that file (".met");
// - a server that takes neither is read, written, and read back: 0 only when
//   the file holds these bytes after the write. Another client's write may
//   still go over it later unseen: a caller that sends more files with it
//   reads it back again once they went.
XLIVE_API int XLIVE_UploadIf(DWORD context, const WCHAR* remotePath, const WCHAR* localPath,
                             const WCHAR* tempFolder, const WCHAR* tag);
// The file removed only while it is still the version `tag` names, in the
// manner of XLIVE_UploadIf: held (locked, or the removal carries If-Match
// with the tag of the read), read, compared, removed. 0 removed, or nothing
// was there to remove (none, or only an empty file: removed too);
// XLIVE_CHANGED when another version is there, another client holds it
// locked, or the server refused the condition. A server that honours neither
// locks nor conditions may let another client's write come between the
// comparison and the removal: the caller looks again afterwards.
XLIVE_API int XLIVE_DeleteIf(DWORD context, const WCHAR* remotePath, const WCHAR* tag);
// The file where the context notes the locks it holds and the files of its
// own it leaves on the server until they go (the log's side copy, the probe
// of how the server holds a file): "<process id> <url> <token>[ made]" a
// lock, "made" when its LOCK made the file, and "<process id> <url> -" a
// file; written whole beside it and renamed over it, the owner's alone; ""
// none. Naming it first finishes what processes that no longer run left
// there (a run killed on the way), inside `accountFolder` (a remote folder)
// on the context's address alone: their locks released, the empty files
// their locks made and their own files removed. An entry naming any other
// place, or a token with a control character, is forgotten untouched. A run
// never waits for its own lock. Naming the same file again does nothing.
XLIVE_API int XLIVE_KeepLocks(DWORD context, const WCHAR* noteFile, const WCHAR* accountFolder);
// How the context's server lets a file be held (one of XLIVE_HOLD_*), once a
// conditional call learned it; 0 before.
XLIVE_API int XLIVE_GetHoldWay(DWORD context, int* way);
// The entity tag of the file the context last downloaded or stored, as the
// server sent it ("" when it sent none).
XLIVE_API int XLIVE_GetLastTag(DWORD context, BSTR* tag);
// XLIVE_UploadIf for a file that must never be left cut short: the body goes
// up under a name of its own beside the remote file, and where the server
// takes locks the remote file is locked, read, compared, and that body is
// moved over it under the lock (MOVE with Overwrite), then unlocked. A body
// that did not go up whole, or was not moved over, is removed again. Where
// the server takes no locks, or takes no move over a file under its lock
// (learned with the way it holds a file), it is XLIVE_UploadIf. Same
// answers.
XLIVE_API int XLIVE_ReplaceIf(DWORD context, const WCHAR* remotePath, const WCHAR* localPath,
                              const WCHAR* tempFolder, const WCHAR* tag);
// A stop the context's requests obey: while check(data) answers non-zero
// no request starts, and one under way ends within a second; the call fails
// with XLIVE_FAILURE_CANCELLED. The check is called on the request's
// thread. A null check: none.
typedef int (*XLIVE_StopCheck)(void* data);
XLIVE_API int XLIVE_SetStopCheck(DWORD context, XLIVE_StopCheck check, void* data);

}  // extern "C"

// XLIVE_UploadIf's and XLIVE_DeleteIf's answer when the remote file is not
// the version named.
constexpr int XLIVE_CHANGED = 412;

// The ways a server lets a file be held between reading and writing it.
enum {
  XLIVE_HOLD_CONDITIONS = 1,  // If-Match / If-None-Match on the write
  XLIVE_HOLD_LOCK = 2,        // a lock around the read and the write
  XLIVE_HOLD_READBACK = 3,    // neither: the write is read back
};

// The kinds of failure XLIVE_GetErrorInfo answers, besides HTTP statuses.
enum {
  XLIVE_FAILURE_OTHER = 1,      // not the network's: a bad path, a local file, no address set
  XLIVE_FAILURE_TIMEOUT = 2,    // the server did not answer in time
  XLIVE_FAILURE_CONNECT = 3,    // the server could not be reached, or the connection broke off
  XLIVE_FAILURE_CANCELLED = 4,  // the person stopped waiting (取消 in the wait or the sign-in), or a stop came
};

// The entry types, for binding with GetProcAddress.
typedef DWORD (*PFN_XLIVE_Init)(const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_Destory)(DWORD);
typedef int (*PFN_XLIVE_GetErrorInfo)(DWORD, BSTR*);
typedef int (*PFN_XLIVE_GetTempToken)(DWORD, const WCHAR*, BSTR*, BSTR*, BSTR*);
typedef int (*PFN_XLIVE_GetAuthorize)(const WCHAR*, BSTR*);
typedef int (*PFN_XLIVE_GetAccessToken)(DWORD, const WCHAR*, const WCHAR*, const WCHAR*, BSTR*, BSTR*);
typedef int (*PFN_XLIVE_RegisterUser)(DWORD);
typedef int (*PFN_XLIVE_AccountInfo)(DWORD, int*, BSTR*, int);
typedef int (*PFN_XLIVE_Metadata)(DWORD, const WCHAR*, DWORD*, int);
typedef int (*PFN_XLIVE_Delete)(DWORD, const WCHAR*);
typedef int (*PFN_XLIVE_Move)(DWORD, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_CreateFolder)(DWORD, const WCHAR*, BSTR*);
typedef int (*PFN_XLIVE_Copy)(DWORD, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_Shares)(DWORD, const WCHAR*, BSTR*);
typedef int (*PFN_XLIVE_History)(DWORD, const WCHAR*, DWORD*);
typedef int (*PFN_XLIVE_Upload)(DWORD, const WCHAR*, const WCHAR*, const WCHAR*, BSTR*, BSTR*);
typedef int (*PFN_XLIVE_Download)(DWORD, const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_GetFilesNum)(DWORD, int*);
typedef int (*PFN_XLIVE_GetFileType)(DWORD, int, int*);
typedef int (*PFN_XLIVE_GetFileId)(DWORD, int, BSTR*);
typedef int (*PFN_XLIVE_GetFolderPath)(DWORD, BSTR*);
typedef int (*PFN_XLIVE_GetFolderHash)(DWORD, BSTR*);
typedef int (*PFN_XLIVE_GetFileCreateTime)(DWORD, int, BSTR*);
typedef int (*PFN_XLIVE_GetFileModifyTime)(DWORD, int, BSTR*);
typedef int (*PFN_XLIVE_GetFileName)(DWORD, int, BSTR*);
typedef int (*PFN_XLIVE_GetFileRev)(DWORD, int, BSTR*);
typedef int (*PFN_XLIVE_GetFileSize)(DWORD, int, LONGLONG*);
typedef int (*PFN_XLIVE_GetFileIsDeleted)(DWORD, int, int*);
typedef int (*PFN_XLIVE_QueryProgress)(DWORD, int*);
typedef int (*PFN_XLIVE_CancelTransport)(DWORD);
typedef int (*PFN_XLIVE_DestoryFiles)(DWORD);
typedef int (*PFN_XLIVE_UploadIf)(DWORD, const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_GetLastTag)(DWORD, BSTR*);
typedef int (*PFN_XLIVE_DeleteIf)(DWORD, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_ReplaceIf)(DWORD, const WCHAR*, const WCHAR*, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_SetStopCheck)(DWORD, XLIVE_StopCheck, void*);
typedef int (*PFN_XLIVE_KeepLocks)(DWORD, const WCHAR*, const WCHAR*);
typedef int (*PFN_XLIVE_GetHoldWay)(DWORD, int*);
