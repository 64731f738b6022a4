// Slice 1 of the fixed tables (FixTableTypedTest.h).
#include "FixTableTypedTest.h"

namespace fixtabletest {
using Slice1 = Slice<0, 4>::type;
INSTANTIATE_TYPED_TEST_SUITE_P(Tables1, FixTable, Slice1);
} // namespace fixtabletest
