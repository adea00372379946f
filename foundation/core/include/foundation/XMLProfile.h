// XML profiles: the read-only key/value view of the layout, skin and small
// configuration files (root GKConfig, Config elements named by Section, Item
// elements with Key and Value). Layout files are read once per process and
// kept in a cache keyed by file name.
#pragma once

#include <map>
#include <string>

#include <tinyxml.h>

#include "kernel/Kernel.h"

class CAppConfig;

// Parses XML text as every document here is parsed: a text nested deeper
// than the parser can safely go is refused unparsed. True when the text
// parsed whole into a document with a root element.
bool ParseXmlText(TiXmlDocument& document, const std::string& text, TiXmlEncoding encoding);
// Reads a file (resolved as Windows names files) and parses it so; the
// encoding follows the document's own mark or declaration.
bool LoadXmlFile(TiXmlDocument& document, const std::wstring& path);

class CXMLProfile {
 public:
  // Loads the file; a missing or broken file, or one nested too deep, reads
  // as an empty profile, so
  // every lookup gives the caller's default.
  explicit CXMLProfile(const std::wstring& path);
  ~CXMLProfile();
  CXMLProfile(const CXMLProfile&) = delete;
  CXMLProfile& operator=(const CXMLProfile&) = delete;

  // The Value of the first Item with this Key among the Config elements of
  // this Section, read as a decimal integer; the default when none matches or
  // the value does not begin with a number.
  int GetInt(const std::string& section, const std::string& key, int defaultValue);
  // The Value of that Item when it is present and not empty, else the default.
  std::string GetString(const std::string& section, const std::string& key,
                         std::string defaultValue);

  // The parsed document, for the layout walker of the window bases.
  TiXmlDocument* GetDocument() const { return m_pDocument; }
  const std::wstring& GetPath() const { return m_strPath; }

  // The search state of one lookup: a depth-first walk that stops at the
  // first matching Item.
  class CXMLProfileVisitor : public TiXmlVisitor {
   public:
    CXMLProfileVisitor(const std::string& section, const std::string& key);
    ~CXMLProfileVisitor() override;
    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* firstAttribute) override;
    bool VisitExit(const TiXmlElement& element) override;

    std::string m_strSection;
    std::string m_strKey;
    const TiXmlElement* m_pSection;  // the Config being searched, null outside one
    const TiXmlElement* m_pItem;     // the match, null until found
  };

 private:
  const TiXmlElement* FindItem(const std::string& section, const std::string& key) const;

  std::wstring m_strPath;
  TiXmlDocument* m_pDocument;
};

// The process-wide cache: file name as the caller spells it (case included)
// to the profile, which lives until process exit.
typedef std::map<std::wstring, CXMLProfile*> CXMLProfileMap;

// The cache, created on first call; its clean-up runs at process exit.
CXMLProfileMap& GetProfileMap();
// The cached profile of <program folder>res\xml\<name>, loaded on the first
// request for that name. Callers never delete it.
CXMLProfile* GetProfile(CXMLProfileMap& cache, const std::wstring& name);
// A new, uncached profile of <program folder>Res\XML\<name>; the caller deletes it.
CXMLProfile* OpenLayoutProfile(const std::wstring& name, CAppConfig* config);
// Deletes every cached profile and empties the cache.
void ClearProfileCache();
