/*
 * Maps an actor index to the army unit behind it and reads or changes that unit's HP, MP, side and
 * availability. Each accessor starts at VitalsArmy, so a missing battle, a bad index or an actor
 * without a unit ends in the same early exit. Changes are computed and capped here, then handed to
 * the unit's own setters. HP writes also take one file-wide lock, while reads and MP writes do
 * not.
 */
#include "game/battle/UnitVitals.h"

#include "game/battle/Battle.h"

#include <cmath>
#include <mutex>

namespace {

// HP changes of units that share their hit points write every member: jobs that hit
// two members at once would interleave those writes, so the changes take one lock.
std::mutex g_sharedHpLock;

// Bits 1, 3, 5 and 6, together 0x6A. One of them is enough to make a unit unavailable even while
// bit 0 is set: flags 0x05 pass, flags 0x09 do not.
constexpr std::uint64_t kBlockingFlags = (1ull << 1) | (1ull << 3) | (1ull << 5) | (1ull << 6);

CArmy* VitalsArmy(std::uint32_t actorIndex) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || actorIndex >= CBattle::kActorCount) return nullptr;
    return battle->GetArmyOrNull(battle->GetActorArmySlot(actorIndex));
}

bool IsAvailable(const CArmy& army) {
    const std::uint64_t flags = army.GetFlags();
    return (flags & 1u) != 0 && (flags & kBlockingFlags) == 0;
}

// The cap never drops below 1, so a unit whose maximum reads 0 or less can still be given 1 HP.
std::int32_t HpCap(const CArmy& army) { return army.GetMaxHp() < 1 ? 1 : army.GetMaxHp(); }

// A float amount added to an integer value, kept within 32 bits.
std::int32_t AddWithin(std::int32_t value, float amount, std::int32_t cap) {
    // The sum is made in double so that a large value and amount cannot overflow. A NaN amount
    // leaves the value as it was, subject to the cap. Both bounds are applied before the cast,
    // because converting an out-of-range double to an integer is undefined. The cast drops the
    // fraction: 100 plus -0.5 gives 99.
    double sum = static_cast<double>(value) + static_cast<double>(amount);
    if (std::isnan(sum)) sum = value;
    if (sum > cap) sum = cap;
    if (sum < -2147483648.0) sum = -2147483648.0;
    return static_cast<std::int32_t>(sum);
}

} // namespace

void StartBattleWorld() {
    CBattle::Create();
    if (CBattle* battle = CBattle::GetInstance()) battle->Init();
}

void StopBattleWorld() { CBattle::Destroy(); }

std::int32_t GetHpByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr ? army->GetHp() : 0;
}

std::int32_t GetHpReferenceByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr ? static_cast<std::int32_t>(army->GetSecondHp()) : 0;
}

std::int32_t GetMpReferenceByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr ? static_cast<std::int32_t>(army->GetSecondMp()) : 0;
}

std::int32_t GetMaxHpByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr ? army->GetMaxHp() : 0;
}

// Unlike AddHpByActorIndex this makes no availability test, so a blocked or inactive unit can be
// set too.
void SetHpByActorIndex(std::uint32_t actorIndex, std::int32_t value) {
    CArmy* army = VitalsArmy(actorIndex);
    if (army == nullptr) return;
    const std::int32_t cap = HpCap(*army);
    std::lock_guard<std::mutex> guard(g_sharedHpLock);
    (void)army->SetHp(value > cap ? cap : value);
}

std::int32_t AddHpByActorIndex(std::uint32_t actorIndex, float amount) {
    CArmy* army = VitalsArmy(actorIndex);
    if (army == nullptr || !IsAvailable(*army)) return 0;
    // Taken before GetHp, so reading, adding and writing form one step. Two hits of 30 on 100 HP
    // then leave 40; with the read outside the lock both could start from 100 and leave 70.
    std::lock_guard<std::mutex> guard(g_sharedHpLock);
    return army->SetHp(AddWithin(army->GetHp(), amount, HpCap(*army)));
}

std::int32_t AddHpByActorIndex(std::uint32_t actorIndex, std::int32_t amount) {
    // The amount passes through float, which is exact for whole numbers up to 16777216 in size.
    return AddHpByActorIndex(actorIndex, static_cast<float>(amount));
}

std::int32_t GetMpByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr ? army->GetMp() : 0;
}

std::int32_t GetMaxMpByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr ? army->GetMaxMp() : 0;
}

void SetMpByActorIndex(std::uint32_t actorIndex, std::int32_t value) {
    CArmy* army = VitalsArmy(actorIndex);
    if (army == nullptr) return;
    army->SetMp(value > army->GetMaxMp() ? army->GetMaxMp() : value);
}

std::int32_t AddMpByActorIndex(std::uint32_t actorIndex, float amount) {
    CArmy* army = VitalsArmy(actorIndex);
    if (army == nullptr) return 0;
    army->SetMp(AddWithin(army->GetMp(), amount, army->GetMaxMp()));
    // Reads MP back, so the caller gets what the unit holds after SetMp rather than the sum that
    // was asked for.
    return army->GetMp();
}

std::int32_t AddMpByActorIndex(std::uint32_t actorIndex, std::int32_t amount) {
    return AddMpByActorIndex(actorIndex, static_cast<float>(amount));
}

std::int32_t GetSideByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr && IsAvailable(*army) ? army->GetSide() : 2;
}

bool IsUnitActiveByActorIndex(std::uint32_t actorIndex) {
    const CArmy* army = VitalsArmy(actorIndex);
    return army != nullptr && IsAvailable(*army);
}
