// Light sets compared as the shaders that track them compare them: which fields of which
// entries count, and counts past the record.
#include "game/stage/StageLightSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Entry i's field f holds 10 * i + f, so entry 2's field 4 is 24. As f stops at 5, no field starts
// out as 99, and writing 99 in a case below is a real change.
SStageLightSet Set() {
    SStageLightSet s{};
    s.entryCount = 5;
    s.lightCount = 3;
    s.entryIndex = -1;
    for (std::uint16_t i = 0; i < SStageLightSet::kEntries; ++i)
        for (std::uint16_t f = 0; f < 6; ++f) s.entries[i].fields[f] = static_cast<std::uint16_t>(10 * i + f);
    return s;
}

TEST(StageLightSet, WhichFieldsOfWhichEntriesCount) {
    struct Case {
        const char* what;
        std::function<void(SStageLightSet&)> change;
        bool equal;
    };
    // With five entries and three lights, entries 1 and 2 stand for the first part, where field 4
    // counts and field 2 does not. Entries 3 and 4 stand for the second, where field 2 counts and
    // field 5 does not. Entry 5 is the first one past the count.
    const Case cases[] = {
        {"nothing", [](SStageLightSet&) {}, true},
        {"every entry's buffer index", [](SStageLightSet& s) { for (auto& e : s.entries) e.fields[0] += 7; }, true},
        {"the header value", [](SStageLightSet& s) { s.headerValue = 9; }, true},
        {"entry 0's field 1", [](SStageLightSet& s) { s.entries[0].fields[1] = 99; }, true},
        {"entry 0's field 3", [](SStageLightSet& s) { s.entries[0].fields[3] = 99; }, false},
        {"field 2 in the first part", [](SStageLightSet& s) { s.entries[2].fields[2] = 99; }, true},
        {"field 4 in the first part", [](SStageLightSet& s) { s.entries[1].fields[4] = 99; }, false},
        {"field 2 in the second part", [](SStageLightSet& s) { s.entries[4].fields[2] = 99; }, false},
        {"field 5 in the second part", [](SStageLightSet& s) { s.entries[3].fields[5] = 99; }, true},
        {"an entry past the count", [](SStageLightSet& s) { s.entries[5].fields[1] = 99; }, true},
        {"the entry count", [](SStageLightSet& s) { s.entryCount = 4; }, false},
        {"the light count", [](SStageLightSet& s) { s.lightCount = 2; }, false},
        {"the entry index", [](SStageLightSet& s) { s.entryIndex = 0; }, false},
    };
    for (const Case& c : cases) {
        // Both sets are built anew for each case, so a difference comes from that case's change
        // alone.
        const SStageLightSet a = Set();
        SStageLightSet b = Set();
        c.change(b);
        EXPECT_EQ(AreLightSetsEqual(a, b), c.equal) << c.what;
    }
}

TEST(StageLightSet, EmptySetsCompareTheHeaderAndEntryZerosFieldThree) {
    SStageLightSet a = Set(), b = Set();
    a.entryCount = b.entryCount = 0;
    a.lightCount = b.lightCount = 0;
    // With no entries counted, entry 1 is not looked at, but entry 0's field 3 is still compared
    // below.
    b.entries[1].fields[1] = 99;
    EXPECT_TRUE(AreLightSetsEqual(a, b));
    b.entries[0].fields[3] = 99;
    EXPECT_FALSE(AreLightSetsEqual(a, b));
}

TEST(StageLightSet, CountsPastTheRecordAreUnequal) {
    SStageLightSet a = Set(), b = Set();
    // The two sets are identical here, so the counts alone make the comparison fail.
    a.entryCount = b.entryCount = 17;
    EXPECT_FALSE(AreLightSetsEqual(a, b));
    // Starts again from valid counts, so that this time the light count of 40 is what fails, with
    // the entry count at 16.
    a = Set(), b = Set();
    a.lightCount = b.lightCount = 40;
    a.entryCount = b.entryCount = 16;
    EXPECT_FALSE(AreLightSetsEqual(a, b));
}

} // namespace
