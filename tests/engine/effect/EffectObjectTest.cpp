/*
 * Checks the life of an effect object: building it from data, cloning it, failing for lack of
 * memory, and linking it into a list. Most tests load an object from written bytes into a heap of
 * their own, act on it, release every reference and expect the heap to be empty. Probe records
 * inside the particle blocks add up the step times they receive, which shows whether two objects
 * share state. A build or clone hands its caller one reference.
 */
#include "tests/engine/effect/EffectTestRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;
using namespace effecttest;
namespace pb = particleblock;

// A resource whose destruction is seen.
struct WatchedResource final : CResource {
    // The resource lives on the test's stack, so this notes the call and frees nothing.
    void Destroy() override { destroyed = true; }
    bool destroyed = false;
};

fixtures::EffectDataDesc Playable() {
    fixtures::EffectDataDesc desc;
    desc.effectFlags = 0x0035; // bits 0-3: 5
    desc.containers.push_back(fixtures::MakeEffectContainer(2, {0.0f, 0.25f, 3.0f, 1}));
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    for (auto& c : desc.containers)
        for (auto& child : c.children) {
            child.block.fadeMode = 1;
            child.block.fadeDuration = 1.0f;
            child.block.items[kElementTable] = {ProbeItem()};
            // A mark in the stored header, which the clone test looks for in the copied child.
            child.header[3] = 0xAB;
        }
    return desc;
}

TEST(EffectObject, BuildsFromDataThatMayGoFirst) {
    ProbeFamilyScope probes(kElementTable);
    EffectHeap heap;
    CEffectData* data = LoadEffectData(fixtures::WriteEffectData(Playable()), &heap.heap);
    ASSERT_NE(data, nullptr);
    CEffectObject* object = CEffectObject::CreateFromData(data, &heap.heap, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_refCount, 1u);
    EXPECT_EQ(object->GetContainerCount(), 2u);
    EXPECT_EQ(object->m_flags & 0xFFFFu, 5u);
    EXPECT_EQ(object->Container(0).m_childCount, 2u);
    EXPECT_EQ(object->Container(0).m_endTime, 3.0f);
    EXPECT_EQ(object->GetElementKind(0, 1, 0), 0);
    // Kind 0 is a real kind, so a missing element answers -1. The three calls go one past the
    // elements, the children and the containers in turn.
    EXPECT_EQ(object->GetElementKind(0, 1, 1), -1);
    EXPECT_EQ(object->GetElementKind(0, 2, 0), -1);
    EXPECT_EQ(object->GetElementKind(2, 0, 0), -1);
    // Each block is the object's own, its owner this effect, inits run once.
    CParticleEffect* effect = ParticleChild(object, 0, 0);
    EXPECT_EQ(EffectU64(effect->m_block + pb::kOwner), reinterpret_cast<std::uintptr_t>(effect));
    EXPECT_EQ(EffectU32(effect->m_block + pb::kStateWord), 1u);
    EXPECT_EQ(EffectU32(ProbeRecord(object, 0, 0, kElementTable, 0) + probe::kInits), 1u);
    // The data goes before the first step, so the steps below would touch freed memory if the
    // object still pointed into the image.
    data->Destroy();
    for (int i = 0; i < 8; ++i) object->Container(0).Step(0.5f);
    // Eight steps of 0.5 make 4.0. The first one already passes the 0.25 delay and counts in full,
    // and the steps beyond the end time of 3.0 still reach the children.
    EXPECT_EQ(EffectF32(ProbeRecord(object, 0, 1, kElementTable, 0) + probe::kStepSum), 4.0f);
    ReleaseEffectRef(object);
    EXPECT_EQ(heap.Used(), 0u);
}

TEST(EffectObject, CloneKeepsFlagsResourceAndClockWithAnEmptyQueue) {
    ProbeFamilyScope probes(kElementTable);
    EffectHeap heap;
    CEffectObject* source = LoadEffectObject(fixtures::WriteEffectData(Playable()), &heap.heap);
    ASSERT_NE(source, nullptr);
    WatchedResource resource;
    // This reference is the test's own. The source and the clone add one each, which makes 3, and
    // releasing both brings it back to 1 without a call to Destroy.
    resource.m_refCount = 1;
    source->SetSharedResource(&resource);
    source->SetFlag4(true);
    // Brings the clock past the 0.25 delay, so the clone has a running clock, a started flag and a
    // nonzero step sum to take over.
    source->Container(0).Step(0.5f);
    source->PushStep(0.5f);
    source->CommitSteps();
    source->Container(0).GetChild(1)->m_state.flags = 0x31;
    CEffectObject* clone = CEffectObject::Clone(*source, &heap.heap, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_flags, source->m_flags);
    EXPECT_TRUE(source->HasCommittedSteps());
    EXPECT_FALSE(clone->HasCommittedSteps());
    EXPECT_EQ(clone->m_resource, &resource);
    EXPECT_EQ(resource.m_refCount, 3u);
    EXPECT_EQ(clone->Container(0).m_time, 0.5f);
    EXPECT_EQ(clone->Container(0).m_flags & 2u, 2u);
    EXPECT_FALSE(clone->HasCommittedSteps());
    clone->ConsumeSteps();
    EXPECT_EQ(clone->GetStepCount(), 0u);
    CParticleEffect* copied = ParticleChild(clone, 0, 1);
    CParticleEffect* original = ParticleChild(source, 0, 1);
    EXPECT_EQ(copied->m_state.flags, 0x31u);
    EXPECT_EQ(copied->m_header[3], 0xAB);
    EXPECT_EQ(copied->m_gpuParticleCount, -3);
    EXPECT_NE(copied->m_block, original->m_block);
    // The owner word holds an address, so it has to name the copy; a plain copy of the block would
    // still name the original.
    EXPECT_EQ(EffectU64(copied->m_block + pb::kOwner), reinterpret_cast<std::uintptr_t>(copied));
    // The copy runs on its own: its records are its own.
    clone->Container(0).Step(1.0f);
    // The copy starts from the 0.5 it took over and adds 1.0, while the source stays at 0.5.
    EXPECT_EQ(EffectF32(ProbeRecord(clone, 0, 1, kElementTable, 0) + probe::kStepSum), 1.5f);
    EXPECT_EQ(EffectF32(ProbeRecord(source, 0, 1, kElementTable, 0) + probe::kStepSum), 0.5f);
    ReleaseEffectRef(source);
    EXPECT_FALSE(resource.destroyed);
    ReleaseEffectRef(clone);
    EXPECT_EQ(resource.m_refCount, 1u);
    EXPECT_EQ(heap.Used(), 0u);
}

TEST(EffectObject, AFailingBuildLeavesNothing) {
    ProbeFamilyScope probes(kElementTable);
    const fixtures::Bytes bytes = fixtures::WriteEffectData(Playable());
    // Every heap size up to one that fits: each failure point gives null and no leak.
    for (std::size_t size = 1024; size < 16384; size += 512) {
        EffectHeap heap(size);
        CEffectObject* object = LoadEffectObject(bytes, &heap.heap);
        // A size may or may not be enough, and both outcomes are accepted here. What counts is
        // that the heap is empty afterwards.
        if (object) ReleaseEffectRef(object);
        EXPECT_EQ(heap.Used(), 0u) << size;
    }
}

TEST(EffectObject, ListLinksAndVisibility) {
    EffectHeap heap;
    const fixtures::Bytes bytes = fixtures::WriteEffectData({0x30303235u, 0, {fixtures::MakeEffectContainer(0)}});
    CEffectObject* a = LoadEffectObject(bytes, &heap.heap);
    CEffectObject* b = LoadEffectObject(bytes, &heap.heap);
    CEffectObject* c = LoadEffectObject(bytes, &heap.heap);
    ASSERT_TRUE(a && b && c);
    a->LinkAfter(c);
    // LinkAfter puts its argument directly behind the object it is called on. With c already
    // behind a, linking b gives a, b, c and not a, c, b.
    a->LinkAfter(b);
    EXPECT_EQ(a->m_next, b);
    EXPECT_EQ(b->m_next, c);
    EXPECT_EQ(c->m_prev, b);
    ReleaseEffectRef(b); // unlinks itself
    EXPECT_EQ(a->m_next, c);
    EXPECT_EQ(c->m_prev, a);
    a->SetVisible(false);
    EXPECT_EQ(a->Container(0).m_drawMask, 0u);
    a->SetVisible(true);
    EXPECT_EQ(a->Container(0).m_drawMask, 3u);
    ReleaseEffectRef(a);
    ReleaseEffectRef(c);
    EXPECT_EQ(heap.Used(), 0u);
}

} // namespace
