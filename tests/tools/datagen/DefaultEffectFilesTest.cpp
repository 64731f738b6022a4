// The effect files of the default archive: every effect data item of both containers
// loads, verifies and plays as an effect object, exactly the described ids hold one and
// are marked needed in a combat battle, and the mesh file loads onto a device.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "engine/collision/CollisionData.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/GroupElement.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "game/main/ChunkedZlib.h"
#include "game/action/actions/CursorAction.h"
#include "game/ui/camp/WorldMapTables.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/draw/PrimitivePrograms.h"

#include <set>
#include <vector>

namespace {

using fzgl::ReadImageU32;

struct ArchiveEntry {
    const std::uint8_t* bytes;
    std::uint32_t size;
};

ArchiveEntry RawEntry(const datagentest::GeneratedArchive& archive, std::uint32_t id) {
    const std::uint8_t* record = archive.index.data() + 32u * id;
    EXPECT_EQ(ReadImageU32(record + 24), 0u) << id << " stored raw";
    return {archive.body.data() + ReadImageU32(record), ReadImageU32(record + 8)};
}

// The ids the effect descriptions hold; none (reported) when they do not read.
std::set<std::uint32_t> DescribedEffectIds() {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    EXPECT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    std::set<std::uint32_t> described;
    for (const datagen::EffectSource& s : sources) described.insert(s.id);
    return described;
}

// Effect `id` of an effect file entry, unpacked; empty when the file has none or its
// bytes do not decode (reported).
std::vector<std::uint8_t> EffectItemBytes(const ArchiveEntry& entry, std::uint32_t id) {
    const std::uint32_t offset = ReadImageU32(entry.bytes + 4 + 8 * id);
    const std::uint32_t size = ReadImageU32(entry.bytes + 8 + 8 * id);
    if (size == 0) return {};
    EXPECT_LE(std::uint64_t{offset} + size, entry.size) << id;
    if (std::uint64_t{offset} + size > entry.size) return {};
    const std::uint32_t plain = GetChunkedZlibSize(entry.bytes + offset);
    std::vector<std::uint8_t> bytes(plain);
    const bool decoded = DecodeChunkedZlibSized(entry.bytes + offset, size, bytes.data(), plain);
    EXPECT_TRUE(decoded) << id;
    return decoded ? bytes : std::vector<std::uint8_t>{};
}

// The decoder is the archive's pipeline: an archive is opened for it.
class DefaultEffectFiles : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        WriteArchive(fixtures::LinkDataWriter{});
        ASSERT_TRUE(OpenDataArchive());
    }
};

TEST_F(DefaultEffectFiles, EveryDescribedEffectLoadsAndPlays) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    const std::set<std::uint32_t> described = DescribedEffectIds();
    ASSERT_FALSE(described.empty());
    for (std::uint32_t id : {1u, 740u, 741u, 742u, 743u, 744u, 746u, 2434u, 2435u, 2438u, 2439u})
        EXPECT_TRUE(described.count(id)) << "the story battle asks for effect " << id;
    EXPECT_TRUE(described.count(21u)) << "a landing blow asks for effect 21";
    for (std::uint32_t id : {117u, 154u}) EXPECT_TRUE(described.count(id)) << "a fighter's full gauge asks for effect " << id;
    EXPECT_TRUE(described.count(1851u)) << "a unit's recovered hit points ask for effect 1851";
    EXPECT_TRUE(described.count(612u)) << "a picked-up item asks for effect 612";
    // The world map's own: its 36 placed effects, the reveal's and the marker's.
    for (std::uint32_t i = 0; i < worldmap::kMapEffects; ++i)
        EXPECT_TRUE(described.count(worldmap::GetMapEffect(i).effectId)) << "world map effect record " << i;
    EXPECT_TRUE(described.count(2583u)) << "a location's reveal asks for effect 2583";
    EXPECT_TRUE(described.count(static_cast<std::uint32_t>(CVeskModuleActionCursor::kMarkerEffect))) << "the map's marker";

    std::vector<std::uint8_t> memory(8u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    // The generated particle effects carry sprite elements fed by emitters and burst
    // items, and force fields, which load once their families are in.
    fzgl::InstallParticleElementFamily();
    fzgl::InstallParticleEmitterFamilies();
    fzgl::InstallForceFieldFamily();
    std::map<std::int32_t, std::uint32_t> liveByKind; // every element kind the files hold
    for (std::uint32_t file : {4369u, 4370u}) {
        const ArchiveEntry entry = RawEntry(*archive, file);
        ASSERT_EQ(ReadImageU32(entry.bytes), datagen::kEffectIdCount);
        std::set<std::uint32_t> loaded;
        for (std::uint32_t id = 0; id < datagen::kEffectIdCount; ++id) {
            std::vector<std::uint8_t> bytes = EffectItemBytes(entry, id);
            if (bytes.empty()) continue;
            fzgl::CByteArrayInputStream stream;
            stream.Attach(bytes.data(), 0, bytes.size());
            fzgl::CEffectData* data = fzgl::CEffectData::CreateEffectData(&stream, &heap);
            ASSERT_NE(data, nullptr) << id;
            fzgl::CEffectObject* object = fzgl::CEffectObject::CreateFromData(data, &heap, nullptr);
            ASSERT_NE(object, nullptr) << id;
            // Every effect but the bursts (fired by the game) emits on its own; the timed
            // ones may have stopped and lost their last particles within the second.
            std::uint32_t peak = 0;
            for (int step = 0; step < 60; ++step) {
                object->Container(0).Step(1.0f / 60.0f);
                std::uint32_t live = 0, capacity = 0;
                object->Container(0).GetParticleCounts(&live, &capacity);
                peak = std::max(peak, live);
            }
            // The lantern's GPU variant holds GPU elements only: the GPU programs step them.
            const bool gpuOnly = file == 4369u && id == 2443u;
            if ((id < 742 || id > 744) && !gpuOnly) {
                EXPECT_GT(peak, 0u) << id << " in file " << file;
            }
            fzgl::CEffectContainer& container = object->Container(0);
            for (std::uint32_t k = 0; k < container.m_childCount; ++k) {
                fzgl::CEffect* child = container.GetChild(k);
                if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
                std::uint8_t* block = static_cast<fzgl::CParticleEffect*>(child)->m_block;
                for (std::uint32_t e = 0; e < fzgl::BlockItemCount(block, fzgl::kElementTable); ++e) {
                    std::uint8_t* element = fzgl::BlockItem(block, fzgl::kElementTable, e);
                    liveByKind[fzgl::ElementKind(element)] += fzgl::CountLiveParticles(element);
                    // What a group's particles emitted: its children's particles, under
                    // the group's kind + 100.
                    const std::int32_t kind = fzgl::ElementKind(element);
                    if (kind == 3 || kind == 8)
                        for (std::uint32_t c = 0; std::uint8_t* child = fzgl::GroupChild(element, c); ++c)
                            liveByKind[kind + 100] += fzgl::CountLiveParticles(child);
                }
            }
            fzgl::ReleaseEffectRef(object);
            data->Destroy();
            loaded.insert(id);
        }
        EXPECT_EQ(loaded, described) << file;
    }
    // Sprites, free sprites, planes, carriers, ribbons, lines, blades, meshes, emitter
    // groups and chains; the meshes are fed by the coins' bursts, which only the game fires.
    std::set<std::int32_t> kinds;
    for (const auto& [kind, live] : liveByKind) {
        kinds.insert(kind);
        if (kind != 7) {
            EXPECT_GT(live, 0u) << "kind " << kind;
        }
    }
    // Sprites, ..., chains, the spawn point's point lights (10) and the lantern's spot light
    // (11), both in their GPU variants, and what the carriers (103) and emitter groups (108)
    // emitted.
    EXPECT_EQ(kinds, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 103, 108}));
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);

    const ArchiveEntry needs = RawEntry(*archive, 137);
    ASSERT_EQ(needs.size, datagen::kEffectIdCount * 160u);
    for (std::uint32_t id = 0; id < datagen::kEffectIdCount; ++id)
        EXPECT_EQ((needs.bytes[160u * id] & 1u) != 0, described.count(id) != 0) << id;
    const ArchiveEntry attributes = RawEntry(*archive, 136);
    ASSERT_EQ(attributes.size, datagen::kEffectIdCount * 4u);
    // Pooled (bit 0): the player's cued flash, an ally's release and the world map's reveal.
    std::set<std::uint32_t> pooled;
    for (std::uint32_t id = 0; id < datagen::kEffectIdCount; ++id)
        if ((ReadImageU32(attributes.bytes + 4u * id) & 1u) != 0) pooled.insert(id);
    EXPECT_EQ(pooled, (std::set<std::uint32_t>{111, 614, 2583}));
    EXPECT_EQ(ReadImageU32(RawEntry(*archive, 140).bytes), 2u) << "two sections";
}

// The stage effect numbers the stages' objects name (the camp cauldron's 40 and 41, the
// gust stone's 42, the story fight's fire 43, the lantern by the fight 44) play described
// effects, the cauldron's brew over its fire's light and the fight's flames over a
// flickering one (the lantern's light is its effect's own spot light); every other number
// plays nothing and carries no light; the weather's four ids are described.
TEST_F(DefaultEffectFiles, TheStagesEffectNumbersAndTheWeatherPlayDescribedEffects) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    const std::set<std::uint32_t> described = DescribedEffectIds();
    ASSERT_FALSE(described.empty());
    const ArchiveEntry table = RawEntry(*archive, 140);
    ASSERT_GE(table.size, 12u);
    const std::uint32_t effects = ReadImageU32(table.bytes + 4), lights = ReadImageU32(table.bytes + 8);
    ASSERT_LE(std::uint64_t{lights} + 512u * 4u, table.size);
    // {number, effect offset, light colour, range, intensity preset}; colour 255: no light.
    struct SRow {
        std::uint32_t n;
        std::int16_t offset;
        std::uint8_t colour, range, intensity;
    };
    constexpr SRow kRows[] = {{40, 20, 11, 1, 12}, {41, 21, 255, 0, 0}, {42, 22, 255, 0, 0}, {43, 20, 11, 1, 13},
                              {44, 23, 255, 0, 0}};
    for (std::uint32_t n = 0; n < 512; ++n) {
        const std::uint8_t* e = table.bytes + effects + 8u * n;
        const std::uint8_t* l = table.bytes + lights + 4u * n;
        const auto offset = static_cast<std::int16_t>(e[0] | e[1] << 8);
        EXPECT_EQ(e[2], 255u) << n << ": no sound";
        const SRow* row = nullptr;
        for (const SRow& r : kRows)
            if (r.n == n) row = &r;
        if (row == nullptr) {
            EXPECT_EQ(offset, -1) << n;
            EXPECT_GT(l[0], 16u) << n << ": no light";
            continue;
        }
        EXPECT_EQ(offset, row->offset) << n;
        EXPECT_TRUE(described.count(2420u + static_cast<std::uint32_t>(offset))) << n;
        if (row->colour == 255) {
            EXPECT_GT(l[0], 16u) << n;
            continue;
        }
        EXPECT_EQ(l[0], row->colour) << n;
        EXPECT_EQ(l[1], row->range) << n;
        EXPECT_EQ(l[2], row->intensity) << n;
    }
    for (std::uint32_t id = 2470; id <= 2473; ++id) EXPECT_TRUE(described.count(id)) << "weather effect " << id;
}

std::vector<std::uint8_t*> g_particles;
void CollectParticle(std::uint8_t*, std::uint8_t* particle, float) { g_particles.push_back(particle); }

// One generated effect of the CPU particles' file made on a heap of its own, the noise
// tables and the effects' random generator seeded first. The noise tables are built once
// a process, from seed 0 whoever asks first; built here before the seed, nothing draws
// from the generator behind it.
class SeededEffect {
public:
    SeededEffect(const datagentest::GeneratedArchive& archive, std::uint32_t id, std::uint32_t variant = 4369)
        : m_memory(4u << 20) {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        fzgl::InstallParticleElementFamily();
        fzgl::InstallParticleEmitterFamilies();
        fzgl::InstallForceFieldFamily();
        m_bytes = EffectItemBytes(RawEntry(archive, variant), id);
        if (m_bytes.empty()) return;
        fzgl::CByteArrayInputStream stream;
        stream.Attach(m_bytes.data(), 0, m_bytes.size());
        m_data = fzgl::CEffectData::CreateEffectData(&stream, &m_heap);
        if (m_data == nullptr) return;
        fzgl::SeedNoiseValueTable(0);
        fzgl::SeedNoiseVectorTable(0);
        fzgl::SeedEffectRandom(7);
        m_object = fzgl::CEffectObject::CreateFromData(m_data, &m_heap, nullptr);
    }
    ~SeededEffect() {
        if (m_object != nullptr) fzgl::ReleaseEffectRef(m_object);
        if (m_data != nullptr) m_data->Destroy();
    }
    SeededEffect(const SeededEffect&) = delete;
    SeededEffect& operator=(const SeededEffect&) = delete;

    fzgl::CEffectObject* Object() const { return m_object; }
    void Step(int steps, float dt) {
        for (int step = 0; step < steps; ++step) m_object->Container(0).Step(dt);
    }
    // The live particles of the sprites of every particle effect, in their order.
    std::vector<std::uint8_t*> SpriteParticles() const { return ElementParticles(0); }
    // Those of element `index` of every particle effect's block.
    std::vector<std::uint8_t*> ElementParticles(std::uint32_t index) const {
        g_particles.clear();
        fzgl::ParticleElementCallback collect = CollectParticle;
        const fzgl::CEffectContainer& container = m_object->Container(0);
        for (std::uint32_t c = 0; c < container.m_childCount; ++c) {
            fzgl::CEffect* child = container.GetChild(c);
            if (child == nullptr || child->m_type != fzgl::kParticleEffectType) continue;
            std::uint8_t* sprite = fzgl::BlockItem(static_cast<fzgl::CParticleEffect*>(child)->m_block, fzgl::kElementTable, index);
            std::memcpy(sprite + fzgl::element::kCallback, &collect, sizeof collect);
            fzgl::ForEachParticleCallback(sprite, 0.0f);
            std::memset(sprite + fzgl::element::kCallback, 0, sizeof collect);
        }
        return g_particles;
    }

private:
    std::vector<std::uint8_t> m_memory;
    fzgl::CSafeMemoryAllocator m_heap;
    std::vector<std::uint8_t> m_bytes;
    fzgl::CEffectData* m_data = nullptr;
    fzgl::CEffectObject* m_object = nullptr;
};

// The blow's debris (effect 21: gravity, drag, noise turbulence and a rigid-body spin)
// under a fixed random seed, 120 steps of 1/240 s: the first particles' positions and
// the first row of their frames against a stored table. A change in the order of the
// per-particle steps (velocity before position, forces summed before the step, the
// frame turned after the move) moves these numbers.
TEST_F(DefaultEffectFiles, TheBlowsDebrisFollowsItsStoredPath) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    SeededEffect effect(*archive, 21);
    ASSERT_NE(effect.Object(), nullptr);
    effect.Step(120, 1.0f / 240.0f);
    const std::vector<std::uint8_t*> debris = effect.SpriteParticles();
    // x, y, z of the position, then x, y, z of the frame's first row.
    const float table[][6] = {
#include "tests/tools/datagen/DebrisGolden.inc"
    };
    ASSERT_GE(debris.size(), std::size(table));
    for (std::size_t k = 0; k < std::size(table); ++k) {
        const std::uint8_t* p = debris[k];
        const float got[6] = {fzgl::EffectF32(p + 80),  fzgl::EffectF32(p + 84),  fzgl::EffectF32(p + 88),
                              fzgl::EffectF32(p + 176), fzgl::EffectF32(p + 180), fzgl::EffectF32(p + 184)};
        if (std::getenv("OVT_UPDATE_GOLDEN")) {
            std::printf("        {%.6ff, %.6ff, %.6ff, %.6ff, %.6ff, %.6ff},\n", got[0], got[1], got[2], got[3], got[4], got[5]);
            continue;
        }
        for (int c = 0; c < 6; ++c) EXPECT_NEAR(got[c], table[k][c], 1e-4f) << "particle " << k << " value " << c;
    }
}

// The weather's falling drops two seconds on, stepped at 60 a second: they live in the
// air around the unit that a camera behind it sees, from the ground to 3.5 m up, rather
// than above the frame or, fallen through, under the ground. They reach the ground about
// half a second after their birth, so their lives are about that long.
TEST_F(DefaultEffectFiles, TheWeathersDropsFallThroughTheAirAroundTheUnit) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    struct Case {
        std::uint32_t id;
        std::size_t atLeastInTheAir;
    };
    // The drizzle: two sprites of 128 a second living 0.45 s, about 115 drops (born 3 m
    // up and living 2.5 s, more than half of them were under the ground). The rain: three
    // of 128 a second living 0.45 s.
    for (const Case c : {Case{2470, 70}, Case{2472, 100}}) {
        SeededEffect effect(*archive, c.id);
        ASSERT_NE(effect.Object(), nullptr) << c.id;
        effect.Step(120, 1.0f / 60.0f);
        const std::vector<std::uint8_t*> drops = effect.SpriteParticles();
        std::size_t inAir = 0, under = 0;
        for (const std::uint8_t* p : drops) {
            const float y = fzgl::EffectF32(p + 84);
            inAir += y >= 0.0f && y <= 3.5f ? 1u : 0u;
            under += y < 0.0f ? 1u : 0u;
        }
        const auto said = [&] {
            return std::to_string(c.id) + ": " + std::to_string(inAir) + " of " + std::to_string(drops.size()) +
                   " in the air, " + std::to_string(under) + " under the ground";
        };
        EXPECT_GE(inAir, c.atLeastInTheAir) << said();
        EXPECT_GE(inAir * 10u, drops.size() * 6u) << said();
    }
}

// The weather's mist (2471) four seconds on: a layer of puffs around the unit that a
// camera behind it sees, over the ground rather than half under it, wide and big enough
// to read as mist: a puff is drawn about its centre, and at least three quarters of its
// height must be over the ground.
TEST_F(DefaultEffectFiles, TheMistHangsOverTheGroundAroundTheUnit) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    SeededEffect effect(*archive, 2471);
    ASSERT_NE(effect.Object(), nullptr);
    effect.Step(240, 1.0f / 60.0f);
    const std::vector<std::uint8_t*> puffs = effect.SpriteParticles();
    std::size_t overGround = 0;
    float area = 0.0f, west = 0.0f, east = 0.0f;
    for (const std::uint8_t* p : puffs) {
        const float x = fzgl::EffectF32(p + 80), y = fzgl::EffectF32(p + 84);
        const float width = fzgl::EffectF32(p + 52), height = fzgl::EffectF32(p + 56);
        overGround += y - 0.25f * height >= 0.0f ? 1u : 0u;
        area += width * height;
        west = std::min(west, x);
        east = std::max(east, x);
    }
    const std::string said = std::to_string(puffs.size()) + " puffs, " + std::to_string(overGround) + " over the ground, " +
                             std::to_string(area) + " square metres, " + std::to_string(east - west) + " m across";
    // About 12 a second living 4 s; puffs of 1 m swelling to 3.5 m (the flat disc's 18
    // puffs of half a metre to a metre and a half, centred on the ground, covered 20).
    EXPECT_GE(puffs.size(), 36u) << said;
    EXPECT_GE(overGround * 10u, puffs.size() * 8u) << said;
    EXPECT_GE(area, 150.0f) << said;
    EXPECT_GE(east - west, 8.0f) << said;
}

// The thrown stone's sparks (effect 1's sprite): in the GPU machines' variant (4369) a GPU
// element with a collision description (bounce, within half a metre behind the scene's
// depth, a thickness-only shape), in the other (4370) a CPU element without one. The GPU
// programs evaluate no expression force, so the GPU sprite's drag is the linear drag over
// the coefficient its template gives: a spark falling from rest for half a second by each
// variant's own motion falls the same way (both stepped by the CPU's motion here; the GL
// tests hold the GPU's linear drag to the CPU's).
TEST_F(DefaultEffectFiles, TheStonesSparksFallAlikeInBothVariantsAndCollideOnTheGpu) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    std::vector<std::uint8_t> memory(4u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fzgl::InstallParticleElementFamily();
    fzgl::InstallParticleEmitterFamilies();
    fzgl::InstallForceFieldFamily();
    std::vector<float> fallen[2];
    std::uint32_t index = 0;
    float age = 0.0f;
    for (int variant = 0; variant < 2; ++variant) {
        std::vector<std::uint8_t> bytes = EffectItemBytes(RawEntry(*archive, variant == 0 ? 4369u : 4370u), 1);
        ASSERT_FALSE(bytes.empty());
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        fzgl::CEffectData* data = fzgl::CEffectData::CreateEffectData(&stream, &heap);
        ASSERT_NE(data, nullptr);
        fzgl::CEffectObject* object = fzgl::CEffectObject::CreateFromData(data, &heap, nullptr);
        ASSERT_NE(object, nullptr);
        fzgl::CEffect* child = object->Container(0).GetChild(0);
        ASSERT_TRUE(child != nullptr && child->m_type == fzgl::kParticleEffectType);
        std::uint8_t* sprite = fzgl::BlockItem(static_cast<fzgl::CParticleEffect*>(child)->m_block, fzgl::kElementTable, 0);
        const bool gpu = (fzgl::ElementFlags(sprite) & fzgl::element::kFlagGpu) != 0;
        EXPECT_EQ(gpu, variant == 0);
        const std::int32_t proxyLink = fzgl::EffectI32(sprite + fzgl::element::kProxyLink);
        EXPECT_EQ(proxyLink != 0, variant == 0) << "the collision description";
        if (proxyLink != 0) {
            const std::uint8_t* proxy = fzgl::EffectLinkTarget(sprite + fzgl::element::kProxyLink);
            EXPECT_EQ(fzgl::EffectU32(proxy + 4), 2u) << "bounce";
            EXPECT_FLOAT_EQ(fzgl::EffectF32(proxy + 8), 0.4f) << "the restitution";
            EXPECT_FLOAT_EQ(fzgl::EffectF32(proxy + 12), 0.2f) << "the friction";
            EXPECT_EQ(fzgl::EffectI32(proxy + 20), 4) << "a thickness-only shape";
            EXPECT_FLOAT_EQ(fzgl::EffectF32(proxy + 32), 0.5f) << "the thickness";
        }
        // A spark as the spawn leaves it: the template's bytes, at rest at the origin, of mass 1.
        const std::uint8_t* tpl = fzgl::ElementTemplate(sprite);
        std::vector<std::uint8_t> particle(tpl, tpl + fzgl::EffectU32(tpl));
        ASSERT_EQ(fzgl::ElementAttributeOffset(sprite, 9), 80);
        ASSERT_EQ(fzgl::ElementAttributeOffset(sprite, 10), 144);
        fzgl::SetEffectF32(particle.data() + fzgl::ElementAttributeOffset(sprite, 28), 1.0f);
        ASSERT_EQ(fzgl::ElementAttributeOffset(sprite, 3), 108) << "the age the noise reads";
        ASSERT_GE(fzgl::ElementAttributeOffset(sprite, 57), 0) << "the index the noise offsets by";
        index = fzgl::EffectU32(particle.data() + fzgl::ElementAttributeOffset(sprite, 57));
        age = fzgl::EffectF32(particle.data() + 108);
        std::uint8_t* motion = fzgl::EffectLinkTarget(sprite + fzgl::element::kMotionLink);
        for (int step = 0; step < 30; ++step) {
            fzgl::ApplyMotionObject(motion, sprite, particle.data(), 1.0f / 60.0f);
            fallen[variant].push_back(fzgl::EffectF32(particle.data() + 84));
        }
        fzgl::ReleaseEffectRef(object);
        data->Destroy();
    }
    ASSERT_EQ(fallen[0].size(), fallen[1].size());
    for (std::size_t k = 0; k < fallen[0].size(); ++k) EXPECT_NEAR(fallen[0][k], fallen[1][k], 1e-5f) << "step " << k;
    // Gravity against the drag and the noise, 30 steps of v += (-9.8 + n - 1.5 v) dt, then
    // y += v dt. The spark's age stays the template's here (nothing but the motion steps
    // it), so the noise is constant: 3 times the y of three octaves at twice that age,
    // offset by the template's index.
    fzgl::SeedNoiseVectorTable(0);
    float noise[4];
    fzgl::FractalVectorNoise1D(noise, 2.0f * age, 3, index);
    const float n = 3.0f * noise[1];
    float y = 0.0f, v = 0.0f;
    for (int step = 0; step < 30; ++step) {
        v += (-9.8f + n - 1.5f * v) / 60.0f;
        y += v / 60.0f;
    }
    EXPECT_NE(n, 0.0f) << "the sparks are stirred";
    EXPECT_NEAR(fallen[1].back(), y, 1e-4f);
}

// The chips of light the stone throws (effect 1's planes, its third element): in the GPU
// machines' variant GPU particles with the same motion as the CPU's, which a rigid body's
// rotation turns. On the CPU, half a second on, each has a size and has turned its drawn
// matrix, which stays a rotation (rows of unit length, at right angles), spun up by the
// constant torque from rest.
TEST_F(DefaultEffectFiles, TheStonesChipsTumbleAsRigidBodiesInBothVariants) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    std::vector<std::uint8_t> motions[2];
    for (std::uint32_t variant : {4369u, 4370u}) {
        SeededEffect effect(*archive, 1, variant);
        ASSERT_NE(effect.Object(), nullptr);
        fzgl::CEffect* child = effect.Object()->Container(0).GetChild(0);
        ASSERT_TRUE(child != nullptr && child->m_type == fzgl::kParticleEffectType);
        std::uint8_t* block = static_cast<fzgl::CParticleEffect*>(child)->m_block;
        ASSERT_EQ(fzgl::BlockItemCount(block, fzgl::kElementTable), 3u);
        std::uint8_t* plane = fzgl::BlockItem(block, fzgl::kElementTable, 2);
        EXPECT_EQ(fzgl::ElementKind(plane), 2);
        EXPECT_EQ((fzgl::ElementFlags(plane) & fzgl::element::kFlagGpu) != 0, variant == 4369u);
        std::uint8_t* motion = fzgl::EffectLinkTarget(plane + fzgl::element::kMotionLink);
        ASSERT_EQ(fzgl::EffectI32(motion + 4), 9) << "a motion with rotation";
        std::uint8_t* rotation = fzgl::EffectLinkTarget(motion + 16);
        EXPECT_EQ(fzgl::EffectI32(rotation + 4), 13) << "a rigid body";
        EXPECT_EQ(fzgl::EffectU32(rotation + 16), 1u) << "one torque";
        motions[variant == 4369u ? 0 : 1].assign(motion, motion + fzgl::EffectU32(motion));
        if (variant == 4369u) continue;
        ASSERT_EQ(fzgl::ElementAttributeOffset(plane, 7), 80) << "the frame is the drawn matrix";
        ASSERT_EQ(fzgl::ElementAttributeOffset(plane, 5), 80);
        ASSERT_EQ(fzgl::ElementAttributeOffset(plane, 9), 128) << "and its translation the plane's place";
        // Half a second, then on until a chip has flown a tenth of a second (how many the
        // stone throws and how long each lives are drawn from the effect's own numbers).
        effect.Step(30, 1.0f / 60.0f);
        for (int more = 0; more < 90; ++more) {
            bool aged = false;
            for (const std::uint8_t* p : effect.ElementParticles(2)) aged = aged || fzgl::EffectF32(p + 156) >= 0.1f;
            if (aged) break;
            effect.Step(1, 1.0f / 60.0f);
        }
        const std::vector<std::uint8_t*> chips = effect.ElementParticles(2);
        std::uint32_t stepped = 0;
        for (const std::uint8_t* p : chips) {
            float rows[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) rows[r][c] = fzgl::EffectF32(p + 80 + 16 * r + 4 * c);
            for (int r = 0; r < 3; ++r)
                for (int q = 0; q < 3; ++q) {
                    const float d = rows[r][0] * rows[q][0] + rows[r][1] * rows[q][1] + rows[r][2] * rows[q][2];
                    EXPECT_NEAR(d, r == q ? 1.0f : 0.0f, 1e-4f) << r << " . " << q;
                }
            EXPECT_GT(fzgl::EffectF32(p + 52), 0.0f) << "a width";
            EXPECT_GT(fzgl::EffectF32(p + 56), 0.0f) << "a height";
            if (fzgl::EffectF32(p + 156) == 0.0f) continue; // born this step
            ++stepped;
            EXPECT_LT(rows[0][0], 0.9999f) << "turned";
            EXPECT_GT(fzgl::EffectF32(p + 236), 0.0f) << "spun up about y";
        }
        EXPECT_GE(stepped, 1u);
    }
    EXPECT_EQ(motions[0], motions[1]) << "the GPU planes turn as the CPU's";
}

// The spawn point's loop (effect 2435) lays planes over its disc, CPU elements in both
// variants. The spawn copies only the template's material state and colour, so a plane
// whose program gave it no axes and no size would be a point that draws nothing: each
// is born with unit axes at right angles, its centre on the disc (1 m across the
// origin, flat), half a metre wide and high (the template's 0.5 at the source's scale 1).
TEST_F(DefaultEffectFiles, TheSpawnPointsPlanesAreBornWithAxesAndASize) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    for (std::uint32_t variant : {4369u, 4370u}) {
        SeededEffect effect(*archive, 2435, variant);
        ASSERT_NE(effect.Object(), nullptr) << variant;
        fzgl::CEffect* child = effect.Object()->Container(0).GetChild(0);
        ASSERT_TRUE(child != nullptr && child->m_type == fzgl::kParticleEffectType);
        std::uint8_t* plane = fzgl::BlockItem(static_cast<fzgl::CParticleEffect*>(child)->m_block, fzgl::kElementTable, 1);
        ASSERT_EQ(fzgl::ElementKind(plane), 2);
        EXPECT_EQ(fzgl::ElementFlags(plane) & fzgl::element::kFlagGpu, 0u) << variant;
        effect.Step(30, 1.0f / 60.0f);
        const std::vector<std::uint8_t*> planes = effect.ElementParticles(1);
        EXPECT_GE(planes.size(), 2u) << variant;
        for (const std::uint8_t* p : planes) {
            float rows[4][4];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) rows[r][c] = fzgl::EffectF32(p + 80 + 16 * r + 4 * c);
            for (int r = 0; r < 2; ++r)
                for (int q = 0; q < 2; ++q) {
                    const float d = rows[r][0] * rows[q][0] + rows[r][1] * rows[q][1] + rows[r][2] * rows[q][2];
                    EXPECT_NEAR(d, r == q ? 1.0f : 0.0f, 1e-4f) << "axes " << r << " . " << q;
                }
            EXPECT_NEAR(rows[3][1], 0.0f, 1e-5f) << "on the disc";
            EXPECT_LE(rows[3][0] * rows[3][0] + rows[3][2] * rows[3][2], 1.0001f) << "on the disc";
            EXPECT_FLOAT_EQ(rows[3][3], 1.0f);
            EXPECT_FLOAT_EQ(fzgl::EffectF32(p + 52), 0.5f) << "the width";
            EXPECT_FLOAT_EQ(fzgl::EffectF32(p + 56), 0.5f) << "the height";
        }
    }
}

// Without the archive fixture: the device brings a system of its own.
// A look's last word picks the sprite's primitive type, the pass the effect shader
// draws it in: soft 19 (pass 17), distorts 23 (29), lit 36 (46); none leaves it plain.
TEST(DefaultEffectLooks, TheSpriteKindPicksItsPrimitiveType) {
    const struct {
        const char* look;
        bool read;
        std::uint16_t type;
    } cases[] = {{"0 255 255 255", true, 0},       {"1 10 20 30 soft", true, 19}, {"0 1 2 3 distorts", true, 23},
                 {"0 1 2 3 lit", true, 36},        {"0 1 2 3 shiny", false, 0},   {"0 1 2 3 lit soft", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.look);
        fixtures::ParticleElementDesc sprite = fixtures::MakeFadingSpriteDesc(4);
        std::uint32_t texture = 9;
        EXPECT_EQ(datagen::ParseEffectLook(c.look, &sprite, &texture), c.read);
        if (!c.read) continue;
        EXPECT_EQ(sprite.material[10] | sprite.material[11] << 8, c.type);
        EXPECT_EQ(fzgl::PrimitiveProgramOfType(c.type), c.type == 19 ? 17 : c.type == 23 ? 29 : c.type == 36 ? 46 : 0);
    }
}

TEST(DefaultEffectMeshes, BothMeshFilesLoadOntoADevice) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    fixtures::NullGraphics device(64ull << 20);
    for (std::uint32_t file : {4386u, 4387u}) {
        const ArchiveEntry entry = RawEntry(*archive, file);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(entry.bytes, 0, entry.size);
        fzgl::CEffectMeshContainer* meshes =
            fzgl::CEffectMeshContainer::CreateEffectMeshContainer(device.gfx, &stream, &heap, nullptr);
        ASSERT_NE(meshes, nullptr) << file;
        EXPECT_EQ(meshes->m_meshCount, 4u); // the quad, then the coin at three levels
        meshes->Destroy();
    }
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

// The texture use pairs name every described effect once, with a texture the first
// effect texture container holds; every texture there loads onto a device; the other
// seven containers are present and empty.
TEST(DefaultEffectTextures, EveryEffectNamesATextureThatLoads) {
    std::string error;
    const datagentest::GeneratedArchive* archive = datagentest::ReadGeneratedArchive(OVT_DATAGEN_SOURCES, error);
    ASSERT_NE(archive, nullptr) << error;
    std::vector<datagen::EffectSource> sources;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    const ArchiveEntry atlases = RawEntry(*archive, 4372);
    const std::uint32_t count = ReadImageU32(atlases.bytes);
    ASSERT_GE(count, 2u);
    for (std::uint32_t file : {138u, 139u}) {
        const ArchiveEntry pairs = RawEntry(*archive, file);
        ASSERT_EQ(pairs.size, 4u * sources.size()) << file;
        std::set<std::uint32_t> ids;
        for (std::uint32_t i = 0; i < pairs.size / 4; ++i) {
            const auto texture = static_cast<std::int16_t>(pairs.bytes[4 * i] | pairs.bytes[4 * i + 1] << 8);
            const auto id = static_cast<std::int16_t>(pairs.bytes[4 * i + 2] | pairs.bytes[4 * i + 3] << 8);
            EXPECT_TRUE(texture >= 0 && static_cast<std::uint32_t>(texture) < count) << id;
            ids.insert(static_cast<std::uint32_t>(id));
        }
        EXPECT_EQ(ids.size(), sources.size()) << file;
    }
    fixtures::NullGraphics device(64ull << 20);
    for (std::uint32_t t = 0; t < count; ++t) {
        const std::uint32_t offset = ReadImageU32(atlases.bytes + 4 + 8 * t), size = ReadImageU32(atlases.bytes + 8 + 8 * t);
        ASSERT_LE(std::uint64_t{offset} + size, atlases.size);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(atlases.bytes + offset, 0, size);
        fzgl::CDX11TexContext* texture = device.gfx->CreateTextureFromStream(&stream);
        ASSERT_NE(texture, nullptr) << t;
        EXPECT_NE(texture->Slot(0), nullptr) << t;
        fzgl::ReleaseRefLocked(texture);
    }
    for (std::uint32_t file = 4373; file <= 4385; ++file) EXPECT_EQ(ReadImageU32(RawEntry(*archive, file).bytes), 0u) << file;
}

} // namespace
