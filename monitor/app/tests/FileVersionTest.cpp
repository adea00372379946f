// The installed main program's version as Monitor reads it from the program
// file, and the update decision made against it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "kernel/CodePage.h"
#include "kernel/ProgramFolder.h"
#include "monitor/MonitorApp.h"
#include "testkit/TestFolders.h"

#ifndef OVELLE_PROJECT_VERSION
#error "the tests are built with the project's version"
#endif

namespace {

std::string Text(const FileVersion& v) {
  return std::to_string(v.part[0]) + "." + std::to_string(v.part[1]) + "." + std::to_string(v.part[2]) + "." +
         std::to_string(v.part[3]);
}

// A complete update description with one file. Just the version varies, so the outcome of
// ParseUpdateXml turns on the comparison with the installed version.
std::string ProgramUpdate(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n"
         "<Config Section=\"Version\"><Item Key=\"Key\" Value=\"" +
         version +
         "\"/></Config>\n"
         "<Config Section=\"SupportOS\"><Item Key=\"Key\" Value=\"1\"/></Config>\n"
         "<Config Section=\"Filelist\">\n<Item Key=\"Count\" Value=\"1\"/>\n"
         "<Item Key=\"File0\" Value=\"\\Setup.exe\"/>\n"
         "<Item Key=\"Key0\" Value=\"0123456789abcdef0123456789abcdef\"/>\n"
         "<Item Key=\"Size0\" Value=\"4\"/>\n</Config>\n</GKConfig>\n";
}

TEST(FileVersionTest, TheMainProgramCarriesTheProjectVersion) {
  // The program must lie in the tests' program folder. The ASSERTs end the test early because both
  // offers below are made from the version read here.
  const std::string ovelle = platform::ProgramFolder() + "Ovelle";
  struct stat st;
  ASSERT_EQ(stat(ovelle.c_str(), &st), 0) << ovelle << " is built with the tests";
  FileVersion installed;
  ASSERT_TRUE(GetFileVersion(platform::FromUtf8(ovelle), installed));
  EXPECT_EQ(Text(installed), OVELLE_PROJECT_VERSION);

  // An offer one step above it is an update; the same version is not.
  FileVersion next = installed;
  next.part[3] += 1;
  testkit::TempDir dir;
  struct Case {
    std::string offered;
    int applies;
  };
  for (const Case& c : {Case{Text(next), 1}, Case{Text(installed), 0}}) {
    SCOPED_TRACE(c.offered);
    const std::string document = dir.Write("Update.xml", ProgramUpdate(c.offered));
    UpdateInfo info;
    EXPECT_EQ(ParseUpdateXml(platform::FromUtf8(document), &installed, info), c.applies);
    // Each round has its own info and frees its own list; EXPECT above, unlike ASSERT, lets a
    // failed round still get here.
    FreeUpdateList(info.pFileList);
  }
}

TEST(FileVersionTest, FilesWithoutAVersionGiveNone) {
  testkit::TempDir dir;
  const std::string text = dir.Write("Ovelle", "#!/bin/sh\necho not a program with a version\n");
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"a text file", text},
      {"a missing file", dir.path() + "/Missing"},
      {"a folder", dir.path()},
      {"an ELF file without the block", "/bin/sh"},
      {"no name", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileVersion version;
    // A leftover value that must be gone afterwards: GetFileVersion clears the version before its
    // first check, so even the empty name, which returns earliest, leaves zeros.
    version.part[0] = 7;
    EXPECT_FALSE(GetFileVersion(platform::FromUtf8(c.path), version));
    EXPECT_EQ(Text(version), "0.0.0.0");
  }
}

}  // namespace
