// The battle's effect slice: the action effect manager's requests play instances at
// once (played, moved, stopped at once or faded, retired once played out, a slot
// serving a new request), pooled plays go through the ring into one instance, and an
// id without data plays nothing.
#include "game/effect/EffectSystem.h"
#include "game/effect/EffectPlayInterface.h"

#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/main/DataArchive.h"
#include "game/effect/ParticleBlocks.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "tests/game/effect/PooledAttributeFixture.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"
#include "source/system/GpuParticleProbe.h"
#include "source/system/LogFile.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tools/fixtures/NullGraphics.h"

#include "engine/effect/emit/EffectRandom.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Effect::CActionEffectManager;
using Effect::CEffectSystem;

constexpr std::int32_t kLooping = 5;  // open-ended, no children: gone once stopped
constexpr std::int32_t kEndsInASecond = 6;
constexpr std::int32_t kNoData = 7;

class EffectSlice : public ::testing::Test {
protected:
    void SetUp() override {
        // Each case draws the same effect random numbers whatever ran before it in the
        // process: the noise tables are filled once, then the sequence starts over.
        fzgl::BuildNoiseValueTable();
        fzgl::BuildNoiseVectorTable();
        fzgl::SeedEffectRandom(1);
        for (auto [id, end] : {std::pair{kLooping, -1.0f}, std::pair{kEndsInASecond, 1.0f}}) {
            fixtures::EffectDataDesc desc;
            desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, end, 1}));
            const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
            ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        }
        ASSERT_TRUE(fixtures::SetPooledAttribute(system.GetTables(), {kEndsInASecond + 100}));
        // As a scene's start leaves it.
        manager.ResetWithDefaultLimits();
        system.AttachActionManager(&manager);
    }
    static Matrix44 At(float x) {
        Matrix44 m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, 0, 1}}};
        return m;
    }
    // Battle frames: each an update, then the record step's release countdown.
    void Update(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            system.UpdateEffects();
            system.TickEffectReleases();
        }
    }
    // Each generated effect that is open-ended (or each timed one) loaded and played in
    // the world; `body` runs with its id, its request's word, its end time and the count
    // of retired instances before the play. The number played comes back.
    template <class Body>
    std::uint32_t PlayEachGeneratedEffect(bool openEnded, Body body) {
        std::vector<datagen::EffectSource> sources;
        std::string error;
        EXPECT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
        std::uint32_t played = 0;
        for (const datagen::EffectSource& e : sources) {
            const float end = e.desc.containers[0].time.endTime;
            if ((end < 0.0f) != openEnded) continue;
            SCOPED_TRACE(e.id);
            const std::int32_t id = static_cast<std::int32_t>(e.id);
            const fixtures::Bytes bytes = fixtures::WriteEffectData(e.desc);
            if (!system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
                ADD_FAILURE() << "its data is refused";
                continue;
            }
            const std::uint32_t retired = system.GetCounts().retired;
            const std::uint32_t word = manager.PlayWithMatrix(id, At(0), 1, 0);
            if (word == 0) {
                ADD_FAILURE() << "not played";
                continue;
            }
            ++played;
            body(id, word, end, retired);
        }
        return played;
    }

    fixtures::NullGraphics rig{64ull << 20};
    // Outlives the system, which lets it go on destruction.
    CActionEffectManager manager;
    effecttest::SRunningEffectSystem running;
    CEffectSystem& system = running.Get();
};

TEST_F(EffectSlice, RequestsBecomeObjectsThatMoveAndStop) {
    const std::uint32_t a = manager.PlayWithMatrix(kEndsInASecond, At(100), 1, 0);
    const std::uint32_t b = manager.PlayWithMatrix(kEndsInASecond, At(200), 1, 0);
    ASSERT_TRUE(a && b);
    const std::uint32_t slotA = (a & 0xFFFFu) - 1, slotB = (b & 0xFFFFu) - 1;
    fzgl::CEffectObject* objectA = system.GetSlotObject(slotA);
    ASSERT_NE(objectA, nullptr) << "outside the battle frame a play applies at once";
    ASSERT_NE(system.GetSlotObject(slotB), nullptr);
    EXPECT_EQ(system.GetCounts().plays, 2u);
    EXPECT_EQ(system.GetCounts().playedIds, 1u);
    Update();
    // A move keeps the object.
    manager.MoveByHandle(&manager.FindByWord(a)->handle, At(150));
    Update();
    EXPECT_EQ(system.GetSlotObject(slotA), objectA);
    // Stopped at once: idle, let go after its three-step countdown. Faded: kept until
    // it has played out (one second).
    manager.Stop(&manager.FindByWord(a)->handle, true);
    manager.Stop(&manager.FindByWord(b)->handle, false);
    EXPECT_EQ(system.GetSlotObject(slotA), nullptr);
    EXPECT_EQ(system.GetSlotObject(slotB), nullptr);
    Update(4);
    EXPECT_EQ(system.CountInstances(), 1u) << "the faded one";
    EXPECT_EQ(system.GetCounts().retired, 1u);
    Update(60);
    EXPECT_EQ(system.CountInstances(), 0u);
    EXPECT_EQ(system.GetCounts().plays, 2u) << "nothing replayed";
}

// A stop by owner is hard: the owner's effects are let go after the three-step
// countdown, not left to play out their second; another owner's effect plays on.
TEST_F(EffectSlice, StoppingAnOwnersEffectsTearsThemDownAtOnce) {
    Effect::SActionEffectParam request;
    request.owner = 3;
    ASSERT_NE(manager.Play(kEndsInASecond, request, -1), nullptr);
    request.owner = 4;
    ASSERT_NE(manager.Play(kEndsInASecond, request, -1), nullptr);
    Update();
    manager.StopAllOfOwner(3);
    Update(4);
    EXPECT_EQ(system.CountInstances(), 1u);
    EXPECT_EQ(system.GetCounts().retired, 1u);
}

TEST_F(EffectSlice, ASlotServingAnotherRequestGetsItsOwnObject) {
    const std::uint32_t first = manager.PlayWithMatrix(kLooping, At(0), 1, 0);
    Update();
    const std::uint32_t slot = (first & 0xFFFFu) - 1;
    fzgl::CEffectObject* old = system.GetSlotObject(slot);
    ASSERT_NE(old, nullptr);
    // Ended and played again between two updates: the same slot, a new instance.
    manager.Stop(&manager.FindByWord(first)->handle, false);
    const std::uint32_t second = manager.PlayWithMatrix(kLooping, At(0), 1, 0);
    ASSERT_EQ((second & 0xFFFFu) - 1, slot);
    Update();
    EXPECT_NE(system.GetSlotObject(slot), nullptr);
    EXPECT_NE(system.GetSlotObject(slot), old);
    EXPECT_EQ(system.GetCounts().plays, 2u);
}

TEST_F(EffectSlice, AnIdWithoutDataPlaysNothingAndIsNamed) {
    (void)manager.PlayWithMatrix(kNoData, At(0), 1, 0);
    (void)manager.PlayWithMatrix(kNoData, At(0), 1, 0);
    Update();
    EXPECT_EQ(system.GetCounts().plays, 0u);
    EXPECT_EQ(system.GetCounts().refused, 2u);
    std::int32_t ids[8] = {};
    ASSERT_EQ(system.GetRefusedIds(ids, 8), 1u) << "named once";
    EXPECT_EQ(ids[0], kNoData);
    Update();
    EXPECT_EQ(system.GetCounts().refused, 2u) << "a request is tried once";
}

TEST_F(EffectSlice, PooledPlaysGoThroughTheRingIntoOneInstanceThatReleasesItself) {
    ASSERT_TRUE(system.SetEffectData(kEndsInASecond + 100, nullptr, 0) == false);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 0.5f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system.SetEffectData(kEndsInASecond + 100, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    // A pooled id asked through Play goes to the ring as well.
    Effect::SActionEffectParam request;
    EXPECT_EQ(manager.Play(kEndsInASecond + 100, request, -1), nullptr);
    for (int i = 0; i < 3; ++i) manager.PlayPooledAt(kEndsInASecond + 100, Vector4{0, 0, 0, 1});
    Update();
    EXPECT_EQ(system.GetCounts().pooledPlays, 4u);
    EXPECT_EQ(system.CountInstances(), 1u) << "one live instance absorbs every play";
    Update(40);
    EXPECT_EQ(system.CountInstances(), 0u) << "played out after half a second";
}

// Every generated effect, played at once: each engine effect is built in a slot of its
// own, two seconds of steady frames (stepped, registered, recorded) take nothing more
// from any slot (a block taken after the build would lie in whichever slot was opened
// last) nor from the general arena, and the slots and the general arena are back where
// they started once the effects are gone.
TEST_F(EffectSlice, EveryGeneratedEffectLivesInOneSlotAndTakesNothingAfterItsBuild) {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    for (const datagen::EffectSource& e : sources) {
        const fixtures::Bytes bytes = fixtures::WriteEffectData(e.desc);
        ASSERT_TRUE(system.SetEffectData(static_cast<std::int32_t>(e.id), bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    }
    Effect::CEffFixedSizeAllocator& slots = system.GetSlotAllocator();
    // What one instance object takes from the general arena (its engine effect lies in
    // a slot).
    const std::uint64_t before = system.GetGeneralAllocator().GetUsedBytes();
    Effect::CNormalEffectObject* probe = system.NewInstance(sources.front().id);
    ASSERT_NE(probe, nullptr);
    const std::uint64_t instanceBytes = system.GetGeneralAllocator().GetUsedBytes() - before;
    system.DestroyInstanceByHandle(probe->GetHandle());
    std::vector<std::uint32_t> words;
    for (const datagen::EffectSource& e : sources) words.push_back(manager.PlayWithMatrix(static_cast<std::int32_t>(e.id), At(0), 1, 0));
    Update();
    ASSERT_EQ(system.GetCounts().refused, 0u) << "every build fits its slot";
    EXPECT_EQ(system.CountInstances(), sources.size());
    const std::uint64_t playing = system.GetGeneralAllocator().GetUsedBytes();
    ASSERT_EQ(system.GetCounts().plays, sources.size());
    ASSERT_EQ(slots.GetOpenSlots(), sources.size());
    std::vector<std::uint32_t> used;
    for (std::uint32_t s = 0; s < slots.GetOpenSlots(); ++s) {
        used.push_back(slots.GetSlotUsedBytes(s));
        EXPECT_GT(used.back(), 0u);
        EXPECT_EQ(static_cast<void*>(system.GetSlotObject((words[s] & 0xFFFFu) - 1)), slots.GetSlotPayload(s))
            << "the effect object is its slot's first block";
    }
    // Steady frames: stepped, registered and recorded for a view looking at them.
    CViewManager::Create();
    CView* view = CViewManager::Get()->GetView(0);
    view->Set(Vector4{0, 150, 500, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f, 10000.0f, 16.0f / 9.0f, 0);
    for (int frame = 0; frame < 120; ++frame) {
        Update();
        system.RecordEffectPasses(0);
    }
    CViewManager::Destroy();
    // The one-shot effects played out and were let go (their slots closed, their
    // instance objects freed); every other slot holds what its build took.
    const std::uint32_t retired = system.GetCounts().retired;
    EXPECT_EQ(system.CountInstances() + retired, sources.size());
    for (std::uint32_t s = 0; s < used.size(); ++s)
        if (slots.GetSlotUsedBytes(s) != 0) {
            EXPECT_EQ(slots.GetSlotUsedBytes(s), used[s]) << "slot " << s;
        }
    EXPECT_EQ(slots.GetOpenSlots() + retired, sources.size());
    EXPECT_EQ(system.GetGeneralAllocator().GetUsedBytes(), playing - retired * instanceBytes)
        << "nothing from the general arena either";
    for (std::uint32_t w : words)
        if (Effect::SActionEffectRecord* r = manager.FindByWord(w)) manager.Stop(&r->handle, true);
    Update(4);
    EXPECT_EQ(slots.GetOpenSlots(), 0u);
    system.ReleaseEffects(true);
    EXPECT_EQ(system.GetGeneralAllocator().GetUsedBytes(), system.GetGeneralBaseline()) << "only the system itself";
}

// A model whose joint 1 stands at a known world place (centimetres), turned a quarter
// round its up axis, as the battle's actors hand their joints to the effects.
class JointAtPlace : public CVeskModuleModelBase {
public:
    bool IsModelValid() const override { return true; }
    const Matrix44* GetJointMatrix(std::int32_t joint) const override { return joint == 1 ? &m_joint : nullptr; }
    Matrix44 m_joint{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {32000, 90, 32300, 1}}};
};

// An effect hung under a joint plays where the joint is: the request's placement (the
// actor's turn, no offset) is taken in the joint's frame, and the world place goes to
// the emitters in metres. Moved with the joint, it follows.
// Where the emitters of every slot's engine effect stand, in the engine's metres.
std::vector<Vector4> EmitterPlaces(CEffectSystem& system) {
    std::vector<Vector4> places;
    for (std::uint32_t s = 0; s < CEffectSystem::kSlots; ++s) {
        fzgl::CEffectObject* object = system.GetSlotObject(s);
        if (object == nullptr) continue;
        Effect::ForEachParticleBlock(*object, [&](std::uint8_t* block) {
            for (std::uint32_t i = 0; i < fzgl::BlockItemCount(block, fzgl::kEmitterTable); ++i) {
                Vector4 at;
                std::memcpy(&at, fzgl::GetEmitterShape(fzgl::BlockItem(block, fzgl::kEmitterTable, i)) +
                                     fzgl::shape::kTranslation, sizeof(at));
                places.push_back(at);
            }
        });
    }
    return places;
}

// The generated data of one effect id, given to the system.
bool LoadGeneratedEffect(CEffectSystem& system, std::int32_t id) {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    if (!datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) return false;
    for (const datagen::EffectSource& e : sources) {
        if (static_cast<std::int32_t>(e.id) != id) continue;
        const fixtures::Bytes bytes = fixtures::WriteEffectData(e.desc);
        return system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    return false;
}

TEST_F(EffectSlice, AnEffectOnAJointPlaysAtTheJointsWorldPlace) {
    constexpr std::int32_t kGaugeGlow = 154;
    ASSERT_TRUE(LoadGeneratedEffect(system, kGaugeGlow));
    JointAtPlace model;
    Effect::SActionEffectParam request;
    // The actor's own half turn, at the joint's origin.
    request.placement = Matrix44{{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}}};
    request.attachObject = &model;
    ASSERT_NE(manager.Play(kGaugeGlow, request, 1), nullptr);
    auto emitterPlaces = [&] { return EmitterPlaces(system); };
    Update();
    std::vector<Vector4> places = emitterPlaces();
    ASSERT_FALSE(places.empty()) << "the glow emits";
    for (const Vector4& at : places) {
        EXPECT_NEAR(at.x, 320.0f, 1e-3f);
        EXPECT_NEAR(at.y, 0.9f, 1e-4f);
        EXPECT_NEAR(at.z, 323.0f, 1e-3f);
    }
    model.m_joint.m[3][0] = -5000, model.m_joint.m[3][2] = 700;
    Update();
    places = emitterPlaces();
    ASSERT_FALSE(places.empty());
    for (const Vector4& at : places) {
        EXPECT_NEAR(at.x, -50.0f, 1e-3f);
        EXPECT_NEAR(at.z, 7.0f, 1e-3f);
    }
}

// A request asked for on the ground (its ground mode: 1 snapped, 2 snapped and laid on
// the slope) hung under a joint 0.9 m up: the effect stands on the ground under the
// joint (without a stage the ground is flat at 0), and its emitters are carried with
// the joint from there; without the mode it stands at the joint.
TEST_F(EffectSlice, AGroundModeStandsAJointsEffectOnTheGroundUnderIt) {
    constexpr std::int32_t kGaugeGlow = 154;
    ASSERT_TRUE(LoadGeneratedEffect(system, kGaugeGlow));
    for (auto [mode, height] : {std::pair{1u, 0.0f}, std::pair{2u, 0.0f}, std::pair{0u, 0.9f}}) {
        JointAtPlace model;
        Effect::SActionEffectParam request;
        request.attachObject = &model;
        request.word = mode;
        Effect::EffectHandle* handle = manager.Play(kGaugeGlow, request, 1);
        ASSERT_NE(handle, nullptr) << mode;
        Update();
        std::vector<Vector4> places = EmitterPlaces(system);
        ASSERT_FALSE(places.empty()) << mode;
        for (const Vector4& at : places) {
            EXPECT_NEAR(at.x, 320.0f, 1e-3f) << mode;
            EXPECT_NEAR(at.y, height, 1e-4f) << mode;
            EXPECT_NEAR(at.z, 323.0f, 1e-3f) << mode;
        }
        model.m_joint.m[3][0] = -5000;
        Update();
        places = EmitterPlaces(system);
        ASSERT_FALSE(places.empty());
        for (const Vector4& at : places) {
            EXPECT_NEAR(at.x, -50.0f, 1e-3f) << mode;
            EXPECT_NEAR(at.y, height, 1e-4f) << mode;
        }
        manager.Stop(handle, true);
        Update();
        system.ReleaseEffects(false);
    }
    EXPECT_EQ(system.GetGroundPlays(), 2u) << "the battle's end counts the two plays laid on the ground";
}

// The live sprites of every particle element of an object, in the engine's metres.
std::vector<Vector4> SpritePlaces(fzgl::CEffectObject& object) {
    std::vector<Vector4> places;
    Effect::ForEachParticleBlock(object, [&](std::uint8_t* block) {
        for (std::uint32_t i = 0; i < fzgl::BlockItemCount(block, fzgl::kElementTable); ++i)
            for (fzgl::SPoolBlock* b = fzgl::ElementFirstBlock(fzgl::BlockItem(block, fzgl::kElementTable, i)); b; b = b->next)
                for (std::uint8_t* q = b->firstLive; q != nullptr; q = fzgl::ParticleLinks(q)->next) {
                    Vector4 at;
                    std::memcpy(&at, q + 80, sizeof(at));
                    places.push_back(at);
                }
    });
    return places;
}

// The gauge-full auras hang on the leader's joint 1 as it walks (1 cm a step): their
// shapes reach a metre out (radius 100 units at a hundredth; the aura's cylinder 100
// high, its rim corners 1.12 m from the centre), their sprites stand where they are
// born and live at most 0.8 s, so every sprite lies within that reach plus the 0.48 m
// the joint walked in a sprite's life of where the joint is.
TEST_F(EffectSlice, AGaugeAuraOnAWalkingJointKeepsItsSpritesAroundTheJoint) {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    for (const auto& [id, reach] : {std::pair{117, 1.12f}, std::pair{154, 1.0f}}) {
        SCOPED_TRACE(id);
        for (const datagen::EffectSource& e : sources) {
            if (static_cast<std::int32_t>(e.id) != id) continue;
            const fixtures::Bytes bytes = fixtures::WriteEffectData(e.desc);
            ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        }
        JointAtPlace model;
        Effect::SActionEffectParam request;
        request.attachObject = &model;
        Effect::EffectHandle* handle = manager.Play(id, request, 1);
        ASSERT_NE(handle, nullptr);
        std::size_t seen = 0;
        for (int step = 0; step < 120; ++step) {
            model.m_joint.m[3][0] += 1.0f;
            Update();
            fzgl::CEffectObject* object = system.GetSlotObject(0);
            ASSERT_NE(object, nullptr);
            const Vector4 joint{model.m_joint.m[3][0] * 0.01f, model.m_joint.m[3][1] * 0.01f, model.m_joint.m[3][2] * 0.01f, 1};
            for (const Vector4& at : SpritePlaces(*object)) {
                const float dx = at.x - joint.x, dy = at.y - joint.y, dz = at.z - joint.z;
                ASSERT_LT(std::sqrt(dx * dx + dy * dy + dz * dz), reach + 0.48f) << "step " << step;
                ++seen;
            }
        }
        EXPECT_GT(seen, 100u) << "the aura emits";
        manager.Stop(handle, true);
        Update(4);
    }
}

// The auras a fighter's gauge and special state ask for on its joints have generated
// data: the gauge-full glows and the special state's body aura and limb glows loop as
// long as their state lasts (still showing after two seconds), the release's flash is
// timed and given up once it has played. Nothing the unit asks for is refused. A loop
// ends as the unit's effect module ends it when its state ends: a soft stop by owner
// and id. It fades out over its half second, its last particles die, and it is given
// up within the fade, its longest life and the countdown.
TEST_F(EffectSlice, TheGaugeAndSpecialStateAurasPlayFromTheGeneratedData) {
    constexpr std::int32_t kOwner = 14;
    struct Aura {
        std::int32_t id;
        float fadeAndLife; // seconds; 0 for the timed release
    };
    for (const Aura aura : {Aura{117, 0.5f + 0.8f}, Aura{154, 0.5f + 0.6f}, Aura{120, 0.5f + 0.6f},
                            Aura{157, 0.5f + 0.4f}, Aura{121, 0.0f}}) {
        SCOPED_TRACE(aura.id);
        ASSERT_TRUE(LoadGeneratedEffect(system, aura.id)) << "no generated data";
        JointAtPlace model;
        Effect::SActionEffectParam request;
        request.owner = kOwner;
        request.attachObject = &model;
        const std::uint32_t retired = system.GetCounts().retired;
        Effect::EffectHandle* handle = manager.Play(aura.id, request, 1);
        ASSERT_NE(handle, nullptr);
        Update(10);
        ASSERT_EQ(system.CountInstances(), 1u);
        std::uint32_t live = 0;
        for (std::uint32_t s = 0; s < CEffectSystem::kSlots; ++s)
            if (fzgl::CEffectObject* object = system.GetSlotObject(s)) live += object->GetLiveParticleCount();
        EXPECT_GT(live, 0u) << "it shows particles while it plays";
        Update(120);
        if (aura.fadeAndLife > 0.0f) {
            EXPECT_EQ(system.CountInstances(), 1u) << "a loop lasts while its state does";
            manager.StopById(kOwner, aura.id, false);
            Update(10);
            EXPECT_EQ(system.CountInstances(), 1u) << "a soft stop fades out, it does not cut off";
            const int by = static_cast<int>(std::ceil(aura.fadeAndLife * 60.0f)) + 5;
            Update(by - 10);
        }
        EXPECT_EQ(system.CountInstances(), 0u);
        EXPECT_EQ(system.GetCounts().retired, retired + 1) << "given up once, played out or stopped";
    }
    EXPECT_EQ(system.GetCounts().refused, 0u);
}

// Every open-ended generated effect (the auras, the item's glow, the stage's, the
// weather's and the world map's loops) carries a fade: stopped softly, its emission thins with the fade
// and falls silent, its particles die, and the instance is given up a few seconds
// after the stop, not kept emitting until the scene ends.
TEST_F(EffectSlice, EveryOpenEndedGeneratedEffectStoppedSoftlyFadesOutAndIsGivenUp) {
    const std::uint32_t loops = PlayEachGeneratedEffect(true, [&](std::int32_t, std::uint32_t word, float, std::uint32_t retired) {
        Update(60);
        fzgl::CEffectObject* object = system.GetSlotObject((word & 0xFFFFu) - 1);
        ASSERT_NE(object, nullptr);
        EXPECT_GT(object->GetLiveParticleCount(), 0u) << "it shows particles while it plays";
        Effect::SActionEffectRecord* request = manager.FindByWord(word);
        ASSERT_NE(request, nullptr);
        manager.Stop(&request->handle, false);
        // The decaying fade (741's) falls below the emitters' quiet level in about 1.1 s
        // and ends at about 1.9 s; the linear ones in their one second or less; the
        // longest life is four seconds (the billowing mist's).
        int steps = 0;
        while (system.CountInstances() != 0 && steps < 7 * 60) {
            Update();
            ++steps;
        }
        EXPECT_EQ(system.CountInstances(), 0u) << "still playing " << steps << " steps after its soft stop";
        EXPECT_GT(steps, 3) << "a soft stop lets the particles live on";
        EXPECT_EQ(system.GetCounts().retired, retired + 1);
    });
    // The lantern by the story fight (2443) is one of them.
    EXPECT_EQ(loops, 18u);
}

// Every timed generated effect ends: its emitters stop at its authored end, its last
// particles have died by its container's end, and the instance is given up a few steps
// after that (the finished test, then the three-step countdown), not kept emitting
// until the scene ends.
TEST_F(EffectSlice, EveryTimedGeneratedEffectIsGivenUpOnceItsParticlesHaveDied) {
    const std::uint32_t timed = PlayEachGeneratedEffect(false, [&](std::int32_t, std::uint32_t word, float end, std::uint32_t retired) {
        const std::uint32_t slot = (word & 0xFFFFu) - 1;
        // Sixty steps a second; the container is finished in the step its clock reaches
        // the end.
        const int endStep = static_cast<int>(std::ceil(end * 60.0f - 1e-3f));
        std::uint32_t peak = 0;
        for (int step = 1; step < endStep; ++step) {
            Update();
            fzgl::CEffectObject* object = system.GetSlotObject(slot);
            ASSERT_NE(object, nullptr) << "given up early, at step " << step;
            peak = std::max(peak, object->GetLiveParticleCount());
        }
        Update();
        EXPECT_GT(peak, 0u) << "it shows particles while it plays";
        ASSERT_NE(system.GetSlotObject(slot), nullptr);
        EXPECT_EQ(system.GetSlotObject(slot)->GetLiveParticleCount(), 0u) << "its particles died by its end";
        Update(5);
        EXPECT_EQ(system.CountInstances(), 0u);
        EXPECT_EQ(system.GetCounts().retired, retired + 1);
    });
    EXPECT_GE(timed, 10u);
}

// The end is the container's: a timed effect whose emitter goes on emitting long-lived
// particles past its end is given up all the same, its particles with it.
TEST_F(EffectSlice, ATimedEffectIsGivenUpAtItsEndWhileItsParticlesLiveOn) {
    constexpr std::int32_t kEmitsOn = 8;
    fixtures::ParticleBlockDesc block;
    block.items[2].push_back(fixtures::MakeParticleElement(fixtures::MakeFadingSpriteDesc(64)));
    fixtures::ParticleEmitterDesc emitter;
    emitter.rate = 60.0f;
    fixtures::EmissionSourceDesc source;
    source.rate = fixtures::ScalarConstantCode(1.0f);
    source.param4 = fixtures::ScalarConstantCode(5.0f); // five seconds of life
    emitter.sources.push_back(source);
    block.items[0].push_back(fixtures::MakeParticleEmitter(emitter));
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1, fixtures::EffectTimeDesc{0.0f, 0.0f, 0.5f, 1}));
    desc.containers[0].children[0].block = block;
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system.SetEffectData(kEmitsOn, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    const std::uint32_t word = manager.PlayWithMatrix(kEmitsOn, At(0), 1, 0);
    ASSERT_NE(word, 0u);
    Update(30);
    fzgl::CEffectObject* object = system.GetSlotObject((word & 0xFFFFu) - 1);
    ASSERT_NE(object, nullptr);
    EXPECT_GE(object->GetLiveParticleCount(), 25u) << "half a second of emission, none dead yet";
    Update(5);
    EXPECT_EQ(system.CountInstances(), 0u);
    EXPECT_EQ(system.GetCounts().retired, 1u);
}

// A played-out instance counts down in the record steps, not in the updates: the
// battle's start-up states record without that step, so an effect that ends while the
// battle starts is kept (neither stepped nor listed) until the battle runs, then given
// up in the update after its third countdown. The frame it ended in still lists it.
TEST_F(EffectSlice, APlayedOutEffectCountsDownInTheRecordStepsAlone) {
    constexpr std::int32_t kShort = 9;
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 0.05f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system.SetEffectData(kShort, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ASSERT_NE(manager.PlayWithMatrix(kShort, At(0), 1, 0), 0u);
    int listedFrames = 0;
    // Start-up frames: updates alone.
    for (int frame = 0; frame < 20; ++frame) {
        system.UpdateEffects();
        listedFrames += system.GetDrawListCount(0) != 0 ? 1 : 0;
    }
    EXPECT_EQ(system.CountInstances(), 1u) << "nothing given up while the battle starts";
    EXPECT_EQ(system.GetCounts().retired, 0u);
    EXPECT_EQ(listedFrames, 4) << "listed while it plays (three steps) and in the frame it ends";
    for (int frame = 0; frame < 3; ++frame) {
        system.TickEffectReleases();
        system.UpdateEffects();
        EXPECT_EQ(system.GetDrawListCount(0), 0u) << "a released instance is not listed";
    }
    EXPECT_EQ(system.CountInstances(), 0u) << "given up in the update after the third countdown";
    EXPECT_EQ(system.GetCounts().retired, 1u);
}

// A swing's blade on the weapon's hand, forty swings one after another half a second
// apart: more than an id's thirty instance numbers, each swing played out and given up,
// so the fortieth still shows its blade.
TEST_F(EffectSlice, FortySwingsEachShowTheirBladeAndAreGivenUp) {
    constexpr std::int32_t kSwingBlade = 3;
    ASSERT_TRUE(LoadGeneratedEffect(system, kSwingBlade));
    JointAtPlace model;
    Effect::SActionEffectParam request;
    request.attachObject = &model;
    std::uint32_t peakInstances = 0;
    for (int swing = 0; swing < 40; ++swing) {
        SCOPED_TRACE(swing);
        ASSERT_NE(manager.Play(kSwingBlade, request, 1), nullptr);
        std::uint32_t shown = 0;
        for (int step = 0; step < 30; ++step) {
            model.m_joint.m[3][0] += 2.0f;
            Update();
            peakInstances = std::max(peakInstances, system.CountInstances());
            for (std::uint32_t slot = 0; slot < 4; ++slot)
                if (fzgl::CEffectObject* object = system.GetSlotObject(slot)) shown += object->GetLiveParticleCount();
        }
        EXPECT_GT(shown, 0u) << "the blade shows";
    }
    Update(120);
    EXPECT_EQ(system.GetCounts().plays, 40u);
    EXPECT_EQ(system.GetCounts().refused, 0u);
    EXPECT_EQ(system.GetCounts().retired, 40u);
    EXPECT_LE(peakInstances, 3u) << "a swing lasts under a second and a half";
}

// Effect play takes nothing from the system heap: a scene's plays of every kind (a
// swing on a joint, plays and soft and hard stops through the play interface, the
// updates stepping them and letting them go) leave the play heap count at zero, while a heap call inside a
// play's watch is counted once however the watches nest.
TEST_F(EffectSlice, EffectPlayMakesNoHeapCallsAndAHeapCallInsideAPlayIsCounted) {
    constexpr std::int32_t kSwingBlade = 3;
    ASSERT_TRUE(LoadGeneratedEffect(system, kSwingBlade));
    JointAtPlace model;
    Effect::SActionEffectParam request;
    request.attachObject = &model;
    for (int round = 0; round < 10; ++round) {
        ASSERT_NE(manager.Play(kSwingBlade, request, 1), nullptr);
        Effect::EffectHandle* looping = Effect::PlayEffectAt(kLooping, Vector4{10.0f * round, 0, 0, 1}, 1.0f, 0);
        ASSERT_NE(looping, nullptr);
        (void)Effect::PlayEffectAt(kEndsInASecond, Vector4{0, 0, 10.0f * round, 1}, 1.0f, 0);
        Update(20);
        Effect::StopEffect(*looping, round % 2 == 0);
        Update(10);
    }
    Update(120);
    ASSERT_GE(system.GetCounts().plays, 30u);
    EXPECT_EQ(system.GetPlayHeapCalls(), 0u);

    {
        const CEffectSystem::CPlayHeapWatch outer(&system);
        const CEffectSystem::CPlayHeapWatch inner(&system);
        SystemHeapFree(SystemHeapAllocAligned(16, 64));
    }
    EXPECT_EQ(system.GetPlayHeapCalls(), 1u);
    {
        const CEffectSystem::CPlayHeapWatch watch(&system);
        SystemHeapFree(SystemHeapAllocAligned(16, 64));
        SystemHeapFree(SystemHeapAllocAligned(16, 64));
    }
    EXPECT_EQ(system.GetPlayHeapCalls(), 3u);
}

// An instance given up stops its engine effect at once; one another holder keeps (the
// drawing's list of the frame) is left reset, idle and hidden, not as it was playing.
TEST_F(EffectSlice, AnEngineEffectThatOutlivesItsInstanceIsLeftResetAndIdle) {
    Effect::CNormalEffectObject* instance = system.CreateInstance(kEndsInASecond);
    ASSERT_NE(instance, nullptr);
    instance->Play(At(0), 1.0f, 0);
    Update(10);
    fzgl::CEffectObject* engine = instance->GetEngineEffect();
    ASSERT_NE(engine, nullptr);
    ASSERT_GT(engine->Container(0).m_time, 0.1f);
    (void)fzgl::AddEffectRef(engine);
    system.DestroyInstanceByHandle(*instance->GetHandlePointer());
    EXPECT_EQ(system.CountInstances(), 0u);
    EXPECT_EQ(engine->Container(0).m_time, 0.0f) << "reset";
    EXPECT_FALSE(engine->IsFirstElementActive());
    EXPECT_FALSE(engine->GetPlayState());
    EXPECT_EQ(fzgl::ReleaseEffectRef(engine), 0u);
}

TEST_F(EffectSlice, APlayThatFindsNoFreeSlotIsRefused) {
    Effect::CEffFixedSizeAllocator& slots = system.GetSlotAllocator();
    while (slots.OpenSlot()) {
    }
    (void)manager.PlayWithMatrix(kEndsInASecond, At(0), 1, 0);
    Update();
    EXPECT_EQ(system.GetCounts().plays, 0u);
    EXPECT_EQ(system.GetCounts().refused, 1u);
    slots.ResetSlots();
}

// The GPU-particle flag picks the archive variant of the effect data: 4369 for machines
// that run GPU particles, 4370 for the others.
std::vector<std::int32_t> g_readFiles;
TEST_F(EffectSlice, TheGpuParticleFlagPicksTheEffectDataVariant) {
    const bool flag = GetGpuParticleFlag();
    SetArchiveReadObserver([](std::int32_t file) { g_readFiles.push_back(file); });
    for (const auto& [gpu, wanted, other] : {std::tuple{true, 4369, 4370}, std::tuple{false, 4370, 4369}}) {
        g_readFiles.clear();
        SetGpuParticleFlag(gpu);
        (void)system.LoadBattleEffects();
        const auto read = [&](std::int32_t file) { return std::count(g_readFiles.begin(), g_readFiles.end(), file); };
        EXPECT_EQ(read(wanted), 1) << "GPU particles " << gpu;
        EXPECT_EQ(read(other), 0) << "GPU particles " << gpu;
    }
    SetArchiveReadObserver(nullptr);
    SetGpuParticleFlag(flag);
}

// Each frame lists an id once, through its first alive instance, in its draw group, and
// at most 256 ids a group: the ids past that are not drawn that frame. Ids 2580-2586 and
// 2589 are the secondary group's. A finished instance is listed in the frame its
// release countdown starts and not after.
TEST_F(EffectSlice, EachFrameListsAnIdOnceInItsGroupAndAtMost256IdsAGroup) {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    // The general arena's ids, which need no slot each.
    constexpr std::int32_t kFirst = CEffectSystem::kGeneralIdFirst;
    for (std::int32_t id = kFirst; id <= kFirst + 256; ++id)
        ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    for (std::int32_t id : {2580, 2589})
        ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    for (std::int32_t id = kFirst; id <= kFirst + 256; ++id) ASSERT_NE(system.CreateInstance(id), nullptr) << id;
    ASSERT_NE(system.CreateInstance(kFirst), nullptr) << "a second instance of the first id";
    ASSERT_NE(system.CreateInstance(2589), nullptr);
    ASSERT_NE(system.CreateInstance(2580), nullptr);
    Update();
    ASSERT_EQ(system.GetDrawListCount(0), 256u);
    EXPECT_EQ(system.GetDrawListId(0, 0), kFirst);
    EXPECT_EQ(system.GetDrawListId(0, 1), kFirst + 1) << "the first id listed once for its two instances";
    EXPECT_EQ(system.GetDrawListId(0, 255), kFirst + 255);
    EXPECT_EQ(system.GetDrawListId(0, 256), -1) << "the 257th id is not listed";
    ASSERT_EQ(system.GetDrawListCount(1), 2u);
    EXPECT_EQ(system.GetDrawListId(1, 0), 2580);
    EXPECT_EQ(system.GetDrawListId(1, 1), 2589);
    EXPECT_EQ(system.GetDrawListCount(2), 0u);
    // Without elements each effect finished in that first frame: it was listed once more
    // as its countdown began, and from the next frame on it is neither stepped nor listed.
    Update();
    for (std::uint32_t g = 0; g < CEffectSystem::kDrawGroups; ++g) EXPECT_EQ(system.GetDrawListCount(g), 0u) << g;
}

// An instance is drawn in the half-resolution group when its id's attribute word has
// byte 1 of 2, 3 or 4 and its engine effect is a second-pass candidate: the first
// element's first effect a particle effect whose data leads with exactly 1.0. Ids
// 2580-2586 and 2589 stay in the secondary group whatever the flag.
TEST_F(EffectSlice, AnInstanceOfASecondPassCandidateWithItsAttributeIsDrawnInGroupTwo) {
    struct Case {
        std::int32_t id;
        float lead;
        std::uint8_t byte1;
        std::uint32_t group;
    };
    constexpr std::int32_t kFirst = CEffectSystem::kGeneralIdFirst;
    const Case cases[] = {{kFirst, 1.0f, 2, 2},      {kFirst + 1, 1.0f, 4, 2}, {kFirst + 2, 1.0f, 3, 2},
                          {kFirst + 3, 1.0f, 5, 0},  {kFirst + 4, 1.0f, 1, 0}, {kFirst + 5, 0.5f, 2, 0},
                          {kFirst + 6, 1.0000001f, 2, 0}, {2589, 1.0f, 2, 1}};
    std::vector<std::uint8_t> attributes(Effect::CEffectTables::kIds * 4u, 0);
    for (const Case& c : cases) {
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(1, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
        std::memcpy(desc.containers[0].children[0].header.data(), &c.lead, sizeof(c.lead));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        ASSERT_TRUE(system.SetEffectData(c.id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        attributes[static_cast<std::size_t>(c.id) * 4u + 1u] = c.byte1;
    }
    ASSERT_TRUE(system.GetTables().SetAttributes(attributes.data(), static_cast<std::uint32_t>(attributes.size())));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Effect::CNormalEffectObject* instance = system.CreateInstance(c.id);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->IsSecondPassCandidate(), c.lead == 1.0f);
        EXPECT_EQ(Effect::IsSecondPassCandidateOfId(c.id), c.lead == 1.0f) << "through the id's first instance";
        EXPECT_EQ(instance->GetDrawGroup(), c.group);
    }
    EXPECT_FALSE(Effect::IsSecondPassCandidateOfId(kFirst + 7)) << "an id with no instance";
    Update();
    ASSERT_EQ(system.GetDrawListCount(2), 3u);
    EXPECT_EQ(system.GetDrawListId(2, 0), kFirst);
    EXPECT_EQ(system.GetDrawListId(2, 2), kFirst + 2);
    EXPECT_EQ(system.GetDrawListCount(0), 4u);
    ASSERT_EQ(system.GetDrawListCount(1), 1u);
    EXPECT_EQ(system.GetDrawListId(1, 0), 2589);
}

// Each view records its own list with its own camera: an instance restricted to view 1
// is registered only when view 1 is recorded, one restricted to view 0 only for view
// 0, and an unrestricted one for both. Each steps under its view's camera: the engine's
// effect camera stands at view 1's eye after an instance kept to view 1, at view 0's
// otherwise.
TEST_F(EffectSlice, EachViewRegistersItsOwnInstancesIntoItsOwnList) {
    CViewManager::Create();
    for (std::uint32_t v = 0; v < CEffectSystem::kViews; ++v)
        CViewManager::Get()->GetView(v)->Set(Vector4{100.0f * static_cast<float>(v), 150, 500, 1}, Vector4{0, 90, 0, 1},
                                             Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f, 10000.0f, 16.0f / 9.0f, 0);
    struct Case {
        std::int32_t passMode;
        std::uint64_t view0, view1;
        float eyeX; // before the effects' world scale
    };
    // Pass mode 0 keeps an instance to view 0, 1 to view 1, any other to both.
    for (const Case c : {Case{1, 0, 1, 100.0f}, Case{0, 1, 0, 0.0f}, Case{2, 1, 1, 0.0f}}) {
        SCOPED_TRACE(c.passMode);
        const std::uint32_t word = manager.PlayWithMatrix(kEndsInASecond, At(0), 1, 0);
        ASSERT_NE(word, 0u);
        Effect::SActionEffectRecord* request = manager.FindByWord(word);
        ASSERT_NE(request, nullptr);
        Effect::CNormalEffectObject* instance = system.InstanceOf(request->instance);
        ASSERT_NE(instance, nullptr);
        instance->SetPassMode(c.passMode);
        Update();
        EXPECT_NEAR(system.GetEngineSystem()->GetEffectCamera().eye.x, c.eyeX * Effect::kEffectWorldScale, 1e-4f);
        const std::uint64_t before0 = system.GetViewRegistrations(0), before1 = system.GetViewRegistrations(1);
        system.RecordEffectPasses(0);
        system.RecordEffectPasses(1);
        EXPECT_EQ(system.GetViewRegistrations(0) - before0, c.view0);
        EXPECT_EQ(system.GetViewRegistrations(1) - before1, c.view1);
        manager.Stop(&request->handle, true);
        Update();
    }
    system.RecordEffectPasses(2);
    CViewManager::Destroy();
}

// Each group is recorded into its own list and drawn at its own point: the main draw
// takes groups 0 and 2 (the second into the offscreen targets), the overlay point group
// 1; a frame whose group had no ids draws nothing of it, and a frame is drawn once.
TEST_F(EffectSlice, EachDrawGroupIsRecordedIntoItsOwnListAndDrawnAtItsOwnPoint) {
    CViewManager::Create();
    CViewManager::Get()->GetView(0)->Set(Vector4{0, 150, 500, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.9f,
                                         10.0f, 10000.0f, 16.0f / 9.0f, 0);
    ASSERT_TRUE(system.CreateRenderTargets(640, 360));
    constexpr std::int32_t kPlain = CEffectSystem::kGeneralIdFirst, kHalf = kPlain + 1, kSecondary = 2580;
    std::vector<std::uint8_t> attributes(Effect::CEffectTables::kIds * 4u, 0);
    attributes[static_cast<std::size_t>(kHalf) * 4u + 1u] = 2;
    ASSERT_TRUE(system.GetTables().SetAttributes(attributes.data(), static_cast<std::uint32_t>(attributes.size())));
    for (std::int32_t id : {kPlain, kHalf, kSecondary}) {
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(1, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
        const float lead = id == kHalf ? 1.0f : 0.0f;
        std::memcpy(desc.containers[0].children[0].header.data(), &lead, sizeof(lead));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    }
    const auto frame = [&] {
        Update();
        system.RecordEffectPasses(0);
        system.DrawEffectsWithoutScreenEffect(0);
        system.DrawSecondaryEffectPass(0);
        system.DrawSecondaryEffectPass(0);
        return std::array<std::uint64_t, 3>{system.GetGroupDraws(0), system.GetGroupDraws(1), system.GetGroupDraws(2)};
    };
    Effect::CNormalEffectObject* plain = system.CreateInstance(kPlain);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(frame(), (std::array<std::uint64_t, 3>{1, 0, 0})) << "group 0 alone";
    EXPECT_FALSE(system.IsOffscreenDrawn());
    Effect::CNormalEffectObject* half = system.CreateInstance(kHalf);
    Effect::CNormalEffectObject* secondary = system.CreateInstance(kSecondary);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(half->GetDrawGroup(), 2u);
    EXPECT_EQ(frame(), (std::array<std::uint64_t, 3>{2, 1, 1})) << "each group once, the overlay's frame once";
    EXPECT_TRUE(system.IsOffscreenDrawn());
    system.DestroyInstancesOfId(kHalf);
    system.DestroyInstancesOfId(kSecondary);
    EXPECT_EQ(frame(), (std::array<std::uint64_t, 3>{3, 1, 1})) << "groups 1 and 2 empty again";
    EXPECT_FALSE(system.IsOffscreenDrawn());
    // A scene ending between a frame's record and its draw: the next scene draws none of it.
    ASSERT_NE(system.CreateInstance(kHalf), nullptr);
    Update();
    system.RecordEffectPasses(0);
    system.ReleaseEffects(false);
    system.DrawEffectsWithoutScreenEffect(0);
    EXPECT_EQ(system.GetGroupDraws(2), 1u) << "the ended scene's half-size frame drawn after it";
    EXPECT_EQ(system.GetGroupDraws(0), 3u);
    system.ReleaseRenderTargets();
    CViewManager::Destroy();
}

// The main draw runs once a view, at the point that matches its screen effect; its
// offscreen pass has nothing sorted into it yet, so it never counts as drawn and its
// half-size targets are cleared by the first main draw after they are made, and not
// again while nothing draws into them. A display reset remakes them at the new screen
// size (to be cleared again), and makes none where there were none.
TEST_F(EffectSlice, TheMainDrawClearsTheHalfSizeOffscreenTargetsAndFollowsTheScreenEffect) {
    ASSERT_TRUE(system.CreateRenderTargets(640, 360));
    ASSERT_NE(system.GetOffscreenDepthTarget(), nullptr);
    EXPECT_EQ(system.GetOffscreenColourTarget()->m_binding.m_width, 320u);
    EXPECT_EQ(system.GetOffscreenColourTarget()->m_binding.m_height, 180u);
    system.SetScreenEffectActive(0, true);
    system.DrawEffectsWithoutScreenEffect(0);
    EXPECT_EQ(system.GetOffscreenClears(), 0u) << "a screen effect: the other point draws";
    system.DrawEffectsWithScreenEffect(0);
    EXPECT_EQ(system.GetOffscreenClears(), 1u);
    EXPECT_FALSE(system.IsOffscreenDrawn());
    system.SetScreenEffectActive(0, false);
    system.DrawEffectsWithScreenEffect(0);
    system.DrawEffectsWithoutScreenEffect(0);
    EXPECT_EQ(system.GetOffscreenClears(), 1u) << "empty targets stay as they are";

    system.RebuildScreenTargets(1280, 720);
    EXPECT_EQ(system.GetOffscreenColourTarget()->m_binding.m_width, 640u);
    EXPECT_EQ(system.GetOffscreenDepthTarget()->m_binding.m_height, 360u);
    ASSERT_NE(system.GetSceneCopyTarget(), nullptr);
    EXPECT_EQ(system.GetSceneCopyTarget()->m_binding.m_width, 1280u) << "the scene copy at the whole screen's size";
    system.DrawEffectsWithoutScreenEffect(0);
    EXPECT_EQ(system.GetOffscreenClears(), 2u);
    // The switch turning on between a frame's two points (the director sets it on the
    // stepping thread): the view drawn at the first is not drawn again at the second;
    // the next frame draws it at the second.
    system.RebuildScreenTargets(1280, 720);
    system.SetScreenEffectActive(0, true);
    system.DrawEffectsWithScreenEffect(0);
    EXPECT_EQ(system.GetOffscreenClears(), 2u) << "drawn once a frame";
    system.DrawEffectsWithoutScreenEffect(0);
    EXPECT_EQ(system.GetOffscreenClears(), 2u);
    system.DrawEffectsWithScreenEffect(0);
    EXPECT_EQ(system.GetOffscreenClears(), 3u);
    system.SetScreenEffectActive(0, false);
    system.ReleaseRenderTargets();
    system.RebuildScreenTargets(1280, 720);
    EXPECT_EQ(system.GetOffscreenColourTarget(), nullptr);
    EXPECT_EQ(system.GetSceneCopyTarget(), nullptr);
}

// The GPU particles collide with the scene's depth: the main draw hands the device's
// depth texture over (this device has none, so a held one goes), read with the camera
// of the frame drawn, in the effects' scale (centimetres to metres: near 0.1, far 100),
// a perspective depth whose inverse is 1/n + d (1/f - 1/n), with the renderer's
// G-buffer normal layer for the bounce. The manager holds the textures until a display
// reset lets them go.
TEST_F(EffectSlice, TheMainDrawHandsTheScenesDepthToTheGpuParticles) {
    fzgl::CDX11GPUParticleShaderManager* gpu = system.GetEngineSystem()->m_gpuShaderManager;
    ASSERT_NE(gpu, nullptr) << "the flag starts set";
    CViewManager::Create();
    CView* view = CViewManager::Get()->GetView(0);
    ASSERT_NE(view, nullptr);
    view->Set(Vector4{0, 150, 500, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f, 10000.0f,
              16.0f / 9.0f, 0);
    view->fzgl::CCamera::Update(true, true);
    system.RecordEffectPasses(0);
    fzgl::CDX11Texture* depth = rig.gfx->CreateRenderTexture(64, 32, 1, 5, 0, 0);
    ASSERT_NE(depth, nullptr);
    fzgl::CDX11Texture* normal = rig.gfx->CreateRenderTexture(64, 32, 1, 9, 0, 0);
    ASSERT_NE(normal, nullptr);
    const std::int32_t held = depth->m_refCount;

    system.SetSceneDepth(depth, normal);
    EXPECT_EQ(gpu->DepthTexture(), depth);
    EXPECT_EQ(gpu->NormalTexture(), normal);
    EXPECT_EQ(depth->m_refCount, held + 1);
    EXPECT_EQ(gpu->DepthFormat(), 3u);
    ASSERT_NE(gpu->DepthCamera(), nullptr);
    EXPECT_NE(gpu->DepthCamera(), &system.GetEngineSystem()->m_camera);
    EXPECT_FLOAT_EQ(gpu->DepthCamera()->nearDistance, 0.1f);
    EXPECT_FLOAT_EQ(gpu->DepthCamera()->farDistance, 100.0f);
    EXPECT_NEAR(gpu->DepthDot().x, 0.01f - 10.0f, 1e-4f);
    EXPECT_EQ(gpu->DepthDot().y, 0.0f);
    EXPECT_EQ(gpu->DepthDot().z, 0.0f);
    EXPECT_NEAR(gpu->DepthDot().w, 10.0f, 1e-4f);
    // The camera is the manager's own copy: the next frame's record does not move it.
    view->Set(Vector4{0, 150, 500, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 20.0f, 5000.0f,
              16.0f / 9.0f, 0);
    view->fzgl::CCamera::Update(true, true);
    system.RecordEffectPasses(0);
    EXPECT_FLOAT_EQ(gpu->DepthCamera()->nearDistance, 0.1f);

    system.ReleasePassShaderInputs();
    EXPECT_EQ(gpu->DepthTexture(), nullptr) << "a display reset";
    EXPECT_EQ(depth->m_refCount, held);
    system.SetSceneDepth(nullptr, normal);
    EXPECT_EQ(gpu->NormalTexture(), nullptr) << "no normals without the depth they belong to";
    system.SetSceneDepth(depth, normal);
    system.DrawEffectsWithoutScreenEffect(0);
    EXPECT_EQ(gpu->DepthTexture(), rig.gfx->DepthTexture()) << "the main draw hands the device's depth over";
    EXPECT_EQ(gpu->NormalTexture(), nullptr) << "no depth, and no renderer with a G-buffer";
    EXPECT_EQ(depth->m_refCount, held);
    fzgl::ReleaseRefLocked(normal);
    fzgl::ReleaseRefLocked(depth);
    CViewManager::Destroy();
}

// The play interface on the running game's system: an id plays at a position and stops
// by its handle, softly (its emitters quiet) or at once; without a system, data or an
// allowed id nothing plays.
// The end-of-battle line names the ids played in ascending order, the first 32 of them,
// then how many more.
// Each scene's report names the entries its own channels ran: a scene after a battle
// that plays nothing reports none, not the battle's again.
TEST_F(EffectSlice, EachScenesReportNamesTheEntriesItsOwnChannelsRan) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    AttachLogStream(log);
    // The spawn point's loop: open-ended, alive while the battle runs.
    constexpr std::int32_t kLoop = 2434;
    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    const auto loop = std::find_if(sources.begin(), sources.end(), [](const datagen::EffectSource& e) { return e.id == kLoop; });
    ASSERT_NE(loop, sources.end());
    const fixtures::Bytes bytes = fixtures::WriteEffectData(loop->desc);
    ASSERT_TRUE(system.SetEffectData(kLoop, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ASSERT_TRUE(system.CreateChannels());
    ASSERT_NE(manager.PlayWithMatrix(kLoop, At(0), 1, 0), 0u);
    Update(10);
    system.LogReport();
    system.EndBattle();
    ASSERT_TRUE(system.CreateChannels());
    Update(10);
    system.LogReport();
    system.ReleaseChannels();
    const std::string text = ReadCapturedLog(log);
    ResetLogFileForNewRun();
    std::fclose(log);
    std::vector<std::array<unsigned long long, 4>> lines;
    for (std::size_t at = text.find("Effect Channels : "); at != std::string::npos; at = text.find("Effect Channels : ", at + 1)) {
        std::array<unsigned long long, 4> ran{};
        ASSERT_EQ(std::sscanf(text.c_str() + at, "Effect Channels : %llu %llu %llu %llu entries", &ran[0], &ran[1], &ran[2],
                              &ran[3]),
                  4)
            << text.substr(at, 120);
        lines.push_back(ran);
    }
    ASSERT_EQ(lines.size(), 2u) << text;
    // The loop runs on channel 2434 mod 4, at least once a frame.
    EXPECT_GE(lines[0][2], 10u) << text;
    EXPECT_EQ(lines[0][0] + lines[0][1] + lines[0][3], 0u) << text;
    EXPECT_EQ((lines[1]), (std::array<unsigned long long, 4>{})) << text;
}

TEST(EffectReport, TheIdsPlayedAreNamedInOrderUpToThirtyTwo) {
    const auto text = [](std::initializer_list<std::uint32_t> ids) {
        std::uint8_t bits[Effect::kEffectIdCount / 8 + 1] = {};
        for (std::uint32_t id : ids) bits[id / 8] |= static_cast<std::uint8_t>(1u << (id % 8));
        return std::string(Effect::DescribePlayedIds(bits, sizeof(bits)).text);
    };
    EXPECT_EQ(text({}), " none");
    EXPECT_EQ(text({117, 4, 3, 0, 2859}), " 0 3 4 117 2859");
    std::uint8_t bits[Effect::kEffectIdCount / 8 + 1] = {};
    std::string first;
    for (std::uint32_t id = 2000; id < 2040; ++id) {
        bits[id / 8] |= static_cast<std::uint8_t>(1u << (id % 8));
        if (id < 2032) first += " " + std::to_string(id);
    }
    EXPECT_EQ(std::string(Effect::DescribePlayedIds(bits, sizeof(bits)).text), first + " and 8 more");
}

TEST(EffectPlayInterface, AnIdPlaysAtAPositionAndStopsByItsHandle) {
    ASSERT_TRUE(effecttest::EnsureSystemHeap());
    fixtures::NullGraphics rig{64ull << 20};
    ASSERT_EQ(Effect::GetEffectSystem(), nullptr);
    Effect::StopEffect(Effect::EffectHandle{kEndsInASecond, 0}, false);
    EXPECT_EQ(Effect::PlayEffectAt(kEndsInASecond, Vector4{0, 0, 0, 1}, 1.0f, 0), nullptr) << "no system";
    struct SRunningSystem {
        SRunningSystem() { Effect::CreateEffectSystem(); }
        ~SRunningSystem() { Effect::DestroyEffectSystem(); }
    } running;
    CEffectSystem* system = Effect::GetEffectSystem();
    ASSERT_NE(system, nullptr);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    ASSERT_TRUE(system->SetEffectData(kEndsInASecond, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    EXPECT_EQ(Effect::PlayEffectAt(kNoData, Vector4{0, 0, 0, 1}, 1.0f, 0), nullptr) << "no data";
    EXPECT_EQ(Effect::PlayEffectAt(770, Vector4{0, 0, 0, 1}, 1.0f, 0), nullptr) << "a screen effect's id";
    Effect::EffectHandle* handle = Effect::PlayEffectAt(kEndsInASecond, Vector4{120, 10, -40, 1}, 1.0f, 0);
    ASSERT_NE(handle, nullptr);
    const Effect::EffectHandle played = *handle;
    const Effect::CNormalEffectObject* instance = system->InstanceOf(handle);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsPlaying());
    const Matrix44& at = instance->GetPlacementMatrix();
    EXPECT_EQ((std::vector<float>{at.m[3][0], at.m[3][1], at.m[3][2], at.m[0][0], at.m[1][1]}),
              (std::vector<float>{120, 10, -40, 1, 1}));
    Effect::StopEffect(played, true);
    EXPECT_TRUE(instance->IsStopping());
    EXPECT_TRUE(instance->IsPlaying());
    Effect::StopEffect(played, false);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_FALSE(instance->IsStopping());
}

TEST(ActionEffectRing, AFullRingCountsWhatItTurnsAway) {
    CActionEffectManager manager;
    for (std::uint32_t i = 0; i < CActionEffectManager::kPooledRing + 3; ++i) manager.PlayPooledAt(1, Vector4{float(i), 0, 0, 1});
    EXPECT_EQ(manager.GetPooledOverflowCount(), 3u);
    Effect::SPooledEffectPlay plays[CActionEffectManager::kPooledRing];
    ASSERT_EQ(manager.TakePooledPlays(plays, 10), 10u);
    EXPECT_EQ(plays[0].position.x, 0.0f) << "oldest first";
    EXPECT_EQ(plays[9].position.x, 9.0f);
    manager.PlayPooledAt(1, Vector4{99, 0, 0, 1});
    EXPECT_EQ(manager.GetPooledOverflowCount(), 3u) << "room again";
    EXPECT_EQ(manager.TakePooledPlays(plays, CActionEffectManager::kPooledRing), CActionEffectManager::kPooledRing - 9);
    EXPECT_EQ(plays[CActionEffectManager::kPooledRing - 10].position.x, 99.0f);
}

} // namespace

