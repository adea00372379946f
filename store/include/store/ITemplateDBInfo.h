// The template store's interface: ready-made pages (text and photo objects,
// background, effect picture) and their categories, kept in the program's
// theme folder and shared by every person. The current person's template
// holder owns the one object.
#pragma once

#include <string>
#include <vector>

#include "store/TemplateRecord.h"

class CTextObj;
class CPhotoObj;

class ITemplateDBInfo {
 public:
  virtual ~ITemplateDBInfo() = default;

  // Copies the background and the effect picture into the template's folder
  // as "Bgk_<n>" and "Effect_<n>" with their own extensions (the record's two
  // paths become those names; an empty path becomes the prefix alone) and
  // inserts the row. 0, or −1.
  virtual int AddTemplate(TemplateRecord& record) = 0;
  // Appends a new record (the caller frees each with DeleteTemplateRecord)
  // for every row that passes the filters given: offered at the moment
  // (PreTime <= moment <= EndTime), of the type, of exactly that name, of the
  // serial number. The two picture paths come back full. 0, also for no rows;
  // −1 no file, no table or a failed query.
  virtual int QueryTemplates(std::vector<TemplateRecord*>* out, int moment, int type, int serial,
                             const std::wstring& name = std::wstring()) = 0;
  // Deletes the template's rows and its folder. 0 when the index row went,
  // −1 otherwise (the folder then stays).
  virtual int DeleteTemplate(const TemplateRecord& record) = 0;
  // Copies the new background as in AddTemplate and stores its name. 1 done;
  // 0 serial number 0 or a failed update; −1 no file or no table.
  virtual int UpdateTemplateBackground(TemplateRecord& record) = 0;
  // Replaces the template's text rows. 0, or −1 (the old rows then stay).
  virtual int SaveTextObjects(const std::vector<CTextObj>& objects, int serial) = 0;
  // Appends the template's text objects. 0; −1 serial number 0, no file, no
  // table or a failed query.
  virtual int LoadTextObjects(std::vector<CTextObj>* out, int serial) = 0;
  // Copies each picture and frame (with its mask) into the template's folder
  // as n + i and n + i + 100 with their own extensions, the objects' paths
  // becoming those names, and replaces the template's photo rows. 0; −1 for
  // an empty list or a failure (the old rows and files then stay).
  virtual int SavePhotoObjects(std::vector<CPhotoObj>& objects, int serial) = 0;
  // Appends the template's photo objects with full paths. 0; −1 as
  // LoadTextObjects.
  virtual int LoadPhotoObjects(std::vector<CPhotoObj>* out, int serial) = 0;
  // Appends every category in stored order. 0; −1 no file, no table or a
  // failed query.
  virtual int LoadTemplateTypes(std::vector<TemplateTypeItem>* out) = 0;
  // Adds one row per item (a number given twice makes two rows). 0; −1 for an
  // empty list or a failure (then no row is added).
  virtual int AddTemplateType(const std::vector<TemplateTypeItem>& items) = 0;
};
