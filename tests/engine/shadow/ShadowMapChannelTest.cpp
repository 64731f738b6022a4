// Shadow-map channels: requests fitted on the channel's worker against the same steps run
// on a mapper, the result's bounded fill, the sort, the queue and the per-kind cases.
#include "engine/shadow/ShadowMapChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/System.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/DualParaboloidShadow.h"
#include "engine/shadow/ShadowCasterTests.h"
#include "engine/shadow/ShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "engine/shadow/ShadowMath.h"
#include "platform/Thread.h"
#include "tests/engine/shadow/ShadowTestSetup.h"
#include "tools/fixtures/NullGraphics.h"

using namespace fzgl;
using shadowtest::AxisBox;

namespace {

constexpr std::uint32_t kWaitMs = 10000;  // a hang fails instead of stalling the run

ShadowSetup FieldCamera() {
    return shadowtest::MakeCameraSetup(Vector4{0, 6, 12, 1}, Vector4{0, 0, 0, 1}, 1.0f, 40.0f, 1.0f, 1.5f);
}

// The direction (0.3, -1, 0.2) is divided by its length, about 1.063, so the record holds a unit
// vector that points mostly down.
ShadowLightRecord SunLight() {
    const float l = std::sqrt(0.3f * 0.3f + 1.0f + 0.2f * 0.2f);
    return ShadowLightRecord{{0, 0, 0, 1}, {0.3f / l, -1.0f / l, 0.2f / l, 0}, 0, 0, 0};
}

// The range is stored squared: a lamp with range 30 carries 900.
ShadowLightRecord LampAt(Vector4 p, float range) { return ShadowLightRecord{p, {0, -1, 0, 0}, range * range, 0, 0}; }

OrientedBox Ground() { return AxisBox(Vector4{0, -0.5f, 0, 1}, 10, 0.5f, 10); }

// A grid of unit boxes standing on the ground, some far outside the view.
std::vector<OrientedBox> CasterGrid(std::uint32_t n) {
    std::vector<OrientedBox> boxes;
    for (std::uint32_t i = 0; i < n; ++i) {
        // One layer holds 19 * 19 = 361 boxes. Index 20 gives x = -8, z = -8 and y = 0.5, and only
        // from index 361 on would a box rise to y = 3.5. With a half height of 0.5 the first layer
        // rests exactly on the top of Ground() at y = 0.
        const float x = -9.0f + static_cast<float>(i % 19);
        const float z = -9.0f + static_cast<float>((i / 19) % 19);
        const float y = 0.5f + static_cast<float>(i / 361) * 3.0f;
        boxes.push_back(AxisBox(Vector4{x, y, z, 1}, 0.4f, 0.5f, 0.4f));
    }
    return boxes;
}

// Owns one reference to each object its helpers create, so tests must not release those objects
// themselves. The destructor gives up the test's references to results, then channels, then
// mappers; a channel that still has a result bound keeps its own reference until it goes.
struct ChannelRig {
    // Declared first, so it is constructed before the allocator is fetched from the system and
    // destroyed after the destructor body has released everything that was made on that heap.
    fixtures::NullGraphics rig{64ull << 20};
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    std::vector<CShadowMapChannel*> channels;
    std::vector<CShadowMapChannelResult*> results;
    std::vector<CShadowMapper*> mappers;
    ~ChannelRig() {
        for (CShadowMapChannelResult* r : results) r->Release();
        for (CShadowMapChannel* c : channels) c->Release();
        for (CShadowMapper* m : mappers) ReleaseRefLocked(m);
    }
    CShadowMapChannel* Channel(EShadowChannelKind kind, ShadowChannelConfig config = kRendererShadowChannelConfig) {
        CShadowMapChannel* c = CreateShadowMapChannel(kind, config, heap);
        // A helper that returns a value cannot use ASSERT, so a failed creation is recorded here
        // and null is returned. The list takes only non-null pointers because the destructor calls
        // through them unchecked.
        EXPECT_NE(c, nullptr);
        if (c) channels.push_back(c);
        return c;
    }
    CShadowMapChannelResult* Result(CShadowMapChannel* c, std::uint32_t receivers = 1, std::uint32_t casters = 256) {
        CShadowMapChannelResult* r = c->CreateResult(receivers, casters);
        EXPECT_NE(r, nullptr);
        if (r) results.push_back(r);
        return r;
    }
    template <class T = CShadowMapper>
    T* Mapper(std::uint32_t kind) {
        // 100 is a marker of this rig for the cascade mapper, which has its own factory function;
        // other values go to CreateShadowMapper as they are. The cast to T below is unchecked, so
        // the caller must pair the type with the kind, as in Mapper<CCubeShadowMapper>(2).
        CShadowMapper* m = kind == 100 ? CreateCascadeShadowMapper(heap) : CreateShadowMapper(kind, heap);
        EXPECT_NE(m, nullptr);
        if (m) mappers.push_back(m);
        return static_cast<T*>(m);
    }
};

// Waits for the signal alone and applies nothing to a mapper. The tests use it where a request is
// refused, or where several results are pending at once.
bool Wait(CShadowMapChannelResult* r) { return plat::WaitEvent(r->DoneEvent(), kWaitMs) == plat::WaitResult::Signalled; }

std::vector<void*> ListOf(const CShadowMapChannelResult* r, std::uint32_t subMap) {
    // Copies the list out of the result, so it may be called only once the worker has finished
    // with that result, and the copy stays valid when the result is bound again.
    const std::uint32_t n = r->SubMapCasterCount(subMap);
    void* const* list = r->SubMapCasters(subMap);
    return std::vector<void*>(list, list + n);
}

// The added one keeps index 0 from becoming a null pointer, because a null tag has a meaning of
// its own in these tests: the caster is tested but not listed.
void* TagOf(std::uint32_t i) { return reinterpret_cast<void*>(std::uintptr_t{i} + 1); }

// Compares bits, not values, so even a last-digit rounding difference or a zero of the other sign
// counts as a mismatch. Both paths must therefore do the same arithmetic in the same order.
bool SameMatrix(const Matrix44& a, const Matrix44& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Bind, fill, submit and wait: the uniform channel's answer for these boxes.
void RunUniform(CShadowMapChannel* c, CShadowMapper* m, CShadowMapChannelResult* r, const ShadowSetup& camera,
                const ShadowLightRecord& light, std::uint32_t kind, const std::vector<OrientedBox>& receivers,
                const std::vector<OrientedBox>& casters, const std::vector<void*>& tags, bool sort) {
    // Binding comes first because the add calls name no result; they fill whichever one is bound.
    // A failed ASSERT leaves only this helper, so the calling test carries on with its own checks.
    ASSERT_TRUE(c->BindResult(m, r));
    for (const OrientedBox& b : receivers) ASSERT_TRUE(c->AddReceiver(b));
    // The return value is ignored here, so callers must stay within the channel's 256 casters or
    // the surplus is dropped without a failure at this point.
    for (std::size_t i = 0; i < casters.size(); ++i) c->AddCaster(casters[i], tags[i]);
    if (kind == kShadowLightDirectional) CShadowMapChannel::SubmitDirectional(c, camera, light, sort);
    else if (kind == kShadowLightPoint) CShadowMapChannel::SubmitPoint(c, camera, light, sort);
    else CShadowMapChannel::SubmitSpot(c, camera, light, sort);
    ASSERT_TRUE(CShadowMapChannel::WaitAndApply(c, m, r));
}

TEST(ShadowChannel, WorkerFitMatchesTheMapperFittingTheSameRequestItself) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kUniform);
    CShadowMapChannelResult* r = rig.Result(c);
    CShadowMapper* viaChannel = rig.Mapper(0);
    CShadowMapper* direct = rig.Mapper(0);
    const ShadowSetup camera = FieldCamera();
    const std::vector<OrientedBox> receivers{Ground()};
    const std::vector<OrientedBox> casters = CasterGrid(256);
    std::vector<void*> tags;
    // Indices 3, 10, 17 and so on get a null tag. Such casters still go through the caster test,
    // and so can shape the fit, but they must not appear in the list.
    for (std::uint32_t i = 0; i < casters.size(); ++i) tags.push_back(i % 7 == 3 ? nullptr : TagOf(i));

    struct Case {
        std::uint32_t kind;
        ShadowLightRecord light;
    };
    ShadowLightRecord spot = LampAt(Vector4{0, 8, 2, 1}, 30);
    spot.lightDirection = Vector4{0, -1, 0, 0};
    spot.spotRangeSq = 900;
    spot.spotAngle = 0.6f;
    // The last case is a stabilised directional map: the worker snaps to the mapper's texels.
    int round = 0;
    for (const Case& k : {Case{kShadowLightDirectional, SunLight()}, Case{kShadowLightPoint, LampAt({0, 6, 0, 1}, 30)},
                          Case{kShadowLightSpot, spot}, Case{kShadowLightDirectional, SunLight()}}) {
        SCOPED_TRACE(round);
        // The increment makes the fourth case the stabilised one, while the trace above it shows
        // 3. Both mappers get the same settings, otherwise their matrices could not match, and the
        // case comes last because nothing switches the setting off again.
        if (++round == 4) {
            for (CShadowMapper* m : {viaChannel, direct}) {
                m->m_fits->directionalFit.stabilise = 1;
                SetShadowFitResolution(&m->m_fits->directionalFit, 128, 128);
            }
        }
        RunUniform(c, viaChannel, r, camera, k.light, k.kind, receivers, casters, tags, false);

        ShadowMapperFits& f = *direct->m_fits;
        // Copies only the camera part, that is, the fields laid out before lightKind. The light
        // fields and the receiver count are then filled in by hand, so a camera field placed after
        // lightKind would be missed here.
        std::memcpy(&f.setup, &camera, offsetof(ShadowSetup, lightKind));
        f.setup.lightKind = k.kind;
        SetShadowLightRecord(&f.setup, k.light);
        f.setup.lightPosition.w = 1.0f;
        f.setup.receiverCount = static_cast<std::uint32_t>(receivers.size());
        // From here the steps must keep this order: reset the fit, hand over the receivers, focus
        // on them, test the casters, then fit. The mapper is given a bare pointer to the
        // receivers, so the vector has to outlive the focus step.
        ASSERT_TRUE(direct->ResetFit());
        direct->m_pendingReceivers = receivers.data();
        direct->Focus();
        // The probe answers as the test will and changes nothing.
        const ShadowMapperCasterProbe probe = GetCasterProbe(k.kind);
        // A full copy taken before the probes run, so that the byte comparison after the loop
        // catches a write to any part of the fit state.
        const ShadowMapperFits before = *direct->m_fits;
        std::vector<void*> probed;
        for (std::size_t i = 0; i < casters.size(); ++i)
            if (probe(*direct, casters[i]) && tags[i]) probed.push_back(tags[i]);
        EXPECT_EQ(std::memcmp(&before, direct->m_fits, sizeof before), 0);
        const ShadowMapperCasterTest test = GetCasterTest(*direct, k.kind);
        ASSERT_NE(test, nullptr);
        std::vector<void*> expected;
        // The test stands on the left of && so that it also runs for casters with a null tag.
        // Swapping the operands would skip them and could leave this mapper with different caster
        // bounds from the channel's.
        for (std::size_t i = 0; i < casters.size(); ++i)
            if (test(direct, casters[i]) && tags[i]) expected.push_back(tags[i]);
        // Fitting comes after the last caster test, since the tests collect what the accepted
        // casters contribute to the fit.
        direct->Fit();

        EXPECT_EQ(ListOf(r, 0), expected);
        EXPECT_EQ(probed, expected);
        // The two limits keep the comparison from passing emptily: culling has to accept some of
        // the 256 casters and also reject some.
        EXPECT_GT(expected.size(), 10u);
        EXPECT_LT(expected.size(), 256u);
        EXPECT_TRUE(SameMatrix(viaChannel->m_viewProjection, direct->m_viewProjection));
        EXPECT_TRUE(SameMatrix(viaChannel->m_fits->lightView, direct->m_fits->lightView));
        EXPECT_EQ(std::memcmp(viaChannel->m_depthParams, direct->m_depthParams, sizeof direct->m_depthParams), 0);
        EXPECT_EQ(viaChannel->m_renderMask, 1u);
        // The worker stamps its thread id on the result, which shows that the fit ran there and
        // not as a direct call on the submitting thread.
        EXPECT_EQ(r->m_processedBy, c->WorkerThreadId());
        EXPECT_NE(r->m_processedBy, plat::GetCurrentThreadId());
    }
    // A kind without a function yields null instead of a default, so a caller has to check the
    // pointer before calling through it.
    EXPECT_EQ(GetCasterProbe(4), nullptr);
    EXPECT_EQ(GetCasterTest(*direct, 0), nullptr);
}

TEST(ShadowChannel, SortingListsNearestFirstAndUnsortedKeepsCasterOrder) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kUniform);
    CShadowMapChannelResult* r = rig.Result(c);
    CShadowMapper* m = rig.Mapper(0);
    // Casters along the light's way: the higher, the nearer the light.
    std::vector<OrientedBox> casters;
    std::vector<void*> tags;
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The heights (i * 5) % 8 run 0, 5, 2, 7, 4, 1, 6, 3. Since 5 and 8 share no factor, no
        // two are equal, so the sorted order has no ties and differs from the order in which the
        // casters were added.
        casters.push_back(AxisBox(Vector4{-3.0f + i, 0.5f + static_cast<float>((i * 5) % 8), 0, 1}, 0.3f, 0.3f, 0.3f));
        tags.push_back(TagOf(i));
    }
    RunUniform(c, m, r, FieldCamera(), ShadowLightRecord{{}, {0, -1, 0, 0}, 0, 0, 0}, kShadowLightDirectional,
               {Ground()}, casters, tags, false);
    // Equality with the whole tag list also shows that all eight casters are accepted, which the
    // sorted comparison below relies on.
    EXPECT_EQ(ListOf(r, 0), tags);
    RunUniform(c, m, r, FieldCamera(), ShadowLightRecord{{}, {0, -1, 0, 0}, 0, 0, 0}, kShadowLightDirectional,
               {Ground()}, casters, tags, true);
    std::vector<void*> byHeight = tags;
    std::sort(byHeight.begin(), byHeight.end(), [](void* a, void* b) {
        // Undoes the offset of TagOf to get the index back and recomputes the height. Tag 4 is
        // index 3 with height 7, so it comes first for a light shining straight down.
        const auto h = [](void* t) { return (((reinterpret_cast<std::uintptr_t>(t) - 1) * 5) % 8); };
        return h(a) > h(b);
    });
    EXPECT_EQ(ListOf(r, 0), byHeight);
}

TEST(ShadowChannel, NoReceiversNoCullTestAndZeroCounts) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kUniform);
    CShadowMapChannelResult* r = rig.Result(c);
    CShadowMapper* m = rig.Mapper(0);
    const std::vector<OrientedBox> casters = CasterGrid(20);
    // All the casters can share one tag because none of them should reach the list.
    std::vector<void*> tags(20, TagOf(0));
    // Receivers behind the camera: nothing of them is in view.
    RunUniform(c, m, r, FieldCamera(), SunLight(), kShadowLightDirectional,
               {AxisBox(Vector4{0, 0, 60, 1}, 1, 1, 1)}, casters, tags, true);
    EXPECT_EQ(r->SubMapCasterCount(0), 0u);
    EXPECT_EQ(m->m_renderMask, 0u);
    EXPECT_EQ(static_cast<UniformShadowResult*>(r->KindRecord())->casterFlag, 0u);
    // Reads the worker's own state from the test thread. This is done only after the wait has
    // returned, and the cast holds because the channel was made as the uniform kind.
    auto* worker = &static_cast<CUniformShadowMapChannel*>(c)->m_uniformWorker;
    EXPECT_EQ(worker->m_cullTest, nullptr);
}

TEST(ShadowChannel, BindingKeepsOneReferenceAndRefusesResultsOfSmallerKinds) {
    ChannelRig rig;
    CShadowMapChannel* uniform = rig.Channel(EShadowChannelKind::kUniform);
    CShadowMapChannel* cube = rig.Channel(EShadowChannelKind::kCube);
    CShadowMapChannel* cascade = rig.Channel(EShadowChannelKind::kCascade);
    CShadowMapChannelResult* u = rig.Result(uniform);
    CShadowMapChannelResult* k = rig.Result(cube);
    CShadowMapper* plain = rig.Mapper(0);
    ASSERT_TRUE(uniform->BindResult(plain, u));
    ASSERT_TRUE(uniform->BindResult(plain, u));
    // One reference belongs to the test and one to the channel. Binding the same result again must
    // not add a third, or it would outlive both owners.
    EXPECT_EQ(u->m_refCount, 2u);
    EXPECT_FALSE(uniform->BindResult(plain, nullptr));
    // More sub-maps or a larger record than the result was made for: refused.
    EXPECT_FALSE(cube->BindResult(nullptr, u));
    EXPECT_FALSE(cascade->BindResult(nullptr, u));
    EXPECT_FALSE(cascade->BindResult(nullptr, k));  // 6 sub-maps, but the cube record is smaller
    // A cube result carries six lists and its record outgrows the uniform one.
    ASSERT_GT(sizeof(CubeShadowResult), sizeof(UniformShadowResult));
    EXPECT_TRUE(uniform->BindResult(plain, k));
    // Binding another result moves the channel's reference: the old one falls back to the test's
    // single reference and the new one rises to two.
    EXPECT_EQ(u->m_refCount, 1u);
    EXPECT_EQ(k->m_refCount, 2u);
}

TEST(ShadowChannel, ThreeHundredCastersIntoTwoHundredFiftySixAreBounded) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kUniform);
    CShadowMapChannelResult* r = rig.Result(c, 1, 1000);  // clamped to the channel's 256
    EXPECT_EQ(r->m_maxCasters, 256u);
    CShadowMapper* m = rig.Mapper(0);
    ASSERT_TRUE(c->BindResult(m, r));
    ASSERT_TRUE(c->AddReceiver(Ground()));
    EXPECT_FALSE(c->AddReceiver(Ground()));  // one receiver room
    const std::vector<OrientedBox> casters = CasterGrid(300);
    std::uint32_t taken = 0;
    // The first 256 calls succeed and the remaining 44 return false, leaving the boxes already
    // stored untouched.
    for (std::uint32_t i = 0; i < 300; ++i) taken += c->AddCaster(casters[i], TagOf(i)) ? 1 : 0;
    EXPECT_EQ(taken, 256u);
    EXPECT_EQ(c->CasterCount(), 256u);
    EXPECT_EQ(c->RefusedBoxes(), 45u);  // 44 casters and the second receiver
    CShadowMapChannel::SubmitDirectional(c, FieldCamera(), SunLight(), true);
    ASSERT_TRUE(CShadowMapChannel::WaitAndApply(c, m, r));
    EXPECT_LE(r->SubMapCasterCount(0), 256u);
    // Only the first 256 casters were taken, and their tags run from 1 to 256. A larger tag would
    // mean that a refused caster had reached the list.
    for (void* t : ListOf(r, 0)) EXPECT_LE(reinterpret_cast<std::uintptr_t>(t), 256u);
}

TEST(ShadowChannel, SortByKeyAscendsWithShallowRecursion) {
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        std::vector<float> keys(256);
        std::vector<void*> tags(256);
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Three inputs that commonly drive a quicksort into deep recursion: ascending keys,
            // all keys equal, and descending keys.
            keys[i] = shape == 0 ? static_cast<float>(i) : shape == 1 ? 4.0f : static_cast<float>(255 - i);
            tags[i] = TagOf(i);
        }
        // The call returns how deep it recursed. With 256 = 2^8 keys, the limit of twice the
        // logarithm is 16, whereas a badly split sort could go about as deep as there are keys.
        const std::uint32_t depth = SortByKey(tags.data(), keys.data(), 256);
        EXPECT_LE(depth, 16u);  // 2 log2 256
        for (std::uint32_t i = 1; i < 256; ++i) EXPECT_LE(keys[i - 1], keys[i]);
        for (std::uint32_t i = 0; i < 256; ++i) {
            const auto t = reinterpret_cast<std::uintptr_t>(tags[i]) - 1;
            // Checks that each tag moved together with its key. In the descending shape, key 0
            // starts at index 255, so position 0 must end with t = 255. With equal keys any order
            // of tags is valid, so that shape is left out.
            if (shape != 1) {
                EXPECT_EQ(keys[i], shape == 0 ? static_cast<float>(t) : static_cast<float>(255 - t));
            }
        }
    }
    // Every ordered comparison with a NaN is false, so a scan that waits for a comparison to turn
    // true could run past the array or never stop.
    float nan[3] = {2.0f, std::nanf(""), 1.0f};
    void* t3[3] = {TagOf(0), TagOf(1), TagOf(2)};
    SortByKey(t3, nan, 3);  // ends, whatever order it leaves the NaN in
}

TEST(ShadowChannel, FourSubmitsInABurstIntoACapacityFourQueueAllSignal) {
    ChannelRig rig;
    ShadowChannelConfig config = kRendererShadowChannelConfig;
    // The capacity equals the burst, so the four submits below fit even if the worker has not
    // taken a single request by the time the last one arrives.
    config.queueCapacity = 4;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kUniform, config);
    CShadowMapper* m = rig.Mapper(0);
    const std::vector<OrientedBox> casters = CasterGrid(64);
    for (int round = 0; round < 50; ++round) {
        CShadowMapChannelResult* r[4];
        // Created without the rig's helper, so the test owns these references and drops them at
        // the end of each round instead of collecting 200 results until teardown.
        for (auto& x : r) x = c->CreateResult(1, 256);
        for (CShadowMapChannelResult* x : r) {
            // Each request needs a result of its own, because four may be pending together and the
            // earlier ones cannot be refilled before they signal.
            ASSERT_TRUE(c->BindResult(m, x));
            c->AddReceiver(Ground());
            for (std::uint32_t i = 0; i < casters.size(); ++i) c->AddCaster(casters[i], TagOf(i));
            CShadowMapChannel::SubmitDirectional(c, FieldCamera(), SunLight(), true);
        }
        for (CShadowMapChannelResult* x : r) EXPECT_TRUE(Wait(x));
        // The last submit left r[3] bound. This moves the channel's reference to r[0], which stays
        // alive past the release below until the next round binds its own first result.
        c->BindResult(m, r[0]);
        for (CShadowMapChannelResult* x : r) x->Release();
    }
}

TEST(ShadowChannel, CasterTestEdges) {
    // A directional caster meeting the receivers only along an edge is rejected.
    DirectionalShadowFit d{};
    d.receiverBounds = BoundingBox{{0, 0, 0, 1}, {2, 2, 10, 1}};
    d.casterBounds = kEmptyBoundingBox;
    Matrix44 identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    d.lightWorld = identity;
    float key = 0;
    EXPECT_FALSE(TestDirectionalCaster(&d, AxisBox(Vector4{3, 1, 1, 1}, 1, 1, 1), &key, identity));  // x meets at 2
    EXPECT_FALSE(TestDirectionalCaster(&d, AxisBox(Vector4{1, 1, 11, 1}, 1, 1, 1), &key, identity));  // beyond
    // This box spans 1.5 to 3.5 in x and so overlaps the receivers by 0.5. Its z range starts at 1
    // - 1 = 0, which is the key checked next.
    EXPECT_TRUE(TestDirectionalCaster(&d, AxisBox(Vector4{2.5f, 1, 1, 1}, 1, 1, 1), &key, identity));
    EXPECT_FLOAT_EQ(key, 0.0f);
    EXPECT_EQ(d.hasCasters, 1u);

    // A point caster with one corner exactly at the receivers' far distance is accepted,
    // keyed at that distance; one wholly beyond is rejected.
    PointShadowFit p{};
    p.receiverExtent = PerspectiveExtent{1, 1, 1, 5};
    p.casterExtent = kEmptyExtent;
    // The box spans z from 5 to 7, so its near side lies exactly on the limit of 5 and is
    // accepted; the directional test above rejects mere contact. Moved to 6.5 it starts at 5.5 and
    // is rejected.
    EXPECT_TRUE(TestPointCaster(&p, AxisBox(Vector4{0, 0, 6, 1}, 0.5f, 0.5f, 1), &key, identity));
    EXPECT_FLOAT_EQ(key, 5.0f);
    EXPECT_FALSE(TestPointCaster(&p, AxisBox(Vector4{0, 0, 6.5f, 1}, 0.5f, 0.5f, 1), &key, identity));
}

TEST(ShadowChannel, CubeFacesOutsideTheReceiversGetNoList) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kCube);
    CShadowMapChannelResult* r = rig.Result(c);
    auto* m = rig.Mapper<CCubeShadowMapper>(2);
    // The lamp hangs above the ground: the receivers reach the lower face and the sides,
    // never the upper face (+Y, face 2).
    ASSERT_TRUE(c->BindResult(m, r));
    ASSERT_TRUE(c->AddReceiver(Ground()));
    const std::vector<OrientedBox> casters = CasterGrid(250);
    for (std::uint32_t i = 0; i < casters.size(); ++i) c->AddCaster(casters[i], TagOf(i));
    // This box gives the upper face something it could list: the grid boxes end at y = 1, well
    // below the lamp at y = 4. Without it the empty list of face 2 would prove nothing about the
    // receiver check.
    c->AddCaster(AxisBox(Vector4{0, 9, 0, 1}, 0.5f, 0.5f, 0.5f), TagOf(999));  // above the lamp
    CShadowMapChannel::SubmitPoint(c, FieldCamera(), LampAt(Vector4{0, 4, 0, 1}, 20), true);
    ASSERT_TRUE(CShadowMapChannel::WaitAndApply(c, m, r));
    const auto* out = static_cast<const CubeShadowResult*>(r->KindRecord());
    EXPECT_EQ(r->SubMapCasterCount(2), 0u);
    // Bit n of the mask stands for face n, so 4 is face 2 and 8 is face 3.
    EXPECT_EQ(out->hitMask & 4u, 0u);
    EXPECT_NE(out->hitMask & 8u, 0u);
    EXPECT_GT(r->SubMapCasterCount(3), 0u);
    EXPECT_EQ(m->m_renderMask, out->hitMask);
    EXPECT_TRUE(SameMatrix(m->m_faceMatrices[3], out->faceViewProjection[3]));
    // The cube worker refuses a directional light and still signals.
    ASSERT_TRUE(c->BindResult(m, r));
    // A refused request has to signal as well, or whoever waits on it would hang until the
    // timeout. Plain waiting is used because there is no fit to apply.
    CShadowMapChannel::SubmitDirectional(c, FieldCamera(), SunLight(), true);
    EXPECT_TRUE(Wait(r));
}

TEST(ShadowChannel, OneCascadeStillWritesTheSelectConstants) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kCascade);
    CShadowMapChannelResult* r = rig.Result(c);
    auto* m = rig.Mapper<CCascadeShadowMapper>(100);
    for (std::uint32_t count : {1u, 3u}) {
        SCOPED_TRACE(count);
        m->SetCascadeCount(count);
        // Unused entries repeat the last distance of 40, so the whole array holds sensible values
        // whichever count is set.
        const float splits[4] = {20, 30, 40, 40};
        for (int i = 0; i < 4; ++i) m->m_cascadeFit.splitFar[i] = splits[i];
        ASSERT_TRUE(c->BindResult(m, r));
        auto* out = static_cast<CascadeShadowResult*>(r->KindRecord());
        // Bytes of 0xFF make every float a NaN, so the finite check below fails for any constant
        // that the worker leaves unwritten. The fill has to happen before the submit, while the
        // worker is not yet writing to the record.
        std::memset(&out->selectConstants, 0xFF, sizeof out->selectConstants);
        ASSERT_TRUE(c->AddReceiver(Ground()));
        const std::vector<OrientedBox> casters = CasterGrid(100);
        for (std::uint32_t i = 0; i < casters.size(); ++i) c->AddCaster(casters[i], TagOf(i));
        CShadowMapChannel::SubmitDirectional(c, FieldCamera(), SunLight(), true);
        ASSERT_TRUE(CShadowMapChannel::WaitAndApply(c, m, r));
        EXPECT_EQ(out->fittedCount, count);
        for (float v : out->selectConstants.value) EXPECT_TRUE(std::isfinite(v));
        EXPECT_GT(r->SubMapCasterCount(0), 0u);
        for (std::uint32_t i = count; i < 4; ++i) EXPECT_EQ(r->SubMapCasterCount(i), 0u);
        // For three cascades (1 << 3) - 1 is 7, and its complement selects the bits from 3
        // upwards, none of which may be set.
        EXPECT_EQ(m->m_renderMask & ~((1u << count) - 1u), 0u);
        EXPECT_EQ(std::memcmp(&m->m_selectConstants, &out->selectConstants, sizeof out->selectConstants), 0);
    }
}

}  // namespace

#include "platform/AddressWait.h"
#include "platform/DebugOutput.h"

#include <string>

namespace {

// The renderer's shadow set as the render manager makes it: one cascade, five cube and one
// uniform channel, three results each, and per render buffer a mapper for every channel.
struct ShadowSetRig : ChannelRig {
    static constexpr std::uint32_t kChannels = 7, kBuffers = 3;
    // The arrays are indexed by channel and then by buffer and only alias the pointers; the base
    // rig still owns and releases the objects.
    CShadowMapChannel* set[kChannels] = {};
    CShadowMapChannelResult* res[kChannels][kBuffers] = {};
    CShadowMapper* map[kChannels][kBuffers] = {};
    ShadowSetRig() {
        for (std::uint32_t c = 0; c < kChannels; ++c) {
            const EShadowChannelKind kind = c == 0   ? EShadowChannelKind::kCascade
                                            : c == 6 ? EShadowChannelKind::kUniform
                                                     : EShadowChannelKind::kCube;
            set[c] = Channel(kind);
            for (std::uint32_t b = 0; b < kBuffers; ++b) {
                res[c][b] = Result(set[c]);
                map[c][b] = Mapper(c == 0 ? 100u : c == 6 ? 0u : 2u);
                if (c == 0) {
                    auto* m = static_cast<CCascadeShadowMapper*>(map[c][b]);
                    m->SetCascadeCount(3);
                    const float splits[4] = {10, 20, 40, 40};
                    for (int i = 0; i < 4; ++i) m->m_cascadeFit.splitFar[i] = splits[i];
                }
            }
        }
    }
};

TEST(ShadowChannelThreads, ShadowSetDrivenBesideADrawSideForSixHundredFrames) {
    ShadowSetRig rig;
    constexpr std::uint32_t kFrames = 600;
    const std::vector<OrientedBox> casters = CasterGrid(120);
    // Each counter is written by one thread only: published counts the frames whose results are
    // applied, drawn the frames the draw side has finished reading. Together they bound which
    // buffer each side may touch.
    std::atomic<std::uint32_t> published{0}, drawn{0};
    std::atomic<std::uint32_t> wrongThread{0};
    std::uint64_t drawSum = 0;

    std::thread draw([&] {
        for (std::uint32_t d = 0; d < kFrames; ++d) {
            // Frame d is ready once published exceeds d. The wait sleeps only while the word still
            // equals the value just read, so an update between the load and the wait is not lost,
            // and the loop checks again after each wake-up.
            for (std::uint32_t seen = published.load(std::memory_order_acquire); seen <= d;
                 seen = published.load(std::memory_order_acquire))
                plat::WaitWhileEquals(published, seen, plat::kInfinite);
            const std::uint32_t b = d % ShadowSetRig::kBuffers;
            for (std::uint32_t c = 0; c < ShadowSetRig::kChannels; ++c) {
                // The mapper and result are read without a lock. The acquire load above pairs with
                // the release store of published, which makes the finished frame visible here.
                const CShadowMapper* m = rig.map[c][b];
                drawSum += m->m_renderMask + static_cast<std::uint64_t>(m->m_viewProjection.m[0][0] != 0.0f);
                for (std::uint32_t s = 0; s < 6; ++s) drawSum += rig.res[c][b]->SubMapCasterCount(s);
            }
            // The store comes before the wake, so a woken thread finds the new count.
            drawn.store(d + 1, std::memory_order_release);
            plat::WakeAllOnWord(drawn);
        }
    });

    const std::uint32_t self = plat::GetCurrentThreadId();
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        // A buffer is rewritten only once the draw side is done with its last frame.
        for (std::uint32_t seen = drawn.load(std::memory_order_acquire); seen + ShadowSetRig::kBuffers <= f;
             seen = drawn.load(std::memory_order_acquire))
            plat::WaitWhileEquals(drawn, seen, plat::kInfinite);
        // The loop above has ensured drawn + 3 > f. Frame 3 reuses buffer 0, for example, and so
        // has to wait until frame 0 has been drawn.
        const std::uint32_t b = f % ShadowSetRig::kBuffers;
        const ShadowSetup camera = shadowtest::MakeCameraSetup(
            Vector4{std::sin(f * 0.01f) * 12.0f, 6, std::cos(f * 0.01f) * 12.0f, 1}, Vector4{0, 0, 0, 1}, 1, 40, 1,
            1.5f);
        // All seven requests are submitted before the first wait, so the workers can run side by
        // side. Channels 0 and 6 take the sun, and the cube channels 1 to 5 take lamps at x = -4
        // to 4.
        for (std::uint32_t c = 0; c < ShadowSetRig::kChannels; ++c) {
            CShadowMapChannel* ch = rig.set[c];
            ASSERT_TRUE(ch->BindResult(rig.map[c][b], rig.res[c][b]));
            ch->AddReceiver(Ground());
            for (std::uint32_t i = 0; i < casters.size(); ++i) ch->AddCaster(casters[i], TagOf(i));
            if (c == 0 || c == 6) CShadowMapChannel::SubmitDirectional(ch, camera, SunLight(), true);
            else CShadowMapChannel::SubmitPoint(ch, camera, LampAt(Vector4{-6.0f + 2.0f * c, 4, 0, 1}, 15), true);
        }
        // The step's other work goes on meanwhile.
        volatile float other = 0;
        // The volatile variable keeps the compiler from dropping this loop, whose result nobody
        // reads.
        for (int i = 0; i < 2000; ++i) other = other + std::sqrt(static_cast<float>(i + f));
        for (std::uint32_t c = 0; c < ShadowSetRig::kChannels; ++c) {
            ASSERT_TRUE(CShadowMapChannel::WaitAndApply(rig.set[c], rig.map[c][b], rig.res[c][b]));
            if (rig.res[c][b]->m_processedBy != rig.set[c]->WorkerThreadId() || rig.res[c][b]->m_processedBy == self)
                wrongThread.fetch_add(1);
        }
        // Published only after all seven results are applied; any earlier and the draw thread
        // could read a mapper that is still being written.
        published.store(f + 1, std::memory_order_release);
        plat::WakeAllOnWord(published);
    }
    // drawSum is a plain integer written by the draw thread, so it may be read only after the
    // join.
    draw.join();
    EXPECT_EQ(wrongThread.load(), 0u);
    EXPECT_GT(drawSum, 0u);
    for (CShadowMapChannel* c : rig.set) EXPECT_EQ(c->Processed(), kFrames);

    // The set's end: every worker stopped, its stack use well inside the reservation.
    std::string log;
    // A lambda without captures converts to a plain function pointer, so the string travels
    // through the context argument instead.
    plat::SetDebugSink([](const char* text, void* out) { *static_cast<std::string*>(out) += text; }, &log);
    // The workers are stopped before the report is written, so their stack marks can no longer
    // grow while they are read.
    for (CShadowMapChannel* c : rig.set) c->StopWorker();
    LogShadowChannelsStopped(rig.set, ShadowSetRig::kChannels);
    // The sink points at a local string and must be removed before that string goes out of scope.
    plat::SetDebugSink(nullptr, nullptr);
    EXPECT_NE(log.find("Shadow channels : 7 workers stopped, stack high-water"), std::string::npos) << log;
    for (CShadowMapChannel* c : rig.set) {
        // The lower limit shows that the mark really measured something, so that the upper limit
        // of three quarters of the stack is not met by a zero.
        EXPECT_GT(c->StackHighWater(), 1024u);
#if !defined(__SANITIZE_THREAD__)
        // Under the thread checker the stack range a thread reports is not the reservation
        // the channel asked for, so the mark measures nothing there.
        EXPECT_LT(c->StackHighWater(), c->StackSize() * 3 / 4);
#endif
    }
    std::printf("%s", log.c_str());
}

}  // namespace

#include "engine/shadow/LspShadowMapper.h"

namespace {

TEST(ShadowChannel, WarpedWorkerMatchesTheWarpedMapperItself) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kLsp);
    CShadowMapChannelResult* r = rig.Result(c);
    auto* viaChannel = rig.Mapper<CLSPShadowMapper>(1);
    auto* direct = rig.Mapper<CLSPShadowMapper>(1);
    const ShadowSetup camera = FieldCamera();
    const std::vector<OrientedBox> receivers{Ground()};
    const std::vector<OrientedBox> casters = CasterGrid(256);
    std::vector<void*> tags;
    for (std::uint32_t i = 0; i < casters.size(); ++i) tags.push_back(i % 5 == 1 ? nullptr : TagOf(i));
    // The unit vector from the eye to the target. Used as the light direction, it makes the light
    // run parallel to the view.
    const Vector4 along = shadowmath::Normalise3(shadowmath::Sub3(camera.cameraTarget, camera.cameraPosition));
    struct Case {
        std::uint8_t mode;
        Vector4 direction;  // along the view: the warp is off and the uniform fallback fits
    };
    for (const Case& k : {Case{0, SunLight().lightDirection}, Case{2, SunLight().lightDirection}, Case{0, along}}) {
        SCOPED_TRACE(k.mode);
        // Set on both mappers before the fit, since the channel takes its parameters from the
        // mapper that is bound to it.
        viaChannel->m_lspParams.mode = direct->m_lspParams.mode = k.mode;
        const ShadowLightRecord light{{0, 0, 0, 1}, k.direction, 0, 0, 0};
        RunUniform(c, viaChannel, r, camera, light, kShadowLightDirectional, receivers, casters, tags, false);

        ShadowMapperFits& f = *direct->m_fits;
        std::memcpy(&f.setup, &camera, offsetof(ShadowSetup, lightKind));
        f.setup.lightKind = kShadowLightDirectional;
        SetShadowLightRecord(&f.setup, light);
        f.setup.receiverCount = 1;
        ASSERT_TRUE(direct->ResetFit());
        direct->m_pendingReceivers = receivers.data();
        ASSERT_TRUE(direct->Focus());
        // The helper returns bytes and the vector holds 32-bit words, hence the division by 4; 64
        // words are added as slack. The area refers to this memory without owning it, so the
        // vector must live until Fit() is done.
        std::vector<std::uint32_t> storage(LspPointBufferBytes(256, 1) / 4 + 64);
        ShadowScratchArea scratch{storage.data(), 0, static_cast<std::uint32_t>(storage.size())};
        // Prepares the mapper for up to 256 casters, so it has to come after the focus step and
        // before the first AcceptCaster call.
        ASSERT_TRUE(direct->GetCasterTest(kShadowLightDirectional, &scratch, 256));
        std::vector<void*> expected;
        for (std::size_t i = 0; i < casters.size(); ++i)
            if (direct->AcceptCaster(casters[i]) && tags[i]) expected.push_back(tags[i]);
        direct->Fit();

        EXPECT_EQ(ListOf(r, 0), expected);
        EXPECT_GT(expected.size(), 10u);
        EXPECT_TRUE(SameMatrix(viaChannel->m_viewProjection, direct->m_viewProjection));
        EXPECT_EQ(viaChannel->m_renderMask, direct->m_renderMask);
        EXPECT_EQ(viaChannel->m_depthParamsDirty, 1u);
        EXPECT_EQ(static_cast<LspShadowResult*>(r->KindRecord())->second.m[2][2], 1.0f);
        // Comparing x is enough to tell the cases apart: the camera sits at x = 0 and looks at the
        // origin, so along.x is 0, while the sun's x is about 0.282.
        EXPECT_EQ(direct->m_lspParams.lspEnabled, k.direction.x == along.x ? 0u : 1u);
    }
}

}  // namespace

#include "engine/shadow/CascadeLspShadowMapper.h"

namespace {

TEST(ShadowChannel, WarpedCascadesMatchTheWarpedCascadeMapperItself) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kCascadeLsp);
    CShadowMapChannelResult* r = rig.Result(c);
    auto* viaChannel = rig.Mapper<CCascadeLSPShadowMapper>(6);
    auto* direct = rig.Mapper<CCascadeLSPShadowMapper>(6);
    const float splits[4] = {12, 22, 40, 40};
    for (CCascadeLSPShadowMapper* m : {viaChannel, direct}) {
        m->SetCascadeCount(3);
        // The warped cascade mapper keeps its split distances in its own fit, not in the
        // m_cascadeFit used by the plain cascade mapper. Both mappers need equal splits for their
        // matrices to agree.
        for (int i = 0; i < 4; ++i) m->m_lspCascadeFit.splitFar[i] = splits[i];
    }
    const ShadowSetup camera = FieldCamera();
    const std::vector<OrientedBox> receivers{Ground()};
    const std::vector<OrientedBox> casters = CasterGrid(256);
    std::vector<void*> tags;
    for (std::uint32_t i = 0; i < casters.size(); ++i) tags.push_back(TagOf(i));
    RunUniform(c, viaChannel, r, camera, SunLight(), kShadowLightDirectional, receivers, casters, tags, false);

    ShadowMapperFits& f = *direct->m_fits;
    std::memcpy(&f.setup, &camera, offsetof(ShadowSetup, lightKind));
    f.setup.lightKind = kShadowLightDirectional;
    SetShadowLightRecord(&f.setup, SunLight());
    f.setup.receiverCount = 1;
    ASSERT_TRUE(direct->ResetFit());
    direct->m_pendingReceivers = receivers.data();
    ASSERT_TRUE(direct->Focus());
    // The same sizing as for the single warped map, but for three cascades at 256 casters each.
    std::vector<std::uint32_t> storage(LspPointBufferBytes(256, 3) / 4 + 64);
    ShadowScratchArea scratch{storage.data(), 0, static_cast<std::uint32_t>(storage.size())};
    ASSERT_TRUE(direct->GetCasterTest(kShadowLightDirectional, &scratch, 256));
    std::vector<void*> expected[3];
    for (std::size_t i = 0; i < casters.size(); ++i) {
        // A caster can fall into several cascades, so the answer is a bit mask: 5 puts the tag
        // into lists 0 and 2. The order within each list stays the order of adding, which is what
        // an unsorted request returns.
        const std::uint32_t mask = direct->AcceptCaster(casters[i]);
        for (std::uint32_t k = 0; k < 3; ++k)
            if ((mask >> k) & 1u) expected[k].push_back(tags[i]);
    }
    direct->Fit();
    std::size_t listed = 0;
    for (std::uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ListOf(r, k), expected[k]);
        listed += expected[k].size();
        EXPECT_TRUE(SameMatrix(viaChannel->m_cascadeMatrices[k], direct->m_cascadeMatrices[k]));
    }
    EXPECT_GT(listed, 10u);
    // Only three cascades are set, so the fourth list has to stay empty.
    EXPECT_EQ(ListOf(r, 3).size(), 0u);
    EXPECT_EQ(viaChannel->m_renderMask, direct->m_renderMask);
    EXPECT_EQ(std::memcmp(&viaChannel->m_selectConstants, &direct->m_selectConstants, sizeof direct->m_selectConstants),
              0);
}

}  // namespace

namespace {

TEST(ShadowChannel, DualParaboloidHemispheresAsTheGeometryFitsThem) {
    ChannelRig rig;
    CShadowMapChannel* c = rig.Channel(EShadowChannelKind::kDualParaboloid);
    CShadowMapChannelResult* r = rig.Result(c);
    CShadowMapper* m = rig.Mapper(0);
    const ShadowSetup camera = FieldCamera();
    const ShadowLightRecord lamp = LampAt(Vector4{0, 0.5f, 0, 1}, 12);  // at caster height: both hemispheres
    const std::vector<OrientedBox> receivers{Ground()};
    const std::vector<OrientedBox> casters = CasterGrid(200);
    std::vector<void*> tags;
    for (std::uint32_t i = 0; i < casters.size(); ++i) tags.push_back(TagOf(i));
    RunUniform(c, m, r, camera, lamp, kShadowLightPoint, receivers, casters, tags, false);

    ShadowSetup s = camera;
    s.lightKind = kShadowLightPoint;
    s.receiverCount = 1;
    SetShadowLightRecord(&s, lamp);
    DualParaboloidShadowFit fit;
    InitDualParaboloidFit(&fit);
    // The separate fit takes its near limit from the mapper, so that both calculations start from
    // the same value.
    fit.minNear = m->m_fits->pointFit.minNear;
    ASSERT_TRUE(ResetDualParaboloidFit(&fit, s));
    FocusDualParaboloidShadow(&fit, s, receivers.data());
    std::vector<void*> expected[2];
    for (std::uint32_t h = 0; h < 2; ++h) {
        // A hemisphere that no receiver reaches takes no casters, so its expected list stays
        // empty.
        if (!((fit.receiverMask >> h) & 1u)) continue;
        for (std::size_t i = 0; i < casters.size(); ++i) {
            float depth;
            // The depth is only a sort key and goes unused here, because the request was submitted
            // unsorted.
            if (AddDualParaboloidCasterToHemisphere(&fit, casters[i], &depth, h)) expected[h].push_back(tags[i]);
        }
    }
    Matrix44 views[2] = {}, vp[2] = {}, first;
    float range[2], params[6];
    FitDualParaboloidShadow(&fit, views, vp, range, &first, params);
    const auto* out = static_cast<const DualParaboloidShadowResult*>(r->KindRecord());
    // The value 3 sets bits 0 and 1, one for each hemisphere, and the mapper's render mask must
    // show the same.
    EXPECT_EQ(out->hitMask, 3u);
    for (std::uint32_t h = 0; h < 2; ++h) {
        SCOPED_TRACE(h);
        EXPECT_EQ(ListOf(r, h), expected[h]);
        EXPECT_FALSE(expected[h].empty());
        EXPECT_TRUE(SameMatrix(out->viewProjection[h], vp[h]));
    }
    EXPECT_EQ(std::memcmp(out->distanceParams, params, sizeof params), 0);
    EXPECT_EQ(m->m_renderMask, 3u);
    // A directional light is refused and still signalled.
    ASSERT_TRUE(c->BindResult(m, r));
    CShadowMapChannel::SubmitDirectional(c, camera, SunLight(), false);
    // The signal has to come even though no fit was made, so this checks only that the wait ends
    // before the timeout.
    EXPECT_TRUE(Wait(r));
}

}  // namespace
