/*
 * Checks that the registry calls are carried over to files under XDG_CONFIG_HOME. A value set
 * under the Run key shows up as a desktop entry in the autostart folder, and a value under another
 * key leaves a registry.ini behind. The tests write through the API, look at the file on disk,
 * then read the value back through the API. They share one configuration folder, so the values
 * they set are deleted again at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Registry.h"
#include "testkit/TestFolders.h"

namespace {

const wchar_t kRunKey[] = L"Software\\Vendor\\Windows\\CurrentVersion\\Run";

// Reads the variable at the time of the call. It has to be set, since a std::string cannot be
// built from a null pointer.
std::string ConfigFile(const std::string& name) { return std::string(getenv("XDG_CONFIG_HOME")) + "/" + name; }

TEST(RegistryTest, RunValueBecomesAnAutostartEntryAndBack) {
  testkit::TempDir dir;
  // An empty file is enough: the unquoted command below then names a file that exists, blank
  // included.
  dir.Write("My Ovelle/Ovelle", "");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // The module path as the program writes it: unquoted, with a blank in it.
  const std::wstring command = dir.wpath() + L"My Ovelle/Ovelle";
  // The size is in bytes and counts the terminator, hence (length + 1) * sizeof(WCHAR).
  ASSERT_EQ(RegSetValueExW(key, L"OvelleExe", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  const std::string entry = testkit::ReadFileBytes(ConfigFile("autostart/OvelleExe.desktop"));
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  // The line breaks at both ends pin the whole line, so nothing may follow the closing quote. The
  // path with its blank has to be one quoted word.
  EXPECT_NE(entry.find("\nExec=\"" + dir.path() + "/My Ovelle/Ovelle\"\n"), std::string::npos) << entry;

  DWORD type = 0, size = 0;
  // With no data buffer the call only reports the type and the bytes needed.
  ASSERT_EQ(RegQueryValueExW(key, L"OvelleExe", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, (command.size() + 1) * sizeof(WCHAR));
  wchar_t small[4];
  // Four characters are too few for the command. The call fails, but replaces smallSize with the
  // full size so that a caller can allocate and ask again.
  DWORD smallSize = sizeof(small);
  EXPECT_EQ(RegQueryValueExW(key, L"OvelleExe", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &smallSize),
            ERROR_MORE_DATA);
  EXPECT_EQ(smallSize, size);
  wchar_t value[MAX_PATH];
  // The size goes in as the buffer's capacity and comes out as the bytes used, so it is set anew
  // before the call.
  size = sizeof(value);
  ASSERT_EQ(RegQueryValueExW(key, L"OvelleExe", nullptr, &type, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(value), command);

  ASSERT_EQ(RegDeleteValueW(key, L"OvelleExe"), ERROR_SUCCESS);
  EXPECT_FALSE(PathFileExistsW(platform::FromNativePath(ConfigFile("autostart/OvelleExe.desktop")).c_str()));
  EXPECT_EQ(RegDeleteValueW(key, L"OvelleExe"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(key, L"OvelleExe", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST(RegistryTest, CommandLinesAreQuotedForTheDesktopEntry) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The entry needs three changes: the drive path is put below /dev/null, '$' becomes two
  // backslashes and '$', and 100% becomes 100%%.
  const std::wstring command = L"\"C:\\Prog\\$x.exe\" -min 100%";
  ASSERT_EQ(RegSetValueExW(key, L"Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                           static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  const std::string entry = testkit::ReadFileBytes(ConfigFile("autostart/Odd.desktop"));
  // '$' escaped for the quoting, the escape doubled for the string, '%' doubled.
  EXPECT_NE(entry.find("\nExec=\"/dev/null/C:/Prog/\\\\$x.exe\" -min 100%%\n"), std::string::npos) << entry;
  wchar_t value[MAX_PATH];
  DWORD size = sizeof(value);
  ASSERT_EQ(RegQueryValueExW(key, L"Odd", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
  // The query gives back the command as it was set, not the rewritten text of the Exec line.
  EXPECT_EQ(std::wstring(value), command);
  RegDeleteValueW(key, L"Odd");
  RegCloseKey(key);
}

TEST(RegistryTest, OtherKeysLiveInTheRegistryIni) {
  HKEY key = nullptr;
  // Opening does not create a key. This expects a configuration folder in which the key was not
  // made before.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ovelle\\Test", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Ovelle\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const DWORD number = 0x12345678;
  ASSERT_EQ(RegSetValueExW(key, L"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_FALSE(testkit::ReadFileBytes(ConfigFile("Ovelle/registry.ini")).empty());

  // Lower case and forward slashes still find the key made above, and "count" finds "Count": names
  // are compared without case.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software/ovelle/test", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, read = 0, size = sizeof(read);
  ASSERT_EQ(RegQueryValueExW(key, L"count", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(read, number);
  EXPECT_EQ(RegDeleteValueW(key, L"Count"), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(key, L"Count", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

}  // namespace
