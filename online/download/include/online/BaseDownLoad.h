// The resource download workers. Each resource kind (backgrounds, region
// shapes, photo frames, ornaments, templates) has a folder beside the program
// and the same folder on the update server, where an index, "Update.xml",
// lists the folder's files with their sizes and MD5 keys. A worker fetches
// the index of its kind, picks the files to fetch (every listed file, the one
// file the editor needs, or one template), downloads them and reports its
// progress to the caller's progress window.
//
// Every file arrives under a temporary name and replaces the installed one
// only once its whole body came with status 200 and its MD5 matches the
// listed key; a file that fails keeps the installed one and ends the run.
// The owner hears UWM_THREAD_DONE at the end: lParam 0 when every picked file
// is in, 1 when nothing was fetched, a check failed or the run was stopped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Thread.h"
#include "kernel/Kernel.h"

class CProgressDlg;

// One listed file of an index.
struct UpdateFileEntry {
  CString strFile;       // path relative to the kind's folder on the server
  CString strLocalName;  // path relative to the local folder (the same text)
  int nSize = 0;         // listed size in bytes; only weights the progress
  CString strKey;        // MD5, 32 lower-case hexadecimal digits
};

class CBaseDownLoad : public THREAD::CThread {
 public:
  CBaseDownLoad();
  ~CBaseDownLoad() override;

  // The thread body; param is the owner, a CProgressDlg or null.
  DWORD Run(LPVOID param) override;
  // Base URL, index URL and local folder of the kind; 1 when the base URL and
  // the local folder are both known (the update server is configured).
  virtual BOOL SetUrls();
  // Fills the file list from the saved index; the kinds always answer 1.
  virtual BOOL ParseIndex();
  // Posts UWM_THREAD_DONE to the owner's window once it exists; 1.
  virtual BOOL NotifyOwner(CProgressDlg* owner);

  // The one file to fetch (a name without folders); empty: every file.
  void SetSingleFile(CString name);
  // Reads entry i of the "Filelist" section of the saved index and adds it
  // to the file list: without a filter always (result: the local name), with
  // one only when the part of its name after the first separator equals the
  // filter (result: the filter). An incomplete or unsafe entry adds nothing
  // and gives an empty result.
  CString ReadFileEntry(int index, CString filter);

  // The folder that holds the kind folders; empty (the default) means the
  // program folder.
  static void SetLocalRoot(const std::wstring& folder);

  const std::vector<UpdateFileEntry>& GetFileList() const { return m_files; }
  const std::wstring& GetBaseUrl() const { return m_strBaseUrl; }
  const std::wstring& GetLocalFolder() const { return m_strLocalFolder; }
  // 1 after a run that brought in every picked file.
  BOOL Succeeded() const { return m_bSucceeded; }

  // Index limits: a section listing more files than this is not read.
  static constexpr int kMaxIndexEntries = 100000;

 protected:
  // Builds the URLs and the local folder for a kind folder ("Region").
  BOOL MakeUrls(const wchar_t* kindFolder);
  // The kinds' ways of reading the "Filelist" section.
  enum FilterMode {
    kFirstMatch,       // stop at the first match
    kEveryMatch,       // every matching entry
    kMatchAndNext,     // the first match and the entry listed after it
  };
  void ParseFilelist(FilterMode mode);
  // The value of key in section of the saved index; empty when absent.
  std::string IndexValue(const std::string& section, const std::string& key) const;
  // A listed Count: 0 when it is no decimal number, negative or beyond
  // kMaxIndexEntries (such a section is not read).
  static int ListedCount(const std::string& text);
  // Opens the saved index (local folder + "Update.xml") for reading.
  bool LoadIndex();
  // Adds an entry from its three texts; false when incomplete or unsafe.
  bool AddEntry(const std::string& file, const std::string& key, const std::string& size);

  std::wstring m_strBaseUrl;      // ends with a separator
  std::wstring m_strIndexUrl;     // base URL + "Update.xml"
  std::wstring m_strLocalFolder;  // ends with a separator
  CString m_strSingleFile;
  std::vector<UpdateFileEntry> m_files;
  BOOL m_bSucceeded = FALSE;

 private:
  void Fetch(CProgressDlg* owner);
  void Report(CProgressDlg* owner, int percent);

  // section -> (key -> value) of the saved index; the first item of a key
  // wins, and empty values are left out.
  std::map<std::string, std::map<std::string, std::string>> m_index;
};

// Backgrounds ("BKGround"): with a filter, the first matching entry.
class CBGroundImgDownLoad : public CBaseDownLoad {
 public:
  BOOL SetUrls() override;
  BOOL ParseIndex() override;
};

// Region shapes ("Region"): the match and the entry listed after it.
class CRegionDownLoad : public CBaseDownLoad {
 public:
  BOOL SetUrls() override;
  BOOL ParseIndex() override;
};

// Photo frames ("PhotoFrame"): the frame and its companion, as regions.
class CPhotoFrameDownLoad : public CBaseDownLoad {
 public:
  BOOL SetUrls() override;
  BOOL ParseIndex() override;
};

// Ornaments ("Ornament"): every matching entry.
class COrnamentDownLoad : public CBaseDownLoad {
 public:
  BOOL SetUrls() override;
  BOOL ParseIndex() override;
};

// Templates ("Theme"): the files of one template set, section
// "Filelist_" + set, fetched into "Theme/<set>/"; the filter is not used.
// A set that is empty or not a plain name fetches nothing.
class CTempleDownLoad : public CBaseDownLoad {
 public:
  explicit CTempleDownLoad(CString templateSet);
  BOOL SetUrls() override;
  BOOL ParseIndex() override;

 private:
  std::wstring m_strSet;
};

namespace download {

// True when name is a relative path whose every segment (between '\' or
// '/') is a plain name: no empty segment, no "." or "..", no drive.
bool IsPlainRelativePath(const std::wstring& name);

}  // namespace download
