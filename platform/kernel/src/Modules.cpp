/*
 * Maps Windows module calls onto dlopen libraries and onto built-in modules that are just tables
 * of registered functions. A library name is first turned into a native file, and the file or
 * built-in name then identifies the module, so loading it again raises a count and returns the
 * same handle. Handles are keys into one locked table, not addresses. String resources come from
 * the program's registered table or from one the library exports.
 */
#include "kernel/Modules.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cwctype>
#include <map>
#include <mutex>
#include <unordered_map>

#include "kernel/CodePage.h"
#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"

namespace {

// Lives in the table while references is above zero. The strings point at text inside the library,
// so they are good only until it is unloaded.
struct Module {
  std::string path;              // the native file, or the lower-case name of a built-in module
  void* library = nullptr;       // dlopen handle; null for built-in modules
  int references = 0;
  bool builtin = false;
  bool stringsRead = false;
  std::unordered_map<UINT, const wchar_t*> strings;
};

// Module handles look like Windows image bases; the program's own is the classic one.
const uintptr_t kProgramModule = 0x400000;
const uintptr_t kFirstModule = 0x10000000;

// The lock guards all the members. Find, FindByPath and Add do not take it themselves: their
// callers hold it, and it cannot be locked twice by one thread.
struct ModuleTable {
  std::mutex lock;
  std::map<uintptr_t, Module> modules;
  uintptr_t next = kFirstModule;
  std::unordered_map<UINT, const wchar_t*> programStrings;
  // lower-case module name → function name → function
  std::map<std::wstring, std::map<std::string, FARPROC>> builtins;
};

ModuleTable& LoadedModules() {
  // Built on first use, once even with several threads, and never freed, so modules can still be
  // used while the program shuts down.
  static ModuleTable* table = [] {
    auto* t = new ModuleTable();
    // The kernel's own functions that programs look up by name.
    t->builtins[L"kernel32.dll"]["GetDiskFreeSpaceExW"] =
        reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetDiskFreeSpaceExW));
    return t;
  }();
  return *table;
}

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// "user32", "User32.DLL" → "user32.dll".
std::wstring BuiltinKey(const std::wstring& name) {
  std::wstring key = Lower(name);
  size_t slash = key.find_last_of(L"/\\");
  if (slash != std::wstring::npos) key = key.substr(slash + 1);
  if (key.find(L'.') == std::wstring::npos) key += L".dll";
  return key;
}

bool IsFile(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of folder named like file, ignoring case; empty when none.
std::string FindInFolder(const std::string& folder, const std::string& file) {
  // The exact name is tried first and saves reading the folder. The two parts are simply joined,
  // so folder must end in a slash.
  std::string exact = folder + file;
  if (IsFile(exact)) return exact;
  std::wstring wanted = Lower(platform::FromUtf8(file));
  std::string found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (Lower(platform::FromUtf8(entry->d_name)) == wanted) {
        found = folder + entry->d_name;
        break;
      }
    }
    closedir(dir);
  }
  return found;
}

// What dlopen should load for a Windows library name: a path, or a bare
// file name for the system's search. Empty when nothing fits.
std::string LibraryFile(const std::wstring& name) {
  std::wstring normal = platform::NormalizePath(name);
  size_t slash = normal.find_last_of(L'/');
  std::wstring base = slash == std::wstring::npos ? normal : normal.substr(slash + 1);
  std::string folder = platform::ProgramFolder();
  if (slash != std::wstring::npos) {
    // A name with a folder is looked for there and not in the program folder. The slash is kept or
    // added because FindInFolder joins without one.
    folder = platform::NativePath(normal.substr(0, slash + 1));
    if (!folder.empty() && folder.back() != '/') folder += '/';
  }
  std::wstring lower = Lower(base);
  if (lower.size() > 3 && lower.compare(lower.size() - 3, 3, L".so") == 0) {
    std::string found = FindInFolder(folder, platform::ToUtf8(base));
    if (!found.empty()) return found;
    // A bare "libx.so" not found beside the program is left to the system's library search. With a
    // folder given, a miss is final.
    return slash == std::wstring::npos ? platform::ToUtf8(base) : std::string();
  }
  // "Name.dll" or "Name" → libName.so
  std::wstring stem = base;
  // "Codec.dll" and "Codec" both become "libCodec.so"; the ending is matched in any case, and the
  // rest keeps its spelling.
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, L".dll") == 0) stem = base.substr(0, base.size() - 4);
  std::string file = "lib" + platform::ToUtf8(stem) + ".so";
  return FindInFolder(folder, file);
}

// The pointer stays good while other modules are added, since map entries do not move; only
// FreeLibrary ends it.
Module* Find(HMODULE handle) {
  auto& modules = LoadedModules().modules;
  auto it = modules.find(reinterpret_cast<uintptr_t>(handle));
  return it == modules.end() ? nullptr : &it->second;
}

HMODULE FindByPath(const std::string& path) {
  for (auto& [key, module] : LoadedModules().modules)
    if (module.path == path) return reinterpret_cast<HMODULE>(key);
  return nullptr;
}

HMODULE Add(Module module) {
  uintptr_t key = LoadedModules().next;
  // Keys only go up, 0x10000000 and then 0x10010000, so the handle of a freed module is not given
  // to the next one.
  LoadedModules().next += 0x10000;
  module.references = 1;
  LoadedModules().modules.emplace(key, std::move(module));
  return reinterpret_cast<HMODULE>(key);
}

const wchar_t* LookUpString(HINSTANCE instance, UINT id) {
  ModuleTable& table = LoadedModules();
  std::lock_guard<std::mutex> lock(table.lock);
  uintptr_t key = reinterpret_cast<uintptr_t>(instance);
  std::unordered_map<UINT, const wchar_t*>* strings = &table.programStrings;
  // Null and the program's own handle both mean the program's strings. That handle has no entry in
  // the table, so it must be sorted out before Find.
  if (key != 0 && key != kProgramModule) {
    Module* module = Find(instance);
    if (!module) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (!module->stringsRead && module->library) {
      // Marked before reading, so a library without a string table is asked only once.
      module->stringsRead = true;
      auto proc = reinterpret_cast<ResourceStringTableProc>(dlsym(module->library, RESOURCE_STRING_TABLE_EXPORT));
      size_t count = 0;
      const ResourceString* entries = proc ? proc(&count) : nullptr;
      // When an id occurs twice, the later entry wins.
      for (size_t i = 0; entries && i < count; ++i) module->strings[entries[i].id] = entries[i].text;
    }
    strings = &module->strings;
  }
  auto it = strings->find(id);
  if (it == strings->end() || !it->second) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return it->second;
}

}  // namespace

namespace platform {

void RegisterProgramStrings(const ResourceString* entries, size_t count) {
  ModuleTable& table = LoadedModules();
  std::lock_guard<std::mutex> lock(table.lock);
  // Only the pointers are stored, so the text must stay alive. Further calls add to the table and
  // replace ids it already has.
  for (size_t i = 0; entries && i < count; ++i) table.programStrings[entries[i].id] = entries[i].text;
}

void RegisterBuiltinProc(const std::wstring& module, const char* name, FARPROC proc) {
  if (!name) return;
  ModuleTable& table = LoadedModules();
  std::lock_guard<std::mutex> lock(table.lock);
  table.builtins[BuiltinKey(module)][name] = proc;
}

}  // namespace platform

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ModuleTable& table = LoadedModules();
  std::lock_guard<std::mutex> lock(table.lock);
  std::wstring key = BuiltinKey(name);
  std::string path = LibraryFile(name);
  // A real library file goes before a built-in module of the same name. user32 and kernel32 load
  // even if nothing is registered for them; asking for a function then fails in GetProcAddress.
  if (path.empty() && (table.builtins.count(key) || key == L"user32.dll" || key == L"kernel32.dll")) {
    std::string builtinPath = platform::ToUtf8(key);
    HMODULE existing = FindByPath(builtinPath);
    if (existing) {
      ++Find(existing)->references;
      return existing;
    }
    Module module;
    module.path = builtinPath;
    module.builtin = true;
    return Add(std::move(module));
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The reference added here must be matched by its own FreeLibrary.
  if (HMODULE existing = FindByPath(path)) {
    ++Find(existing)->references;
    return existing;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at the first call, and RTLD_LOCAL
  // keeps the library's symbols from other libraries. Its initialisers run with the table lock
  // held, so they must not call the module functions.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // A file that exists but will not load is reported as a bad image, anything else as not found.
    // A bare name has no slash and so counts as not found.
    SetLastError(path.find('/') != std::string::npos && IsFile(path) ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  Module module;
  module.path = path;
  module.library = library;
  return Add(std::move(module));
}

HMODULE LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

FARPROC GetProcAddress(HMODULE handle, LPCSTR procName) {
  ModuleTable& table = LoadedModules();
  std::lock_guard<std::mutex> lock(table.lock);
  Module* module = Find(handle);
  // Lookups by ordinal (a number in place of the name) are not supported.
  if (!module || !procName || reinterpret_cast<uintptr_t>(procName) < 0x10000) {
    SetLastError(module ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  FARPROC proc = nullptr;
  if (module->builtin) {
    // Looked up at call time, so functions registered after the module was loaded are found as
    // well.
    auto procs = table.builtins.find(platform::FromUtf8(module->path));
    if (procs != table.builtins.end()) {
      auto it = procs->second.find(procName);
      if (it != procs->second.end()) proc = it->second;
    }
  } else {
    proc = reinterpret_cast<FARPROC>(dlsym(module->library, procName));
  }
  if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
  return proc;
}

BOOL FreeLibrary(HMODULE handle) {
  ModuleTable& table = LoadedModules();
  std::lock_guard<std::mutex> lock(table.lock);
  Module* module = Find(handle);
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--module->references > 0) return TRUE;
  // Function addresses and string pointers taken from the library must not be used after the last
  // reference is gone.
  if (module->library) dlclose(module->library);
  table.modules.erase(reinterpret_cast<uintptr_t>(handle));
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) return reinterpret_cast<HMODULE>(kProgramModule);
  ModuleTable& table = LoadedModules();
  std::lock_guard<std::mutex> lock(table.lock);
  // Finds modules that are already loaded and adds no reference, so the result must not be passed
  // to FreeLibrary on its own account.
  std::string path = LibraryFile(name);
  HMODULE found = path.empty() ? nullptr : FindByPath(path);
  if (!found) found = FindByPath(platform::ToUtf8(BuiltinKey(name)));
  if (!found) SetLastError(ERROR_MOD_NOT_FOUND);
  return found;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
  if (!buffer || bufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const wchar_t* text = LookUpString(instance, id);
  // With a size of 0, buffer is really the address of a pointer. It receives the text, or null
  // when there is none, and the full length is returned.
  if (bufferMax == 0) {
    // The caller receives the table's own text, read-only.
    *reinterpret_cast<const wchar_t**>(buffer) = text;
    return text ? static_cast<int>(std::wcslen(text)) : 0;
  }
  if (!text) {
    buffer[0] = L'\0';
    return 0;
  }
  size_t length = std::wcslen(text);
  // One place is kept for the terminator: "Folder" with a bufferMax of 5 gives "Fold" and returns
  // 4.
  size_t copied = std::min(length, static_cast<size_t>(bufferMax) - 1);
  std::wmemcpy(buffer, text, copied);
  buffer[copied] = L'\0';
  return static_cast<int>(copied);
}
