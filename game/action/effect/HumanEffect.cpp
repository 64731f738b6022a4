/*
 * Drives the looping auras, one-shot effects and action-timed effects of a human-type actor, once
 * per update. UpdateStateEffects picks blocks by the actor's kind and state bits, and they compare
 * the current conditions with m_flags, so an aura starts on a rising edge and stops on a falling
 * one. WalkEvents then reads the running action's event table: it plays pooled events, starts or
 * renews tracked entries in m_entries, and leaves events aimed at an attached target in m_pending
 * for PrepareWeaponEvent to resolve. CountDownEntries ages the tracked entries afterwards. The
 * looping sounds live in two shared handles, so the order in which the blocks run matters.
 */
#include "engine/math/Math.h"
#include "game/action/PackedTransforms.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/ConditionFixData.h"
#include "game/main/EffectResourceIndex.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"

namespace {

// Serves both as a zero offset from a joint and as the fallback world position when there is no
// actor; w is 1 because it is a point.
constexpr Vector4 kHumanOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
// 64 bits wide because it is shifted past bit 31, for example by 36 for a status flag and by 52
// for an army flag. A plain int would overflow there.
constexpr std::uint64_t kHumanBit = 1;

// Assembles a little-endian value byte by byte, so event fields can sit at any alignment. Bytes
// 0x34, 0x12 give 0x1234.
std::uint16_t HumanU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Bytes 14-15 hold a signed number and byte 31 the first argument of the index lookup. A negative
// number or an id outside the resource table gives -1, so callers must be ready for -1 as "no
// effect".
std::int32_t HumanEventEffectId(const std::uint8_t* event) {
    const std::int16_t number = static_cast<std::int16_t>(HumanU16(event + 14));
    if (number < 0) return -1;
    const std::uint32_t id = ToEffectResourceIndex(event[31], static_cast<std::uint32_t>(number));
    return id < kEffectResourceCount ? static_cast<std::int32_t>(id) : -1;
}

CVeskDataBase* HumanActor(const CVeskModuleEffectBase* module) {
    return module->m_status != nullptr ? module->m_status->GetActor() : nullptr;
}

// The running node's attribute, asked of the actor's own action module.
bool NodeAttr(const CVeskModuleEffectBase* module, std::int32_t code) {
    // With no actor, each attribute reads as off, so the auras that depend on one turn off instead
    // of keeping their last state.
    CVeskDataBase* actor = HumanActor(module);
    return actor != nullptr && actor->GetActionModule()->QueryNodeAttribute(code);
}

bool HumanPlayerControlled(const CVeskModuleStatusBase* status) {
    return status != nullptr && status->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority);
}

// Player control is tested first and wins if both bits are set. A null status and a unit with
// neither bit both give -1.
std::int32_t HumanSide(const CVeskModuleStatusBase* status) {
    if (status == nullptr) return -1;
    if (status->TestState(actorstate::kPlayerControlled)) return 0;
    if (status->TestState(actorstate::kSecondPriority)) return 1;
    return -1;
}

// No handle is kept, so this suits only sounds that end by themselves. Loops go through
// BattleSoundPlaySEAt with a handle so that they can be stopped later.
void PlaySoundAtActor(std::uint32_t sound, const Vector4& at, std::int32_t actor) {
    (void)BattleSoundPlaySEAt(sound, at, static_cast<std::uint32_t>(actor), nullptr, nullptr, 1.0f, 1.0f);
}

} // namespace

void CVeskModuleEffectHumanCommon::Term() {
    (void)StopSE(m_soundA);
    (void)StopSE(m_soundB);
    // Zero means "no sound held". The handles are cleared only after both stops, since the stops
    // need their values.
    m_soundA = m_soundB = 0;
    CVeskModuleEffectBase::Term();
}

// State effects run first, which includes the event walk and the entry countdown for a class that
// overrides UpdateStateEffects as the human one below does.
void CVeskModuleEffectHumanCommon::Update() {
    UpdateStateEffects();
    UpdateOwnEffects();
    UpdateUnitEntryEffects(this);
}

Effect::EffectHandle* CVeskModuleEffectHuman::PlayEffectOnJointEx(std::int32_t id, const Vector4& position,
                                                                  const Vector4& rotation,
                                                                  const CVeskModuleModelBase* model, std::int32_t joint,
                                                                  float scale, float parameter) {
    return PlayEffectOnJoint(id, position, rotation, model, joint, scale, parameter, nullptr);
}

// A slot is free exactly when its handle is null. Returns null when all slots are taken, so the
// caller must check.
SEffectEntry* CVeskModuleEffectHuman::GetFreeEntry() {
    for (SEffectEntry& e : m_entries)
        if (e.handle == nullptr) return &e;
    return nullptr;
}

// -1 marks an empty pending slot. Index 0 is a valid event and is counted.
std::uint32_t CVeskModuleEffectHuman::CountPendingEvents() const {
    std::uint32_t n = 0;
    for (std::int32_t p : m_pending)
        if (p != -1) ++n;
    return n;
}

// 0x7FFF in either key means "no key" and never matches, even against an entry that stores the
// same value. kEntries is the not-found result, so test the result against it before indexing
// m_entries.
std::uint32_t CVeskModuleEffectHuman::FindKeyedEntry(std::uint16_t keyA, std::uint16_t keyB) const {
    if (keyA == 0x7FFF || keyB == 0x7FFF) return kEntries;
    for (std::uint32_t i = 0; i < kEntries; ++i)
        if (m_entries[i].handle != nullptr && m_entries[i].keyA == keyA && m_entries[i].keyB == keyB) return i;
    return kEntries;
}

bool CVeskModuleEffectHuman::HasEntryEnded(SEffectEntry* entry) const { return HasEffectEntryEnded(this, entry); }

void CVeskModuleEffectHuman::StopAllEntries() {
    for (SEffectEntry& e : m_entries) {
        // The stop has to come before Free, while the entry still holds its handle.
        if (e.handle != nullptr) StopEffect(e.handle, false);
        e.Free();
    }
}

void CVeskModuleEffectHuman::Term() {
    CVeskModuleEffectHumanCommon::Term();
    m_flagByte = 0;
    m_lastPalette = 0;
    m_word = -1;
    // This effect may have ended on its own since it was started, so the handle is checked for
    // life before it is stopped.
    if (Effect::IsHandleAlive(m_extraHandle)) StopEffect(m_extraHandle, false);
    m_extraHandle = nullptr;
    for (SEffectEntry& e : m_entries) e.Free();
    for (std::int32_t& p : m_pending) p = -1;
    for (std::uint32_t i = 0; i < 7; ++i) m_ringA[i] = m_ringB[i] = nullptr;
}

// Plays with no offset from the joint and with the actor's own rotation. Without an actor the
// model is null and the rotation zero, but the play request is still made.
Effect::EffectHandle* CVeskModuleEffectHuman::PlayOnJoint(std::int32_t id, std::int32_t joint) {
    CVeskDataBase* actor = HumanActor(this);
    const Vector4 rotation = actor != nullptr ? actor->GetPositionModule()->m_rotation : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    return PlayEffectOnJointEx(id, kHumanOrigin, rotation, actor != nullptr ? actor->GetModelModule() : nullptr, joint,
                               1.0f, 0.0f);
}

// Acts only when the wanted state differs from the bit: calling it each frame with on = true plays
// the effect once. The bit records that the start was requested, not that an effect is alive,
// because the returned handle is dropped. Stopping goes by id, so auras that share an id cannot be
// told apart here. Bit 9 uses mask 0x200.
void CVeskModuleEffectHuman::Toggle(std::uint32_t bit, bool on, std::int32_t id, std::int32_t joint) {
    const std::uint32_t mask = 1u << bit;
    if ((m_flags & mask) == 0 && on) {
        (void)PlayOnJoint(id, joint);
        m_flags |= mask;
    } else if ((m_flags & mask) != 0 && !on) {
        StopEffectById(id, false);
        m_flags &= ~mask;
    }
}

// The same edge logic as Toggle, but with no model, so the effect is not tied to a joint. The
// position counts only on the frame it starts; a caller that wants it to follow the actor must
// also call MoveEffectById.
void CVeskModuleEffectHuman::ToggleAt(std::uint32_t bit, bool on, std::int32_t id, const Vector4& at,
                                      const Vector4& rotation) {
    const std::uint32_t mask = 1u << bit;
    if ((m_flags & mask) == 0 && on) {
        (void)PlayEffectOnJointEx(id, at, rotation, nullptr, 0, 1.0f, 0.0f);
        m_flags |= mask;
    } else if ((m_flags & mask) != 0 && !on) {
        StopEffectById(id, false);
        m_flags &= ~mask;
    }
}

// Whatever the handle holds is stopped before the new loop starts. That matters because m_soundA
// is shared by toggle bits 1, 2 and 3: the latest start takes the handle over and ends the earlier
// loop, which could otherwise no longer be reached.
void CVeskModuleEffectHuman::ToggleLoop(std::uint32_t bit, bool on, std::uint32_t sound, std::uint32_t* handle) {
    const std::uint32_t mask = 1u << bit;
    if ((m_flags & mask) == 0 && on) {
        (void)StopSE(*handle);
        *handle = 0;
        CVeskDataBase* self = HumanActor(this);
        const Vector4 at = self != nullptr ? self->GetPositionModule()->GetPosition() : kHumanOrigin;
        (void)BattleSoundPlaySEAt(sound, at, static_cast<std::uint32_t>(GetOwnerIndex()), nullptr, handle, 1.0f, 1.0f);
        m_flags |= mask;
    } else if ((m_flags & mask) != 0 && !on) {
        (void)StopSE(*handle);
        *handle = 0;
        m_flags &= ~mask;
    }
}

void CVeskModuleEffectHuman::PlayerBlock(bool suppressed) {
    const std::int32_t actor = GetOwnerIndex();
    // A party member who is not player controlled also comes through here. For that unit s is
    // true, so each aura below sees its condition as false and is switched off, rather than being
    // left on after control moves to another unit.
    const bool s = suppressed || NodeAttr(this, 14) || !HumanPlayerControlled(m_status);
    CVeskDataBase* self = HumanActor(this);
    const Vector4 at = self != nullptr ? self->GetPositionModule()->GetPosition() : kHumanOrigin;
    IActionEffects* effects = GetActionEffects();
    if (!s && effects != nullptr) {
        const Vector4& draw = GetActorDrawPositionById(actor);
        // No toggle bit guards these attributes, so effect and sound are requested again on each
        // call while the attribute holds, and twice in one call if both are set.
        for (const std::int32_t attr : {30, 45}) {
            if (!NodeAttr(this, attr)) continue;
            effects->PlayPooledAt(111, draw);
            PlaySoundAtActor(771, draw, actor);
        }
    }
    // The one-hand and two-hand auras exclude each other until the other has ended.
    if ((m_flags & (1u << 10)) == 0) Toggle(9, NodeAttr(this, 77) && !s, 1332, 22);
    // Both auras use effect 1332, so a stop by id could not tell which of them it ends; hence each
    // start waits for the other's bit. When attribute 77 falls, the line above clears bit 9 first,
    // so the two-hand aura can start in the same call.
    if ((m_flags & (1u << 9)) == 0) {
        const bool on = NodeAttr(this, 78) && !s;
        if ((m_flags & (1u << 10)) == 0 && on) {
            PlayOnJoint(1332, 21);
            PlayOnJoint(1332, 22);
            m_flags |= 1u << 10;
        } else if ((m_flags & (1u << 10)) != 0 && !on) {
            // Two stops balance the two plays of the same id on joints 21 and 22.
            StopEffectById(1332, false);
            StopEffectById(1332, false);
            m_flags &= ~(1u << 10);
        }
    }
    // Shares m_soundA and sound 780 with the charge aura below. If both are on, the charge start
    // replaces this loop.
    ToggleLoop(2, NodeAttr(this, 58) && !s, 780, &m_soundA);
    // The charge aura: sparkles step through two rings of joints every 5 frames.
    const bool charge = NodeAttr(this, 82) && !s;
    // Step i lights kRingA[i] and kRingB[i] together. -1 in the second table means that step has a
    // single joint, as at steps 2 and 3; such an entry must not reach the play call.
    static constexpr std::int32_t kRingA[7] = {5, 3, 1, 11, 15, 17, 21};
    static constexpr std::int32_t kRingB[7] = {6, 4, -1, -1, 16, 18, 22};
    if (charge) {
        // The first charged frame starts aura and sound and sets the frame count to 0, so the
        // sparkles always begin at step 0. Later frames only count.
        if ((m_flags & (1u << 3)) == 0) {
            Toggle(3, true, 115, 1);
            (void)StopSE(m_soundA);
            m_soundA = 0;
            (void)BattleSoundPlaySEAt(780, at, static_cast<std::uint32_t>(actor), nullptr, &m_soundA, 1.0f, 1.0f);
            m_auraFrames = 0;
        } else {
            ++m_auraFrames;
        }
        // A cycle lasts 60 frames. Frames 0-4 give step 0 and frame 27 gives 27 / 5 = 5; frames
        // 30-59 give 6 to 11, which the clamp below holds at 6. The last step therefore stays for
        // 30 frames before frame 60 returns to step 0.
        std::uint32_t k = (m_auraFrames / 5) % 12;
        if (k > 6) k = 6;
        const CVeskModuleModelBase* model = self != nullptr ? self->GetModelModule() : nullptr;
        const Vector4 rotation = self != nullptr ? self->GetPositionModule()->m_rotation : Vector4{};
        // A non-null handle means this step was already lit, so the five frames of one step start
        // only one sparkle per joint.
        if (m_ringA[k] == nullptr) m_ringA[k] = PlayEffectOnJointEx(116, kHumanOrigin, rotation, model, kRingA[k], 1.0f, 0.0f);
        if (kRingB[k] >= 0 && m_ringB[k] == nullptr)
            m_ringB[k] = PlayEffectOnJointEx(116, kHumanOrigin, rotation, model, kRingB[k], 1.0f, 0.0f);
        // The slot ahead is stopped and cleared so that it is empty when its turn comes and can be
        // lit anew. At step 6 the next slot is 0. At most six of the seven steps stay lit, as a
        // trail behind the current one.
        const std::uint32_t next = (k + 1) % 7;
        if (m_ringA[next] != nullptr) StopEffect(m_ringA[next], false);
        if (m_ringB[next] != nullptr) StopEffect(m_ringB[next], false);
        m_ringA[next] = m_ringB[next] = nullptr;
    } else {
        // The sound is stopped only on the falling edge. Doing it on each uncharged frame would
        // cut the other loops that use m_soundA.
        if ((m_flags & (1u << 3)) != 0) {
            Toggle(3, false, 115, 1);
            (void)StopSE(m_soundA);
            m_soundA = 0;
            m_auraFrames = 0;
        }
        for (std::uint32_t i = 0; i < 7; ++i) {
            if (m_ringA[i] != nullptr) StopEffect(m_ringA[i], false);
            if (m_ringB[i] != nullptr) StopEffect(m_ringB[i], false);
            m_ringA[i] = m_ringB[i] = nullptr;
        }
    }
    // Ground effects of the two marked ground kinds under the actor.
    const std::int32_t ground = s ? 0 : GetActionWorld().GetGroundKind(GetActorDrawPositionById(actor));
    // When s is set, ground was forced to 0, so both of these fall without the ground being
    // queried. In the second one attribute 15 overrides attributes 16 and 17.
    Toggle(13, ground == 3 && NodeAttr(this, 12), 2490, 1);
    Toggle(14, ground == 3 && (NodeAttr(this, 16) || NodeAttr(this, 17)) && !NodeAttr(this, 15), 2491, 1);
    const Vector4 rotation = self != nullptr ? self->GetPositionModule()->m_rotation : Vector4{};
    std::uint64_t battle = 0;
    const bool hasBattle = GetActionWorld().GetBattleEnvFlags(&battle);
    // Without battle flags each bit reads as off, which also lets the effects below stop once the
    // flags are gone.
    auto battleFlag = [hasBattle, battle](std::uint32_t bit) { return hasBattle && ((battle >> bit) & 1u) != 0; };
    // Two effects share one bit, so the edge logic is written out instead of using ToggleAt. Both
    // are played at the world origin without a model.
    if ((m_flags & (1u << 18)) == 0 && battleFlag(23) && !s) {
        (void)PlayEffectOnJointEx(1895, kHumanOrigin, {}, nullptr, 0, 1.0f, 0.0f);
        (void)PlayEffectOnJointEx(1896, kHumanOrigin, {}, nullptr, 0, 1.0f, 0.0f);
        m_flags |= 1u << 18;
    } else if ((m_flags & (1u << 18)) != 0 && !(battleFlag(23) && !s)) {
        StopEffectById(1895, false);
        StopEffectById(1896, false);
        m_flags &= ~(1u << 18);
    }
    // The ground marker follows the actor on the ground.
    const bool marker = battleFlag(34) && !s;
    if ((m_flags & (1u << 17)) != 0 && marker) {
        Vector4 onGround = at;
        // The height query starts 100 units above the actor's position, and only y is replaced, so
        // the marker keeps the actor's x and z.
        onGround.y = GetActionStage().GetGroundHeight({at.x, at.y + 100.0f, at.z, 1.0f}, nullptr, nullptr);
        MoveEffectById(2492, onGround, {}, nullptr);
    }
    // Comes after the move, so on its first frame the marker appears at the actor's own position;
    // from the next call on it is set to the ground height.
    ToggleAt(17, marker, 2492, at, {});
    // The palette sound marks a rise of the selected position, never a fall.
    const std::int32_t p = GetActionWorld().GetSelectedSkillRank(static_cast<std::uint32_t>(actor));
    // Clamped to fit the byte in m_lastPalette: -1 becomes 0 and 300 becomes 255. The comparison
    // and the update below do not look at s, so the last value stays current during suppression
    // and no stale rise is heard afterwards.
    const std::uint8_t palette = static_cast<std::uint8_t>(p < 0 ? 0 : (p > 255 ? 255 : p));
    if (m_lastPalette < palette) PlaySoundAtActor(828, at, actor);
    m_lastPalette = palette;
    // The palette auras above the actor, one per selected position 0..2.
    static constexpr std::int32_t kPaletteAuras[3] = {1208, 1209, 1210};
    static constexpr float kPaletteHeights[3] = {190.0f, 220.0f, 300.0f};
    const Vector4 half = {0.5f, 0.5f, 0.5f, 1.0f};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const Vector4 raised = {at.x, at.y + kPaletteHeights[i], at.z, 1.0f};
        // Compares the unclamped p, so a negative position lights none of the three, where the
        // clamped value would light the first. At most one condition can be true, so a change from
        // 0 to 1 stops 1208 and starts 1209 in the same loop.
        ToggleAt(19 + i, NodeAttr(this, 88) && !s && p == static_cast<std::int32_t>(i), kPaletteAuras[i], raised,
                 rotation);
        // Done after the toggle, so an aura that has just started already receives the half vector
        // on its first frame. The position is refreshed each call because the aura is not attached
        // to the model.
        if ((m_flags & (1u << (19 + i))) != 0) MoveEffectById(kPaletteAuras[i], raised, rotation, &half);
    }
}

void CVeskModuleEffectHuman::UnitBlock(bool suppressed) {
    const std::int32_t actor = GetOwnerIndex();
    // Unlike s in PlayerBlock, this does not ask for player control, so units run by the computer
    // show these auras too.
    const bool f = suppressed || NodeAttr(this, 14);
    // Units of family kind 5 hear these auras without seeing them.
    const bool shows = actor < 0 || GetActionWorld().IsFamilyKindNot5(static_cast<std::uint32_t>(actor));
    const bool bit1Before = (m_flags & 2u) != 0;
    const bool aura1 = NodeAttr(this, 10) && !f;
    if (shows) {
        Toggle(1, aura1, 112, 1);
    } else if (aura1 != bit1Before) {
        // A unit that shows nothing still has its bit changed by hand, so that the sound code
        // below sees the same edge as for a visible unit.
        m_flags ^= 2u;
    }
    if (((m_flags & 2u) != 0) != bit1Before) {
        // The aura's looping sound follows its bit.
        m_flags ^= 2u;
        // ToggleLoop acts only on an edge, and the bit has already changed, so it is flipped back
        // first. If the aura has just come on, the bit goes 1, then 0, and ToggleLoop starts the
        // sound and sets it to 1 again. Without the flip back the loop would neither start nor
        // stop.
        ToggleLoop(1, !bit1Before, 824, &m_soundA);
    }
    const Vector4& draw = GetActorDrawPositionById(actor);
    // Attribute 71 wins over 70 when both hold. There is no toggle bit, so the effect and sound
    // are requested on each call while the attribute lasts.
    if (NodeAttr(this, 71)) {
        if (shows) PlayOnJoint(114, 1);
        PlaySoundAtActor(825, draw, actor);
    } else if (NodeAttr(this, 70)) {
        if (shows) PlayOnJoint(113, 1);
        PlaySoundAtActor(825, draw, actor);
    }
    Toggle(5, NodeAttr(this, 18) && !f, 156, 1);
    const std::uint32_t slot = GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(actor));
    const bool gaugeFull = GetActionWorld().IsArmyGaugeFull(slot);
    const bool special = QueryUnitSpecialStatus(actor, false);
    // The full-gauge aura gives way to the special state, whose own aura is handled below.
    Toggle(11, gaugeFull && !special && !GetActionWorld().IsUnitAttrBit3(static_cast<std::uint32_t>(actor)) && !f, 154, 1);
    // Must come before the toggle of bit 12, which sets the bit this test reads; the other way
    // round the sound would never play. Neither the sound nor effect 117 depends on f.
    if ((m_flags & (1u << 12)) == 0 && gaugeFull) {
        const CVeskDataBase* self = HumanActor(this);
        PlaySoundAtActor(776, self != nullptr ? self->GetPositionModule()->GetPosition() : draw, actor);
    }
    Toggle(12, gaugeFull, 117, 1);
    // The special state's body aura: 120 on the body and 157 on thirteen joints.
    const bool body = special && !NodeAttr(this, 18) && !f;
    if ((m_flags & (1u << 4)) == 0 && body) {
        (void)PlayOnJoint(120, 1);
        static constexpr std::int32_t kBodyJoints[12] = {5, 6, 7, 8, 17, 18, 21, 22, 15, 16, 3, 4};
        for (const std::int32_t joint : kBodyJoints) (void)PlayOnJoint(157, joint);
        // The thirteenth copy goes on joint 12 with an offset of 10 in y. PlayOnJoint takes no
        // offset, so the longer call is made directly.
        CVeskDataBase* body12 = HumanActor(this);
        (void)PlayEffectOnJointEx(157, {0.0f, 10.0f, 0.0f, 1.0f},
                                  body12 != nullptr ? body12->GetPositionModule()->m_rotation : Vector4{},
                                  body12 != nullptr ? body12->GetModelModule() : nullptr, 12, 1.0f, 0.0f);
        (void)StopSE(m_soundB);
        m_soundB = 0;
        (void)BattleSoundPlaySEAt(778, draw, static_cast<std::uint32_t>(actor), nullptr, &m_soundB, 1.0f, 1.0f);
        m_flags |= 1u << 4;
    } else if ((m_flags & (1u << 4)) != 0 && !body) {
        StopEffectById(120, false);
        // One stop for each play: twelve from the joint table plus the one on joint 12. Changing
        // the table means changing this count.
        for (int i = 0; i < 13; ++i) StopEffectById(157, false);
        (void)StopSE(m_soundB);
        m_soundB = 0;
        m_flags &= ~(1u << 4);
    }
    // The player's warp-out and the battle's flag-40 and flag-41 effects.
    const bool player = HumanPlayerControlled(m_status);
    const bool party = GetActionWorld().IsUnitPartyMember(static_cast<std::uint32_t>(actor));
    std::uint64_t battle = 0;
    const bool hasBattle = GetActionWorld().GetBattleEnvFlags(&battle);
    const Vector4 at = HumanActor(this) != nullptr ? HumanActor(this)->GetPositionModule()->GetPosition() : kHumanOrigin;
    const Vector4 rotation = HumanActor(this) != nullptr ? HumanActor(this)->GetPositionModule()->m_rotation : Vector4{};
    if (party) {
        const bool warping = GetActionWorld().IsPlayerWarpingOut(0);
        // The sound is tested before ToggleAt sets the bit, so it plays once at the start. Any
        // party member can show the effect, but only a controlled unit makes the sound.
        if ((m_flags & (1u << 16)) == 0 && warping && player) PlaySoundAtActor(808, draw, actor);
        ToggleAt(16, warping, 2449, draw, {});
        const bool flag41 = hasBattle && ((battle >> 41) & 1u) != 0;
        if ((m_flags & (1u << 23)) == 0 && flag41 && player) PlaySoundAtActor(1159, draw, actor);
        ToggleAt(23, flag41, 2449, draw, {});
    }
    if (player) ToggleAt(22, hasBattle && ((battle >> 40) & 1u) != 0, 1897, at, rotation);
    SecondFlagBlock(at, draw);
    // One-frame unit events: each plays once and clears its flag.
    static constexpr std::int32_t kEvents[6][4] = {{49, 1851, 1, 0}, {51, 1822, 1, 0}, {52, 749, 1, 0},
                                                   {43, 121, 1, 779}, {45, 747, 1, 0}, {41, 117, 0, 776}};
    CVeskDataBase* self = HumanActor(this);
    // The columns are army flag bit, effect id, joint and sound, with 0 for no sound. The row {43,
    // 121, 1, 779} plays effect 121 on joint 1 with sound 779 when flag 43 is taken. The loop does
    // not stop at the first hit, so several events can play in one call.
    for (const auto& e : kEvents) {
        if (!GetActionWorld().TakeArmyFlags(slot, kHumanBit << e[0])) continue;
        (void)PlayEffectOnJointEx(e[1], kHumanOrigin, self != nullptr ? self->GetPositionModule()->m_rotation : Vector4{},
                                  self != nullptr ? self->GetModelModule() : nullptr, e[2], 1.0f, 0.0f);
        if (e[3] != 0) PlaySoundAtActor(static_cast<std::uint32_t>(e[3]), draw, actor);
    }
}

// The auras of the action's second flag word (bits 55-57); the first keeps a periodic
// sound going while it is on.
void CVeskModuleEffectHuman::SecondFlagBlock(const Vector4& at, const Vector4& draw) {
    const std::int32_t actor = GetOwnerIndex();
    const CVeskDataBase* self = HumanActor(this);
    // With no actor the word reads as 0, so all three auras below switch off. Its bits 55, 56 and
    // 57 are remembered in bits 25, 26 and 27 of m_flags.
    const std::uint64_t second = self != nullptr ? self->GetActionModule()->m_stateFlags : 0;
    const bool on25 = ((second >> 55) & 1u) != 0;
    constexpr std::uint32_t kBit25 = 1u << 25;
    if ((m_flags & kBit25) == 0 && on25) {
        (void)PlayOnJoint(439, 1);
        (void)PlayOnJoint(440, 1);
        PlaySoundAtActor(904, at, actor);
        m_flags |= kBit25;
    } else if ((m_flags & kBit25) != 0 && !on25) {
        StopEffectById(439, false);
        StopEffectById(440, false);
        m_flags &= ~kBit25;
    }
    if (on25) {
        const std::uint8_t before = m_periodicTimer;
        const float advanced = static_cast<float>(before) + GetScaledFrameStep();
        m_periodicTimer = static_cast<std::uint8_t>(static_cast<std::uint32_t>(advanced) & 0xFFu);
        // Plays only on the frame that crosses 180, not on each frame above it. With a step of 1
        // the first sound comes on the 181st call; the byte then wraps from 255 to 0, so the sound
        // repeats every 256 calls.
        if (before <= 180 && m_periodicTimer > 180) PlaySoundAtActor(1215, at, actor);
    } else {
        // Resets the count, so the next activation waits the full time again.
        m_periodicTimer = 0;
    }
    const bool on26 = ((second >> 56) & 1u) != 0;
    // Read before Toggle updates bit 26, so the sound marks only the start of the aura. Bit 27
    // below works the same way.
    if ((m_flags & (1u << 26)) == 0 && on26) PlaySoundAtActor(897, at, actor);
    Toggle(26, on26, 441, 1);
    const bool on27 = ((second >> 57) & 1u) != 0;
    if ((m_flags & (1u << 27)) == 0 && on27) PlaySoundAtActor(772, at, actor);
    ToggleAt(27, on27, 442, draw, {});
}

void CVeskModuleEffectHuman::FlaggedBlock() {
    // Once: the shown unit whose action counts.
    const std::int32_t actor = GetOwnerIndex();
    const CVeskDataBase* self = HumanActor(this);
    // The checks for a null status, a negative actor and a missing self stand before the calls
    // that depend on them, and actor must be non-negative before it is cast to unsigned. Bits 6
    // and 7 are not cleared in this function, which is what makes both effects play once.
    if ((m_flags & (1u << 6)) == 0 && m_status != nullptr && !m_status->TestState(kHumanBit << 36) && actor >= 0 &&
        GetActionWorld().GetUnitDisplayState(static_cast<std::uint32_t>(actor)) == 1 && self != nullptr &&
        self->GetActionModule()->m_counter > 0) {
        const Vector4& draw = GetActorDrawPositionById(actor);
        (void)PlayEffectOnJointEx(124, draw, {}, nullptr, 0, 1.0f, 0.0f);
        PlaySoundAtActor(896, draw, actor);
        m_flags |= 1u << 6;
    }
    if ((m_flags & (1u << 7)) == 0 && NodeAttr(this, 61)) {
        CVeskDataBase* self = HumanActor(this);
        if (IActionEffects* effects = GetActionEffects())
            effects->PlayPooledAt(614, self != nullptr ? self->GetPositionModule()->GetPosition() : kHumanOrigin);
        m_flags |= 1u << 7;
    }
}

// The blocks share m_flags and must keep to separate bits, since PlayerBlock and UnitBlock can
// both run for one unit. PlayerBlock has 2, 3, 9, 10, 13, 14 and 17-21; UnitBlock with
// SecondFlagBlock has 1, 4, 5, 11, 12, 16, 22, 23 and 25-27; FlaggedBlock has 6 and 7. Bit 8
// belongs to kinds 25-31 and bit 0 marks a completed suppression stop. A new aura needs a bit
// outside these.
void CVeskModuleEffectHuman::UpdateStateEffects() {
    const CVeskModuleStatusBase* status = m_status;
    if (status == nullptr) return;
    const std::int32_t kind = status->GetKind();
    const std::int32_t actor = GetOwnerIndex();
    const bool suppressed = AreEffectsSuppressed(status);
    // Only kinds 0-23 with an actor id of 0-315 get the aura blocks. Kinds 25-31 take the other
    // branch, and kind 24 gets neither, though its events are still walked below.
    if (kind >= 0 && kind < 24 && actor >= 0 && actor <= 315) {
        if (HumanPlayerControlled(status) || status->TestState(actorstate::kPartyMember)) PlayerBlock(suppressed);
        if (!status->TestState(actorstate::kMonster)) UnitBlock(suppressed);
        if (status->TestState(actorstate::kMonster)) FlaggedBlock();
        const std::uint32_t slot = GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(actor));
        if (GetActionWorld().TakeAlgArmyFlags(GetActionWorld().GetArmyIndexOfSlot(slot), kHumanBit << 20))
            (void)PlayOnJoint(126, 1);
    } else if (kind >= 25 && kind <= 31) {
        const bool show = !status->TestState(kHumanBit << 18) &&
                          !(status->TestState(kHumanBit << 4) && status->TestState(kHumanBit << 5)) &&
                          !status->TestState(kHumanBit << 7);
        // Status bits 4 and 5 hide the effect only together; either alone leaves it shown. Hiding
        // just clears the bit, without a stop call, so the effect is played again when the unit is
        // next shown.
        if (show && (m_flags & (1u << 8)) == 0) {
            CVeskDataBase* self = HumanActor(this);
            (void)PlayEffectOnJointEx(1237, kHumanOrigin, self != nullptr ? self->GetPositionModule()->m_rotation : Vector4{},
                                      self != nullptr ? self->GetModelModule() : nullptr, 1, 1.0f, 0.0f);
            m_flags |= 1u << 8;
        } else if (!show) {
            m_flags &= ~(1u << 8);
        }
    }
    // A unit hidden from input (status bit 10) skips its events while it is shown in
    // display state 1.
    const bool hiddenShown = status->TestState(kHumanBit << 10) && actor >= 0 &&
                             GetActionWorld().GetUnitDisplayState(static_cast<std::uint32_t>(actor)) == 1;
    // A unit under condition 16 plays no node events, though its auras carry on.
    const bool condition16 = kind >= 0 && kind < 24 && HasUnitCondition16(actor);
    // Condition 16 and the hidden state silence only the node events. The full stop of everything
    // the actor owns, below, depends on suppression and attribute 14 alone.
    WalkEvents(suppressed || NodeAttr(this, 14) || condition16 || hiddenShown);
    if (suppressed || NodeAttr(this, 14)) {
        // Everything stops once; the toggle bits stay, so an aura whose condition
        // still holds is not restarted until the condition has turned false.
        if ((m_flags & 1u) == 0) {
            StopAllEntries();
            if (IActionEffects* effects = GetActionEffects()) effects->StopAllOfOwner(actor);
            m_flags |= 1u;
        }
    } else {
        // Clearing the bit arms the stop again, so the next suppression will also stop everything
        // once.
        m_flags &= ~1u;
    }
}

// Each early return leaves list and partnerClock untouched, so the caller goes on with the actor's
// own events and a clock of -1. On success a partner clock of 12 is handed back as 11 if flag18 is
// set, otherwise as 12.
void CVeskModuleEffectHuman::ReadPartnerEvents(std::int32_t actor, SEffectEventList* list, float* partnerClock) const {
    const CVeskActionSystem* system = GetActionSystem();
    std::int32_t other = -1;
    if (system == nullptr || actor < 0 || !system->m_pairs.GetFirstPartnerId(actor, &other)) return;
    const CVeskDataBase* partner = GetActorById(other);
    SEffectEventList theirs;
    if (partner == nullptr || !ReadEffectEvents(partner->GetActionModule(), &theirs)) return;
    // The events and the clock are the partner's; the window flags and the node the
    // entries are kept for stay this actor's.
    list->events = theirs.events;
    list->base = theirs.base;
    list->count = theirs.count;
    list->tableSize = theirs.tableSize;
    *partnerClock = theirs.flag18 ? theirs.clock - 1.0f : theirs.clock;
}

// Fills out and entry for one event aimed at the given attach id, but starts nothing itself. On
// false neither has been written. The event table is read afresh and the time window checked
// again, so an index whose event no longer applies is rejected.
bool CVeskModuleEffectHuman::PrepareWeaponEvent(std::int32_t index, SEffectEntry* entry, SWeaponEvent* out,
                                                std::int32_t weaponAttachId) const {
    CVeskDataBase* self = HumanActor(this);
    if (self == nullptr || m_status == nullptr || !self->GetModelModule()->IsMotionApplied() || NodeAttr(this, 14) ||
        index < 0)
        return false;
    SEffectEventList list;
    if (!ReadEffectEvents(self->GetActionModule(), &list)) return false;
    const std::uint8_t* event = list.Event(static_cast<std::uint32_t>(index));
    bool restarted = false;
    if (event == nullptr || event[29] == 255 || event[29] != weaponAttachId ||
        !IsEffectEventInWindow(list, event, EffectWindowRule::kHuman, -1.0f, &restarted))
        return false;
    const bool secondScale = !HumanPlayerControlled(m_status) && !m_status->TestState(actorstate::kMonster);
    *out = SWeaponEvent{};
    BuildMatrixFromPackedTransform(event, &out->placement, secondScale);
    out->effectId = HumanEventEffectId(event);
    out->joint = event[28];
    out->target = event[29];
    // Bytes 24-25 hold the end time on the action's clock. An end of 30 at clock 12 leaves 18.
    const float remaining = static_cast<float>(HumanU16(event + 24)) - list.clock;
    if (event[30] == 1) {
        out->keyed = true;
        // The four key pairs are stored as two runs, the first keys from byte 32 and the second
        // keys from byte 40. For j = 2 the pair is read from bytes 36 and 44.
        for (std::uint32_t j = 0; j < 4; ++j) {
            out->keys[j][0] = HumanU16(event + 32 + 2 * j);
            out->keys[j][1] = HumanU16(event + 40 + 2 * j);
        }
        out->remaining = remaining;
    }
    entry->ownerValue = static_cast<std::uint32_t>(m_status->GetValue12());
    entry->nodeId = static_cast<std::uint32_t>(list.nodeId);
    entry->stopAtOnce = static_cast<std::int8_t>(event[26]) != 0 ? 1 : 0;
    entry->remaining = remaining;
    // These are the event's own keys, the values FindKeyedEntry compares when a later keyed event
    // wants to renew this entry. The pairs at bytes 32-47 name the entries to renew instead.
    entry->keyA = HumanU16(event + 48);
    entry->keyB = HumanU16(event + 50);
    entry->parameter = event[52];
    return true;
}

void CVeskModuleEffectHuman::WalkEvents(bool suppressed) {
    // Cleared before any of the early returns, so indices from an earlier action never outlive the
    // call.
    for (std::int32_t& p : m_pending) p = -1;
    if (m_status != nullptr && m_status->TestState(kHumanBit << 26)) {
        // The status bit skips a single walk and is used up here. On that call entries are neither
        // stopped nor counted down. The cast is needed because m_status is held as pointer to
        // const.
        const_cast<CVeskModuleStatusBase*>(m_status)->ClearState(kHumanBit << 26);
        return;
    }
    if (suppressed) {
        StopAllEntries();
        return;
    }
    CVeskDataBase* self = HumanActor(this);
    IActionEffects* effects = GetActionEffects();
    SEffectEventList list;
    if (self == nullptr || effects == nullptr || !ReadEffectEvents(self->GetActionModule(), &list)) {
        // Even without a readable event table the running entries must keep ageing, or they would
        // never reach their end.
        CountDownEntries();
        return;
    }
    const CVeskModuleModelBase* model = self->GetModelModule();
    const std::int32_t actor = GetOwnerIndex();
    // A node with attribute 27 plays its pair partner's events on the partner's clock.
    float partnerClock = -1.0f;
    if (NodeAttr(this, 27)) ReadPartnerEvents(actor, &list, &partnerClock);
    const bool player = HumanPlayerControlled(m_status);
    const bool secondScale = !player && !m_status->TestState(actorstate::kMonster);
    const bool clone = m_status->GetKind() >= 25 && m_status->GetKind() <= 31;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const std::uint8_t* event = list.Event(i);
        if (event == nullptr) continue;
        // Kinds 25-31 play only the events marked for them in byte 53. The next test keeps events
        // with byte 54 set to 1 for player-controlled units.
        if (clone && event[53] != 1) continue;
        if (!player && event[54] == 1) continue;
        bool restarted = false;
        const bool other = event[29] != 255;
        if (!IsEffectEventInWindow(list, event, EffectWindowRule::kHuman, partnerClock, &restarted)) continue;
        if (other) {
            // Events with a target other than 255 are not played here; their index goes into the
            // first empty slot. When all slots are taken, further ones are dropped for this call.
            for (std::int32_t& p : m_pending)
                if (p == -1) {
                    p = static_cast<std::int32_t>(i);
                    break;
                }
            continue;
        }
        const std::int32_t id = HumanEventEffectId(event);
        Effect::SActionEffectParam request;
        request.owner = actor;
        request.side = HumanSide(m_status);
        request.word = event[52];
        request.flag = event[55] == 1 ? 1 : 0;
        Matrix44 placement;
        BuildMatrixFromPackedTransform(event, &placement, secondScale);
        // True means the pooled path has dealt with the event, so no tracked entry is made for it.
        if (PlayPooledEffectEvent(model, event, id, &request, placement)) continue;
        const float remaining = static_cast<float>(HumanU16(event + 24)) - list.clock;
        // A keyed event renews a running entry instead of starting an effect. The pairs are tried
        // in order and the first match gets the new end time, node and owner value. If none
        // matches, nothing is played, because the continue below skips the tracked start either
        // way.
        if (event[30] == 1) {
            for (std::uint32_t j = 0; j < 4; ++j) {
                const std::uint32_t at = FindKeyedEntry(HumanU16(event + 32 + 2 * j), HumanU16(event + 40 + 2 * j));
                if (at >= kEntries) continue;
                SEffectEntry& e = m_entries[at];
                e.stopAtOnce = static_cast<std::int8_t>(event[26]) != 0 ? 1 : 0;
                e.nodeId = static_cast<std::uint32_t>(list.nodeId);
                e.remaining = remaining;
                e.ownerValue = static_cast<std::uint32_t>(m_status->GetValue12());
                e.fresh = 1;
                break;
            }
            continue;
        }
        PlayTrackedEffectEvent(this, event, id, list, &request, placement);
    }
    // Runs after the walk, so an entry renewed in this call counts down from its new remaining
    // time and not its old one.
    CountDownEntries();
}

void CVeskModuleEffectHuman::CountDownEntries() {
    CVeskDataBase* self = HumanActor(this);
    // Entries age by the action's own step, in keeping with the action clock their remaining time
    // was taken from. The general frame step is used only when there is no actor.
    const float step = self != nullptr ? self->GetActionModule()->m_actionStep : GetFrameStepAsFloat();
    CountDownEffectEntries(this, m_entries, kEntries, step, &HasEffectEntryEnded);
    // The entries that run on take their colour for this frame.
    for (SEffectEntry& e : m_entries)
        if (e.handle != nullptr) UpdateEntryColor(e.handle);
}

void CVeskModuleEffectHuman::UpdateEntryColor(Effect::EffectHandle* handle) const {
    IActionEffects* effects = GetActionEffects();
    if (effects == nullptr || !Effect::IsHandleAlive(handle) || m_status == nullptr) return;
    const std::int32_t actor = GetOwnerIndex();
    if (handle->id == 1180) {
        static constexpr Vector4 kLevels[4] = {
            {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.15f, 0.1f, 1.0f}, {1.0f, 1.0f, 0.1f, 1.0f}, {0.1f, 0.15f, 1.0f, 1.0f}};
        const float charge = m_status->GetChargeValue();
        // The charge is cut to a whole level from 0 to 3: 2.7 gives 2, 3.5 gives 3 and a negative
        // charge gives 0, so the result always fits kLevels.
        std::int32_t level = charge >= 3.0f ? 3 : (charge >= 0.0f ? static_cast<std::int32_t>(charge) : 0);
        const auto learned = [actor](std::int32_t skill) {
            return actor >= 0 && GetActionWorld().IsSkillLearnedByActor(skill, static_cast<std::uint32_t>(actor));
        };
        // Skill 177 is needed to pass level 1 and skill 179 to pass level 2. At level 3 with only
        // 177 learned the colour is that of level 2; without 177 it is that of level 1, even if
        // 179 is learned. A negative actor id counts as having learned neither.
        if (level > 1 && !learned(177)) level = 1;
        if (level > 2 && !learned(179)) level = 2;
        effects->SetColor(handle, kLevels[level]);
    } else if (handle->id >= 1660 && handle->id <= 1665) {
        const CVeskDataBase* self = HumanActor(this);
        std::uint8_t index = 0xFF;
        std::int16_t skill = 0;
        // If the header can't be read or the index is above 3, the effect keeps its present
        // colour.
        if (self == nullptr || !self->GetActionModule()->GetNodeHeaderFields(&index, &skill) || index > 3) return;
        effects->SetColor(handle, index == 0 ? Vector4{1.0f, 0.8f, 0.1f, 1.0f} : Vector4{0.1f, 0.5f, 1.0f, 1.0f});
    }
}

void CVeskModuleEffectHuman::PlayHitEffect(const Matrix44& hit, std::int32_t kind, std::uint32_t condition) {
    IActionEffects* effects = GetActionEffects();
    if (effects == nullptr) return;
    Effect::SActionEffectParam request;
    request.owner = GetOwnerIndex();
    request.side = HumanSide(m_status);
    request.placement = hit;
    // The effect set of the actor's unit type, from the scene director's tables.
    std::uint8_t entry[64] = {};
    // Without an effect set entry the whole call ends, including the condition effect at the
    // bottom.
    if (!GetActionWorld().GetEffectSetEntry(0, 0, entry)) return;
    // Reads two little-endian 32-bit values, the category at the offset and the number 4 bytes
    // later. The highest offset used, 56, covers bytes 56-63, the end of the buffer. The top byte
    // is cast to unsigned before its shift because a value of 128 or more would not fit a signed
    // int.
    auto pair = [&entry](std::uint32_t at) {
        const std::uint32_t category = entry[at] | (entry[at + 1] << 8) | (entry[at + 2] << 16) |
                                       (static_cast<std::uint32_t>(entry[at + 3]) << 24);
        const std::uint32_t number = entry[at + 4] | (entry[at + 5] << 8) | (entry[at + 6] << 16) |
                                     (static_cast<std::uint32_t>(entry[at + 7]) << 24);
        const std::uint32_t id = ToEffectResourceIndex(category, number);
        return id < kEffectResourceCount ? static_cast<std::int32_t>(id) : -1;
    };
    std::int32_t id = -1;
    switch (kind) {
    case 1:
    case 2: id = pair(48); break;
    case 3: id = pair(32); break;
    case 4: id = pair(56); break;
    case 5:
    case 6:
    case 8: id = 21; break;
    case 7: id = 1740; break;
    case 9:
    case 10:
    case 11: id = 20; break;
    case 12:
    case 14:
    case 15:
    // These kinds play no hit effect, but the condition effect below can still play.
    case 17: id = -1; break;
    case 13: id = 27; break;
    case 16: id = 1741; break;
    default: id = pair(40); break;
    }
    if (id >= 0) (void)effects->Play(id, request, -1);
    const CAllConditionData* conditions = CAllConditionData::GetInstance();
    const CConditionData* record =
        condition <= 199 && conditions != nullptr ? conditions->GetById(static_cast<std::int32_t>(condition)) : nullptr;
    // A type 1 record stands for another one, and the chain is followed a single step. The
    // conditions pointer needs no new null check, since record is non-null only if it was set.
    if (record != nullptr && record->typeId == 1) record = conditions->GetById(record->GetChainedConditionId());
    // Effect 25 is added on top of the hit effect, with the same owner, side and placement.
    if (record != nullptr && record->typeId == 4) (void)effects->Play(25, request, -1);
}

void CVeskModuleEffectHuman::PlayPickUpEffect(std::uint32_t /*effect*/, std::uint32_t /*value*/) {
    CVeskDataBase* self = HumanActor(this);
    // The position is the translation of joint 1, taken from row 3 of its matrix. If there is no
    // matrix, the actor's position is used, and without an actor the origin. No model is passed to
    // the play call, so the effect is not attached to the joint.
    const Matrix44* joint = self != nullptr ? self->GetModelModule()->GetJointMatrix(1) : nullptr;
    const Vector4 at = joint != nullptr ? Vector4{joint->m[3][0], joint->m[3][1], joint->m[3][2], 1.0f}
                                        : (self != nullptr ? self->GetPositionModule()->GetPosition() : kHumanOrigin);
    (void)PlayEffectOnJoint(612, at, {0.0f, 0.0f, 0.0f, 0.0f}, nullptr, 0, 1.0f, 0.0f, nullptr);
}
