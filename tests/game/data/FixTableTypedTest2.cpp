// Slice 2 of the fixed tables (FixTableTypedTest.h).
#include "FixTableTypedTest.h"

namespace fixtabletest {
using Slice2 = Slice<1, 4>::type;
INSTANTIATE_TYPED_TEST_SUITE_P(Tables2, FixTable, Slice2);
} // namespace fixtabletest
