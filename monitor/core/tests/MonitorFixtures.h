// Shared pieces of the update check's tests: update documents written from
// tables, digests of contents, files in temporary folders.
#pragma once

#include <QCryptographicHash>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/CodePage.h"
#include "monitor/UpdateCheck.h"
#include "testkit/TestFolders.h"

namespace monitortest {

inline std::string Md5(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

inline std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

// One listed file as the texts stand.
struct Listed {
  std::string file, key, size;
};

inline Listed Of(const std::string& file, const std::string& content) {
  return {file, Md5(content), std::to_string(content.size())};
}

// An update document: sections with a "Key" item each, then "Filelist".
inline std::string UpdateXml(const std::vector<std::pair<std::string, std::string>>& keys,
                             const std::vector<Listed>& files, std::string count = "") {
  if (count.empty()) count = std::to_string(files.size());
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n";
  for (const auto& [section, value] : keys) {
    xml += "<Config Section=\"" + section + "\"><Item Key=\"Key\" Value=\"" + value + "\"/></Config>\n";
  }
  xml += "<Config Section=\"Filelist\">\n<Item Key=\"Count\" Value=\"" + count + "\"/>\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string n = std::to_string(i);
    xml += "<Item Key=\"File" + n + "\" Value=\"" + files[i].file + "\"/>\n";
    xml += "<Item Key=\"Key" + n + "\" Value=\"" + files[i].key + "\"/>\n";
    xml += "<Item Key=\"Size" + n + "\" Value=\"" + files[i].size + "\"/>\n";
  }
  return xml + "</Config>\n</GKConfig>\n";
}

// The names of the update list from its head.
inline std::vector<std::string> ListNames(const UpdateInfo& info) {
  std::vector<std::string> names;
  for (const UpdateFileRecord* node = info.pFileList; node; node = node->pNext) names.push_back(node->szFileName);
  return names;
}

// Nothing but the expected files in the folder: no temporary leftovers.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace monitortest
