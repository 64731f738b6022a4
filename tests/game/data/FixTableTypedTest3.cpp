// Slice 3 of the fixed tables (FixTableTypedTest.h).
#include "FixTableTypedTest.h"

namespace fixtabletest {
using Slice3 = Slice<2, 4>::type;
INSTANTIATE_TYPED_TEST_SUITE_P(Tables3, FixTable, Slice3);
} // namespace fixtabletest
