// Test support of the cloud sync: one installation's person, in a data folder
// of its own under a temporary folder, with its diary store; made current as
// a login does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Tools.h"
#include "store/BasicPersonDBInfo.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

class PersonHome {
 public:
  explicit PersonHome(const std::wstring& user) : PersonHome(user, std::wstring()) {}
  // The person over a data folder of the caller's (made when missing), as
  // another start of the program over it finds it.
  PersonHome(const std::wstring& user, const std::wstring& folder)
      : user_(user), folder_(folder.empty() ? dir_.wpath() + user : folder) {
    CTools::CreateFolder(folder_.c_str());
    person_ = std::make_unique<CPerson>(folder_);
    person_->m_strUserName = user;
  }
  virtual ~PersonHome() {
    if (CPerson::GetCurrent() == person_.get()) CPerson::SetCurrent(nullptr);
  }
  PersonHome(const PersonHome&) = delete;
  PersonHome& operator=(const PersonHome&) = delete;

  const std::wstring& folder() const { return folder_; }
  CPerson* person() { return person_.get(); }
  // Makes this person the current one (as a login does).
  void Activate() { CPerson::SetCurrent(person_.get()); }
  // A new start of the program: the person, and with it every store, made
  // anew over the same data folder; current again when it was.
  virtual void Restart() {
    const bool current = CPerson::GetCurrent() == person_.get();
    if (current) CPerson::SetCurrent(nullptr);
    person_ = std::make_unique<CPerson>(folder_);
    person_->m_strUserName = user_;
    if (current) Activate();
  }

  // The person's profile, as registration writes it.
  void MakeProfile() {
    CBasicPersonDBInfo store(folder_);
    PersonRecord person;
    person.UserName = user_;
    person.PassWord = L"pw-" + user_;
    person.NickName = user_ + L"宝宝";
    ASSERT_EQ(store.CreatePersonTable(person), 0);
    ASSERT_EQ(store.SavePerson(person), 0);
  }

  CDiaryStore* store() {
    void* object = nullptr;
    person_->GetDBObject(&object, kDiaryStore);
    return static_cast<CDiaryStore*>(object);
  }
  IDiaryDBInfo* db() { return store() ? store()->m_pDiaryDB : nullptr; }

  // The index rows of one page (every page for serial 0).
  std::vector<DiaryIndexRecord> Rows(int serial) {
    std::vector<DiaryIndexRecord> rows;
    db()->QueryDiaries(&rows, 0, 0, 0, serial, nullptr);
    return rows;
  }
  std::wstring Title(int serial) {
    const std::vector<DiaryIndexRecord> rows = Rows(serial);
    return rows.size() == 1 ? rows[0].DiaryName : L"<" + std::to_wstring(rows.size()) + L" rows>";
  }
  // The pages recorded as changed here.
  std::vector<int> Changed() {
    std::vector<int> out;
    db()->GetLocalDiaries(&out);
    return out;
  }
  std::string File(const std::string& name) const { return CTools::WideToAnsi(folder_) + "/" + name; }

 protected:
  testkit::TempDir dir_;
  std::wstring user_;
  std::wstring folder_;
  std::unique_ptr<CPerson> person_;
};
