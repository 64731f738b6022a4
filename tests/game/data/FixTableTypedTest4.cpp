// Slice 4 of the fixed tables (FixTableTypedTest.h).
#include "FixTableTypedTest.h"

namespace fixtabletest {
using Slice4 = Slice<3, 4>::type;
INSTANTIATE_TYPED_TEST_SUITE_P(Tables4, FixTable, Slice4);
} // namespace fixtabletest
