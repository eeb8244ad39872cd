#pragma once
// The realm's name for the SQLite statement wrapper of base/ (base/Statement.h).
#include "base/Statement.h"

namespace realm {
using base::sqlite::IsUniqueViolation;
using base::sqlite::Statement;
}  // namespace realm
