// Collision entries and weapon edge records of arbitrary bytes: the first byte picks
// the gates, the rest is split between a unit's collision table (whole 38-byte
// records) and the weapon tables. A unit's module fills its slots from every accepted
// entry, and the trail reads every edge of every record, so any slot or edge read
// past its array shows up under the sanitizers.
#include "fuzz/FuzzTarget.h"

#include <cstdlib>
#include <vector>

#include "game/action/actions/CollisionModules.h"
#include "game/action/core/StatusUnit.h"
#include "game/data/Archive.h"
#include "game/data/PersonalData.h"
#include "game/data/WeaponCollisionFixData.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/ByteWriter.h"

namespace {

volatile float g_collisionFuzzSink;

// The weapon tables are singletons on the system heap, made once over a block of
// their own.
void SetupCollisionFuzz() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 8u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        if (block == nullptr || !SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize)) std::abort();
        CAllWeaponResourceData::Create();
        CAllWeaponCollisionData::Create();
        return CAllWeaponResourceData::GetInstance() != nullptr && CAllWeaponCollisionData::GetInstance() != nullptr;
    }();
    if (!ready) std::abort();
}

template <class Table>
void ReadFuzzTable(Table& table, const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    std::uint8_t dummy = 0;
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? &dummy : bytes.data());
    (void)table.ReadAll(ar, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    SetupCollisionFuzz();
    const std::uint8_t gates = data[0];
    const std::size_t entryBytes = (static_cast<std::size_t>(data[1]) % 65) * CJointData::kStoredSize;
    data += 2;
    size -= 2;
    const std::size_t split = entryBytes < size ? entryBytes : size - size % CJointData::kStoredSize;

    static CAllJointData entries;
    ReadFuzzTable(entries, data, split);
    CVeskModuleStatusUnitCommon status;
    status.SetIdentity(nullptr, gates % 24, 1, 0);
    CVeskModuleCollisionPrim module;
    module.m_status = &status;
    module.InitFromEntries(&entries, gates >> 6);
    const std::int32_t count = module.GetPrimitiveCount();
    if (count < 0 || count > CVeskModuleCollisionPrim::kMaxPrimitives) std::abort();
    for (std::int32_t i = 0; i < count; ++i) {
        const S_COLLISION_BODY& body = module.GetPrimitive(i);
        if (module.GetPrimitiveEntry(i) < 0 || module.GetPrimitiveEntry(i) >= entries.GetCount()) std::abort();
        g_collisionFuzzSink = body.sizeA + body.sizeB + body.sizeC;
    }

    // The rest: one resource record (9 bytes), then edge records of 68 bytes.
    const std::uint8_t* rest = data + split;
    const std::size_t restSize = size - split;
    const std::size_t resourceBytes = restSize < CWeaponResourceData::kStoredSize ? 0 : CWeaponResourceData::kStoredSize;
    ReadFuzzTable(*CAllWeaponResourceData::GetInstance(), rest, resourceBytes);
    const std::size_t edgeBytes = (restSize - resourceBytes) - (restSize - resourceBytes) % CWeaponCollisionData::kStoredSize;
    ReadFuzzTable(*CAllWeaponCollisionData::GetInstance(), rest + resourceBytes, edgeBytes);
    CVeskModuleCollisionPoly trail;
    trail.m_status = &status;
    trail.Init();
    trail.m_pointMode = gates & 3u;
    trail.m_lengthScale = static_cast<float>(gates) / 16.0f;
    for (std::int32_t record = -1; record <= 256; ++record) {
        for (std::int32_t k = -1; k <= CVeskModuleCollisionPoly::kEdges; ++k) {
            Vector4 start = {0.0f, 0.0f, 0.0f, 1.0f}, end = start;
            if (trail.GetEdgePoints(record, k, &start, &end)) g_collisionFuzzSink = start.x + end.z;
        }
    }
    Vector4 direction, centre, midpoint;
    trail.GetTrailHitInfo(&direction, &centre, &midpoint);
    trail.BuildTrail(); // without an actor: nothing
    g_collisionFuzzSink = direction.x + centre.y + midpoint.z;
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ByteWriter w;
    w.U8(0x41).U8(2);
    for (std::uint8_t e = 0; e < 2; ++e) {
        w.I16(0).I16(40).I16(0).I16(40).I16(120).I16(0);
        for (int i = 6; i < 15; ++i) w.I16(0);
        w.U8(0x0E).U8(e == 0 ? 0x01 : 0x10).U8(e).U8(2).U8(e == 0 ? 3 : 5).U8(1).U8(2).U8(3);
    }
    w.U8(1).U8(0).U8(255).U8(255).U8(255).U8(255).U8(0).U8(255).U8(0);
    for (int i = 0; i < 6; ++i) w.I16(static_cast<std::int16_t>(i * 10));
    for (int i = 6; i < 12; ++i) w.I16(0);
    for (int i = 0; i < 20; ++i) w.U8(0);
    for (int k = 0; k < 7; ++k) w.U8(k < 3 ? 0 : 255).U8(k == 1 ? 1 : 0).U8(static_cast<std::uint8_t>(k));
    w.U8(0).U8(1).U8(0);
    seeds.push_back(w.Take());
    seeds.push_back(fixtures::ByteWriter().U8(0).U8(64).Take());
}
