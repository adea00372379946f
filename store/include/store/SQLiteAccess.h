// The SQLite access layer of the record store in one include.
#pragma once

#include "store/BaseDBInterface.h"
#include "store/SQLStatement.h"
