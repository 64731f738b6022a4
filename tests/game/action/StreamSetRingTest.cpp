// The ring of vertex-stream sets: the write set mapped whole or not at all, the refusals,
// and the turn of the indices on unmapping.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/VertexStream.h"
#include "game/action/model/StreamSetRing.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamSetRing, TheWriteSetIsMappedWholeOrNotAtAllAndThenBecomesTheReadSet) {
    fixtures::NullGraphics device{8ull << 20};
    fzgl::CDX11VertexStream* a = device.gfx->CreateVertexStream(nullptr, 64, 1);
    fzgl::CDX11VertexStream* b = device.gfx->CreateVertexStream(nullptr, 64, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SStreamSetRing ring;
    ring.lastIndex = 1;
    ring.sets[0].streams[0] = a;
    ring.sets[0].streams[2] = b;
    EXPECT_FALSE(LockStreamSet(&ring)) << "disabled";
    ring.enabled = true;
    ring.busy = true;
    EXPECT_FALSE(LockStreamSet(&ring)) << "busy";
    ring.busy = false;
    // A stream that cannot be mapped (locked elsewhere) leaves the whole set unmapped.
    void* held = nullptr;
    b->LockAll(&held, 1);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(LockStreamSet(&ring));
    EXPECT_FALSE(ring.locked);
    EXPECT_EQ(ring.sets[0].mapped[0], nullptr);
    EXPECT_EQ(a->m_lock.size, 0u) << "the first stream was given back";
    b->Unlock();
    ASSERT_TRUE(LockStreamSet(&ring));
    EXPECT_NE(ring.sets[0].mapped[0], nullptr);
    EXPECT_EQ(ring.sets[0].mapped[1], nullptr) << "no stream there";
    EXPECT_NE(ring.sets[0].mapped[2], nullptr);
    EXPECT_FALSE(LockStreamSet(&ring)) << "locked already";
    UnlockStreamSet(&ring);
    EXPECT_FALSE(ring.locked);
    EXPECT_EQ(ring.sets[0].mapped[0], nullptr);
    EXPECT_EQ(ring.readIndex, 0u);
    EXPECT_EQ(ring.writeIndex, 1u);
    // Set 1 holds no stream: it maps trivially, and the index comes back to 0 after it.
    ASSERT_TRUE(LockStreamSet(&ring));
    UnlockStreamSet(&ring);
    EXPECT_EQ(ring.readIndex, 1u);
    EXPECT_EQ(ring.writeIndex, 0u);
    fzgl::ReleaseRefLocked(a);
    fzgl::ReleaseRefLocked(b);
}

} // namespace
