// The instance registry: the lowest free number per id, at most 30 of them, number 0
// finding the list's head whatever its number, handles as {id, number} cells that read
// "none" once their instance is gone, and instances in the general arena.
#include "game/effect/EffectSystem.h"

#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectObject.h"

#include "tests/game/effect/EffectTestHeap.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "source/system/FrameStep.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cstring>
#include <memory>
#include <string>

namespace {

using Effect::CNormalEffectObject;

constexpr std::int32_t kIdA = 5, kIdB = 6;
constexpr Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

class EffectRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(effecttest::EnsureSystemHeap());
        system = std::make_unique<Effect::CEffectSystem>();
        ASSERT_TRUE(system->Create(rig.gfx));
        for (std::int32_t id : {kIdA, kIdB}) {
            fixtures::EffectDataDesc desc;
            desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 100.0f, 1}));
            const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
            ASSERT_TRUE(system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        }
    }
    static std::uint32_t Word(const Effect::EffectHandle& h) {
        std::uint32_t w = 0;
        std::memcpy(&w, &h, sizeof(w));
        return w;
    }

    fixtures::NullGraphics rig{64ull << 20};
    std::unique_ptr<Effect::CEffectSystem> system;
};

TEST_F(EffectRegistry, NumbersRunFromTheLowestFreeUpToThirtyAndZeroFindsTheHead) {
    const std::uint64_t generalWithData = system->GetGeneralAllocator().GetUsedBytes();
    CNormalEffectObject* made[30] = {};
    for (auto*& m : made) ASSERT_NE(m = system->NewInstance(kIdA), nullptr);
    EXPECT_EQ(made[29]->GetNumber(), 29u);
    EXPECT_EQ(system->NewInstance(kIdA), nullptr) << "the 31st";
    EXPECT_EQ(system->CountInstances(), 30u) << "the refused one is gone again";
    EXPECT_EQ(Word(made[5]->GetHandle()), 0x00050005u) << "number high, id low";
    system->DestroyInstanceByHandle(made[4]->GetHandle());
    CNormalEffectObject* again = system->NewInstance(kIdA);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetNumber(), 4u);
    EXPECT_EQ(system->FindInstance(kIdA, 4), again);
    // With 0, 1 and 2 gone the head is number 3, and number 0 still finds it.
    for (std::uint16_t n = 0; n < 3; ++n) system->DestroyInstanceByHandle(Effect::EffectHandle{kIdA, n});
    EXPECT_EQ(system->FindInstance(kIdA, 0), made[3]);
    EXPECT_EQ(system->FindInstance(kIdA, 1), nullptr);
    EXPECT_EQ(system->FindInstance(kIdA, 7), made[7]);
    EXPECT_EQ(system->FindInstance(kIdB, 0), nullptr);
    EXPECT_EQ(system->NewInstance(Effect::kEffectIdCount), nullptr);
    EXPECT_EQ(system->NewInstance(kIdB + 1), nullptr) << "no data";
    system->DestroyInstancesOfId(kIdA);
    EXPECT_EQ(system->CountInstances(), 0u);
    EXPECT_EQ(system->GetGeneralAllocator().GetUsedBytes(), generalWithData) << "every instance's block back";
    EXPECT_EQ(system->GetSlotAllocator().GetOpenSlots(), 0u) << "every engine effect's slot back";
}

// A holder keeps the handle pointer past the instance's end: the cell reads "none",
// even once another id's instance takes the very same memory.
TEST_F(EffectRegistry, AStaleHandleFindsNothingWhereANewInstanceLives) {
    CNormalEffectObject* first = system->NewInstance(kIdA);
    ASSERT_NE(first, nullptr);
    const Effect::EffectHandle* held = first->GetHandlePointer();
    ASSERT_TRUE(Effect::IsHandleAlive(held));
    const void* address = first;
    system->DestroyInstanceByHandle(*held);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(address)) << "a read of the destroyed instance is reported";
#endif
    CNormalEffectObject* second = system->NewInstance(kIdB);
    ASSERT_EQ(static_cast<const void*>(second), address) << "the same block again";
    EXPECT_FALSE(Effect::IsHandleAlive(held));
    EXPECT_EQ(Word(*held), 0xFFFFFFFFu);
    EXPECT_FALSE(system->IsInstanceAlive(*held));
    EXPECT_EQ(second->GetHandle().id, kIdB);
    EXPECT_NE(second->GetHandlePointer(), held);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(__asan_address_is_poisoned(address));
#endif
}

} // namespace

namespace {

// Which of twelve steps advance the engine effect (its container's clock moves), by
// throttle and rate mode, from a frame counter of 2.
TEST_F(EffectRegistry, TheThrottleAdvancesByRateModeAndFrameCounter) {
    struct Case {
        bool throttle;
        std::int32_t mode;
        const char* advances; // one mark per step
    };
    const Case cases[] = {{false, 0, "xxxxxxxxxxxx"}, {true, 0, "x.x.x.x.x.x."}, {true, 2, ".x..x..x..x."},
                          {true, 3, "..x...x...x."}, {true, 4, "............"}, {true, 1, "............"},
                          {false, 1, "............"}};
    for (const Case& c : cases) {
        CNormalEffectObject* instance = system->NewInstance(kIdA);
        ASSERT_NE(instance, nullptr);
        instance->Play(kIdentity, 1.0f, 0); // bound idle: played to run
        instance->SetThrottle(c.throttle);
        instance->SetRateMode(c.mode);
        instance->SetFrameCounter(2);
        fzgl::CEffectContainer& container = instance->GetEngineEffect()->Container(0);
        std::string seen;
        for (int step = 0; step < 12; ++step) {
            const float before = container.m_time;
            instance->SetStepped(false);
            instance->Step(0.25f, 1);
            seen += container.m_time != before ? 'x' : '.';
            EXPECT_EQ(instance->WasStepped(), c.mode != 1) << "frozen is not stepped";
        }
        EXPECT_EQ(seen, c.advances) << "throttle " << c.throttle << " mode " << c.mode;
        EXPECT_EQ(instance->GetFrameCounter(), c.mode == 1 ? 2 : 14) << "the frozen counter stays";
        system->DestroyInstanceByHandle(instance->GetHandle());
    }
}

// Two ticks in one frame advance twice, each by the step plus the whole carry.
TEST_F(EffectRegistry, AFrameOfTwoTicksAdvancesTwiceWithTheCarry) {
    CNormalEffectObject* instance = system->NewInstance(kIdA);
    ASSERT_NE(instance, nullptr);
    instance->Play(kIdentity, 1.0f, 0);
    instance->SetTimeCarry(6.0f); // six frames: 0.1 s
    fzgl::CEffectContainer& container = instance->GetEngineEffect()->Container(0);
    instance->Step(0.25f, 2);
    EXPECT_NEAR(container.m_time, 2 * (0.25f + 0.1f), 1e-5f);
    instance->Step(0.25f, 1);
    EXPECT_NEAR(container.m_time, 0.7f + 0.25f, 1e-5f) << "the carry is spent";
    // The update steps by the frame's ticks: two at 30 frames a second.
    SetFrameStep(2);
    instance->SetTimeCarry(6.0f);
    const float before = container.m_time;
    system->UpdateEffects();
    SetFrameStep(1);
    EXPECT_NEAR(container.m_time - before, 2 * (1.0f / 60.0f + 0.1f), 1e-5f);
}

} // namespace
