/*
 * Checks loading libraries by Windows names, looking up their functions and reading their strings.
 * Loads are counted: each LoadLibraryW that succeeds needs its own FreeLibrary, and the handle
 * stays valid until the last one. Function lookups cover both a real shared library and system
 * library names whose functions are registered by code. String lookups cover the resource library
 * and the table registered for the program itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/Kernel.h"

namespace {

TEST(ModulesTest, DllNamesLoadTheSharedLibraryOfTheProgramFolder) {
  struct Case {
    const wchar_t* name;
    bool loads;
  };
  const Case cases[] = {
      {L"OvelleRes.dll", true},
      {L"ovelleres.DLL", true},  // names ignore case
      {L"OvelleRes", true},      // the extension is implied
      {L"libOvelleRes.so", true},
      {L"NoSuchLibrary.dll", false},
  };
  // This reference is held through the whole test, so the later loads can be compared with its
  // handle and their FreeLibrary calls do not unload the library.
  HMODULE first = LoadLibraryW(L"OvelleRes.dll");
  ASSERT_NE(first, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.name));
    // Clears the error left by earlier calls, so the code checked below must come from this load.
    SetLastError(0);
    HMODULE module = LoadLibraryW(c.name);
    if (!c.loads) {
      EXPECT_EQ(module, nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
      continue;
    }
    EXPECT_EQ(module, first);  // one library, counted once more
    EXPECT_TRUE(FreeLibrary(module));
  }
  // A full path, as built from the program's own file name.
  HMODULE byPath = LoadLibraryW((platform::FromNativePath(platform::ProgramFolder()) + L"OVELLERES.dll").c_str());
  EXPECT_EQ(byPath, first);
  FreeLibrary(byPath);
  EXPECT_NE(GetProcAddress(first, "ResourceStringTable"), nullptr);
  EXPECT_EQ(GetProcAddress(first, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetModuleHandleW(L"OvelleRes.dll"), first);
  // The loop and the full-path load gave back their references, so this one is the last and a
  // further FreeLibrary must fail.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleW(L"OvelleRes.dll"), nullptr);  // the last reference went
  EXPECT_FALSE(FreeLibrary(first));
}

INT_PTR WINAPI FortyTwo() { return 42; }

TEST(ModulesTest, SystemLibrariesGiveTheFunctionsTheLayerRegistered) {
  // Registered under a lower-case name and loaded as "User32.DLL", so the system names ignore case
  // as well. A function that nobody registered gives null although the library itself loads.
  platform::RegisterBuiltinProc(L"user32.dll", "UpdateLayeredWindow", &FortyTwo);
  HMODULE user32 = LoadLibraryW(L"User32.DLL");
  ASSERT_NE(user32, nullptr);
  FARPROC proc = GetProcAddress(user32, "UpdateLayeredWindow");
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc(), 42);
  EXPECT_EQ(GetProcAddress(user32, "ChangeWindowMessageFilter"), nullptr);
  EXPECT_TRUE(FreeLibrary(user32));
  HMODULE kernel32 = LoadLibraryW(L"kernel32.dll");
  EXPECT_NE(GetProcAddress(kernel32, "GetDiskFreeSpaceExW"), nullptr);
  FreeLibrary(kernel32);
}

TEST(ModulesTest, LoadStringReadsTheResourceLibrary) {
  HMODULE res = LoadLibraryW(L"OvelleRes.dll");
  ASSERT_NE(res, nullptr);
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(res, 57344, buffer, 64), 8);
  EXPECT_STREQ(buffer, L"MyOvelle");
  // Room for 4 characters means 3 of text plus the terminator, and the return value counts only
  // the text.
  EXPECT_EQ(LoadStringW(res, 57344, buffer, 4), 3);  // cut to fit, terminated
  EXPECT_STREQ(buffer, L"MyO");
  // A size of 0 asks for no copy: the buffer argument is then the address of a pointer, which is
  // set to the text itself. The comparison goes by the returned length and so does not rely on a
  // terminator.
  const wchar_t* direct = nullptr;
  EXPECT_EQ(LoadStringW(res, 57344, reinterpret_cast<LPWSTR>(&direct), 0), 8);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(std::wstring(direct, 8), L"MyOvelle");
  // Makes the buffer non-empty first, so the check below shows that a failed lookup writes an
  // empty string.
  buffer[0] = L'x';
  EXPECT_EQ(LoadStringW(res, 65000, buffer, 64), 0);  // no such string
  EXPECT_EQ(buffer[0], L'\0');
  FreeLibrary(res);
}

TEST(ModulesTest, LoadStringReadsTheProgramsOwnTable) {
  static const ResourceString own[] = {{100, L"无法初始化"}, {57344, L"MyOvelle"}};
  platform::RegisterProgramStrings(own, 2);
  WCHAR buffer[16];
  EXPECT_EQ(LoadStringW(nullptr, 100, buffer, 16), 5);
  EXPECT_STREQ(buffer, L"无法初始化");
  // The program's own module handle reaches the same table as a null module.
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 57344, buffer, 16), 8);
  EXPECT_EQ(LoadStringW(nullptr, 101, buffer, 16), 0);
}

}  // namespace
