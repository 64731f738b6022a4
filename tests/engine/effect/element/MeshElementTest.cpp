/*
 * Checks how a mesh element picks one of several meshes for a particle, by distance, by looping
 * time or by a phase index, and which lists its load check accepts. The rig appends thresholds and
 * mesh indices to an element image, spawns one particle and sets up a camera whose matrices are
 * identities. A cull then registers the particle with a collector and leaves the chosen mesh
 * part's address in the particle, where the tests read it. A mesh container has to be set before a
 * cull can choose anything, and it is reference counted.
 */
#include "engine/effect/element/MeshElement.h"

#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/element/ElementTestRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fzgl {
namespace {

namespace mk = meshkind;

// Lays the values out as raw 4-byte floats in the machine's byte order, the form in which the
// element's lists are read.
std::vector<std::uint8_t> Floats(std::initializer_list<float> values) {
    std::vector<std::uint8_t> bytes;
    for (float v : values) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

// The level is the first one whose threshold lies above the depth, or the last when none does. A
// depth equal to a threshold is past it, so 20 gives level 2. The starting level does not change
// the result: 5 started from level 2 still comes down to 0.
TEST(MeshKind, DistanceLevels) {
    const std::vector<std::uint8_t> t = Floats({10, 20, 30});
    struct Case {
        float depth;
        std::uint32_t from, level;
    } const cases[] = {{5, 0, 0}, {15, 0, 1}, {25, 0, 2}, {300, 0, 2}, {5, 2, 0}, {15, 2, 1}, {25, 1, 2}, {20, 0, 2}};
    for (const Case& c : cases) EXPECT_EQ(MeshDistanceLevel(t.data(), 3, c.from, c.depth), c.level) << c.depth << " " << c.from;
}

// Keeps the registered addresses in order and drops the depth. It owns none of them.
struct MeshCollector final : IEffectEngine {
    void Register(void* item, float) override { items.push_back(static_cast<std::uint8_t*>(item)); }
    std::vector<std::uint8_t*> items;
};

// One mesh particle of a unit box at the view's centre, its element with three levels.
struct MeshRig {
    MeshRig(std::uint16_t mode, std::vector<std::uint8_t> thresholds, std::vector<std::int32_t> indices) {
        // Attribute 3 sits at byte 168 of the particle, the place the looping test writes its time
        // to.
        image = elementtest::MakeElement(7, 176, {{3, 168}, {4, 164}}, {});
        const std::uint32_t levels = static_cast<std::uint32_t>(thresholds.size() / 4);
        const std::uint32_t listAt = static_cast<std::uint32_t>(image.bytes.size());
        image.bytes.insert(image.bytes.end(), thresholds.begin(), thresholds.end());
        for (std::int32_t i : indices) {
            std::uint8_t b[4];
            std::memcpy(b, &i, 4);
            image.bytes.insert(image.bytes.end(), b, b + 4);
        }
        std::uint8_t* e = image.Element();
        SetEffectU16(e + mk::kMode, mode);
        SetEffectU16(e + mk::kLevelCount, static_cast<std::uint16_t>(levels));
        // Both links count from their own fields. The indices follow the thresholds directly, so
        // with three levels they start 12 bytes after them.
        SetEffectU32(e + mk::kThresholds, listAt - mk::kThresholds);
        SetEffectU32(e + mk::kMeshIndices, listAt + 4 * levels - mk::kMeshIndices);
        for (int k = 0; k < 3; ++k) SetEffectF32(e + mk::kAxisScales + 4 * k, 1.0f);
        SetEffectU32(e + element::kFlags, element::kFlagPlaying);
        SetEffectU32(e + element::kBlockCapacity, 4);
        SetEffectU32(e + element::kBlockCount, 1);
        EXPECT_TRUE(VerifyParticleElement(e, e, e + image.bytes.size()));
        EXPECT_EQ(ParticleElementOpTable[7].createResources(e, &heap.heap), 1);
        particle = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
        ParticleLinks(particle)->state |= 2;
        for (int a = 0; a < 3; ++a) {
            SetEffectF32(particle + mk::kHalfExtents + 4 * a, 0.5f);
            // The axes are rows of 16 bytes; offsets 0, 20 and 40 are the diagonal, which makes
            // them the identity.
            SetEffectF32(particle + mk::kAxes + 16 * a + 4 * a, 1.0f);
        }
        SetEffectF32(particle + mk::kCentre + 8, 0.5f);
        SetEffectF32(particle + mk::kCentre + 12, 1.0f);
        // The rig's own reference. It keeps the count above 0 when the element lets go of the
        // container, which is a member here and not a heap object.
        meshes.m_refCount = 1;
        meshes.m_meshCount = 3;
        meshes.m_meshes = parts;
        // With identity matrices the centre reaches the cull unchanged, so its w alone sets the
        // depth: 0.05 x 100 gives 5.
        Matrix44Identity(&camera.m_depthViewProjection);
        Matrix44Identity(&camera.m_depthProjection);
        camera.farDistance = 100.0f;
    }
    // The container and the pool are let go while the image and the heap still exist, since
    // members are destroyed after this body.
    ~MeshRig() {
        MeshSetMeshContainer(image.Element(), nullptr);
        ReleaseElementResources(image.Element(), &heap.heap);
        ReleaseRegion(source);
    }
    // Returns the part chosen for the particle. Null means either that the particle was not
    // registered or that it was registered with no mesh, and callers cannot tell the two apart.
    const S_EFFECT_MESH_PART* Cull() {
        MeshCollector got;
        MeshCull(image.Element(), &got, &camera);
        const S_EFFECT_MESH_PART* selected = nullptr;
        if (got.items.size() == 1) std::memcpy(&selected, particle + mk::kSelected, sizeof(selected));
        return selected;
    }
    effecttest::EffectHeap heap;
    // Has to be declared after the heap, which its initializer uses.
    SBlockHeader* source = CreateLockedRegion(&heap.heap, 1u << 16);
    elementtest::ElementImage image;
    std::uint8_t* particle = nullptr;
    CEffectMeshContainer meshes;
    S_EFFECT_MESH_PART parts[3] = {};
    CEffectCamera camera;
};

TEST(MeshKind, CullPicksTheMeshOfTheLevel) {
    // Distance: the view depth w x far; the centre's w is 1 plus the box's own extent.
    MeshRig distance(0, Floats({10, 20, 30}), {2, 1, 0});
    EXPECT_EQ(distance.Cull(), nullptr); // no container yet
    MeshSetMeshContainer(distance.image.Element(), &distance.meshes);
    EXPECT_EQ(distance.meshes.m_refCount, 2u);
    MeshSetMeshContainer(distance.image.Element(), &distance.meshes); // the same one: count kept
    EXPECT_EQ(distance.meshes.m_refCount, 2u);
    SetEffectF32(distance.particle + mk::kCentre + 12, 0.05f); // D = 5
    EXPECT_EQ(distance.Cull(), &distance.parts[2]);
    SetEffectF32(distance.particle + mk::kCentre + 12, 0.15f); // D = 15
    EXPECT_EQ(distance.Cull(), &distance.parts[1]);
    SetEffectF32(distance.particle + mk::kCentre + 12, 3.0f); // D = 300
    EXPECT_EQ(distance.Cull(), &distance.parts[0]);
    // A single level keeps the first index, whatever the distance.
    MeshRig single(0, Floats({10}), {1});
    MeshSetMeshContainer(single.image.Element(), &single.meshes);
    // The centre's w is still 1, a depth of about 100 and far past the threshold of 10.
    EXPECT_EQ(single.Cull(), &single.parts[1]);

    // Looping time: m[0] in the first half of every second, m[1] in the second.
    MeshRig looping(2, Floats({0.5f, 1.0f}), {0, 1});
    MeshSetMeshContainer(looping.image.Element(), &looping.meshes);
    // Only the fraction of the time counts: 3.75 leaves 0.75, which is past 0.5 and so picks the
    // second entry.
    for (const auto& [time, part] : {std::pair{0.25f, 0}, {0.75f, 1}, {1.25f, 0}, {3.75f, 1}}) {
        SetEffectF32(looping.particle + 168, time);
        EXPECT_EQ(looping.Cull(), &looping.parts[part]) << time;
    }

    // Phase index: within the list; past it the previous mesh stays; -1 selects none.
    MeshRig phase(1, Floats({0, 0}), {2, -1});
    MeshSetMeshContainer(phase.image.Element(), &phase.meshes);
    SetEffectU32(phase.particle + mk::kPhase, 0);
    EXPECT_EQ(phase.Cull(), &phase.parts[2]);
    SetEffectU32(phase.particle + mk::kPhase, 7);
    EXPECT_EQ(phase.Cull(), &phase.parts[2]); // the first index carries in
    SetEffectU32(phase.particle + mk::kPhase, 1);
    EXPECT_EQ(phase.Cull(), nullptr);
}

// Starts from an element that the rig has already seen accepted, so each refusal comes from the
// one field changed.
TEST(MeshKind, LoadRefusesListsPastTheData) {
    MeshRig rig(0, Floats({10, 20}), {0, 1});
    std::uint8_t* e = rig.image.Element();
    const std::uint8_t* end = e + rig.image.bytes.size();
    // Three thresholds would still fit in the 16 bytes of lists, but the indices start at byte 8
    // and would need 12 bytes, 4 past the end.
    SetEffectU16(e + mk::kLevelCount, 3);
    EXPECT_FALSE(VerifyParticleElement(e, e, end));
    // Puts the count back, so the next refusal is down to the mode alone; 6 is refused and 5
    // accepted.
    SetEffectU16(e + mk::kLevelCount, 2);
    SetEffectU16(e + mk::kMode, 6);
    EXPECT_FALSE(VerifyParticleElement(e, e, end));
    SetEffectU16(e + mk::kMode, 5);
    EXPECT_TRUE(VerifyParticleElement(e, e, end));
}

} // namespace
} // namespace fzgl
