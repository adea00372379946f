// What the diary list and module tests share: a current person over a fresh
// data folder with its diary store, and the diaries they store in it, with a
// thumbnail of one colour, none, or a broken one.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kernel/Paths.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace diarytest {

class DiaryPerson {
 public:
  DiaryPerson() = default;
  DiaryPerson(const DiaryPerson&) = delete;
  DiaryPerson& operator=(const DiaryPerson&) = delete;
  ~DiaryPerson() { Close(); }

  // Makes the person current and opens its diary store.
  void Open() {
    person = std::make_unique<CPerson>(data.wpath());
    CPerson::SetCurrent(person.get());
    void* object = nullptr;
    ASSERT_EQ(person->GetDBObject(&object, kDiaryStore), S_OK);
    store = static_cast<CDiaryStore*>(object);
    ASSERT_NE(store->m_pDiaryDB, nullptr);
  }

  // No person is current any more, and this one is gone.
  void Close() {
    if (!person) return;
    CPerson::SetCurrent(nullptr);
    person.reset();
    store = nullptr;
  }

  // Stores the diary; its thumbnail "<serial>ss.jpg" is an 800 × 600 picture
  // of one colour, none, or bytes that are no picture.
  enum class Thumb { Picture, None, Broken };
  void AddDiary(DiaryIndexRecord record, Thumb thumb, QColor colour = QColor(0x40, 0x90, 0xD0)) {
    ASSERT_EQ(store->m_pDiaryDB->AddDiary(record), 0);
    const std::string path = platform::NativePath(store->ThumbnailPath(record.SerialNumber));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (thumb == Thumb::Picture) {
      QImage picture(800, 600, QImage::Format_RGB32);
      picture.fill(colour);
      ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPEG"));
    } else if (thumb == Thumb::Broken) {
      std::ofstream(path, std::ios::binary) << "not a picture";
    }
  }

  testkit::TempDir data;
  std::unique_ptr<CPerson> person;
  CDiaryStore* store = nullptr;
};

}  // namespace diarytest
