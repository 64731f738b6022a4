/*
 * Checks SetRefCountedPointer on an object with its own AddRef and Release and on one derived from
 * fzgl::CResource. Both only count their destruction, so the test can still inspect them on the
 * stack.
 */
#include "game/action/model/RefCountedPointer.h"

#include <gtest/gtest.h>

namespace {

struct CountedThing {
    void AddRef() { ++count; }
    void Release() {
        if (--count == 0) ++destroyed;
    }
    int count = 0;
    int destroyed = 0;
};

class LockedThing final : public fzgl::CResource {
public:
    void Destroy() override { ++destroyed; }
    int destroyed = 0;
};

} // namespace

// Both kinds of counting: store one, another, the same again, then nothing.
TEST(RefCountedPointer, TheNewObjectGainsOneTheOldLosesOneAndTheLastReferenceDestroys) {
    CountedThing a, b;
    a.count = b.count = 1; // each held elsewhere too
    CountedThing* slot = nullptr;
    SetRefCountedPointer(slot, &a);
    EXPECT_EQ(a.count, 2);
    SetRefCountedPointer(slot, &b);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 2);
    SetRefCountedPointer(slot, &b);
    EXPECT_EQ(b.count, 2) << "storing the slot's own object keeps its count";
    EXPECT_EQ(b.destroyed, 0);
    // Lowers the count from 2 to 1 by hand, leaving the slot as the last holder.
    b.count = 1; // the other holder let go
    // The cast gives the null a pointer type for the call.
    SetRefCountedPointer(slot, static_cast<CountedThing*>(nullptr));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(b.destroyed, 1);
    EXPECT_EQ(a.destroyed, 0);

    LockedThing c, d;
    LockedThing* resource = nullptr;
    SetRefCountedPointer(resource, &c);
    // Nobody else holds this one, so storing it gives 1, where the first object above went from 1
    // to 2.
    EXPECT_EQ(c.m_refCount, 1u);
    SetRefCountedPointer(resource, &c);
    EXPECT_EQ(c.m_refCount, 1u);
    EXPECT_EQ(c.destroyed, 0);
    SetRefCountedPointer(resource, &d);
    EXPECT_EQ(c.destroyed, 1) << "its only reference was the slot's";
    EXPECT_EQ(d.m_refCount, 1u);
    SetRefCountedPointer(resource, static_cast<LockedThing*>(nullptr));
    EXPECT_EQ(d.destroyed, 1);
}
