/*
 * Runs particle elements of several kinds through their life on byte images: load check, resource
 * creation, spawning, per-frame updates, reset and release. Particles live in a chain of pool
 * blocks that come from the heap or from a memory region, and many tests watch that chain grow,
 * shrink and sort. An update ages particles, advances patterns, runs operators and removes the
 * dead, and the tests read the results at fixed offsets in the particle. Resources have to exist
 * or a memory source has to be attached before a spawn, and the element is released before its rig
 * goes. The load check tests change a valid element in one place and expect it to be refused.
 */
#include "engine/effect/element/ParticleElement.h"

#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/emit/EffectRandom.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/element/ElementTestRig.h"
#include "tools/fixtures/EffectValueWriter.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace fzgl {
namespace {

using elementtest::ElementImage;
using elementtest::MakeElement;

// Particle size in bytes for the sprite tests. Life is at 104 and age at 108, so the bytes from
// 112 on are free for the attributes the tests add.
constexpr std::uint32_t kSize = 128;

// Owns the heap and a region of 65,536 bytes cut from it. The region needs the heap, so the heap
// is declared first. Elements have to give their blocks back before the rig is destroyed.
struct PoolRig {
    effecttest::EffectHeap heap;
    SBlockHeader* source = CreateLockedRegion(&heap.heap, 1u << 16);
    ~PoolRig() { ReleaseRegion(source); }

    static void Configure(ElementImage& image, std::uint32_t flags, std::uint32_t capacity, std::uint32_t count) {
        SetEffectU32(image.Element() + element::kFlags, flags);
        SetEffectU32(image.Element() + element::kBlockCapacity, capacity);
        SetEffectU32(image.Element() + element::kBlockCount, count);
    }
    // Null detaches the source again, which the growth test uses to see where a block comes from.
    void Attach(ElementImage& image, SBlockHeader* memory) {
        SetElementPointer(image.Element(), element::kMemorySource, memory);
    }
};

// Walks the chain from its first block; an element without a pool counts 0.
std::uint32_t BlockCount(std::uint8_t* element) {
    std::uint32_t n = 0;
    for (SPoolBlock* b = ElementFirstBlock(element); b; b = b->next) ++n;
    return n;
}

// Clears bit 2 of the state, so 7 becomes 3. The particle keeps its slot, and its block's live
// count stays as it was until the next UpdateElement takes it out.
void KillParticle(std::uint8_t* particle) { ParticleLinks(particle)->state &= static_cast<std::uint16_t>(~4u); }

// With kFlagNoPool the first block is made at the first allocation, not by createResources.
TEST(ParticleElement, ResourcesAndFirstUse) {
    PoolRig rig;
    auto image = MakeElement(0, kSize, {}, {});
    std::uint8_t* e = image.Element();
    PoolRig::Configure(image, element::kFlagNoPool, 10, 2);
    EXPECT_EQ(ParticleElementOpTable[0].createResources(e, &rig.heap.heap), 1);
    EXPECT_EQ(ElementFirstBlock(e), nullptr);
    EXPECT_EQ(AllocateParticle(e), nullptr); // no memory source yet
    rig.Attach(image, rig.source);
    std::uint8_t* p = AllocateParticle(e);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ElementFirstBlock(e)->capacity, 20u); // exactly block count x capacity
    EXPECT_EQ(ParticleLinks(p)->state, 7u);
    ReleaseElementResources(e, &rig.heap.heap);
    EXPECT_EQ(ElementFirstBlock(e), nullptr);
    // The region is whole again, so release returned the block to its source and not to the heap.
    EXPECT_EQ(rig.source->freeBytes, 1u << 16);

    // Without the flag the pool is one pinned block made for all particles at once.
    auto pinned = MakeElement(0, kSize, {}, {});
    PoolRig::Configure(pinned, 0, 10, 2);
    EXPECT_EQ(ParticleElementOpTable[0].createResources(pinned.Element(), &rig.heap.heap), 1);
    SPoolBlock* block = ElementFirstBlock(pinned.Element());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->block.flags, 7u);
    EXPECT_EQ(block->capacity, 20u);
    const std::uint32_t used = rig.heap.Used();
    ReleaseElementResources(pinned.Element(), &rig.heap.heap);
    // The pinned pool was a single heap allocation, so releasing it lowers the count by exactly
    // one.
    EXPECT_EQ(rig.heap.Used(), used - 1);
}

// Both flags let a full pool add a block. They differ in where it comes from, which is tested by
// taking the source away at the moment of growth.
TEST(ParticleElement, GrowthAppendsOneBlockAndTheShrinkRuleTakesItBack) {
    struct Case {
        std::uint32_t flag;
        bool growsWithoutSource; // 0x80 grows from the first block's own region
    } const cases[] = {{element::kFlagGrowFromSource, false}, {element::kFlagGrowFromOwner, true}};
    for (const Case& c : cases) {
        PoolRig rig;
        auto image = MakeElement(0, kSize, {}, {});
        std::uint8_t* e = image.Element();
        PoolRig::Configure(image, c.flag | element::kFlagPlaying, 7, 1); // 7 x 128 + 48 fills 1,024
        rig.Attach(image, rig.source);
        std::uint8_t* particles[8] = {};
        // Fills the first block to its last slot, so the eighth allocation is the one that has to
        // grow.
        for (int k = 0; k < 7; ++k) particles[k] = AllocateParticle(e);
        ASSERT_EQ(BlockCount(e), 1u);
        EXPECT_EQ(ElementFirstBlock(e)->capacity, 7u);
        rig.Attach(image, nullptr);
        particles[7] = AllocateParticle(e);
        EXPECT_EQ(particles[7] != nullptr, c.growsWithoutSource) << c.flag;
        rig.Attach(image, rig.source);
        // The element that grows from its source failed above and succeeds now, which shows that a
        // failed growth does no lasting harm to the pool.
        if (!particles[7]) particles[7] = AllocateParticle(e);
        ASSERT_NE(particles[7], nullptr);
        ASSERT_EQ(BlockCount(e), 2u) << c.flag;

        // A frame that leaves the grown block empty and the first one mostly free.
        for (int k = 1; k < 8; ++k) KillParticle(particles[k]);
        // A step of 0 ages nothing; the call is made for its removal of dead particles and the
        // shrinking that follows.
        UpdateElement(e, 0.0f, false);
        EXPECT_EQ(BlockCount(e), 1u) << c.flag;
        EXPECT_EQ(ElementFirstBlock(e)->live, 1u);
        // The last particle gone, the only block goes too.
        KillParticle(particles[0]);
        UpdateElement(e, 0.0f, false);
        EXPECT_EQ(ElementFirstBlock(e), nullptr);
        EXPECT_EQ(rig.source->freeBytes, 1u << 16);
        EXPECT_TRUE(CheckBlockTree(rig.source));
    }
}

TEST(ParticleElement, ResetKeepsPinnedBlocksAndKillOrphansFollowsParents) {
    PoolRig rig;
    // Attribute 27 at byte 112 is the link to the parent particle.
    auto image = MakeElement(0, kSize, {{27, 112}}, {{4, 0}});
    std::uint8_t* e = image.Element();
    PoolRig::Configure(image, element::kFlagGrowFromSource, 2, 1);
    rig.Attach(image, rig.source);
    ASSERT_EQ(ParticleElementOpTable[0].createResources(e, &rig.heap.heap), 1);
    std::uint8_t living[80] = {}, dead[80] = {};
    // Two parents made by hand: the state is at byte 4 and the reference count at byte 8. State 1
    // counts as living here and state 2 as dead.
    SetEffectU16(living + 4, 1);
    SetEffectU32(living + 8, 1);
    SetEffectU16(dead + 4, 2);
    SetEffectU32(dead + 8, 1);
    ASSERT_NE(SpawnParticle(e, nullptr, nullptr, nullptr, living, 0.0f), nullptr);
    ASSERT_NE(SpawnParticle(e, nullptr, nullptr, nullptr, dead, 0.0f), nullptr);
    ASSERT_NE(SpawnParticle(e, nullptr, nullptr, nullptr, dead, 0.0f), nullptr); // grows
    EXPECT_EQ(BlockCount(e), 2u);
    // Each child holds a reference to its parent: 1 to begin with and two spawns make 3. Killing
    // the orphans has to give both back.
    EXPECT_EQ(EffectU32(dead + 8), 3u);
    ParticleElementOpTable[0].killOrphans(e, 0);
    EXPECT_EQ(CountLiveParticles(e), 1u);
    EXPECT_EQ(EffectU32(dead + 8), 1u);
    EXPECT_EQ(EffectU32(living + 8), 2u);

    // A reset drops the grown block but keeps the pinned one, emptied, and arms the element again.
    ResetElement(e);
    EXPECT_EQ(BlockCount(e), 1u);
    EXPECT_EQ(ElementFirstBlock(e)->block.flags, 7u);
    EXPECT_EQ(ElementFirstBlock(e)->live, 0u);
    EXPECT_NE(ElementFlags(e) & element::kFlagArmed, 0u);
    ReleaseElementResources(e, &rig.heap.heap);
}

TEST(ParticleElement, IndexAttributeIsThePermutedSlotNumber) {
    PoolRig rig;
    auto image = MakeElement(0, kSize, {{57, 120}}, {});
    std::uint8_t* e = image.Element();
    // One block of 300 slots, so that slot numbers can pass 255 without a second block.
    PoolRig::Configure(image, 0, 300, 1);
    ASSERT_EQ(ParticleElementOpTable[0].createResources(e, &rig.heap.heap), 1);
    std::uint8_t* p = nullptr;
    for (int k = 0; k < 258; ++k) {
        p = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
        ASSERT_NE(p, nullptr);
        if (k < 3) {
            EXPECT_EQ(EffectU32(p + 120), NoisePermutation[k]);
        }
    }
    // The table is read modulo 256: 257 - 256 = 1, so slot 257 repeats the number of slot 1.
    EXPECT_EQ(EffectU32(p + 120), NoisePermutation[1]); // slot 257
    ReleaseElementResources(e, &rig.heap.heap);
}

// A stepped pattern of three frames, two updates a frame, appended to the image and
// linked from `field`.
void AppendSteppedPattern(std::vector<std::uint8_t>& bytes, std::uint32_t field) {
    // The pattern is a 16-byte header followed by 16 bytes for each frame. The first float of the
    // frames is 1, 2 and 3, so the rectangle a particle shows tells which frame it is on.
    const std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
    // May move the bytes, so an element pointer taken before the call must be fetched again.
    bytes.resize(at + 16 + 3 * 16, 0);
    SetEffectU32(bytes.data() + at, 3);
    SetEffectF32(bytes.data() + at + 8, 2.0f);
    SetEffectU32(bytes.data() + at + 12, 3);
    for (int k = 0; k < 3; ++k) SetEffectF32(bytes.data() + at + 16 + 16 * k, static_cast<float>(k + 1));
    // The link counts from the field itself, which is why the field's offset is taken off.
    SetEffectU32(bytes.data() + field, at - field);
}

// A particle dies once its age reaches 0.99999 of its life, a little before the full life.
TEST(ParticleElement, LifeEndsAtTheLimitAndPatternsAdvance) {
    struct Case {
        float age;
        bool alive;
    } const cases[] = {{0.99998f, true}, {0.99999f, false}, {1.5f, false}};
    for (const Case& c : cases) {
        PoolRig rig;
        auto image = MakeElement(0, kSize, {}, {});
        std::uint8_t* e = image.Element();
        PoolRig::Configure(image, element::kFlagPlaying, 4, 1);
        ASSERT_EQ(ParticleElementOpTable[0].createResources(e, &rig.heap.heap), 1);
        std::uint8_t* p = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
        ASSERT_NE(p, nullptr);
        SetEffectF32(p + 104, 1.0f); // the life the program would have given
        // Bit 0 turns on death by age. It is set after the spawn because the life is still 0 then,
        // and the spawn itself would end the particle.
        e[element::kLifeFlags] = 1;
        UpdateElement(e, c.age, false);
        EXPECT_EQ(CountLiveParticles(e), c.alive ? 1u : 0u) << c.age;
        ReleaseElementResources(e, &rig.heap.heap);
    }

    // A spawn whose life ends within the rest of its frame yields no particle.
    PoolRig rig;
    auto image = MakeElement(0, kSize, {}, {});
    std::uint8_t* e = image.Element();
    PoolRig::Configure(image, element::kFlagPlaying, 4, 1);
    e[element::kLifeFlags] = 1;
    ASSERT_EQ(ParticleElementOpTable[0].createResources(e, &rig.heap.heap), 1);
    EXPECT_EQ(SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.5f), nullptr); // life 0
    EXPECT_EQ(CountLiveParticles(e), 0u);

    // Stepped pattern, two updates a frame: the rectangle follows the position.
    std::vector<std::uint8_t> bytes = image.bytes;
    AppendSteppedPattern(bytes, 512);
    e = bytes.data();
    e[element::kLifeFlags] = 0;
    std::uint8_t* p = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    // The spawn itself stepped once (position 1); the updates run 2..5, 0, 1.
    const float expectedU[] = {2, 2, 3, 3, 1, 1};
    for (float u : expectedU) {
        UpdateElement(e, 0.1f, false);
        // Two positions share a frame: positions 2 and 3 show the second, 4 and 5 the third, and
        // after 5 the count wraps to 0 and shows the first.
        EXPECT_EQ(EffectF32(p + 64), u);
    }
    EXPECT_TRUE(VerifyParticleElement(e, e, e + bytes.size()));
    ReleaseElementResources(e, &rig.heap.heap);
}

TEST(ParticleElement, EachKindStepsItsOwnPlaces) {
    struct Case {
        std::int32_t kind;
        // The clock offset is where a kind keeps its timing fields: the pattern position lies 4
        // bytes in and the age 12 bytes in. For a sprite 96 + 12 gives the age at 108.
        std::uint32_t size, clock, colour;
        bool advancesPattern, writesRect;
        // Byte offset of the frame counter of the second pattern, for the kinds that have one.
        std::uint32_t secondFrame; // 0: none
        std::uint32_t vertices;
    } const cases[] = {
        {0, 128, 96, 48, true, true, 0, 4},     {1, 128, 96, 48, true, true, 0, 4},
        {2, 160, 144, 48, true, true, 0, 4},    {4, 208, 96, 84, true, false, 83, 6},
        {5, 208, 96, 84, false, false, 0, 3},   {6, 336, 160, 132, true, false, 131, 6},
        {7, 176, 160, 48, true, true, 0, 2},    {9, 224, 208, 64, false, false, 0, 2},
    };
    for (const Case& c : cases) {
        PoolRig rig;
        auto image = MakeElement(c.kind, c.size, {}, {});
        // The number of samples and the sample interval. Trail kinds left with 0 here would not
        // pass the load check below.
        SetEffectU16(image.Element() + 562, 2);
        SetEffectF32(image.Element() + 564, 0.04f);
        AppendSteppedPattern(image.bytes, 512);
        if (c.kind != 7) AppendSteppedPattern(image.bytes, 576); // the mesh keeps its mode and levels there
        // Fetched only now, since the patterns appended above may have moved the image.
        std::uint8_t* e = image.Element();
        PoolRig::Configure(image, element::kFlagPlaying, 4, 1);
        ASSERT_TRUE(VerifyParticleElement(e, e, e + image.bytes.size())) << c.kind;
        const S_PARTICLE_ELEMENT_OPS& ops = ParticleElementOpTable[c.kind];
        ASSERT_EQ(ops.createResources(e, &rig.heap.heap), 1);
        std::uint8_t* p = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
        ASSERT_NE(p, nullptr);
        // Read after the spawn, which has already stepped the pattern once, so the comparison sees
        // the update alone.
        const float position = EffectF32(p + c.clock + 4);
        UpdateElement(e, 0.25f, false);
        EXPECT_EQ(EffectF32(p + c.clock + 12), 0.25f) << c.kind;
        EXPECT_EQ(EffectF32(p + c.clock + 4) != position, c.advancesPattern) << c.kind;
        EXPECT_EQ(EffectF32(p + 64) != 0.0f, c.writesRect) << c.kind;
        if (c.secondFrame) {
            EXPECT_EQ(p[c.secondFrame], 2u) << c.kind; // the spawn's step and this one
        }
        EXPECT_EQ(ops.getColorBytes(e, p), p + c.colour) << c.kind;
        EXPECT_EQ(ops.getVertexCount(e), c.vertices) << c.kind;
        if (c.kind == 4) {
            e[560] = 1; // a head sprite adds its quad
            // The ribbon's 6 vertices and 4 for the quad.
            EXPECT_EQ(ops.getVertexCount(e), 10u);
        }
        // GPU particles of the quad kinds are the GPU passes' to step; the others step
        // whatever the flag says.
        SetEffectU32(e + element::kFlags, element::kFlagPlaying | element::kFlagGpu);
        UpdateElement(e, 0.25f, false);
        // Kinds 0 to 2 stay at the age of the first update, 0.25, while the others reach 0.25 +
        // 0.25 = 0.5.
        EXPECT_EQ(EffectF32(p + c.clock + 12), c.kind <= 2 ? 0.25f : 0.5f) << c.kind;
        SetEffectU32(e + element::kFlags, element::kFlagPlaying);
        ReleaseElementResources(e, &rig.heap.heap);
    }
    // These kinds answer without reading the element, so null is allowed.
    for (std::int32_t kind : {3, 8, 10, 11}) EXPECT_EQ(ParticleElementOpTable[kind].getVertexCount(nullptr), 0u);
    EXPECT_EQ(ParticleElementOpTable[3].getColorBytes(nullptr, nullptr), nullptr);
}

TEST(ParticleElement, GpuElementsMakeTheirBuffersWhereThereIsADevice) {
    PoolRig rig;
    auto image = MakeElement(0, kSize, {}, {});
    std::uint8_t* e = image.Element();
    PoolRig::Configure(image, element::kFlagGpu, 64, 1);
    const S_PARTICLE_ELEMENT_OPS& ops = ParticleElementOpTable[0];
    // Without a device there is nothing to simulate on: no buffers, and no failure.
    if (!CDX11GraphicsDevice::GetInstance()) {
        EXPECT_EQ(ops.createResources(e, &rig.heap.heap), 1);
        EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer), nullptr);
    }
    fixtures::NullGraphics graphics{16ull << 20};
    SetEffectU32(e + 488, 77); // a pending count from before
    ASSERT_EQ(ops.createResources(e, &rig.heap.heap), 1);
    auto* particles = ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer);
    auto* work = ElementPointer<CDX11Buffer>(e, element::kGpuWorkBuffer);
    ASSERT_TRUE(particles && work);
    // 64 slots of 128 bytes and 20 bytes more make 8,212; the work buffer takes 192 bytes a slot,
    // 12,288 in all.
    EXPECT_EQ(particles->m_size, 64u * kSize + 20u);
    EXPECT_EQ(work->m_size, 64u * 192u);
    EXPECT_NE(ElementFlags(e) & element::kFlagGpuReinit, 0u);
    EXPECT_EQ(EffectU32(e + 488), 0u);
    EXPECT_EQ(ElementFirstBlock(e), nullptr); // no CPU pool
    EXPECT_EQ(AllocateParticle(e), nullptr);
    // A second call keeps the buffers; a reset asks for the buffer to be set up again.
    ASSERT_EQ(ops.createResources(e, &rig.heap.heap), 1);
    EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer), particles);
    // Cleared by hand first, or the flag left by createResources would hide whether the reset sets
    // it.
    SetElementFlags(e, ElementFlags(e) & ~element::kFlagGpuReinit);
    ResetElement(e);
    EXPECT_NE(ElementFlags(e) & element::kFlagGpuReinit, 0u);
    ReleaseElementResources(e, &rig.heap.heap);
    EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuParticleBuffer), nullptr);
    EXPECT_EQ(ElementPointer<CDX11Buffer>(e, element::kGpuWorkBuffer), nullptr);
}

TEST(ParticleElement, CallbackStepAndChainOrder) {
    PoolRig rig;
    // Attribute 3 at byte 116 is the particle's own time, which limits the step its callback is
    // given.
    auto image = MakeElement(0, kSize, {{3, 116}}, {});
    std::uint8_t* e = image.Element();
    PoolRig::Configure(image, 0, 4, 1);
    ASSERT_EQ(ParticleElementOpTable[0].createResources(e, &rig.heap.heap), 1);
    std::uint8_t* a = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
    std::uint8_t* b = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
    ASSERT_TRUE(a && b);
    SetEffectF32(a + 116, 0.01f); // its own time is shorter than the frame
    SetEffectF32(b + 116, 5.0f);
    // Static because the callback is a plain function pointer, so its lambda can capture nothing.
    // It outlives the test, hence the clear before use.
    static std::vector<std::pair<std::uint8_t*, float>> calls;
    calls.clear();
    ForEachParticleCallback(e, 0.1f); // no callback: nothing
    EXPECT_TRUE(calls.empty());
    ParticleElementCallback callback = [](std::uint8_t*, std::uint8_t* particle, float step) {
        calls.emplace_back(particle, step);
    };
    // The element stores the function's address as raw bytes, so it is copied in and not assigned.
    std::memcpy(e + element::kCallback, &callback, sizeof(callback));
    ForEachParticleCallback(e, 0.1f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(b, 0.1f)); // newest first
    // The step is the shorter of the frame and the particle's own time: a gets 0.01, while b with
    // 5.0 gets the whole 0.1.
    EXPECT_EQ(calls[1], std::make_pair(a, 0.01f));
    ReleaseElementResources(e, &rig.heap.heap);

    // Blocks by live count, ascending; a pinned first block stays first.
    std::vector<SPoolBlock> blocks(5);
    const std::uint16_t live[] = {9, 4, 1, 4, 0};
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        blocks[k] = {};
        blocks[k].live = live[k];
        // Links the blocks in array order; the vector must not change size afterwards, since the
        // links point into it.
        blocks[k].previous = k ? &blocks[k - 1] : nullptr;
        blocks[k].next = k + 1 < blocks.size() ? &blocks[k + 1] : nullptr;
    }
    // Lists the live counts along the chain and checks on the way that each block's back link
    // agrees with the forward one.
    const auto order = [](SPoolBlock* first) {
        std::vector<std::uint16_t> r;
        for (SPoolBlock* b = first; b; b = b->next) {
            if (b->next) {
                EXPECT_EQ(b->next->previous, b);
            }
            r.push_back(b->live);
        }
        return r;
    };
    // With this flag the block keeps the head of the chain in spite of its count of 9, the highest
    // of the five.
    blocks[0].block.flags = blockflag::kDedicated;
    SPoolBlock* first = SortPoolChain(&blocks[0]);
    EXPECT_EQ(first, &blocks[0]);
    EXPECT_EQ(order(first), (std::vector<std::uint16_t>{9, 0, 1, 4, 4}));
    EXPECT_EQ(first->next->next->next, &blocks[1]); // equal counts keep their order
    blocks[0].block.flags = 0;
    // Without the flag the head is sorted like the others and ends up last, so a caller has to go
    // on with the returned pointer.
    first = SortPoolChain(first);
    EXPECT_EQ(first->previous, nullptr);
    EXPECT_EQ(order(first), (std::vector<std::uint16_t>{0, 1, 4, 4, 9}));
}

TEST(ParticleElement, LoadRefusesElementsTheCodeCannotRun) {
    // Takes the image by value, so an edit stays within its own check.
    auto check = [](ElementImage image, const char* name, bool valid, void (*edit)(ElementImage&)) {
        if (edit) edit(image);
        // Taken after the edit, which may resize the bytes and move them.
        std::uint8_t* e = image.Element();
        EXPECT_EQ(VerifyParticleElement(e, e, e + image.bytes.size()), valid) << name;
    };
    const auto base = [] {
        auto image = MakeElement(0, kSize, {{57, 120}}, {{0, 0}});
        PoolRig::Configure(image, 0, 10, 2);
        return image;
    };
    check(base(), "sprite", true, nullptr);
    check(base(), "free sprite", true, [](ElementImage& i) { SetEffectU32(i.Element() + 4, 1); });
    // Kind 12 lies past the table, and the light kinds 10 and 11 have no main element here to
    // follow.
    for (std::uint32_t kind : {3u, 8u, 10u, 11u, 12u}) {
        auto image = base();
        SetEffectU32(image.Element() + 4, kind);
        check(image, "group, GPU light or unknown kind", false, nullptr);
    }
    check(base(), "plane shorter than its fields", false, [](ElementImage& i) { SetEffectU32(i.Element() + 4, 2); });
    // Builds a trail whose interval is valid, so that the size and the sample count decide the
    // result unless a check changes the interval.
    const auto trail = [](std::int32_t kind, std::uint32_t size, std::uint16_t samples) {
        auto image = MakeElement(kind, size, {}, {});
        SetEffectU16(image.Element() + 562, samples);
        SetEffectF32(image.Element() + 564, 0.04f);
        return image;
    };
    check(trail(4, 208, 2), "ribbon of two samples", true, nullptr);
    check(trail(4, 208, 3), "ribbon samples past the particle", false, nullptr);
    check(trail(5, 208, 0), "line without samples", false, nullptr);
    // The particle has room for them: 144 + 32 x 2 is the 208 used above for two samples, and the
    // same sum is used here for 256. It is the count itself that is refused.
    check(trail(5, 144 + 32 * 256, 256), "line of 256 samples", false, nullptr);
    check(trail(6, 336, 2), "blade of two samples", true, nullptr);
    check(trail(6, 328, 2), "blade samples past the particle", false, nullptr);
    // The interval divides the age of the newest sample: 0, below 0 or not finite is refused.
    check(trail(4, 208, 2), "trail interval 0", false, [](ElementImage& i) { SetEffectF32(i.Element() + 564, 0.0f); });
    check(trail(5, 208, 2), "trail interval below 0", false, [](ElementImage& i) { SetEffectF32(i.Element() + 564, -0.04f); });
    check(trail(6, 336, 2), "trail interval NaN", false,
          [](ElementImage& i) { SetEffectF32(i.Element() + 564, std::numeric_limits<float>::quiet_NaN()); });
    check(trail(4, 208, 2), "trail interval infinite", false,
          [](ElementImage& i) { SetEffectF32(i.Element() + 564, std::numeric_limits<float>::infinity()); });
    // Cuts the element's record length at 576, just where the link to the second pattern begins.
    check(trail(4, 208, 2), "trail record shorter than its fields", false, [](ElementImage& i) {
        SetEffectU32(i.Element(), 576);
    });
    check(MakeElement(7, 176, {}, {}), "mesh", true, nullptr);
    check(MakeElement(9, 216, {}, {}), "chain shorter than its fields", false, nullptr);
    check(base(), "GPU sprite", true, [](ElementImage& i) { SetEffectU32(i.Element() + 8, element::kFlagGpu); });
    check(base(), "GPU ring of no slots", false, [](ElementImage& i) { PoolRig::Configure(i, element::kFlagGpu, 0, 1); });
    check(MakeElement(7, 176, {}, {}), "GPU mesh (no GPU passes)", false,
          [](ElementImage& i) { SetEffectU32(i.Element() + 8, element::kFlagGpu); });
    // 2,048 bytes x 65,535 slots: past the 64 MiB the GPU storage may hold; 1,024 slots fit.
    check(MakeElement(0, 2048, {}, {}), "GPU storage past its cap", false,
          [](ElementImage& i) { PoolRig::Configure(i, element::kFlagGpu, 0xFFFF, 1); });
    // 2,048 x 1,024 is 2 MiB, well below the cap.
    check(MakeElement(0, 2048, {}, {}), "GPU storage inside its cap", true,
          [](ElementImage& i) { PoolRig::Configure(i, element::kFlagGpu, 1024, 1); });
    check(base(), "capacity past 16 bits", false, [](ElementImage& i) { PoolRig::Configure(i, 0, 0x10000, 1); });
    // Each value fits in 16 bits, but the first block holds capacity times block count: 0x8000 x 2
    // = 0x10000.
    check(base(), "first block past 16 bits", false, [](ElementImage& i) { PoolRig::Configure(i, 0, 0x8000, 2); });
    check(base(), "motion object", false, [](ElementImage& i) { SetEffectU32(i.Element() + 516, 4); });
    // A link of 1 from byte 520 leads to byte 521, still inside the element.
    check(base(), "operator table in the element's own fields", false,
          [](ElementImage& i) { SetEffectU32(i.Element() + 520, 1); });
    // The attribute table holds one 4-byte offset for each attribute number. Byte 16 of a particle
    // belongs to its links, which an attribute write would destroy.
    check(base(), "attribute in the links", false,
          [](ElementImage& i) { SetEffectU32(i.Element() + element::kAttributeOffsets + 4 * 9, 16); });
    // 126 + 4 = 130, two bytes past a particle of 128.
    check(base(), "attribute past the particle", false,
          [](ElementImage& i) { SetEffectU32(i.Element() + element::kAttributeOffsets + 4 * 57, 126); });
    // The age is the 4 bytes from 108 on, so a particle of 108 bytes ends just before it.
    check(MakeElement(0, 108, {}, {}), "particle shorter than the sprite fields", false, nullptr);
    const auto sized = [](std::uint32_t size) {
        auto image = MakeElement(0, size, {{57, 120}}, {{0, 0}});
        PoolRig::Configure(image, 0, 10, 2);
        return image;
    };
    // 136 keeps the links aligned from one particle to the next; 132 would put every second
    // particle 4 bytes off.
    check(sized(kSize + 8), "particle size a multiple of 8", true, nullptr);
    check(sized(kSize + 4), "particle size off the links' alignment", false, nullptr);
    // Leaves 64 bytes of a template that has to cover a whole particle of 128.
    check(base(), "template past the block", false, [](ElementImage& i) { i.bytes.resize(i.templateAt + 64); });
    // The pool's first block is written at 360 once the element runs: a program read
    // from there would change under the check (found by the fuzzer).
    check(base(), "program in the run-time fields", false, [](ElementImage& i) { SetEffectU32(i.Element() + 28, 332); });
    check(base(), "program layout 2", false, [](ElementImage& i) { SetEffectU16(i.Program() + 6, 2); });
    // The header is all zeros, so the link is good but the frame count is 0.
    check(base(), "pattern without frames", false, [](ElementImage& i) {
        const std::uint32_t at = static_cast<std::uint32_t>(i.bytes.size());
        i.bytes.resize(at + 16, 0);
        SetEffectU32(i.bytes.data() + 512, at - 512);
    });
}

// Operator records behind the image, with the element's table linking them.
void AppendOperators(ElementImage& image, const std::vector<fixtures::Bytes>& ops) {
    const std::uint32_t table = static_cast<std::uint32_t>(image.bytes.size());
    // The whole table is reserved before the first record goes in, so the slots stay together;
    // offsets are used throughout because each insertion may move the bytes.
    image.bytes.resize(table + 4 * ops.size(), 0);
    for (std::size_t k = 0; k < ops.size(); ++k) {
        const std::uint32_t at = static_cast<std::uint32_t>(image.bytes.size());
        image.bytes.insert(image.bytes.end(), ops[k].begin(), ops[k].end());
        SetEffectU32(image.bytes.data() + table + 4 * k, at - (table + 4 * static_cast<std::uint32_t>(k)));
    }
    SetEffectU32(image.Element() + element::kOperatorCount, static_cast<std::uint32_t>(ops.size()));
    SetEffectU32(image.Element() + element::kOperatorLinks, table - element::kOperatorLinks);
}

// Follows one particle through two operators and then through death by fading. The second operator
// works on a scratch float that its wrapper turns into the alpha byte.
TEST(ParticleElement, OperatorsDriveSizeAndAlphaAndFadedParticlesDie) {
    // Width 1 + age / life; alpha byte 255 x (1 - age / life) through a scratch float.
    constexpr std::int32_t kWidth = 52, kAlphaByte = 51, kScratch = 116, kAge = 108, kLife = 104;
    PoolRig rig;
    auto image = MakeElement(0, kSize, {}, {});
    PoolRig::Configure(image, element::kFlagPlaying, 4, 1);
    AppendOperators(image, {fixtures::CurveOperator(1, kWidth, kAge, kLife, 0, 0, fixtures::ScalarCurveRecord(0, {0, 1, 1, 1})),
                            fixtures::WrapperOperator(7, kAlphaByte,
                                                      fixtures::CurveOperator(1, kScratch, kAge, kLife, 0, 0,
                                                                              fixtures::ScalarCurveRecord(0, {0, 1, 1, -1})))});
    std::uint8_t* e = image.Element();
    ASSERT_TRUE(VerifyParticleElement(e, e, e + image.bytes.size()));
    ResetElement(e);
    const std::uint8_t* table = EffectLinkTarget(e + element::kOperatorLinks);
    // The slot's signed value leads from the slot to the first record, whose word at byte 12 is
    // set once the operator has begun. ResetElement is what begins it.
    EXPECT_EQ(EffectU32(table + EffectI32(table) + 12), 1u); // the first operator began
    ASSERT_EQ(ParticleElementOpTable[0].createResources(e, &rig.heap.heap), 1);
    std::uint8_t* p = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    // No program gives the particle a life here, and both curves divide the age by it.
    SetEffectF32(p + kLife, 1.0f);
    UpdateElement(e, 0.25f, false);
    EXPECT_FLOAT_EQ(EffectF32(p + kWidth), 1.25f);
    EXPECT_EQ(p[kAlphaByte], 191); // 0.75 x 255 truncated
    // Bit 1 of the life flags: a particle whose alpha byte falls below 2 dies.
    e[element::kLifeFlags] = 2;
    UpdateElement(e, 0.74f, false);
    // At age 0.99 the byte is 255 x 0.01 = 2.55, cut to 2, which is not below 2, so the particle
    // lives.
    EXPECT_EQ(p[kAlphaByte], 2);
    EXPECT_EQ(CountLiveParticles(e), 1u);
    // The age is now about 1.0 and the byte falls below 2. Bit 0 of the life flags is clear, so it
    // is the fade that ends the particle and not its age.
    UpdateElement(e, 0.01f, false);
    EXPECT_EQ(CountLiveParticles(e), 0u);
    ReleaseElementResources(e, &rig.heap.heap);

    // An attribute program read from inside an operator record (its curve's p0 of 0
    // reads as an empty program) is refused: the operator's flags are written there.
    auto overProgram = MakeElement(0, kSize, {}, {});
    PoolRig::Configure(overProgram, 0, 4, 1);
    AppendOperators(overProgram, {fixtures::CurveOperator(0, 116, kAge, 0, 0, 0, fixtures::ScalarCurveRecord(0, {0, 1, 1, 1}))});
    {
        std::uint8_t* oe = overProgram.Element();
        // Accepted before the program link is moved, so the refusal that follows is down to the
        // overlap alone.
        ASSERT_TRUE(VerifyParticleElement(oe, oe, oe + overProgram.bytes.size()));
        const std::uint8_t* entry = EffectLinkTarget(oe + element::kOperatorLinks);
        const std::uint8_t* op = entry + EffectI32(entry);
        SetEffectU32(oe + element::kProgramLink, static_cast<std::uint32_t>(op + 48 - (oe + element::kProgramLink)));
        EXPECT_FALSE(VerifyParticleElement(oe, oe, oe + overProgram.bytes.size()));
    }

    // Writes over the parent link are refused.
    auto linked = MakeElement(0, kSize, {{27, 112}}, {});
    PoolRig::Configure(linked, 0, 4, 1);
    // The parent link is an 8-byte pointer at bytes 112 to 119, so a float written at 116 would
    // overwrite its upper half.
    AppendOperators(linked, {fixtures::CurveOperator(0, 116, kAge, 0, 0, 0, fixtures::ScalarCurveRecord(0, {0, 1, 1, 1}))});
    EXPECT_FALSE(VerifyParticleElement(linked.Element(), linked.Element(), linked.Element() + linked.bytes.size()));
}

} // namespace
} // namespace fzgl
