/*
 * Answers the camera's questions from the live battle and turns its lock-on requests into changes
 * of the player record. GetCameraBattle chooses between an installed replacement and the built-in
 * link, so callers never see which one replies. Beside it stand two sets of callbacks that the
 * screens install, and access to single bits of the battle environment's flags. Missing
 * singletons, players or armies give neutral answers such as kNoSlot, -1 or false.
 */
#include "game/render/CameraBattle.h"

#include "game/action/core/ActorQueries.h"
#include "game/action/core/UnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/BattleServices.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ModelResourceFixData.h"

#include <atomic>

namespace {

// The battle's own answers: the player records, the battle world's armies and sides.
class CCameraBattleLink final : public ICameraBattle {
public:
    bool HasPlayer(std::uint32_t player) const override { return GetBattlePlayer(player) != nullptr; }
    std::uint32_t GetLockTarget(std::uint32_t player) const override {
        const CBattlePlayer* p = GetBattlePlayer(player);
        return p != nullptr ? p->GetTargetSlot() : kNoSlot;
    }
    // The player record's own choice of target, then held as locked.
    bool AcquireLockOn(std::uint32_t player) override {
        CBattlePlayer* p = GetBattlePlayer(player);
        // AutoSelectTarget runs first, and the slot it chose is read back below to be locked. When
        // it finds none, LockTarget is not called.
        if (p == nullptr || !p->AutoSelectTarget()) return false;
        p->LockTarget(p->GetTargetSlot());
        return true;
    }
    bool ReleaseLockOn(std::uint32_t player) override {
        CBattlePlayer* p = GetBattlePlayer(player);
        // When ClearTarget refuses, the locked bit is left as it was, so the target and its lock
        // state change together.
        if (p == nullptr || !p->ClearTarget()) return false;
        p->SetStateBit(CBattlePlayer::kTargetLocked, false);
        return true;
    }
    void SetLockTarget(std::uint32_t player, std::uint32_t slot) override {
        if (CBattlePlayer* p = GetBattlePlayer(player)) p->LockTarget(slot);
    }
    void ClearLockTarget(std::uint32_t player) override {
        if (CBattlePlayer* p = GetBattlePlayer(player)) p->UnlockTarget();
    }
    std::uint32_t GetPlayerArmySlot(std::uint32_t player) const override {
        const CBattlePlayer* p = GetBattlePlayer(player);
        return p != nullptr ? p->GetUnitSlot() : kNoSlot;
    }
    std::int32_t GetPlayerSide(std::uint32_t player) const override {
        const CBattlePlayer* p = GetBattlePlayer(player);
        return p != nullptr ? p->GetSide() : -1;
    }
    // Fills a snapshot of one army. On false, *out is untouched; on true, every field has been
    // reset first, so nothing remains from an earlier army.
    bool GetArmy(std::uint32_t slot, SCameraArmy* out) const override {
        const CBattle* battle = CBattle::GetInstance();
        const CArmy* army = battle != nullptr && slot < kNoSlot ? battle->GetArmyOrNull(slot) : nullptr;
        if (army == nullptr) return false;
        *out = SCameraArmy{};
        out->position = army->GetPosition();
        // An army without an actor has no draw position of its own, so both positions are then the
        // same.
        out->drawPosition = army->IsActorBacked() ? GetActorDrawPositionById(army->GetActorId()) : army->GetPosition();
        out->flags = army->GetFlags();
        out->side = army->GetSide();
        out->actorState = army->IsActorBacked() ? 1 : 0;
        out->linkedSlot = army->GetLinkedArmySlot();
        out->actor = army->IsActorBacked() ? army->GetActorId() : -1;
        out->playerControlled = army->IsPlayerControlled();
        out->character = army->IsFamily();
        out->kind4 = army->IsArms();
        const CAllBodyModelResourceData* bodies = CAllBodyModelResourceData::GetInstance();
        const std::int32_t bodyId = GetBodyModelIdOfKey(army->GetKey());
        // The condition groups as (bodies present and id not negative) ? lookup : null. Without a
        // body, lockRange stays 0 and hasBody false, so readers must test hasBody to tell that
        // from a real 0.
        if (const CBodyModelResourceData* body = bodies != nullptr && bodyId >= 0 ? bodies->GetById(bodyId) : nullptr) {
            out->hasBody = true;
            out->lockRange = body->collisionHeight;
        }
        const CAllPersonalFixData* personals = CAllPersonalFixData::GetInstance();
        const CUnitType* type = army->GetUnitType();
        // A missing unit type becomes -1, which skips the lookup below and leaves the personal
        // fields at their defaults.
        const auto personalId = type != nullptr ? static_cast<std::int32_t>(type->GetPersonalId()) : -1;
        if (const CPersonalFixData* personal = personals != nullptr && personalId >= 0 ? personals->GetById(personalId) : nullptr) {
            out->hasPersonal = true;
            out->personalId = personal->id;
            out->extraDistance = personal->cameraAmount;
        }
        return true;
    }
    std::uint32_t GetArmySlotOfActor(std::uint32_t actor) const override {
        const CBattle* battle = CBattle::GetInstance();
        // The index is checked against kActorCount before the lookup, so an out-of-range actor
        // gives kNoSlot.
        const CArmy* army = battle != nullptr && actor < CBattle::kActorCount ? battle->GetActorArmy(actor) : nullptr;
        return army != nullptr ? army->GetSlot() : kNoSlot;
    }
    std::int32_t GetSideId(std::uint32_t side) const override {
        const CBattle* battle = CBattle::GetInstance();
        const S_BATTLE_SIDE* s = battle != nullptr ? battle->GetSide(side) : nullptr;
        return s != nullptr ? static_cast<std::int32_t>(s->sideIndex) : -1;
    }
    std::uint32_t GetSideArmies(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const override {
        const CBattle* battle = CBattle::GetInstance();
        const S_BATTLE_SIDE* s = battle != nullptr ? battle->GetSide(side) : nullptr;
        if (s == nullptr) return 0;
        std::uint32_t n = 0;
        // Copies in list order and stops at the shorter of the list and max: 10 units with a max
        // of 6 write 6 slots and return 6. Entries past the returned count are not written.
        for (std::int32_t i = 0; i < s->units.GetCount() && n < max; ++i) slots[n++] = s->units.Get(i);
        return n;
    }
    std::uint64_t GetPlayerButtons(std::uint32_t player) const override { return GetPlayerActorButtons(player); }
    void PlaySE(std::int32_t id) override { GetBattleServices().PlaySE(id); }
};

CCameraBattleLink g_battleLink;
// Null stands for the built-in link. The pointer is not owned, so an installed battle must stay
// alive until it is replaced and no caller still uses it.
std::atomic<ICameraBattle*> g_cameraBattle{nullptr};

} // namespace

ICameraBattle& GetCameraBattle() {
    // Pairs with the release store in SetCameraBattle: a thread that sees the new pointer also
    // sees the object as it was built before being installed.
    ICameraBattle* battle = g_cameraBattle.load(std::memory_order_acquire);
    return battle != nullptr ? *battle : g_battleLink;
}

void SetCameraBattle(ICameraBattle* battle) { g_cameraBattle.store(battle, std::memory_order_release); }

namespace {
SCameraCampQueries g_campQueries;
} // namespace

// Replaces the whole set, so a callback left null here also removes the one installed before.
// Passing a default-made set uninstalls them all.
void SetCameraCampQueries(const SCameraCampQueries& queries) { g_campQueries = queries; }
const SCameraCampQueries& GetCameraCampQueries() { return g_campQueries; }

std::uint32_t GetCampSelectedUnit() {
    // Each callback is tested on its own, so a partly filled set works and the absent ones answer
    // kNoSlot.
    return g_campQueries.selectedUnit != nullptr ? g_campQueries.selectedUnit() : ICameraBattle::kNoSlot;
}
std::uint32_t GetCampMenuUnit() { return g_campQueries.menuUnit != nullptr ? g_campQueries.menuUnit() : ICameraBattle::kNoSlot; }
namespace {
SCameraExhibitionQueries g_exhibitionQueries;
} // namespace

void SetCameraExhibitionQueries(const SCameraExhibitionQueries& queries) { g_exhibitionQueries = queries; }
// Hands out the raw set; any of its callbacks may be null, so the caller has to test each before
// calling it.
const SCameraExhibitionQueries& GetCameraExhibitionQueries() { return g_exhibitionQueries; }

bool IsCampMenuOpen() { return g_campQueries.isMenuOpen != nullptr && g_campQueries.isMenuOpen(); }

bool IsCameraBattleFlagSet(std::uint32_t bit) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsBattleFlagSet(bit);
}

void SetCameraBattleFlag(std::uint32_t bit, bool on) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    // Shifting a 64-bit value by 64 or more is undefined, so such bits are ignored.
    if (env == nullptr || bit >= 64) return;
    const std::uint64_t mask = 1ull << bit;
    // Rewrites the whole word with one bit changed. From flags 0x5, setting bit 1 (mask 0x2) gives
    // 0x7, and clearing bit 2 (mask 0x4) gives 0x1.
    env->SetFlags(on ? env->GetFlags() | mask : env->GetFlags() & ~mask);
}
