#include "engine/effect/draw/EffectDuplicator.h"

#include "engine/effect/draw/EffectCamera.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tools/fixtures/EffectDataWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fzgl {
namespace {

CEffectObject* Key(std::uintptr_t k) { return reinterpret_cast<CEffectObject*>(k); }

struct Duplicator {
    explicit Duplicator(std::uint32_t bytes) : d(CEffectDuplicator::Create(&heap.heap, bytes)) {}
    ~Duplicator() {
        if (d) d->Destroy();
    }
    effecttest::EffectHeap heap;
    CEffectDuplicator* d;
};

TEST(EffectDuplicator, OneBlockAndItsRoom) {
    EXPECT_EQ(CEffectDuplicator::RequiredBufferSize(2, 10, 6), 832u);
    effecttest::EffectHeap heap;
    EXPECT_EQ(CEffectDuplicator::Create(&heap.heap, 0), nullptr);
    const std::uint32_t before = heap.Used();
    {
        Duplicator one(1000);
        ASSERT_NE(one.d, nullptr);
        EXPECT_EQ(one.heap.Used(), 1u); // object and buffer in one block
        EXPECT_EQ(one.d->AddEntry(Key(1), 16, 1.0f), nullptr); // 1,024 + 24 > 1,000
        EXPECT_EQ(one.d->AddEntry(Key(1), 70000, 1.0f), nullptr); // past 16 bits
        S_EFFECT_DUPLICATOR_ENTRY* e = one.d->AddEntry(Key(1), 15, 2.0f); // 960 + 24 < 1,000
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(CEffectDuplicatorBase::GetCapacity(e), 15u);
        EXPECT_EQ(CEffectDuplicatorBase::GetInstanceCount(e), 0u);
        EXPECT_EQ(one.d->AddEntry(Key(2), 0, 1.0f), nullptr); // 984 + 24 > 1,000
        EXPECT_EQ(one.d->FindEntry(Key(1)), e);
        EXPECT_EQ(one.d->ClearEntries(), 1u);
        EXPECT_EQ(one.d->GetEntryCount(), 0u);
        EXPECT_NE(one.d->AddEntry(Key(1), 15, 2.0f), nullptr); // all the room is back
    }
    EXPECT_EQ(heap.Used(), before);
}

TEST(EffectDuplicator, RemovingClosesBothGaps) {
    Duplicator rig(4096);
    CEffectDuplicator* d = rig.d;
    S_EFFECT_DUPLICATOR_ENTRY* a = d->AddEntry(Key(1), 2, 1.0f);
    std::uint8_t* aStart = a->instances;
    d->AddEntry(Key(2), 3, 1.0f);
    S_EFFECT_DUPLICATOR_ENTRY* c = d->AddEntry(Key(3), 2, 1.0f);
    // Entry 0 is the newest; the newest's matrices are marked.
    c->count = 1;
    CEffectDuplicatorBase::GetInstanceMatrix(c, 0)->m[0][0] = 7.0f;
    EXPECT_EQ(d->RemoveEntryAt(3), nullptr);
    // Removing the middle one moves the newest down by its block and keeps its matrix.
    std::uint8_t* free = d->RemoveEntryAt(1);
    ASSERT_EQ(d->GetEntryCount(), 2u);
    EXPECT_EQ(d->GetEntry(0)->key, Key(3));
    EXPECT_EQ(d->GetEntry(0)->instances, aStart + 2 * 64);
    EXPECT_EQ(CEffectDuplicatorBase::GetInstanceMatrix(d->GetEntry(0), 0)->m[0][0], 7.0f);
    EXPECT_EQ(free, aStart + 4 * 64);
    EXPECT_EQ(d->GetEntry(1)->key, Key(1));
    // The newest removed: nothing moves, the free start is its first matrix.
    EXPECT_EQ(d->RemoveEntryAt(0), aStart + 2 * 64);
    // Every entry of a key goes, also two in a row.
    d->AddEntry(Key(5), 1, 1.0f);
    d->AddEntry(Key(5), 1, 1.0f);
    d->AddEntry(Key(6), 1, 1.0f);
    d->RemoveEntry(Key(5));
    ASSERT_EQ(d->GetEntryCount(), 2u);
    EXPECT_EQ(d->GetEntry(0)->key, Key(6));
    EXPECT_EQ(d->GetEntry(1)->key, Key(1));
}

TEST(EffectDuplicator, VisibleListNearToFarAndBounded) {
    Duplicator rig(24 * 4 + 24);
    CEffectDuplicator* d = rig.d;
    S_EFFECT_DUPLICATOR_ENTRY* e = d->AddEntry(Key(1), 0, 1.0f);
    Matrix44 m[4];
    EXPECT_TRUE(d->InsertVisible(e, 0.5f, &m[0]));
    EXPECT_TRUE(d->InsertVisible(e, 0.2f, &m[1]));
    EXPECT_TRUE(d->InsertVisible(e, 0.5f, &m[2])); // after the first at the same depth
    EXPECT_TRUE(d->InsertVisible(e, 0.1f, &m[3]));
    EXPECT_FALSE(d->InsertVisible(e, 0.3f, &m[0])); // would reach the entries
    EXPECT_EQ(d->GetVisibleCount(), 4u);
}

// The opacity rides in element [1][3] scaled by 2^-112: 0 and below are never drawn.
TEST(EffectDuplicator, DrawCullsByOpacityAndView) {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    effecttest::PlayedEffect effect(fixtures::WriteEffectData(desc));
    Duplicator rig(4096);
    CEffectDuplicator* d = rig.d;
    CEffectCamera camera;
    Matrix44Identity(&camera.m_depthViewProjection);
    Matrix44Identity(&camera.m_depthProjection);
    ASSERT_NE(effect.object, nullptr);
    ASSERT_NE(effect.object->GetContainerCount(), 0u);
    S_EFFECT_DUPLICATOR_ENTRY* e = d->AddEntry(effect.object, 4, 0.1f);
    const float opacity[4] = {0.0f, -1.0f, 0.5f, 1.0f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        Matrix44* m = CEffectDuplicatorBase::GetInstanceMatrix(e, i);
        Matrix44Identity(m);
        m->m[1][3] = std::ldexp(opacity[i], -112);
        m->m[3][0] = i == 3 ? 50.0f : 0.0f; // the last far out of the view
    }
    e->count = 4;
    d->Draw(nullptr, &camera);
    EXPECT_EQ(d->GetVisibleCount(), 1u); // only the half-opaque one in view
    const std::uint32_t blocks = rig.heap.Used();
    d->Draw(nullptr, &camera);
    EXPECT_EQ(rig.heap.Used(), blocks); // drawing allocates nothing
}

} // namespace
} // namespace fzgl
