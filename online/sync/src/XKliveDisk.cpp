// The cloud-disk client (being filled in): every operation fails for now.
#include "online/XKliveDisk.h"

#include "online/NetDiskDBInfo.h"

CXKliveDisk::CXKliveDisk()
    : m_pDBInfo(new CNetDiskDBInfo), m_pszConsumerKey(L"Ov3lleK1iveKey16"), m_pszConsumerSecret(L"Sx9qR2mTa7Lw4nZc"),
      m_strError(L"No error") {
  LoadSdk();
}
CXKliveDisk::~CXKliveDisk() { delete m_pDBInfo; }
int CXKliveDisk::SaveToken(NetDiskRecord&) { return 0; }
int CXKliveDisk::LoadToken(NetDiskRecord&) { return 0; }
int CXKliveDisk::Authorize(NetDiskRecord&) { return 1; }
int CXKliveDisk::ResetError() {
  m_strError = L"No error";
  return 0;
}
int CXKliveDisk::ListRoot(std::vector<std::wstring>&) { return -1; }
int CXKliveDisk::LoadSdk() { return 0; }
int CXKliveDisk::UploadUserInfo(const std::string&, const std::string&) { return -1; }
int CXKliveDisk::DownloadUserInfo(const std::string&, const std::string&) { return -1; }
int CXKliveDisk::DownloadNetDiaryLog(std::vector<int>&, const std::string&, const std::string&) { return -1; }
int CXKliveDisk::DownloadDiaries(HANDLE, const std::wstring&, const std::wstring&, const std::string&, std::vector<int>) {
  return -1;
}
int CXKliveDisk::UploadDiaries(int, const std::wstring&, const std::wstring&, const std::string&) { return -1; }
int CXKliveDisk::DeleteDiaries(const std::string&, const std::wstring&, int) { return -1; }
int CXKliveDisk::UploadFile(const std::wstring&, const std::wstring&) { return -1; }
