/*
 * Exercises CFile on real files in a temporary folder: opening, reading, writing, seeking,
 * resizing and the errors each reports. Failures arrive as CFileException pointers that the
 * catcher must free with Delete, except from Open, which returns false and fills the object it is
 * given.
 */
#include <gtest/gtest.h>

#include "kernel/Errors.h"
#include "kernel/File.h"
#include "testkit/TestFolders.h"

namespace {

TEST(FileTest, ConstructorThrowsForAMissingFile) {
  testkit::TempDir dir;
  const std::wstring path = dir.wpath() + L"missing.bin";
  try {
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyNone);
    FAIL() << "opened a missing file";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e->m_lOsError, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(e->m_strFileName, CString(path.c_str()));
    wchar_t text[64];
    EXPECT_TRUE(e->GetErrorMessage(text, 64));
    e->Delete();
  }
  CFile file;
  // This exception belongs to the test's stack, so it needs no Delete.
  CFileException error;
  EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
}

TEST(FileTest, WritesReadsSeeksAndResizes) {
  testkit::TempDir dir;
  const std::wstring path = dir.wpath() + L"Story.bin";
  {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    file.Write("0123456789", 10);
    EXPECT_EQ(file.GetLength(), 10u);
    // Four back from the end of ten bytes is offset 6. The read asks for eight bytes and gets the
    // four left; the zeroed buffer then ends the string.
    EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 4u);
    EXPECT_STREQ(buffer, "6789");
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    EXPECT_EQ(file.GetFileName(), CString(L"Story.bin"));
    EXPECT_EQ(file.GetFilePath(), CString(path.c_str()));
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
  }
  EXPECT_EQ(testkit::ReadFileBytes(dir.path() + "/Story.bin"), "012");
  // modeNoTruncate keeps what is there.
  CFile again(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
  EXPECT_EQ(again.GetLength(), 3u);
  // A seek before the start throws, and the type checked is a pointer because that is what is
  // thrown.
  EXPECT_THROW(again.Seek(-1, CFile::begin), CFileException*);
}

TEST(FileTest, ReadingAWriteOnlyFileThrows) {
  testkit::TempDir dir;
  const std::wstring path = dir.wpath() + L"w.bin";
  CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  char c;
  try {
    file.Read(&c, 1);
    FAIL() << "read from a write-only file";
  } catch (CException* e) {
    EXPECT_NE(dynamic_cast<CFileException*>(e), nullptr);
    e->Delete();
  }
}

}  // namespace
