// Private to the store: one step of a query that tells a finished query from
// a failed one (a locked or damaged file), which FetchRow folds together.
#pragma once

#include <sqlite3.h>

#include "store/SQLStatement.h"

enum class QueryStep { kRow, kDone, kFailed };

inline QueryStep StepQuery(CSQLStatement* statement) {
  if (!statement) return QueryStep::kFailed;
  const int rc = sqlite3_step(statement->stmt_);
  if (rc == SQLITE_ROW) return QueryStep::kRow;
  if (rc == SQLITE_DONE) {
    sqlite3_reset(statement->stmt_);
    return QueryStep::kDone;
  }
  return QueryStep::kFailed;
}
