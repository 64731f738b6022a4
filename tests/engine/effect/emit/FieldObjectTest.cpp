#include "engine/effect/emit/FieldObject.h"

#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "engine/effect/emit/ParticleRotation.h"
#include "tests/engine/effect/element/ElementTestRig.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace fzgl {
namespace {

// Particle, after the pool's links: world (5) 32, spawn position (6) 96, position (9) 112,
// velocity (10) 128, spawn matrix (12) 144, field frame (13) 208, frame (7) 272, inverse (8)
// 336, owner (27) 400, mass (28) 408, drag (29) 412, strength (30) 416, pivot (15) 432,
// extra rotation (18) 448, a free scalar at 512; for rigid bodies angular velocity (11)
// 528 and inertia (16) 544.
constexpr std::uint32_t kBytes = 560;
constexpr std::int32_t kWorld = 32, kSpawn = 96, kPos = 112, kVel = 128, kSpawnMatrix = 144, kFieldFrame = 208,
                       kFrame = 272, kInverse = 336, kOwner = 400, kMass = 408, kDrag = 412, kStrength = 416,
                       kPivot = 432, kExtra = 448, kScalar = 512;
const std::vector<std::pair<std::uint32_t, std::int32_t>> kAll = {
    {5, kWorld}, {6, kSpawn}, {9, kPos}, {10, kVel}, {12, kSpawnMatrix}, {13, kFieldFrame}, {7, kFrame},
    {8, kInverse}, {27, kOwner}, {28, kMass}, {29, kDrag}, {30, kStrength}, {15, kPivot}, {18, kExtra}};

using V4 = std::array<float, 4>;
using M4 = std::array<float, 16>;
constexpr M4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

fixtures::Bytes Header(std::int32_t kind) {
    fixtures::ByteWriter w;
    w.U32(0).I32(kind).U64(0);
    return w.Take();
}
fixtures::Bytes Words(std::int32_t kind, const std::vector<std::uint32_t>& words) {
    fixtures::ByteWriter w;
    w.Raw(Header(kind));
    for (std::uint32_t word : words) w.U32(word);
    return w.Take();
}
fixtures::Bytes Floats(std::int32_t kind, const std::vector<float>& floats, std::uint32_t links = 0) {
    fixtures::ByteWriter w;
    w.Raw(Header(kind));
    for (float f : floats) w.F32(f);
    w.Fill(4 * links);
    return w.Take();
}
// A top-level force field item over one child.
fixtures::Bytes FieldItem(const fixtures::Bytes& child) {
    fixtures::ByteWriter w;
    w.U32(52 + static_cast<std::uint32_t>(child.size())).I32(CompositeField).U32(0).U32(0).F32(0).U32(0).U32(0).U32(0);
    w.U32(0).U32(0).U32(0).U32(1).U32(4);
    w.Raw(child);
    return w.Take();
}
// Its value at a point is the point itself: a point field whose minimum radius covers
// every sample (f = k / r0^3 = 1) about the origin.
fixtures::Bytes IdentityShape() {
    fixtures::ByteWriter c;
    c.U32(80).I32(PointField).U32(0).U32(0).F32(0).U32(0).U32(0).U32(0);
    c.F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(100).F32(1e6f).F32(100).F32(1e6f);
    return FieldItem(c.Take());
}
fixtures::Bytes UniformShape(V4 v) {
    fixtures::ByteWriter c;
    c.U32(64).I32(UniformField).U32(0).U32(0).F32(0).U32(0).U32(0).U32(0);
    for (int k = 0; k < 2; ++k)
        for (float f : v) c.F32(f);
    return FieldItem(c.Take());
}

struct Owner {
    alignas(16) std::uint8_t bytes[144] = {};
    void World(const M4& m) { std::memcpy(bytes + 16, m.data(), 64); }
    void Second(const M4& m) { std::memcpy(bytes + 80, m.data(), 64); }
};

struct Rig {
    elementtest::ElementImage image;
    alignas(16) std::uint8_t particle[kBytes] = {};
    Owner owner;
    explicit Rig(const std::vector<std::pair<std::uint32_t, std::int32_t>>& attributes = kAll)
        : image(elementtest::MakeElement(0, kBytes, attributes, {})) {
        SetEffectF32(particle + kMass, 1.0f);
        for (std::int32_t m : {kSpawnMatrix, kFieldFrame, kFrame, kInverse, kExtra}) SetM(m, kIdentity);
        std::uint8_t* o = owner.bytes;
        std::memcpy(particle + kOwner, &o, sizeof o);
        owner.World(kIdentity);
        owner.Second(kIdentity);
    }
    std::uint32_t Append(const fixtures::Bytes& record) {
        const std::uint32_t at = static_cast<std::uint32_t>((image.bytes.size() + 15) & ~std::size_t{15});
        image.bytes.resize(at);
        image.bytes.insert(image.bytes.end(), record.begin(), record.end());
        return at;
    }
    void Link(std::uint32_t from, std::uint32_t to) { SetEffectU32(image.bytes.data() + from, to - from); }
    std::uint8_t* At(std::uint32_t at) { return image.bytes.data() + at; }
    std::uint8_t* E() { return image.Element(); }
    MotionTreeCheck Check() { return {E(), E(), E() + image.bytes.size(), kBytes, nullptr, nullptr}; }
    void Set(std::int32_t at, V4 v) { std::memcpy(particle + at, v.data(), 16); }
    void SetM(std::int32_t at, const M4& m) { std::memcpy(particle + at, m.data(), 64); }
    V4 Get(std::int32_t at) const {
        V4 v;
        std::memcpy(v.data(), particle + at, 16);
        return v;
    }
    void NoOwner() { std::memset(particle + kOwner, 0, 8); }
    // A field object of `kind` linking `shapes` (one link at +16, or a count list).
    std::uint32_t FieldObject(std::int32_t kind, std::vector<std::uint32_t> words, std::vector<std::uint32_t> shapes,
                              std::uint32_t linksAt) {
        std::vector<std::uint32_t> all = words;
        all.resize((linksAt - 16) / 4 + shapes.size(), 0);
        const std::uint32_t at = Append(Words(kind, all));
        for (std::size_t k = 0; k < shapes.size(); ++k) Link(at + linksAt + 4 * static_cast<std::uint32_t>(k), shapes[k]);
        return at;
    }
};

void ExpectNear4(const V4& got, const V4& want, const char* what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 1e-4f) << what << " component " << c;
}

// Owner rows: a quarter turn about z, placed at (10, 20, 30); the field frame a quarter
// turn about x.
constexpr M4 kOwnerSecond = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
constexpr M4 kFrameAboutX = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};

TEST(FieldObject, KindsSampleTheirPointAndTurnByOwnerAndFrame) {
    // spawn (1, 2, 3, 1), position (4, 5, 6, 1); worked by hand: spawn by owner
    // (-2, 1, 3), by frame (1, -3, 2), by owner then frame (-2, -3, 1); spawn through the
    // owner's matrix (8, 21, 33, 1), then by frame (8, -33, 21).
    struct Case {
        std::int32_t kind;
        std::vector<std::uint32_t> words;
        std::uint32_t shapes, linksAt;
        V4 want;
    } cases[] = {
        {FieldAtPosition, {}, 1, 16, {4, 5, 6, 1}},
        {FieldAtSpawnByOwner, {}, 1, 16, {-2, 1, 3, 1}},
        {FieldAtSpawnByFrame, {}, 1, 16, {1, -3, 2, 1}},
        {FieldAtSpawnByOwnerFrame, {}, 1, 16, {-2, -3, 1, 1}},
        {FieldOwnedAtPosition, {}, 1, 16, {4, 5, 6, 1}},
        {FieldOwnedAtSpawnByFrame, {}, 1, 16, {1, -3, 2, 1}},
        {FieldOwnerSpaceByFrame, {}, 1, 16, {8, -33, 21, 1}},
        {FieldCompositeByOwner, {1, 2}, 2, 24, {4 - 2, 5 + 1, 6 + 3, 2}},
        {FieldCompositeByFrame, {2, 2}, 2, 24, {8, 10, 12, 2}}, // B = A: the second group is empty
        {FieldCompositeByOwnerFrame, {0, 1}, 1, 24, {-2, -3, 1, 1}},
        {FieldOwnedList, {1, 3}, 3, 24, {12, 15, 18, 3}},
        {FieldCompositeBByFrame, {1, 2, 3}, 3, 28, {4 + 2, 5 - 6, 6 + 4, 3}},
        {FieldCompositeBByOwnerFrame, {0, 1, 1}, 1, 28, {-2, -3, 1, 1}},
        {FieldGlobalByOwnerFrame, {2}, 0, 20, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.owner.Second(kOwnerSecond);
        rig.SetM(kFieldFrame, kFrameAboutX);
        rig.Set(kSpawn, {1, 2, 3, 1});
        rig.Set(kPos, {4, 5, 6, 1});
        const std::uint32_t shape = rig.Append(IdentityShape());
        std::vector<std::uint32_t> shapes(c.shapes, shape);
        const std::uint32_t object = rig.FieldObject(c.kind, c.words, shapes, c.linksAt);
        ASSERT_TRUE(VerifyFieldObject(rig.Check(), rig.At(object), 0)) << c.kind;
        BindFieldObject(rig.At(object));
        V4 out{9, 9, 9, 9};
        ApplyFieldObject(rig.At(object), rig.E(), rig.particle, out.data());
        ExpectNear4(out, c.want, std::to_string(c.kind).c_str());
    }
    // A nested field plus a global vector (zero), and a particle without an owner: nothing
    // turns by it.
    Rig rig;
    rig.Set(kSpawn, {1, 2, 3, 1});
    rig.NoOwner();
    const std::uint32_t inner = rig.FieldObject(FieldAtSpawnByOwner, {}, {rig.Append(IdentityShape())}, 16);
    const std::uint32_t outer = rig.FieldObject(FieldNestedPlusGlobalByOwner, {1}, {inner}, 32);
    ASSERT_TRUE(VerifyFieldObject(rig.Check(), rig.At(outer), 0));
    BindFieldObject(rig.At(outer));
    V4 out{};
    ApplyFieldObject(rig.At(outer), rig.E(), rig.particle, out.data());
    ExpectNear4(out, {1, 2, 3, 1}, "nested");
}

TEST(FieldObject, LoadRefusesWhatAKindCannotRead) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::int32_t>> attributes;
        std::int32_t kind;
        std::vector<std::uint32_t> words;
        std::uint32_t shapes, linksAt;
    } cases[] = {
        {"owner absent", {{6, kSpawn}, {9, kPos}, {13, kFieldFrame}}, FieldAtSpawnByOwner, {}, 1, 16},
        {"frame absent", {{6, kSpawn}, {9, kPos}, {27, kOwner}}, FieldAtSpawnByFrame, {}, 1, 16},
        {"no shape", kAll, FieldAtPosition, {}, 0, 20},
        {"A above B", kAll, FieldCompositeByOwner, {2, 1}, 2, 24},
        {"composite B needs B above A", kAll, FieldCompositeBByFrame, {1, 1, 2}, 2, 28},
        {"too many shapes", kAll, FieldOwnedList, {0, 17}, 17, 24},
        {"global index", kAll, FieldGlobal, {3}, 0, 20},
        {"kind past the table", kAll, kFieldObjectKindCount, {}, 1, 16},
    };
    for (const Case& c : cases) {
        Rig rig(c.attributes);
        const std::uint32_t shape = rig.Append(IdentityShape());
        const std::uint32_t object = rig.FieldObject(c.kind, c.words, std::vector<std::uint32_t>(c.shapes, shape), c.linksAt);
        EXPECT_FALSE(VerifyFieldObject(rig.Check(), rig.At(object), 0)) << c.what;
    }
    // A nested field leading back to itself ends at the depth limit.
    Rig rig;
    const std::uint32_t object = rig.FieldObject(FieldNestedPlusGlobal, {0}, {}, 32);
    rig.Link(object + 32, object);
    EXPECT_FALSE(VerifyFieldObject(rig.Check(), rig.At(object), 0));
}

// ---- forces over field objects ------------------------------------------------------
struct ForceRig : Rig {
    using Rig::Rig;
    std::uint32_t root = 0;
    // Integrate over one force whose field object (kind 0 over a uniform shape) sits at
    // `fieldAt` inside it.
    void Integrate(const fixtures::Bytes& force, std::uint32_t fieldAt, V4 field) {
        root = Append(Words(MotionIntegrate, {1, 0}));
        const std::uint32_t f = Append(force);
        Link(root + 20, f);
        if (fieldAt) Link(f + fieldAt, FieldObject(FieldAtPosition, {}, {Append(UniformShape(field))}, 16));
        Link(element::kMotionLink, root);
    }
    bool Verify() { return VerifyParticleElement(E(), E(), E() + image.bytes.size()); }
    void Step(float dt) {
        BindMotionObject(At(root));
        ApplyMotionObject(At(root), E(), particle, dt);
    }
};

TEST(ParticleForces, SwirlsTurnTheVelocityAcrossTheField) {
    // Field (0, 0, 1), v = (1, 0, 1), strength 1, dt 0.5: across the field p = (1, 0, 0),
    // v x f = (0, -1, 0).
    {
        // Mass swirl: n = p + (v x f) s dt / m = (1, -0.5, 0); the speed across the field
        // stays 1 and turns toward n, the part along the field stays.
        ForceRig rig;
        rig.Integrate(Floats(ForceMassSwirl, {}, 1), 16, {0, 0, 1, 0});
        ASSERT_TRUE(rig.Verify());
        rig.Set(kVel, {1, 0, 1, 0});
        SetEffectF32(rig.particle + kStrength, 1.0f);
        rig.Step(0.5f);
        const float r = 1.0f / std::sqrt(1.25f);
        ExpectNear4(rig.Get(kVel), {r, -0.5f * r, 1, 0}, "mass swirl");
    }
    {
        // Swirl: with p dt = (0.5, 0, 0), n = (0.5, -0.5, 0): F = unit(n) 0.5 - p dt.
        ForceRig rig;
        rig.Integrate(Floats(ForceSwirl, {}, 1), 16, {0, 0, 1, 0});
        ASSERT_TRUE(rig.Verify());
        rig.Set(kVel, {1, 0, 1, 0});
        SetEffectF32(rig.particle + kStrength, 1.0f);
        rig.Step(0.5f);
        const float h = 0.5f / std::sqrt(2.0f);
        ExpectNear4(rig.Get(kVel), {1 + 0.5f * (h - 0.5f), -0.5f * h, 1, 0}, "swirl");
    }
    {
        // Mass swirl with a field of zero does nothing.
        ForceRig rig;
        rig.Integrate(Floats(ForceMassSwirl, {}, 1), 16, {0, 0, 0, 0});
        rig.Set(kVel, {1, 0, 1, 0});
        rig.Step(0.5f);
        ExpectNear4(rig.Get(kVel), {1, 0, 1, 0}, "zero field");
    }
}

TEST(ParticleForces, StableWindsAndAxisDragNeverOvershoot) {
    // Wind (5, 0, 0) from rest with k = 1000, dt 0.1: the implicit forms land just short.
    struct Case {
        const char* what;
        fixtures::Bytes force;
        std::uint32_t fieldAt;
        float lowest;
    };
    Case cases[] = {
        {"stable wind", Floats(ForceStableWind, {}, 1), 16, 4.9f},
        {"speed wind", Floats(ForceSpeedWind, {1, 0, 0, 0}, 1), 32, 4.98f},
        {"axis wind", Floats(ForceAxisWind, {1e9f, 1, 1, 0}, 1), 32, 4.999f},
    };
    for (Case& c : cases) {
        ForceRig rig;
        rig.Integrate(c.force, c.fieldAt, {5, 0, 0, 0});
        ASSERT_TRUE(rig.Verify()) << c.what;
        SetEffectF32(rig.particle + kDrag, 1000.0f);
        rig.Step(0.1f);
        EXPECT_GT(rig.Get(kVel)[0], c.lowest) << c.what;
        EXPECT_LE(rig.Get(kVel)[0], 5.0f) << c.what;
    }
    // Axis drag in a frame turned about z: the frame's x axis is the world's y. Only that
    // axis has a coefficient, so world y stops and world x keeps its speed.
    ForceRig rig;
    rig.Integrate(Floats(ForceAxisDrag, {1e9f, 0, 0, 0}), 0, {});
    const M4 turned = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const M4 inverse = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rig.SetM(kFrame, turned);
    rig.SetM(kInverse, inverse);
    ASSERT_TRUE(rig.Verify());
    SetEffectF32(rig.particle + kDrag, 1.0f);
    rig.Set(kVel, {10, 10, 0, 0});
    rig.Step(0.5f);
    ExpectNear4(rig.Get(kVel), {10, 0, 0, 0}, "axis drag");
}

// ---- motions through the owner and the callback dispatch ---------------------------
constexpr M4 Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

TEST(ParticleMotion, OwnerWorldKindsWriteTheWorldPositionEvenWhenFrozen) {
    for (const std::int32_t kind : {MotionParentWorld, MotionLocalThenParent})
        for (const bool frozen : {false, true})
            for (const bool owned : {true, false}) {
                ForceRig rig;
                rig.root = rig.Append(Words(kind, {0}));
                rig.Link(rig.root + 16, rig.Append(Words(MotionIntegrate, {0})));
                rig.Link(element::kMotionLink, rig.root);
                ASSERT_TRUE(rig.Verify());
                rig.owner.World(Translation(10, 0, 0));
                rig.SetM(kSpawnMatrix, Translation(0, 5, 0));
                if (!owned) rig.NoOwner();
                rig.Set(kPos, {1, 1, 1, 1});
                rig.Set(kVel, {1, 0, 0, 0});
                if (frozen) ParticleLinks(rig.particle)->state |= kParticleMotionFrozen;
                rig.Step(1.0f);
                const float x = frozen ? 1.0f : 2.0f;
                const float y = kind == MotionLocalThenParent ? 6.0f : 1.0f;
                ExpectNear4(rig.Get(kSpawn), {x + (owned ? 10.0f : 0.0f), y, 1, 1}, "world");
            }
    // Without the owner attribute the kinds are refused.
    std::vector<std::pair<std::uint32_t, std::int32_t>> noOwner;
    for (const auto& a : kAll)
        if (a.first != 27) noOwner.push_back(a);
    ForceRig rig(noOwner);
    rig.root = rig.Append(Words(MotionParentWorld, {0}));
    rig.Link(rig.root + 16, rig.Append(Header(MotionNone)));
    rig.Link(element::kMotionLink, rig.root);
    EXPECT_FALSE(rig.Verify());
}

int g_callbacks = 0;
void CountCallback(std::uint8_t*, std::uint8_t* particle, float dt) {
    ++g_callbacks;
    // Runs after the motion: the particle has moved already.
    EXPECT_FLOAT_EQ(EffectF32(particle + kPos), 1.0f * dt);
}

TEST(ParticleMotion, TheCallbackDispatchRunsTheOwnKindThenTheCallback) {
    ForceRig rig;
    rig.Integrate(Floats(ForceConstant, {1, 0, 0, 0}), 0, {});
    ASSERT_TRUE(rig.Verify());
    ParticleElementCallback callback = CountCallback;
    std::memcpy(rig.E() + element::kCallback, &callback, sizeof callback);
    g_callbacks = 0;
    BindMotionObject(rig.At(rig.root));
    SetMotionDispatch(rig.At(rig.root), true);
    ApplyMotionObject(rig.At(rig.root), rig.E(), rig.particle, 1.0f);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(GetMotionObjectKind(rig.At(rig.root)), MotionIntegrate); // the record keeps its kind
    SetMotionDispatch(rig.At(rig.root), false);
    ApplyMotionObject(rig.At(rig.root), rig.E(), rig.particle, 1.0f);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_FLOAT_EQ(rig.Get(kPos)[0], 3.0f); // 1, then 1 + 2: both steps moved
    // Kind 11 is a dispatch, never a record's own kind (it would run itself for ever).
    ForceRig bad;
    bad.root = bad.Append(Words(MotionThenCallback, {0}));
    bad.Link(element::kMotionLink, bad.root);
    EXPECT_FALSE(bad.Verify());
}

// ---- rotation and torque kinds --------------------------------------------------------
struct RotRig : Rig {
    using Rig::Rig;
    std::uint32_t object = 0;
    bool Verify() { return VerifyRotationObject(Check(), At(object), 0); }
    void Step(float dt) {
        BindRotationObject(At(object));
        ApplyRotationObject(At(object), E(), particle, dt);
    }
    // A wrapping kind over an empty rotation.
    void Wrap(std::int32_t kind) {
        object = Append(Words(kind, {0}));
        Link(object + 16, Append(Header(0)));
    }
    M4 GetM(std::int32_t at) const {
        M4 m;
        std::memcpy(m.data(), particle + at, 64);
        return m;
    }
};
void ExpectMatrix(const M4& got, const M4& want, const char* what) {
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f) << what << " element " << k;
}

TEST(ParticleRotation, WorldKindsKeepOrMoveTheTranslationAsTheyShould) {
    constexpr M4 aboutZ = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    {
        // 17: world's 3 x 3 = world x extra; 18 takes the owner's rows normalised first
        // (scaled by 2 here, so they count as the identity).
        for (const std::int32_t kind : {17, 18}) {
            RotRig rig;
            rig.Wrap(kind);
            ASSERT_TRUE(rig.Verify()) << kind;
            rig.SetM(kWorld, Translation(1, 2, 3));
            rig.SetM(kExtra, aboutZ);
            rig.owner.Second({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 7, 7, 1});
            rig.Step(0.1f);
            M4 want = aboutZ;
            want[12] = 1, want[13] = 2, want[14] = 3;
            ExpectMatrix(rig.GetM(kWorld), want, kind == 17 ? "17" : "18");
        }
    }
    {
        // 8 and 10: frame through the spawn matrix (and the owner's world).
        for (const std::int32_t kind : {8, 10}) {
            RotRig rig;
            rig.Wrap(kind);
            ASSERT_TRUE(rig.Verify());
            rig.SetM(kFrame, aboutZ);
            rig.SetM(kSpawnMatrix, Translation(0, 5, 0));
            rig.owner.World(Translation(10, 0, 0));
            rig.Step(0.1f);
            M4 want = aboutZ;
            want[12] = kind == 10 ? 10.0f : 0.0f, want[13] = 5;
            ExpectMatrix(rig.GetM(kWorld), want, "through");
        }
    }
    {
        // 12: the pivot taken to world through the world's rotation is added to its
        // translation; 11 takes it off and puts it back around an empty rotation.
        for (const std::int32_t kind : {11, 12}) {
            RotRig rig;
            rig.Wrap(kind);
            ASSERT_TRUE(rig.Verify());
            M4 world = aboutZ;
            world[12] = 1;
            rig.SetM(kWorld, world);
            rig.Set(kPivot, {1, 0, 0, 0});
            rig.Step(0.1f);
            if (kind == 12) world[13] += 1.0f; // (1, 0, 0) x aboutZ = (0, 1, 0)
            ExpectMatrix(rig.GetM(kWorld), world, kind == 11 ? "11" : "12");
        }
    }
}

TEST(ParticleRotation, LookAlongTheVelocityAndItsVerticalFallback) {
    RotRig rig;
    fixtures::ByteWriter w;
    w.Raw(Header(7)).U8(2).U8(1).U8(0).U8(0);
    rig.object = rig.Append(w.Take());
    ASSERT_TRUE(rig.Verify());
    rig.Set(kVel, {3, 0, 4, 0});
    rig.Step(0.1f);
    // Row a (z) along v, row c (x) = normalise(up x row a), row b (y) = a x c.
    ExpectMatrix(rig.GetM(kFrame), {0.8f, 0, -0.6f, 0, 0, 1, 0, 0, 0.6f, 0, 0.8f, 0, 0, 0, 0, 1}, "look");
    // Straight up: only v[b] is non-zero, so the minimal turn of kind 6 takes row z onto y.
    rig.SetM(kFrame, kIdentity);
    rig.Set(kVel, {0, 5, 0, 0});
    rig.Step(0.1f);
    const M4 f = rig.GetM(kFrame);
    ExpectNear4({f[8], f[9], f[10], f[11]}, {0, 1, 0, 0}, "fallback row z");
    EXPECT_NEAR(f[0], 1.0f, 1e-5f); // x is the turn's axis: it stays
}

TEST(ParticleRotation, TorquesScaleAndLeverInsideARigidBody) {
    std::vector<std::pair<std::uint32_t, std::int32_t>> withBody = kAll;
    withBody.push_back({11, 528});
    withBody.push_back({16, 544});
    RotRig rig(withBody);
    SetEffectF32(rig.particle + kScalar, 2.0f);
    // 10: the nested constant (1, 2, 3, 4) computed apart and scaled by the scalar.
    const std::uint32_t scaled = rig.Append(Words(10, {kScalar, 0, 0, 0, 0}));
    rig.Link(scaled + 32, rig.Append(Floats(0, {1, 2, 3, 4})));
    BindTorqueObject(rig.At(scaled));
    float acc[4] = {10, 10, 10, 10};
    TorqueOps[10].apply(rig.At(scaled), rig.E(), rig.particle, acc, 0.1f);
    EXPECT_EQ((V4{acc[0], acc[1], acc[2], acc[3]}), (V4{12, 14, 16, 18}));
    // 9: lever (0, 1, 0) in the identity frame crossed with the force (1, 0, 0): (0, 0, -1).
    fixtures::ByteWriter lever;
    lever.Raw(Header(9)).F32(0).F32(1).F32(0).F32(0).U32(1).U32(0);
    const std::uint32_t l = rig.Append(lever.Take());
    rig.Link(l + 36, rig.Append(Floats(ForceConstant, {1, 0, 0, 7})));
    BindTorqueObject(rig.At(l));
    float tau[4] = {};
    TorqueOps[9].apply(rig.At(l), rig.E(), rig.particle, tau, 0.1f);
    ExpectNear4({tau[0], tau[1], tau[2], tau[3]}, {0, 0, -1, 0}, "lever");
    // Both inside a rigid body: the load check walks them, and refuses a scalar named
    // past the particle.
    rig.object = rig.Append(Words(13, {2, 0, 0}));
    rig.Link(rig.object + 20, scaled);
    rig.Link(rig.object + 24, l);
    EXPECT_TRUE(rig.Verify());
    SetEffectU32(rig.At(scaled + 16), kBytes - 2);
    EXPECT_FALSE(rig.Verify());
}

} // namespace
} // namespace fzgl
