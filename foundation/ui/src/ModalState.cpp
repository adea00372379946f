/*
 * Counts the CScope objects alive, so nested scopes add up.
 */
#include "foundation/ModalState.h"

int CModalState::s_nDepth = 0;

int CModalState::Depth() { return s_nDepth; }

CModalState::CScope::CScope() { ++s_nDepth; }

CModalState::CScope::~CScope() {
  if (s_nDepth > 0) --s_nDepth;
}
