#include "foundation/XMLProfile.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "kernel/XmlDepth.h"

namespace {

const char kEmptyProfile[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><GKConfig></GKConfig>";

// The whole file's bytes; false for a file that is missing or cannot be read.
// The path is resolved as Windows names files ("res\\xml" finds "Res/XML").
bool ReadFileBytes(const std::wstring& path, std::string& text) {
  const std::string native = platform::NativePath(path);
  if (native.empty()) return false;
  std::FILE* file = std::fopen(native.c_str(), "rb");
  if (!file) return false;
  char buffer[4096];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, read);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

// The whole file as UTF-8 text. False for a file that is missing, cannot be
// read, is empty or is not UTF-8: such a file reads as the empty profile
// rather than as a half-understood one.
bool ReadProfileText(const std::wstring& path, std::string& text) {
  if (!ReadFileBytes(path, text) || text.empty()) return false;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                             static_cast<int>(text.size()), nullptr, 0) > 0;
}

}  // namespace

bool ParseXmlText(TiXmlDocument& document, const std::string& text, TiXmlEncoding encoding) {
  document.Clear();
  document.ClearError();
  const platform::XmlEncoding reading = encoding == TIXML_ENCODING_UTF8     ? platform::XmlEncoding::kUtf8
                                         : encoding == TIXML_ENCODING_LEGACY ? platform::XmlEncoding::kLegacy
                                                                             : platform::XmlEncoding::kDetect;
  if (!platform::XmlNestingWithin(text, platform::kXmlDepthLimit, reading)) return false;
  // The parser gives no position back for a document that ends right at its
  // root's end tag (no newline after it): only its error tells a failure.
  document.Parse(text.c_str(), nullptr, encoding);
  return !document.Error() && document.RootElement();
}

bool LoadXmlFile(TiXmlDocument& document, const std::wstring& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    document.Clear();
    return false;
  }
  // Line ends become '\n', as a document read straight from a file has them.
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      text += bytes[i];
    } else {
      text += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
  }
  return ParseXmlText(document, text, TIXML_DEFAULT_ENCODING);
}

CXMLProfile::CXMLProfile(const std::wstring& path)
    : m_strPath(path), m_pDocument(new TiXmlDocument) {
  std::string text;
  if (!ReadProfileText(path, text) || !ParseXmlText(*m_pDocument, text, TIXML_ENCODING_UTF8)) {
    m_pDocument->Clear();
    m_pDocument->ClearError();
    m_pDocument->Parse(kEmptyProfile, nullptr, TIXML_ENCODING_UTF8);
  }
}

CXMLProfile::~CXMLProfile() {
  m_pDocument->Clear();
  delete m_pDocument;
}

CXMLProfile::CXMLProfileVisitor::CXMLProfileVisitor(const std::string& section,
                                                    const std::string& key)
    : m_strSection(section), m_strKey(key), m_pSection(nullptr), m_pItem(nullptr) {}

CXMLProfile::CXMLProfileVisitor::~CXMLProfileVisitor() = default;

bool CXMLProfile::CXMLProfileVisitor::VisitEnter(const TiXmlElement& element,
                                                 const TiXmlAttribute*) {
  if (m_pItem) return false;
  if (element.ValueStr() == "Config") {
    const std::string* name = element.Attribute(std::string("Section"));
    if (name && *name == m_strSection) m_pSection = &element;
  } else if (m_pSection && element.Parent() == m_pSection && element.ValueStr() == "Item") {
    const std::string* key = element.Attribute(std::string("Key"));
    if (key && *key == m_strKey) {
      m_pItem = &element;
      return false;  // found: the walk ends here
    }
  }
  return true;
}

bool CXMLProfile::CXMLProfileVisitor::VisitExit(const TiXmlElement& element) {
  if (m_pItem) return false;
  // A later Config of the same name may still hold the key.
  if (&element == m_pSection) m_pSection = nullptr;
  return true;
}

const TiXmlElement* CXMLProfile::FindItem(const std::string& section,
                                          const std::string& key) const {
  CXMLProfileVisitor visitor(section, key);
  m_pDocument->Accept(&visitor);
  return visitor.m_pItem;
}

int CXMLProfile::GetInt(const std::string& section, const std::string& key, int defaultValue) {
  const TiXmlElement* item = FindItem(section, key);
  if (!item) return defaultValue;
  // TinyXML leaves the result untouched when the value is missing or does
  // not begin with a number, so those read as the default.
  int value = defaultValue;
  item->Attribute("Value", &value);
  return value;
}

std::string CXMLProfile::GetString(const std::string& section, const std::string& key,
                                   std::string defaultValue) {
  const TiXmlElement* item = FindItem(section, key);
  if (!item) return defaultValue;
  const char* value = item->Attribute("Value");
  if (!value || !*value) return defaultValue;
  return value;
}

// ---- the cache ----------------------------------------------------------------

namespace {
// Profiles are read from the UI thread, but a worker asking the cache must
// not corrupt the map.
std::mutex g_cacheMutex;
CXMLProfileMap* g_cache = nullptr;
}  // namespace

CXMLProfileMap& GetProfileMap() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  if (!g_cache) {
    g_cache = new CXMLProfileMap;
    std::atexit(ClearProfileCache);
  }
  return *g_cache;
}

CXMLProfile* GetProfile(CXMLProfileMap& cache, const std::wstring& name) {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  CXMLProfile* profile = new CXMLProfile(CTools::ExeFolder() + L"res\\xml\\" + name);
  cache[name] = profile;
  return profile;
}

CXMLProfile* OpenLayoutProfile(const std::wstring& name, CAppConfig* config) {
  std::wstring folder = config ? std::wstring(config->m_strExeFolder) : CTools::ExeFolder();
  return new CXMLProfile(folder + L"Res\\XML\\" + name);
}

void ClearProfileCache() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  if (!g_cache) return;
  for (auto& entry : *g_cache) delete entry.second;
  g_cache->clear();
}
