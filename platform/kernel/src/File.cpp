/*
 * Wraps the Windows-style file handle calls in CFile, whose operations report failure by throwing
 * a CFileException. A failed call leaves its code in the thread's last error, from which
 * ThrowLastError derives a cause and throws both. Open instead returns FALSE and fills the
 * exception object it was given. m_hFile equals hFileNull while no file is open, and Close and
 * Abort both return to that state, though only Close reports a failure.
 */
#include "kernel/File.h"

#include <algorithm>

#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Handles.h"
#include "kernel/Paths.h"

namespace {

BOOL CopyMessage(const wchar_t* text, LPWSTR error, UINT maxError) {
  if (!error || maxError == 0) return FALSE;
  // One place is kept for the terminator, so a long message is cut and still returns TRUE.
  const size_t n = std::min<size_t>(wcslen(text), maxError - 1);
  std::copy(text, text + n, error);
  error[n] = L'\0';
  return TRUE;
}

}  // namespace

// The base class has no text of its own: it empties the buffer and returns FALSE.
BOOL CException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  if (error && maxError) *error = L'\0';
  return FALSE;
}

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

BOOL CFileException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const {
  if (helpContext) *helpContext = 0;
  const wchar_t* text = L"文件操作失败。";
  switch (m_cause) {
    case fileNotFound: text = L"找不到文件。"; break;
    case badPath: text = L"路径无效。"; break;
    case accessDenied: text = L"拒绝访问文件。"; break;
    case sharingViolation: text = L"文件正被使用。"; break;
    case diskFull: text = L"磁盘已满。"; break;
    case endOfFile: text = L"已到文件末尾。"; break;
    case badSeek: text = L"文件定位出错。"; break;
    default: break;
  }
  CString message = m_strFileName.IsEmpty() ? CString(text) : m_strFileName + L": " + text;
  return CopyMessage(message.GetString(), error, maxError);
}

// Several system codes share one cause, so exceptions keep the original code in m_lOsError next to
// it.
int CFileException::OsErrorToException(LONG osError) {
  switch (osError) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

void AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName) {
  // Thrown as a pointer, in the MFC manner: handlers must catch CFileException* and dispose of the
  // object.
  throw new CFileException(cause, osError, fileName);
}

// ---- CFile ------------------------------------------------------------------------

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {
[[noreturn]] void ThrowLastError(const CString& fileName) {
  // The code is read first, before another call can replace it.
  const LONG error = static_cast<LONG>(GetLastError());
  AfxThrowFileException(CFileException::OsErrorToException(error), error, fileName.GetString());
}
}  // namespace

CFile::CFile() : m_hFile(hFileNull) {}

// Takes over an open handle, which the destructor will close. The file name stays empty.
CFile::CFile(HANDLE file) : m_hFile(file) {}

CFile::CFile(LPCWSTR fileName, UINT openFlags) : m_hFile(hFileNull) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) {
    // The details are copied into a new object because the local one ends with this constructor.
    throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName.GetString());
  }
}

CFile::~CFile() {
  // Abort is used because Close can throw, which a destructor must not do.
  if (m_hFile != hFileNull) Abort();
}

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
  // A file that is already open is closed first, even if the new one then fails to open.
  if (m_hFile != hFileNull) Abort();
  m_strFileName = fileName;
  DWORD access = GENERIC_READ;
  switch (openFlags & 3) {
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: break;
  }
  DWORD creation = OPEN_EXISTING;
  // modeNoTruncate counts only together with modeCreate: it keeps the content of an existing file,
  // which CREATE_ALWAYS would discard.
  if (openFlags & modeCreate) creation = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  HANDLE file = fileName ? CreateFileW(fileName, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       creation, FILE_ATTRIBUTE_NORMAL, nullptr)
                         : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    // With a null name no system call was made, so the last error would be left over from
    // something else.
    const LONG code = fileName ? static_cast<LONG>(GetLastError()) : ERROR_INVALID_PARAMETER;
    if (error) {
      error->m_cause = CFileException::OsErrorToException(code);
      error->m_lOsError = code;
      error->m_strFileName = fileName;
    }
    return FALSE;
  }
  m_hFile = file;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD read = 0;
  // Fewer bytes than asked for is no error; callers recognise the end of the file by the count
  // returned.
  if (count && !ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLastError(m_strFileName);
  return read;
}

void CFile::Write(const void* buffer, UINT count) {
  DWORD written = 0;
  if (count && !WriteFile(m_hFile, buffer, count, &written, nullptr)) ThrowLastError(m_strFileName);
  // A write that succeeds but stores too few bytes is reported as a full disk.
  if (written != count) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  LARGE_INTEGER move;
  move.QuadPart = offset;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(m_hFile, move, &position, from)) {
    const LONG error = static_cast<LONG>(GetLastError());
    AfxThrowFileException(error == ERROR_INVALID_HANDLE ? CFileException::invalidFile : CFileException::badSeek,
                          error, m_strFileName);
  }
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero;
  // A move by zero from the current place changes nothing and reports the position.
  zero.QuadPart = 0;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) ThrowLastError(m_strFileName);
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError(m_strFileName);
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG newLength) {
  // SetEndOfFile cuts or extends at the current position, so the position is saved, moved to the
  // new length and put back afterwards.
  const ULONGLONG position = GetPosition();
  Seek(static_cast<LONGLONG>(newLength), begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError(m_strFileName);
  // The position stays where it was, even past a shortened end.
  Seek(static_cast<LONGLONG>(position), begin);
}

void CFile::Flush() {
  if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::Close() {
  if (m_hFile == hFileNull) return;
  HANDLE file = m_hFile;
  // The object is reset before the handle is closed, so if this throws, the destructor does not
  // close the same handle again.
  m_hFile = hFileNull;
  m_strFileName.Empty();
  if (!CloseHandle(file)) ThrowLastError(CString());
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
  m_hFile = hFileNull;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const {
  return CString(PathFindFileNameW(m_strFileName.GetString()));
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  const int dot = name.ReverseFind(L'.');
  // A dot in first place does not start an extension: "a.tar.gz" gives "a.tar", while ".profile"
  // stays whole.
  return dot > 0 ? name.Left(dot) : name;
}
