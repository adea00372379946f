// A person's photo library in a temporary data folder for the photo module's
// tests: the current person, its photo store, and photos of one colour added
// with their files as the import files them.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/Paths.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace phototest {

// The bytes of a w × h JPEG of one colour.
inline std::string JpegBytes(int w, int h, QColor colour) {
  QImage picture(w, h, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 95);
  return bytes.toStdString();
}

class PhotoLibrary {
 public:
  // Makes the person current; its store made.
  bool Open() {
    folder_ = data_.wpath();
    if (!folder_.empty() && folder_.back() == L'/') folder_.pop_back();
    person = std::make_unique<CPerson>(folder_);
    CPerson::SetCurrent(person.get());
    void* object = nullptr;
    if (person->GetDBObject(&object, kPhotoDB) != S_OK || !object) return false;
    store = static_cast<CPhotoDBInfo*>(object);
    return true;
  }
  void Close() {
    if (CPerson::GetCurrent() == person.get()) CPerson::SetCurrent(nullptr);
    store = nullptr;
    person.reset();
  }

  // A photo of that local day, stored with its file under the month's
  // folder; its record (PhotoPath relative to the data folder).
  PhotoRecord Add(int year, int month, int day, QColor colour, int w = 400, int h = 300) {
    wchar_t sub[16], name[48];
    std::swprintf(sub, 16, L"%04d%02d", year, month);
    std::swprintf(name, 48, L"p%d_%02d_%02d_%d.jpg", year, month, day, serial_++);
    PhotoRecord record;
    record.PhotoPath = std::wstring(L"\\PersonalPhoto\\") + sub + L"\\" + name;
    record.PhotoName = name;
    record.PhotoDay = testkit::LocalSerial(year, month, day, 0);
    wchar_t time[32];
    std::swprintf(time, 32, L"%04d:%02d:%02d 12:00:00", year, month, day);
    record.PhotoTime = time;
    const std::string path = NativePath(record.PhotoPath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << JpegBytes(w, h, colour);
    std::vector<BYTE> thumb(CPhotoDBInfo::kThumbBytes, 0xFF);
    record.PhotoThumb = thumb.data();
    if (store->AddPhoto(record) != 0) return PhotoRecord();
    record.PhotoThumb = nullptr;
    std::vector<PhotoRecord> rows;
    store->QueryPhotos(&rows, record.PhotoDay, record.PhotoDay + 1);
    for (const PhotoRecord& row : rows)
      if (row.PhotoPath == record.PhotoPath) record.PriKey = row.PriKey;
    return record;
  }

  // The file system path of a stored (relative) path.
  std::string NativePath(const std::wstring& relative) const { return platform::NativePath(folder_ + relative); }
  bool FileExists(const std::wstring& relative) const { return std::filesystem::exists(NativePath(relative)); }
  int Count() const {
    int count = -1;
    store->CountPhotos(&count, 0, 0);
    return count;
  }
  // A picture file outside the library (an import's source).
  std::wstring Source(const std::string& name, QColor colour, int w = 320, int h = 240) {
    return QString::fromStdString(data_.Write("in/" + name, JpegBytes(w, h, colour))).toStdWString();
  }

  std::unique_ptr<CPerson> person;
  CPhotoDBInfo* store = nullptr;

 private:
  testkit::TempDir data_;
  std::wstring folder_;
  int serial_ = 0;
};

}  // namespace phototest
