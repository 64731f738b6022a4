#pragma once
// Helpers shared by the table tests: the stored-record builders of the fixtures, and a
// system heap for singletons.
#include "tools/fixtures/StoredRecords.h"

namespace tabletest {

using Bytes = fixtures::Bytes;
using fixtures::Append;
using fixtures::FindIdField;
using fixtures::IdField;
using fixtures::ReadInto;
using fixtures::ReadRecord;
using fixtures::Snapshot;
using fixtures::StoredWithId;
using fixtures::WriteRecord;

// Lays a small system heap over a private block once per test program.
void EnsureSystemHeap();

} // namespace tabletest
