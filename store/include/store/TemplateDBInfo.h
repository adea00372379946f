// The template store: "ovthumbs.db" in the program's Theme folder (the file
// the theme thumbnails share) and one folder per template beside it, named by
// the template's serial number. Every operation opens its own connection and
// holds the process-wide lock from its first step to its return.
#pragma once

#include <string>
#include <vector>

#include "store/FileMoveStore.h"
#include "store/ITemplateDBInfo.h"

namespace pagefiles {
class CFileCopyGroup;
}

class CTemplateDBInfo : public ITemplateDBInfo, public CFileMoveStore {
 public:
  // The program folder's "Theme" folder.
  CTemplateDBInfo();
  // Another theme folder (tests, tools).
  explicit CTemplateDBInfo(std::wstring themeFolder);
  ~CTemplateDBInfo() override = default;

  int AddTemplate(TemplateRecord& record) override;
  int QueryTemplates(std::vector<TemplateRecord*>* out, int moment, int type, int serial,
                     const std::wstring& name = std::wstring()) override;
  int DeleteTemplate(const TemplateRecord& record) override;
  int UpdateTemplateBackground(TemplateRecord& record) override;
  int SaveTextObjects(const std::vector<CTextObj>& objects, int serial) override;
  int LoadTextObjects(std::vector<CTextObj>* out, int serial) override;
  int SavePhotoObjects(std::vector<CPhotoObj>& objects, int serial) override;
  int LoadPhotoObjects(std::vector<CPhotoObj>* out, int serial) override;
  int LoadTemplateTypes(std::vector<TemplateTypeItem>* out) override;
  int AddTemplateType(const std::vector<TemplateTypeItem>& items) override;

  // The theme folder, ending with a separator.
  const std::wstring& GetFolder() const { return m_strFolder; }
  // The folder of template n (no trailing separator).
  std::wstring TemplateFolder(int serial) const;

  static const wchar_t* const kCreateTemplateIndexTable;
  static const wchar_t* const kCreateTemplateTextObjectTable;
  static const wchar_t* const kCreateTemplatePhotoObjectTable;
  static const wchar_t* const kCreateTemplateTypeTable;

 private:
  const std::wstring& FilesRoot() const override { return m_strFolder; }
  int Open();
  // Puts prefix + n + the source's extension in the template's folder (the
  // copy joins the group) and returns the name; the prefix alone for an
  // empty source.
  std::wstring PlanPicture(const wchar_t* prefix, int serial, const std::wstring& source,
                           pagefiles::CFileCopyGroup& copies) const;

  std::wstring m_strFolder;
};
