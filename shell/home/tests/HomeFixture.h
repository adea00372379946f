// Shared pieces of the home page and card tests: a stand-in for the main
// window (a 1216 × 700 top-level with a warm background that it hands its
// children, which records the requests it gets and knows which modules it
// holds), the current person on a temporary data folder, and a catcher that
// answers the program's message boxes and keeps their texts.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/AppConfig.h"
#include "foundation/CusMessageBox.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "mfc/Afx.h"
#include "store/Person.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace hometest {

namespace kit = platform::user::test;
using uitest::BoxText;
using uitest::CollectBoxes;
using uitest::OpenBox;

using uitest::Request;

// The main window as the home page and the card see it.
class CHostMain : public uitest::CRequestHost {
 public:
  std::set<WPARAM> modules;       // ids the module-profile query finds
  int captionDrags = 0;           // WM_NCLBUTTONDOWN with HTCAPTION

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case UWM_QUERY_MODULE_VALUE:
        return modules.count(wParam) ? 0 : -1;
      case UWM_SWITCH_MODULE:
      case UWM_MODULE_COMMAND:
      case UWM_PAGE_ACTIVATED:
      case UWM_HOME_PREVIEW:
      case UWM_SHOW_GUIDE:
        requests.push_back({message, wParam, lParam});
        return 0;
      case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) ++captionDrags;
        return 0;
      default:
        return CBackdropHost::WindowProc(message, wParam, lParam);
    }
  }
};

// The birthday at midnight, kept as the FILETIME of its fields.
inline void SetBirthday(PersonRecord& record, int year, int month, int day) {
  const FILETIME ft = testkit::FieldsFileTime(year, month, day);
  record.LowBirthday = static_cast<int>(ft.dwLowDateTime);
  record.HighBirthday = static_cast<int>(ft.dwHighDateTime);
}

// A photo buffer of one colour (ARGB as stored), owned by whoever it is given to.
inline unsigned char* SolidPixels(int width, int height, QRgb argb) {
  unsigned char* pixels = new unsigned char[static_cast<size_t>(width) * height * 4];
  for (int i = 0; i < width * height; ++i) {
    pixels[i * 4 + 0] = static_cast<unsigned char>(qBlue(argb));
    pixels[i * 4 + 1] = static_cast<unsigned char>(qGreen(argb));
    pixels[i * 4 + 2] = static_cast<unsigned char>(qRed(argb));
    pixels[i * 4 + 3] = static_cast<unsigned char>(qAlpha(argb));
  }
  return pixels;
}

// The stored profile of a data folder, read by a person of its own.
struct StoredProfile {
  PersonRecord record;
  std::vector<unsigned char> photo;
};
inline StoredProfile ReadStored(const std::wstring& folder) {
  CPerson reader(folder);
  StoredProfile out;
  reader.LoadBasicInfo(out.record);
  if (out.record.UserPhoto && out.record.PhotoW > 0 && out.record.PhotoH > 0)
    out.photo.assign(out.record.UserPhoto,
                     out.record.UserPhoto + static_cast<size_t>(out.record.PhotoW) * out.record.PhotoH * 4);
  out.record.UserPhoto = nullptr;  // the reader's, gone with it
  return out;
}

class HomeTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The settings file (the guide flags) lives in the data folder.
    CTools::CreateFolder(CTools::GetDataFolder());
    previousPerson_ = CPerson::GetCurrent();
    ASSERT_TRUE(host_.CreateMainBackdrop(1216, 700));
    thread_.m_pMainWnd = &host_;
  }

  void TearDown() override {
    kit::RunUntilIdle();
    thread_.m_pMainWnd = nullptr;
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    CPerson::SetCurrent(previousPerson_);
    person_.reset();
    ProgramTest::TearDown();
  }

  // Makes the current person on a fresh data folder with this profile (its
  // photo buffer, if any, passes to the person).
  void MakePerson(const PersonRecord& record) {
    folder_ = temp_.wpath() + L"Users/" + record.UserName + L"/";
    person_ = std::make_unique<CPerson>(folder_);
    person_->m_strUserName = record.UserName;
    person_->CreateBasicInfo(record);
    person_->SaveBasicInfo(record);  // the photo and motto are cached too
    CPerson::SetCurrent(person_.get());
  }

  static PersonRecord Tom() {
    PersonRecord record;
    record.UserName = L"Tom";
    record.PassWord = L"pw";
    record.NickName = L"小汤姆";
    record.Sex = L"XY";
    SetBirthday(record, 2021, 3, 7);
    record.Animal = 5;
    record.Blood = 4;
    record.Star = 1;
    record.Declaration = L"快乐成长";
    return record;
  }

  static CXMLProfile* Profile(const wchar_t* name) { return GetProfile(GetProfileMap(), name); }

  static std::wstring SkinFile(const std::wstring& name) {
    std::wstring folder;
    CAppConfig::GetCurrent()->GetSkinFolder(folder);
    return folder + name;
  }

  CPerson* previousPerson_ = nullptr;
  std::unique_ptr<CPerson> person_;
  std::wstring folder_;
  CWinThread thread_;
  CHostMain host_;
  testkit::TempDir temp_;
};

}  // namespace hometest
