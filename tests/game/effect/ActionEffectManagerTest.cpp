#include "engine/math/Math.h"
#include "game/effect/ActionEffectManager.h"
#include "game/effect/EffectSystem.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

Effect::SActionEffectParam EffectRequest(std::int32_t owner, const void* attach = nullptr) {
    Effect::SActionEffectParam r;
    r.owner = owner;
    r.attachObject = attach;
    // The slots' own behaviour, apart from the admission limits.
    r.ignoreLimits = 1;
    return r;
}

TEST(ActionEffectManagerTest, SlotsHandlesAndRefusals) {
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    EXPECT_EQ(manager->Play(-1, EffectRequest(1), -1), nullptr);
    EXPECT_EQ(manager->Play(2860, EffectRequest(1), -1), nullptr);
    Effect::EffectHandle* first = manager->Play(2859, EffectRequest(1), 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 2859);
    EXPECT_EQ(manager->GetRecord(0).joint, 3);
    for (std::uint32_t i = 1; i < Effect::CActionEffectManager::kSlots; ++i)
        ASSERT_NE(manager->Play(5, EffectRequest(2), -1), nullptr);
    EXPECT_EQ(manager->Play(5, EffectRequest(2), -1), nullptr); // full
    EXPECT_EQ(manager->GetRefusedCount(), 3u);
    // A stopped request's handle turns dead; its slot serves the next request anew.
    const std::uint16_t instance = first->instance;
    manager->Stop(first, true);
    EXPECT_FALSE(Effect::IsHandleAlive(first));
    Effect::EffectHandle* again = manager->Play(6, EffectRequest(3), -1);
    EXPECT_EQ(again, first);
    EXPECT_NE(again->instance, instance);
}

TEST(ActionEffectManagerTest, AColourGoesToTheLiveRequestOnly) {
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    Effect::EffectHandle* handle = manager->Play(1180, EffectRequest(1), -1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(manager->GetRecord(0).coloured, 0);
    manager->SetColor(handle, {0.1f, 0.15f, 1.0f, 1.0f});
    EXPECT_EQ(manager->GetRecord(0).coloured, 1);
    EXPECT_EQ(manager->GetRecord(0).colour.y, 0.15f);
    manager->Stop(handle, true);
    manager->SetColor(handle, {1.0f, 0.0f, 0.0f, 1.0f}); // dead: nothing
    EXPECT_EQ(manager->GetRecord(0).colour.y, 0.15f);
    // A new request in the slot starts uncoloured.
    ASSERT_EQ(manager->Play(1180, EffectRequest(1), -1), handle);
    EXPECT_EQ(manager->GetRecord(0).coloured, 0);
}

TEST(ActionEffectManagerTest, ByIdWorksPerOwnerOnFreeStandingRequests) {
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    static const int model = 0;
    Effect::EffectHandle* attached = manager->Play(9, EffectRequest(1, &model), 2);
    Effect::EffectHandle* free = manager->Play(9, EffectRequest(1), -1);
    Effect::EffectHandle* other = manager->Play(9, EffectRequest(2), -1);
    Matrix44 m;
    Matrix44Identity(&m);
    m.m[3][0] = 42.0f;
    // The owner's first request of the id is the attached one: a move by id places
    // only a request in the world, so nothing moves.
    manager->MoveById(1, 9, m);
    EXPECT_EQ(manager->GetRecord(0).moves, 0u);
    EXPECT_EQ(manager->GetRecord(1).moves, 0u);
    manager->MoveById(2, 9, m);
    EXPECT_EQ(manager->GetRecord(2).moves, 1u);
    EXPECT_FLOAT_EQ(manager->GetRecord(2).placement.m[3][0], 42.0f);
    manager->StopById(1, 9, false); // the first of this owner
    EXPECT_FALSE(Effect::IsHandleAlive(attached));
    EXPECT_TRUE(Effect::IsHandleAlive(free));
    manager->StopAllOfOwner(1);
    EXPECT_FALSE(Effect::IsHandleAlive(free));
    EXPECT_TRUE(Effect::IsHandleAlive(other));
    EXPECT_EQ(manager->CountActive(), 1u);
}

// A model whose objects go takes the requests bound to it along, of every owner; the
// free-standing ones and those of other models play on.
TEST(ActionEffectManagerTest, DetachingAModelStopsOnlyTheRequestsBoundToIt) {
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    static const int model = 0, otherModel = 0;
    Effect::EffectHandle* onModel = manager->Play(9, EffectRequest(1, &model), 2);
    Effect::EffectHandle* onModelOtherOwner = manager->Play(10, EffectRequest(2, &model), 4);
    Effect::EffectHandle* free = manager->Play(9, EffectRequest(1), -1);
    Effect::EffectHandle* onOther = manager->Play(9, EffectRequest(1, &otherModel), 2);
    manager->ReleaseOwner(nullptr);
    EXPECT_EQ(manager->CountActive(), 4u);
    manager->ReleaseOwner(&model);
    EXPECT_FALSE(Effect::IsHandleAlive(onModel));
    EXPECT_FALSE(Effect::IsHandleAlive(onModelOtherOwner));
    EXPECT_TRUE(Effect::IsHandleAlive(free));
    EXPECT_TRUE(Effect::IsHandleAlive(onOther));
    EXPECT_EQ(manager->CountActive(), 2u);
}

// Pooled is what the attribute file says of an id, bit 0 of its word: another bit set,
// no system or no table answers not pooled.
TEST(ActionEffectManagerTest, PooledEffectsAreNeverTracked) {
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    EXPECT_FALSE(manager->IsPooledEffect(111)) << "no system";
    const fixtures::NullGraphics rig{64ull << 20};
    const effecttest::SRunningEffectSystem running;
    Effect::CEffectSystem& system = running.Get();
    system.AttachActionManager(manager.get());
    EXPECT_FALSE(manager->IsPooledEffect(111)) << "no attribute table";
    fixtures::ByteWriter words;
    for (std::uint32_t id = 0; id < Effect::CEffectTables::kIds; ++id) words.U32(id == 111 ? 1u : id == 112 ? 0x0302u : 0u);
    const fixtures::Bytes file = words.Take();
    ASSERT_TRUE(system.GetTables().SetAttributes(file.data(), static_cast<std::uint32_t>(file.size())));
    EXPECT_TRUE(manager->IsPooledEffect(111));
    EXPECT_FALSE(manager->IsPooledEffect(112));
    EXPECT_FALSE(manager->IsPooledEffect(-1));
    EXPECT_FALSE(manager->IsPooledEffect(5000));
    EXPECT_EQ(manager->Play(111, EffectRequest(1), -1), nullptr);
    manager->PlayPooledAt(111, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(manager->GetPooledPlayCount(), 2u);
    EXPECT_EQ(manager->CountActive(), 0u);
    EXPECT_EQ(manager->GetRefusedCount(), 0u);
    system.AttachActionManager(nullptr);
}

TEST(ActionEffectManagerTest, TheInstalledManagerIsTheActorsRoad) {
    EXPECT_EQ(GetActionEffects(), nullptr);
    Effect::CreateActionEffectManager();
    EXPECT_EQ(GetActionEffects(), Effect::GetActionEffectManager());
    Effect::DestroyActionEffectManager();
    EXPECT_EQ(GetActionEffects(), nullptr);
}

} // namespace

