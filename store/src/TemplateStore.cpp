/*
 * Owns the template database object, which is null when its allocation fails.
 */
#include "store/TemplateStore.h"

#include <new>

#include "store/TemplateDBInfo.h"

CTemplateStore::CTemplateStore() : m_pTemplateDB(new (std::nothrow) CTemplateDBInfo) {}

CTemplateStore::~CTemplateStore() {
  delete m_pTemplateDB;
  m_pTemplateDB = nullptr;
}
