// Private to the store: the loops that read and write object rows.
#pragma once

#include <string>
#include <vector>

#include "QueryStep.h"
#include "store/ObjectRows.h"

namespace objectrows {

// Runs a select and appends what read makes of each row to rows; false when
// the statement cannot be made or a step fails (rows may then hold a part).
template <typename Row, typename Read>
bool ReadRows(CDBHandle* handle, const std::wstring& sql, std::vector<Row>* rows, Read read) {
  CStatementGuard query(CreateStatement16(handle, sql));
  if (!query) return false;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) return true;
    if (step == QueryStep::kFailed) return false;
    rows->push_back(read(query.Get()));
  }
}

// Appends the first column of every row of a select, as text, to out; false
// (out unchanged) when the statement cannot be made or a step fails.
inline bool ReadTexts(CDBHandle* handle, const std::wstring& sql, std::vector<std::wstring>* out) {
  std::vector<std::wstring> texts;
  if (!ReadRows(handle, sql, &texts, [](CSQLStatement* row) { return GetColumnText16(row, 0); })) return false;
  if (out) out->insert(out->end(), texts.begin(), texts.end());
  return true;
}

// Prepares an insert and hands it to write once per item, in order; write
// binds the item and runs the statement. Stops at the first failure and
// answers false then, or when the statement cannot be made. The statement is
// gone by the time this returns.
template <typename Items, typename Write>
bool WriteRows(CDBHandle* handle, const std::wstring& sql, Items& items, Write write) {
  CStatementGuard insert(CreateStatement16(handle, sql));
  bool ok = static_cast<bool>(insert);
  for (size_t i = 0; ok && i < items.size(); ++i) ok = write(insert.Get(), items[i]);
  return ok;
}

}  // namespace objectrows
