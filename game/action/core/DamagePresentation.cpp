// How a judged hit shows: where it struck, its damage number, its sounds, the camera
// shake and the hit slow of the target.
#include "game/action/AttackRecordView.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DamageHitRules.h"
#include "game/action/core/DamageHits.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/CharacterFixData.h"
#include "source/system/Random.h"

#include <cmath>

using namespace hitrules;

namespace {

// Battle flags 22, 23, 35-38, 40, 51 and 52 hold popups back while 19 and 20 are clear.
bool PopupsSuppressed() {
    // Without a battle environment or its flags nothing is held back. Flag 22 alone holds popups;
    // 22 together with 19 lets them through.
    std::uint64_t flags = 0;
    IActionWorld& world = GetActionWorld();
    if (!world.HasBattleEnv() || !world.GetBattleEnvFlags(&flags)) return false;
    constexpr std::uint64_t kHold = (1ull << 22) | (1ull << 23) | (0xFull << 35) | (1ull << 40) | (3ull << 51);
    constexpr std::uint64_t kRelease = (1ull << 19) | (1ull << 20);
    return (flags & kHold) != 0 && (flags & kRelease) == 0;
}

const CVeskDataBase* AttackOwnerOf(const CVeskDataBase* attacker) {
    // The range test must come before the cast: kinds 47 to 76 are the ones whose status module is
    // taken as a CVeskModuleStatusObject. Other kinds have no owner here.
    const std::int32_t kind = ActorKind(attacker);
    if (kind < 47 || kind > 76) return nullptr;
    return static_cast<const CVeskModuleStatusObject*>(attacker->GetStatusModule())->ResolveOwnerActor();
}

// Whose numbers a hit shows besides the players': party members' and allied monsters'.
bool IsShownAttackerKind(const CVeskDataBase* actor) {
    const std::int32_t id = ActorId(actor);
    if (!IsUnitIndex(id)) return false;
    if (IsUnitPartyMember(id)) return true;
    CUnitKey key;
    return GetActionWorld().GetUnitKeyOfUnit(static_cast<std::uint32_t>(id), &key) && key.kind == CUnitKey::kAllyMonster;
}

float Distance3(const Vector4& a, const Vector4& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

// Sets the transform the later steps read: its turn from the knock-back angle and, in row 3, the
// strike point. ShowDamageFor, PlayHitSoundFor and ShowHitMarker take their position from that
// row, so this must run before them.
void CVeskCollideDamageNoMasterObj2Unit::UpdateHitTransform() {
    // Turned by the knock-back angle itself (radians), not by that angle times pi.
    const float yaw = Wrap(m_knockbackAngle);
    // A yaw that is not finite, or is 6 or more, leaves the identity turn that Judge set.
    if (std::isfinite(yaw) && yaw < 6.0f) {
        const float c = std::cos(yaw), s = std::sin(yaw);
        m_hitTransform.m[0][0] = c;
        m_hitTransform.m[0][2] = -s;
        m_hitTransform.m[2][0] = s;
        m_hitTransform.m[2][2] = c;
    }
    IActionWorld& world = GetActionWorld();
    Vector4 source = m_attacker->GetPositionModule()->GetPosition();
    // A weapon trail strikes from the middle of its last sweep of edge 0.
    if (ActorKind(m_attacker) == 60) {
        // A kind 60 attacker without a CVeskModuleCollisionPoly keeps its own position as the
        // source.
        if (const auto* trail = dynamic_cast<const CVeskModuleCollisionPoly*>(m_attacker->GetCollisionModule())) {
            Vector4 direction, midpoint;
            trail->GetTrailHitInfo(&direction, &source, &midpoint);
        }
    }
    Vector4 centre = m_target->GetPositionModule()->GetPosition();
    float sizeX = 0.0f, sizeY = 0.0f;
    // Without a valid collision object the hit strikes at the target's own position, with both
    // sizes 0.
    if (m_targetObject >= 0 && m_targetObject <= 1023) {
        const std::uint32_t object = static_cast<std::uint32_t>(m_targetObject);
        centre = world.GetCollisionObjectPosition(object);
        const Vector4 extent = world.GetCollisionObjectExtent(object);
        sizeX = std::fmax(extent.x, 0.0f);
        sizeY = std::fmax(extent.y, 0.0f);
    }
    Vector4 point = centre;
    const float d = Distance3(source, centre);
    // A distance that is almost 0 or not finite cannot be divided by, so the point stays at the
    // centre.
    if (d > 1.1920929e-5f && std::isfinite(d)) {
        const CPersonalFixData* row = PersonalRow(m_target);
        const float m = row != nullptr ? static_cast<float>(static_cast<std::int16_t>(row->word3)) : -1.0f;
        // The point moves from the centre towards the source. With a larger extent of 40, a word3
        // of 10 and a distance of 200, k is 50 / 200 = 0.25; a ratePercent of 50 caps it at 0.5,
        // so the factor is 0.25 and the point lies 50 from the centre.
        const float k = (std::fmax(sizeX, sizeY) + m) / d;
        // Without a personal row the factor is k alone, and never turns the point behind.
        float factor = row != nullptr ? std::fmin(static_cast<float>(row->ratePercent) / 100.0f, k) : k;
        if (row == nullptr && factor < 0.0f) factor = 0.0f;
        point = {centre.x + (source.x - centre.x) * factor, centre.y + (source.y - centre.y) * factor,
                 centre.z + (source.z - centre.z) * factor, centre.w + (source.w - centre.w) * factor};
    }
    // Lifts the point to at least 10 above the target's ground, so a low hit does not show on or
    // under the floor.
    const float floor = m_target->GetPositionModule()->GetGroundHeight() + 10.0f;
    if (point.y < floor) point.y = floor;
    // The blend above may have changed w, and a position row needs 1.
    point.w = 1.0f;
    m_hitTransform.Row(3) = point;
    const SAttackRecordView* r = m_attackRecord;
    if ((U8(r, 0) & 0x10u) != 0) {
        const float ground = m_attacker->GetPositionModule()->GetGroundHeight();
        // A source lower than Common(59) above the attacker's ground shifts the popup by
        // Common(60). For a weapon trail the source is the middle of its sweep, not the attacker's
        // position.
        if (source.y - ground < static_cast<float>(Common(59))) m_popupHeightOffset = static_cast<float>(Common(60));
    }
    // The smallest of the two sizes and Common(61); with no collision object the sizes are 0, so
    // the value cannot rise above 0.
    if (FlagA(r, 58)) m_popupValue = std::fmin(sizeX, std::fmin(static_cast<float>(Common(61)), sizeY));
}

bool CVeskCollideDamageNoMasterObj2Unit::IsReactionInBand() const {
    return !PopupsSuppressed() && m_outcome >= 12 && m_outcome <= 17;
}

// Works in two parts: first the popup, then the hit effect and marker. The returns that thin out
// effects come after the popup, so a far hit may lose its effect and marker but not its number.
void CVeskCollideDamageNoMasterObj2Unit::ShowDamageFor(const CVeskDataBase* master, bool masterSide, bool masterKind,
                                                       bool targetSide) {
    IActionWorld& world = GetActionWorld();
    const SAttackRecordView* r = m_attackRecord;
    Vector4 at = m_hitTransform.Row(3);
    at.y += m_popupHeightOffset;
    const std::uint32_t unit = SlotOf(m_target);
    if (m_damage > 0) {
        // masterKind is enough for a damage number but not for the no-damage popup, which needs
        // masterSide or targetSide.
        if (masterSide || masterKind || targetSide) {
            const std::int32_t part = TouchedBodyPart(m_target, m_targetObject);
            // The part is tested again because outcome 4 does not tell whether the critical struck
            // a part with a rate above 100.
            const bool weak = part != 255 && BodyPartRate(m_target, part) > 100;
            const bool emphasis = FlagA(r, 54) || m_outcome == 1 || m_outcome == 2 || (m_outcome == 4 && weak);
            world.AddDamagePopup(m_shownDamage, at, m_popupValue, unit, m_outcome == 4, emphasis, !FlagA(r, 59));
        }
    } else if (IsReactionInBand() && (masterSide || targetSide)) {
        world.AddNoDamagePopup(at, unit);
    }
    // Without a master there is no distance to thin by, so a masterless hit goes straight to the
    // effect, as do outcomes 7 and 16.
    if (m_outcome != 7 && m_outcome != 16 && master != nullptr) {
        // Far and unwatched hits show their effect less often.
        const bool masterPlayer = IsPlayerControlled(master);
        if (!masterPlayer && !IsPlayerControlled(m_target) && RandomChance(60)) return;
        const float d = Distance3(m_hitTransform.Row(3), master->GetPositionModule()->GetPosition());
        const float nearD = masterPlayer ? 1000.0f : 500.0f;
        const float farD = masterPlayer ? 3000.0f : 1500.0f;
        if (d > nearD) {
            // t runs from 0 at the near distance to 1 at the far one. For a player's master at
            // 2000 it is (2000 - 1000) / 2000 = 0.5, so the effect is dropped with a chance of 40;
            // from 3000 on the chance stays at 80.
            const float t = std::fmin(1.0f, std::fmax(0.0f, (d - nearD) / (farD - nearD)));
            if (RandomChance(static_cast<std::int32_t>(80.0f * t))) return;
        }
    }
    if (CVeskModuleEffectBase* effect = m_target->GetEffectModule()) {
        effect->PlayHitEffect(m_hitTransform, m_outcome, static_cast<std::uint32_t>(ConditionOf(r)));
    }
    ShowHitMarker();
}

void CVeskCollideDamageNoMasterObj2Unit::ShowDamage() {
    // The hit has no master, yet the attack object may still name an owner. That owner decides
    // whether numbers show, while null is passed on as the master, which skips the thinning by
    // distance.
    const CVeskDataBase* owner = AttackOwnerOf(m_attacker);
    const bool ownerShown = owner != nullptr && (IsPlayerControlled(owner) || IsShownAttackerKind(owner));
    const bool flag11 = m_attackerAction != nullptr && (m_attackerAction->m_requestFlags & (1u << 11)) != 0;
    ShowDamageFor(nullptr, (owner != nullptr && IsPlayerControlled(owner)) || flag11, ownerShown,
                  IsPlayerControlled(m_target) || HasPlayerRider(m_target));
}

void CVeskCollideDamageObj2Unit::ShowDamage() {
    const bool flag11 = m_attackerAction != nullptr && (m_attackerAction->m_requestFlags & (1u << 11)) != 0;
    const bool masterSide = IsPlayerControlled(m_master) || flag11;
    const bool masterKind = IsShownAttackerKind(m_master);
    // Here a rider counts just for a target of kind 10; the masterless form asks for a rider
    // without testing the kind.
    const bool targetSide =
        IsPlayerControlled(m_target) || (ActorKind(m_target) == 10 && HasPlayerRider(m_target));
    ShowDamageFor(m_master, masterSide, masterKind, targetSide);
}

// Picks one main sound by outcome, lets a defeat replace it, then adds further sounds on top at
// the same place and for the same listener.
void CVeskCollideDamageNoMasterObj2Unit::PlayHitSoundFor(const CVeskDataBase* master) {
    IActionWorld& world = GetActionWorld();
    // Lies above the 78591 limit tested below, so a case that sets no sound plays no main sound.
    // The added sounds have tests of their own and can still play.
    std::uint32_t sound = 0xFFFFFFFFu;
    bool toPlayer = false;
    const bool masterPlayer = IsPlayerControlled(master);
    switch (m_outcome) {
    case 3: case 8: case 9: case 10: case 11: sound = 1334; break;
    case 12: case 14: case 15: case 16: case 17:
        // While popups are held back, these outcomes lose their sound along with them.
        if (!PopupsSuppressed()) sound = 786;
        toPlayer = masterPlayer;
        break;
    case 13:
        if (masterPlayer && !PopupsSuppressed()) {
            sound = 786;
            toPlayer = true;
        }
        break;
    default:
        // Outcomes 0, 1, 2, 4, 5, 6 and 7 end up here and use the attack's own sound if it has
        // one; -1 stays silent.
        if (m_outcome >= 0 && m_outcome <= 17 && m_attackerAction != nullptr && m_attackerAction->HasHitSound()) {
            sound = m_attackerAction->GetHitSoundId();
        }
        break;
    }
    // Comes after the switch so that the defeat of a target with one of these roles replaces
    // whatever was chosen there, even a sound that was held back.
    if (m_result == 0 && (world.GetArmyRoleFlags(SlotOf(m_target)) & 0x186u) != 0) {
        sound = 33;
        toPlayer = true;
    }
    // The current player hears what the player did, or what a player's mount did.
    if (master != nullptr && ActorKind(master) == 10 && HasPlayerRider(master)) toPlayer = true;
    const std::int32_t listener = toPlayer ? static_cast<std::int32_t>(GetPlayerUnitId(0)) : ActorId(m_target);
    const Vector4 at = m_hitTransform.Row(3);
    if (sound <= 78591) world.PlayHitSoundAt(sound, at, listener, 1.0f);
    if (m_outcome == 1 || m_outcome == 2) world.PlayHitSoundAt(1327, at, listener, 1.0f);
    // Outcome 17 is a critical that bonus 56 stopped, so it sounds like a critical although it
    // does no damage.
    if (m_outcome == 4 || (m_outcome == 17 && m_critical)) {
        const std::int32_t id = ActorId(m_target);
        CUnitKey key;
        const bool enemyMonster = IsUnitIndex(id) && world.GetUnitKeyOfUnit(static_cast<std::uint32_t>(id), &key) &&
                                  key.kind == CUnitKey::kEnemyMonster;
        world.PlayHitSoundAt(enemyMonster ? 1328 : 1392, at, listener, 1.0f);
    }
    // Monsters of these records sound their own hide under a weapon's hit sound.
    const std::int32_t target = ActorId(m_target);
    if (m_attackerAction != nullptr && m_attackerAction->HasHitSound() && IsUnitIndex(target)) {
        const std::int32_t record = GetMonsterRecordWord(target);
        if (record == 17) world.PlayHitSoundAt(941, at, listener, 1.0f);
        if (record == 57) world.PlayHitSoundAt(1315, at, listener, 1.0f);
    }
}

void CVeskCollideDamageNoMasterObj2Unit::PlayHitSound() { PlayHitSoundFor(nullptr); }
void CVeskCollideDamageObj2Unit::PlayHitSound() { PlayHitSoundFor(m_master); }

void CVeskCollideDamageNoMasterObj2Unit::PlayHitVoice() {
    // A kind of -1 (none) is above 255 read unsigned.
    const std::uint32_t kind = static_cast<std::uint32_t>(GetVoiceKind());
    const std::int32_t target = ActorId(m_target);
    if (kind > 255 || target < 0) return;
    GetActionWorld().PlayUnitVoice(m_target->GetStatusModule()->m_voice.state, kind, static_cast<std::uint32_t>(target));
}

// A defeat wins over the rest. Hits without a reaction, with reactions 16 to 19, or with outcome 6
// or 9 to 17 stay silent. What is left is decided by low HP, then by the master's voice bits, then
// by its cooldown.
std::int32_t CVeskCollideDamageObj2Unit::GetVoiceKind() {
    if (m_result == 0) return 7;
    if (m_reaction == -1 || (m_reaction >= 16 && m_reaction <= 19)) return -1;
    if (m_outcome == 6 || (m_outcome >= 9 && m_outcome <= 17)) return -1;
    const bool bit37 = m_target->GetStatusModule()->TestState(std::uint64_t{1} << 37);
    const std::int32_t target = ActorId(m_target);
    // Below a fifth of its HP the target chooses without the master: a roll up to 50 gives 5, 51
    // to 80 gives 6 and higher ones give none.
    if (!bit37 && IsUnitIndex(target) && GetHpRatioOfUnit(target) < 0.2f) {
        const std::uint32_t r = RandomInt(100);
        return r <= 50 ? 5 : (r <= 80 ? 6 : -1);
    }
    // Per voice bit of the master: three chances and their kinds, by the target's bit 37.
    struct SVoiceRow {
        std::int32_t chance[3];
        std::int32_t kind[3];
    };
    // The three chances of each row add up to 100; with a lower sum, rolls above it would fall to
    // the -1 after the loop.
    static constexpr SVoiceRow kClear[4] = {
        {{50, 10, 40}, {4, 5, -1}}, {{60, 10, 30}, {5, 4, -1}}, {{60, 20, 20}, {6, 5, -1}}, {{60, 20, 20}, {6, 5, -1}}};
    static constexpr SVoiceRow kSet[4] = {
        {{60, 40, 0}, {4, -1, -1}}, {{40, 40, 20}, {4, 6, -1}}, {{60, 20, 20}, {6, 4, -1}}, {{60, 20, 20}, {6, 4, -1}}};
    CVeskModuleStatusBase* master = m_master->GetStatusModule();
    // The lowest set bit decides alone: its row returns a kind or -1, and higher bits are not
    // looked at.
    for (std::uint32_t bit = 0; bit < 4; ++bit) {
        if (((master->m_voice.bits >> bit) & 1u) == 0) continue;
        const SVoiceRow& row = bit37 ? kSet[bit] : kClear[bit];
        const std::int32_t r = static_cast<std::int32_t>(RandomInt(100));
        std::int32_t sum = 0;
        for (std::uint32_t i = 0; i < 3; ++i) {
            sum += row.chance[i];
            // The chances add up until they reach the roll. In the first kClear row (50, 10, 40) a
            // roll of 55 passes 50, stops at 60 and gives kind 5; a roll of 50 still gives 4.
            if (sum >= r) return row.kind[i];
        }
        return -1;
    }
    // With no voice bit set, the cooldown limits the voices: it must be 0 for one to play, and
    // choosing one sets it to 120. It belongs to the master, so hits on other targets share it.
    if (master->m_voice.cooldown != 0) return -1;
    master->m_voice.cooldown = 120;
    return RandomChance(51) ? 5 : 4;
}

// Counts the hit events before any test of the shake, so a record without a shake still counts
// criticals and outcomes 1 and 2.
void CVeskCollideDamageObj2Unit::ShakeOnHit() {
    const SAttackRecordView* r = m_attackRecord;
    if (m_outcome == 4) {
        if (m_masterAction != nullptr) m_masterAction->CountHitEvent(2);
        if (m_targetAction != nullptr) m_targetAction->CountHitEvent(2);
    } else if ((m_outcome == 1 || m_outcome == 2) && m_masterAction != nullptr) {
        m_masterAction->CountHitEvent(1);
    }
    if (U8(r, 172) >= 32 || U8(r, 184) != 0) return;
    const std::uint32_t strengthWord = U16(r, 168);
    const float strength = strengthWord == 0xFFFF ? 0.0f : static_cast<float>(strengthWord);
    const float clock = m_masterAction != nullptr ? m_masterAction->GetActionTime() : 0.0f;
    const std::uint32_t from = U16(r, 164), to = U16(r, 166);
    // 0xFFFF leaves that end of the window open. Without a master action the clock is 0, which
    // passes when the start is 0 or open.
    if ((from != 0xFFFF && clock < static_cast<float>(from)) || (to != 0xFFFF && clock > static_cast<float>(to))) return;
    const Vector4 at = m_target->GetPositionModule()->GetPosition();
    // Master and target are each served if a player controls them. A view other than 0 or 1 skips
    // the shake but still gets the vibration; the lock ends with its block, before the vibration
    // is asked for.
    for (CVeskDataBase* actor : {m_master, m_target}) {
        if (!IsPlayerControlled(actor) || actor->GetInputModule() == nullptr) continue;
        const std::int32_t view = actor->GetInputModule()->GetViewIndex();
        if (view == 0 || view == 1) {
            CActionUiLock lock;
            GetActionWorld().Shake(static_cast<std::uint32_t>(view), static_cast<std::int32_t>(U8(r, 172)), at, strength,
                                   true);
        }
        actor->GetInputModule()->RequestVibration(0);
    }
}

// Slows the target and sets its follow motion, and gives the master its chain values and recoil.
// Outcomes 9 and up get none of it.
void CVeskCollideDamageObj2Unit::ApplyMasterFeedback() {
    if (m_outcome < 0 || m_outcome > 8 || m_targetAction == nullptr) return;
    const std::int32_t ownerKind = ActorKind(AttackOwnerOf(m_attacker));
    if (ownerKind >= 25 && ownerKind <= 33) return;
    const SAttackRecordView* r = m_attackRecord;
    // The hit slow for byte 72 frames: the airborne one where the record gives it a rate.
    if ((U8(r, 1) & 0x4u) == 0 || !IsPlayerControlled(m_target)) {
        const float frames = static_cast<float>(U16(r, 72));
        // The rates are percentages, so 50 becomes 0.5, and 255 means none is given. A target with
        // attribute 2 whose record has no byte 78 falls back to byte 45.
        if (frames != 0.0f && NodeAttribute(m_targetAction, 2) && U8(r, 78) != 255) {
            m_targetAction->StartDamageSlowB(frames, static_cast<float>(U8(r, 78)) * 0.01f);
        } else if (frames != 0.0f && U8(r, 45) != 255) {
            m_targetAction->StartDamageSlowA(frames, static_cast<float>(U8(r, 45)) * 0.01f);
        }
    }
    const std::int32_t part = TouchedBodyPart(m_target, m_targetObject);
    // With no touched part the threshold is 0, which word 162 always reaches, so broken is true
    // and Common(55) is not added.
    const std::int32_t threshold = part == 255 ? 0 : GetBodyPartLevel(ActorId(m_target), part);
    const bool broken = static_cast<std::int32_t>(U16(r, 162)) >= threshold;
    if (IsPlayerControlled(m_master) && m_masterAction != nullptr) {
        SVeskHitFeedback& master = m_masterAction->m_hitFeedback;
        const float g = static_cast<float>(Common(55));
        const std::uint32_t mode = U8(r, 70);
        const std::uint32_t window = U16(r, 74), value = U16(r, 76);
        if (mode <= 2 && window != 0xFFFF && value != 0xFFFF) {
            const float clock = m_masterAction->GetActionTime();
            if (clock <= static_cast<float>(U16(r, 160))) {
                const float b = static_cast<float>(value) + (broken ? 0.0f : g);
                // Mode 1 sets the master's chain, mode 0 the target's and mode 2 both. With a
                // window of 30, a value of 20 and a clock of 12, the master gets a window of 18
                // and a value of 20, or 20 + g when broken is false.
                if (mode == 1 || mode == 2) {
                    master.chainWindow = std::fmax(static_cast<float>(window) - clock, 0.0f);
                    master.chainValue = b;
                }
                if (mode == 0 || mode == 2) m_targetAction->m_hitFeedback.receivedChain = b;
            }
        } else if (!broken) {
            // Reached when the record gives no chain of its own. A clock past word 160 does not
            // lead here; it leaves the chain values as they were.
            master.chainValue = g;
            master.chainWindow = 0.0f;
        }
    }
    if (!broken && m_masterAction != nullptr) m_masterAction->CountHitEvent(0);
    // Attackers of kind 68 end here, so the target's follow motion and the master's recoil stay
    // untouched.
    if (ActorKind(m_attacker) == 68) return;
    const std::uint32_t follow = U16(r, 140);
    // Byte 129 is signed and counts thirty-sixths, so -18 gives -0.5. A hit without follow data
    // stops the follow motion instead of leaving an earlier one running.
    if (follow != 0xFFFF && S8(r, 129) != 0) {
        m_targetAction->BeginFollowMotion(static_cast<std::int32_t>(follow), static_cast<float>(S8(r, 129)) / 36.0f, 0);
    } else {
        m_targetAction->StopFollowMotion();
    }
    if (m_masterAction == nullptr) return;
    // One byte being set is enough to write both; with both 0 the earlier recoil stays.
    if (U8(r, 30) != 0 || S8(r, 31) != 0) {
        m_masterAction->m_hitFeedback.recoil[0] = static_cast<float>(U8(r, 30));
        m_masterAction->m_hitFeedback.recoil[1] = static_cast<float>(S8(r, 31));
    }
    if (U8(r, 94) != 0) m_masterAction->ApplyRecoil(m_target, U8(r, 94));
}

void CVeskCollideDamageNoMasterObj2Unit::CreateHitPair() {
    if (m_outcome < 0 || m_outcome > 8 || m_attackerAction == nullptr || m_targetAction == nullptr) return;
    // Read as a signed byte, so values from 128 up turn negative and, like the -1 for no record,
    // fall outside 46 to 50.
    const std::int32_t kind = m_attackRecord != nullptr ? static_cast<std::int8_t>(m_attackRecord->objectKind) : -1;
    if (kind < 46 || kind > 50) return;
    const bool held = ((m_targetAction->m_requestFlags >> 56) & 1u) != 0 && m_targetAction->IsBindForbidden();
    if (PersonalRank(m_target) >= 1 || held) return;
    std::int32_t limit = 0;
    if (!m_attackerAction->GetAttackParamWord(4, &limit)) return;
    CVeskActionSystem* system = GetActionSystem();
    // Compared as signed 64-bit numbers, so a limit of 0 or less allows no pair. With a limit of
    // 3, a fourth pair is refused.
    if (system != nullptr && static_cast<std::int64_t>(system->m_pairs.CountRevolutionPairs(m_attacker)) < limit) {
        RequestRevolutionPair(m_attacker, m_target);
    }
}

void CVeskCollideDamageObj2Unit::CreateHitPair() {
    // The early returns of the base form do not end this one, so the bind pairs below are still
    // tried after it makes no pair.
    CVeskCollideDamageNoMasterObj2Unit::CreateHitPair();
    if (m_outcome < 0 || m_outcome > 8) return;
    if (m_reaction == 29) RequestNormalBindPair(m_master, m_target);
    if (m_attackRecord != nullptr && static_cast<std::int8_t>(m_attackRecord->objectKind) == 39) {
        RequestVelmorBindPair(m_master, m_target);
    }
}

void CVeskCollideDamageObj2Unit::OnGuardOutcome() {
    const std::int32_t ownerKind = ActorKind(AttackOwnerOf(m_attacker));
    if (ownerKind >= 25 && ownerKind <= 33) return;
    const SAttackRecordView* r = m_attackRecord;
    // The tests are asked again instead of reading m_outcome, so they rely on the target's node
    // and bonuses still being what Judge saw; the evade roll is the stored one.
    if (GuardA()) {
        // No attack has a guard counter ready by rule yet; a guard break ends the attack.
        if (U8(r, 43) != 0 && m_attackerAction != nullptr) m_attackerAction->m_requestFlags |= 1u << 3;
        // A target that guards with one of these skills learned gains gauge.
        static constexpr std::int32_t kGuardSkills[4] = {78, 87, 116, 59};
        static constexpr std::uint32_t kGaugeWords[4] = {304, 304, 305, 306};
        const std::int32_t target = ActorId(m_target);
        const std::uint32_t slot = SlotOf(m_target);
        for (std::uint32_t i = 0; i < 4 && IsUnitIndex(target) && slot < 536; ++i) {
            // The first learned skill in table order pays and ends the loop, so a target with both
            // 78 and 116 gains Common(304) and not Common(305) as well.
            if (!GetActionWorld().IsSkillLearnedByActor(kGuardSkills[i], static_cast<std::uint32_t>(target))) continue;
            GetActionWorld().AddGaugePoints(slot, Common(kGaugeWords[i]));
            break;
        }
    } else if (Evade() && U8(r, 43) != 0) {
        if (m_attackerAction != nullptr) m_attackerAction->m_requestFlags |= 1u << 3;
        if (IsPlayerControlled(m_target)) {
            CActionUiLock lock;
            GetActionWorld().ShowTextId(3626);
        }
    }
    if (m_masterAction == nullptr) return;
    // A guarded hit of a marking record leaves its mark on the attacker.
    if ((U8(r, 0) & 0x2u) != 0 && (m_reaction == 14 || m_reaction == 26)) {
        (void)m_masterAction->m_hitFeedback.AddGuardMark(static_cast<std::int16_t>(S8(r, 95)));
    }
    if (FlagA(r, 47)) m_masterAction->m_hitFeedback.guardTimer = static_cast<float>(Common(49));
    if (FlagA(r, 26)) m_masterAction->m_requestFlags |= 1u << 20;
    // The counter of step 7 waits on a guard counter, which no rule readies yet.
}

void CVeskCollideDamageObj2Unit::NotifyPlayerHit() {
    // The call goes to the opposite side: the unit a player hit, and the master whose hit struck a
    // player. Between two players both are told.
    if (IsPlayerControlled(m_master)) m_target->GetStatusModule()->OnPlayerHitExchange();
    if (IsPlayerControlled(m_target)) m_master->GetStatusModule()->OnPlayerHitExchange();
}

void CVeskCollideDamageObj2Unit::UpdateMasterTarget() {
    auto* master = dynamic_cast<CVeskModuleStatusUnitCommon*>(m_master->GetStatusModule());
    // A master whose status module is not a CVeskModuleStatusUnitCommon has no remembered target
    // to update.
    if (master == nullptr || !master->IsHitTargetEnabled() || (U8(m_attackRecord, 1) & 0x20u) != 0) return;
    if (!m_target->GetStatusModule()->TestState(std::uint64_t{1} << 37)) return;
    // No rule prefers a new target to a remembered one: the remembered one is refreshed.
    if (!master->HasHitTarget()) {
        master->SetHitTarget(m_target, m_targetObject);
    } else {
        // Sets the remembered actor and value again, so the target of this hit does not take their
        // place.
        master->SetHitTarget(master->GetLinkedTargetActor(), master->GetHitTargetValue());
    }
    // The lock value follows the object touched by this hit even when the remembered target is
    // another unit.
    master->SetLockValue(m_targetObject);
    if (m_masterAction != nullptr) m_masterAction->OnTargetRemembered();
}

void CVeskCollideDamageObj2Unit::ShowHitMarker() {
    if (!IsPlayerControlled(m_master)) return;
    Vector4 at = m_hitTransform.Row(3);
    // Keeps the strike point's x and z but sits 120 above the target's ground, so the marker's
    // height does not depend on where the hit landed.
    at.y = m_target->GetPositionModule()->GetGroundHeight() + 120.0f;
    const std::int32_t target = ActorId(m_target);
    if (target >= 0) GetActionWorld().BeginHitHighlight(static_cast<std::uint32_t>(target), at);
}
