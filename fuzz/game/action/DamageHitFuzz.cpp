// One hit of an attack object on a unit over arbitrary attack-record bytes and unit
// states: the first 192 bytes are the record as the archive stores it, the next ones
// the target's HP, conditions, evasion, resistance, the critical answer and where the
// three actors stand. The hit must run under the sanitizers and leave no NaN in its
// hit transform or knock-back, and its reaction result must be finite.
#include "fuzz/FuzzProcessBlock.h"
#include "fuzz/FuzzTarget.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/System.h"
#include "game/action/AttackRecordLayout.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DamageHits.h"
#include "game/action/core/DataBase.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/AttackRecordWriter.h"

namespace {

// The target is unit 1 (side 1), the owner unit 0 (side 0); the state comes from the
// input's tail.
class HitFuzzWorld final : public IActionWorld {
public:
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index == 0 ? 0 : 1; }
    // Bit n of the mask stands for side n: side 0 gets 2 (bit 1) and side 1 gets 1 (bit 0), so the
    // two sides are hostile to each other. Both outputs are written even for a side past 1, where
    // the result is false.
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override {
        *id = side;
        *hostileMask = side == 0 ? 2u : 1u;
        return side < 2;
    }
    std::uint32_t GetArmySlotOfUnit(std::uint32_t index) const override { return index < 2 ? index : 536; }
    std::int32_t GetHpByActorIndex(std::uint32_t index) const override { return index < 2 ? hp[index] : 0; }
    // Only slot 1, the target, has conditions. The range test has to come before the shift, since
    // shifting a 64-bit value by a negative count or by 64 and more is undefined.
    bool HasArmyCondition(std::uint32_t slot, std::int32_t condition) const override {
        return slot == 1 && condition >= 0 && condition < 64 && ((conditions >> condition) & 1u) != 0;
    }
    bool CriticalTest(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t, float, bool) override {
        return critical;
    }
    std::int32_t GetArmyResistance(std::uint32_t, std::uint32_t) const override { return resistance; }
    std::int32_t GetArmyEvadeChance(std::uint32_t) const override { return evade; }
    // Takes half the amount from the stored HP but reports the whole amount, both as the result
    // and in extra: an amount of 40 lowers HP by 20. HP is not clamped, so it can go below zero.
    std::int32_t CalculateUnitDamage(std::uint32_t, std::uint32_t target, const SUnitAttack& attack,
                                     std::int32_t* extra) override {
        if (target < 2) hp[target] -= attack.amount / 2;
        *extra = attack.amount;
        return attack.amount;
    }
    std::int32_t hp[2] = {100, 100};
    std::uint64_t conditions = 0;
    std::int32_t resistance = 0;
    std::int32_t evade = 0;
    bool critical = false;
};

HitFuzzWorld g_world;
SAttackRecordView g_record;
// A list as long as a cartridge's: an index a record names beyond it must name nothing.
const SAttackRecordView* g_list[kAttackRecordListEntries] = {&g_record};
volatile float g_hitFuzzSink;

// The static initialiser runs once per process, so all inputs share one system, heap and action
// system. A failed step aborts here instead of letting inputs run half set up.
void SetupHitFuzz() {
    static const bool ready = [] {
        constexpr std::size_t kSystemBytes = 8u << 20;
        constexpr std::size_t kHeapBytes = 64u << 20;
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        void* systemBlock = OvtFuzzProcessBlock(kSystemBytes);
        void* heap = OvtFuzzProcessBlock(kHeapBytes);
        if (systemBlock == nullptr || heap == nullptr) return false;
        if (fzgl::CreateSystemInBlock(systemBlock, kSystemBytes, &kNoFileSystem) == nullptr) return false;
        if (!SystemHeap::Instance().InitializeOverZeroedMemory(heap, kHeapBytes)) return false;
        CreateActionSystem();
        if (GetActionSystem() == nullptr) return false;
        InitActionSystem();
        SetActionWorld(&g_world);
        return true;
    }();
    if (!ready) std::abort();
}

// Takes four bytes in memory order and moves the caller's cursor. Bytes missing at the end count
// as zero, so a spent input yields 0.0f. Any bit pattern can come out, NaN and infinities
// included.
float TakeFloat(const std::uint8_t*& p, const std::uint8_t* end) {
    std::uint8_t b[4] = {0, 0, 0, 0};
    for (std::uint8_t& v : b) v = p < end ? *p++ : 0;
    float f = 0.0f;
    std::memcpy(&f, b, sizeof f);
    return f;
}

// Only NaN makes this false; an infinite element passes.
bool Finite(const Matrix44& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (std::isnan(v)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetupHitFuzz();
    const std::size_t recordBytes = size < kAttackRecordBytes ? size : kAttackRecordBytes;
    std::vector<std::uint8_t> record(data, data + recordBytes);
    ReadAttackRecord(record.empty() ? nullptr : record.data(), static_cast<std::uint32_t>(record.size()), &g_record);
    const std::uint8_t* p = data + recordBytes;
    const std::uint8_t* end = data + size;
    // Shares the cursor p with TakeFloat, so the order of the calls below is the layout of the
    // input's tail. Past the end it keeps giving 0.
    const auto byte = [&]() -> std::uint8_t { return p < end ? *p++ : 0; };
    // The world outlives each input and CalculateUnitDamage lowers its HP, so both values are set
    // afresh.
    g_world.hp[0] = 100;
    // The byte is read as signed: 50 gives 500 HP, 0xFF gives -10, and the range is -1280 to 1270.
    g_world.hp[1] = static_cast<std::int8_t>(byte()) * 10;
    g_world.conditions = 0;
    // Byte i holds conditions 8*i to 8*i+7, lowest bit first; a 2 in byte 4 sets condition 33.
    for (int i = 0; i < 8; ++i) g_world.conditions |= std::uint64_t{byte()} << (8 * i);
    g_world.evade = byte() % 101;
    g_world.resistance = byte() % 101;
    g_world.critical = (byte() & 1u) != 0;
    // Braced initialisers are evaluated left to right, so x, y and z leave the input in that
    // order.
    const Vector4 owner{TakeFloat(p, end), TakeFloat(p, end), TakeFloat(p, end), 1.0f};
    const Vector4 target{TakeFloat(p, end), TakeFloat(p, end), TakeFloat(p, end), 1.0f};
    const std::int32_t object = static_cast<std::int32_t>(byte()) * 5 - 20;

    CVeskActorManager& actors = GetActionSystem()->m_actors;
    CVeskDataBase* units[2] = {};
    // The ids 0 and 1 are the same indices HitFuzzWorld answers for.
    for (std::int32_t id = 0; id < 2; ++id) {
        S_VESK_CREATE_REQUEST request;
        request.kind = 0;
        request.id = id;
        units[id] = actors.CreateFromRequest(request);
        if (units[id] == nullptr) std::abort();
    }
    // Positions the position module refuses (NaN and the like) are its own to keep out.
    units[0]->GetPositionModule()->Warp(owner);
    units[1]->GetPositionModule()->Warp(target);
    S_VESK_SPAWN_REQUEST request;
    // The kind comes from the same record that entry 0 of g_list points to, so the spawn and its
    // parameters agree.
    request.kind = SelectAttackObjectKind(g_record);
    request.id = actors.AllocateActorId(request.kind);
    request.paramList = g_list;
    request.paramIndex = 0;
    request.ownerActor = units[0];
    request.ownerHandle = actors.MakeHandle(units[0]);
    request.position = {owner.x, owner.y, owner.z + 50.0f, 1.0f};
    request.actionByteA = 60;
    CVeskDataBase* stone = actors.CreateFromSpawnRequest(request);
    // A record may lead to no object, or to one without an attack record; such an input just skips
    // the hit, whereas a missing unit aborts above.
    if (stone != nullptr && stone->GetActionModule()->GetAttackRecord() != nullptr) {
        static_cast<CVeskModuleActionAAD*>(stone->GetActionModule())->StartUp();
        const bool positionsFinite = std::isfinite(owner.x) && std::isfinite(owner.y) && std::isfinite(owner.z) &&
                                     std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z);
        CVeskCollideDamageObj2Unit hit(stone, units[1], object);
        hit.Run();
        // NaN is ruled out only for coordinates below 1e6 in magnitude, as huge ones can overflow
        // to infinity and then cancel into NaN. Other inputs still run the hit under the
        // sanitizers.
        if (positionsFinite && std::fabs(owner.x) < 1e6f && std::fabs(target.x) < 1e6f && std::fabs(owner.z) < 1e6f &&
            std::fabs(target.z) < 1e6f && std::fabs(owner.y) < 1e6f && std::fabs(target.y) < 1e6f) {
            if (!Finite(hit.m_hitTransform) || std::isnan(hit.m_knockbackAngle) || std::isnan(hit.m_knockbackDistance) ||
                std::isnan(hit.m_knockbackHeight)) {
                std::abort();
            }
        }
        g_hitFuzzSink = hit.m_knockbackDistance + static_cast<float>(hit.m_outcome);
    }
    // The next input creates units 0 and 1 again, so neither actors nor pending requests may carry
    // over.
    ClearAllActors();
    actors.ClearRequests();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    SAttackRecordView record;
    record.size = 100;
    record.lifeLength = 100;
    record.damageValueA = 40;
    record.ownerLinkMode = 1;
    OvtFuzzInput plain = fixtures::AttackRecordBytes(record);
    const float places[6] = {1000.0f, 0.0f, 1000.0f, 1300.0f, 0.0f, 1000.0f};
    const std::uint8_t state[13] = {50, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0};
    plain.insert(plain.end(), state, state + 13);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(places);
    plain.insert(plain.end(), bytes, bytes + sizeof places);
    plain.push_back(8);
    seeds.push_back(plain);
    OvtFuzzInput guarded = plain;
    // State offsets count from kAttackRecordBytes: 0 is HP, 1 to 8 are the conditions and 9 is
    // evasion. Offset 5 therefore covers conditions 32 to 39.
    guarded[kAttackRecordBytes + 5] = 0; // no condition 33
    guarded[kAttackRecordBytes + 9] = 100; // always evades
    // The empty input gives the reader a null pointer and length 0, and every state byte and
    // coordinate reads as zero.
    seeds.push_back(guarded);
    seeds.push_back({});
}
