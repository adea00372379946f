// The five resource kinds: their folder names and how each reads the index.
#include "foundation/Tools.h"
#include "online/BaseDownLoad.h"

BOOL CBGroundImgDownLoad::SetUrls() { return MakeUrls(L"BKGround"); }
BOOL CBGroundImgDownLoad::ParseIndex() {
  ParseFilelist(kFirstMatch);
  return TRUE;
}

BOOL CRegionDownLoad::SetUrls() { return MakeUrls(L"Region"); }
BOOL CRegionDownLoad::ParseIndex() {
  ParseFilelist(kMatchAndNext);
  return TRUE;
}

BOOL CPhotoFrameDownLoad::SetUrls() { return MakeUrls(L"PhotoFrame"); }
BOOL CPhotoFrameDownLoad::ParseIndex() {
  ParseFilelist(kMatchAndNext);
  return TRUE;
}

BOOL COrnamentDownLoad::SetUrls() { return MakeUrls(L"Ornament"); }
BOOL COrnamentDownLoad::ParseIndex() {
  ParseFilelist(kEveryMatch);
  return TRUE;
}

CTempleDownLoad::CTempleDownLoad(CString templateSet) : m_strSet(templateSet.GetString()) {
  // A leading byte-order mark is no part of the set's name.
  if (!m_strSet.empty() && m_strSet.front() == L'\xFEFF') m_strSet.erase(0, 1);
}

BOOL CTempleDownLoad::SetUrls() { return MakeUrls(L"Theme"); }

BOOL CTempleDownLoad::ParseIndex() {
  // The set names one folder on both sides: a single plain name.
  if (m_strSet.empty() || m_strSet.find_first_of(L"\\/") != std::wstring::npos ||
      !download::IsPlainRelativePath(m_strSet)) {
    return TRUE;
  }
  if (!LoadIndex()) return TRUE;
  const std::string section = "Filelist_" + CTools::WideToAnsi(m_strSet);
  const int count = ListedCount(IndexValue(section, "Count"));
  // The template's files lie in its own folder on both sides.
  m_strLocalFolder += m_strSet + L"/";
  m_strBaseUrl += m_strSet + L"\\";
  for (int j = 0; j < count; ++j) {
    const std::string n = std::to_string(j);
    AddEntry(IndexValue(section, "File" + n), IndexValue(section, "Key" + n), IndexValue(section, "Size" + n));
  }
  return TRUE;
}
