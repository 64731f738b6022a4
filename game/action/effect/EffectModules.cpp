/*
 * Turns an actor's animation events, attack record and unit state into effect and sound requests,
 * then keeps the effects placed and stops them. A module reaches its actor through m_status, and
 * from there the model, position and action modules; a missing link yields null and is tested
 * where it is used. Arms and vehicles walk the action's event list each update: pooled effects are
 * played and forgotten, others go into entries that a countdown later stops. Projectiles and beams
 * keep effect ids instead and move or stop them by owner and id. Bits in m_flags record which
 * one-time effects have already been started.
 */
#include "game/action/effect/EffectModules.h"

#include "engine/math/Math.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/AttackRecordView.h"
#include "game/action/PackedTransforms.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/RewardManager.h"
#include "game/main/EffectResourceIndex.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"

#include <atomic>
#include <cmath>

namespace {

// Both pointers are installed from outside and may be null; nothing here owns or deletes them.
// Functions that use one more than once load it into a local first, since a second load could
// return a different value from the one that was tested.
std::atomic<IActionEffects*> g_actionEffects{nullptr};
std::atomic<EffectEventReader> g_effectEventReader{nullptr};

// The root of the lookups below: without a status module there is no actor, and the model,
// position and action lookups then give null as well.
CVeskDataBase* EffectActor(const CVeskModuleEffectBase* module) {
    return module->m_status != nullptr ? module->m_status->GetActor() : nullptr;
}

const CVeskModuleModelBase* EffectModel(const CVeskModuleEffectBase* module) {
    CVeskDataBase* actor = EffectActor(module);
    return actor != nullptr ? actor->GetModelModule() : nullptr;
}

const CVeskModulePositionBase* EffectPosition(const CVeskModuleEffectBase* module) {
    CVeskDataBase* actor = EffectActor(module);
    return actor != nullptr ? actor->GetPositionModule() : nullptr;
}

const CVeskModuleActionBase* EffectAction(const CVeskModuleEffectBase* module) {
    CVeskDataBase* actor = EffectActor(module);
    return actor != nullptr ? actor->GetActionModule() : nullptr;
}

// A missing model counts as hidden, so callers treat an actor without one exactly like one whose
// motion is not applied.
bool IsModelShown(const CVeskModuleEffectBase* module) {
    const CVeskModuleModelBase* model = EffectModel(module);
    return model != nullptr && model->IsMotionApplied();
}

// Event records are raw little-endian bytes, so fields are put together byte by byte and need no
// alignment: 0x34 0x12 reads as 0x1234. Read as signed, 0xFF 0xFF is -1, which the effect numbers
// use for none.
std::uint16_t EffectU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int16_t EffectI16(const std::uint8_t* p) { return static_cast<std::int16_t>(EffectU16(p)); }

// The number at byte 14 counts within the category in byte 31; the two are joined into one flat
// index. A negative number or an index past the table gives -1, so a result of 0 or more can be
// passed to the manager as it is.
std::int32_t EventEffectId(const std::uint8_t* event) {
    const std::int16_t number = EffectI16(event + 14);
    if (number < 0) return -1;
    const std::uint32_t id = ToEffectResourceIndex(event[31], static_cast<std::uint32_t>(number));
    return id < kEffectResourceCount ? static_cast<std::int32_t>(id) : -1;
}

constexpr Vector4 kEffectOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vector4 kEffectNoRotation = {0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

void SetActionEffects(IActionEffects* effects) { g_actionEffects.store(effects); }
IActionEffects* GetActionEffects() { return g_actionEffects.load(); }

// The constructor calls this, and it is what makes placement an identity matrix, since that member
// has no initializer of its own. The other values repeat the member initializers in the header, so
// the two have to be changed together.
void Effect::SActionEffectParam::Reset() {
    Matrix44Identity(&placement);
    owner = -1;
    attachObject = nullptr;
    side = -1;
    scale = 1.0f;
    parameter = 0.0f;
    word = 0;
    flag = 0;
    ignoreLimits = 0;
}

void SetEffectEventReader(EffectEventReader reader) { g_effectEventReader.store(reader); }
EffectEventReader GetEffectEventReader() { return g_effectEventReader.load(); }
bool ReadEffectEvents(const CVeskModuleActionBase* action, SEffectEventList* list) {
    // Without an action or a reader the list stays as the caller constructed it.
    // WalkOwnEffectEvents depends on that, because it still counts down with list.step after a
    // failed read.
    const EffectEventReader reader = g_effectEventReader.load();
    return action != nullptr && reader != nullptr && reader(action, list);
}

// --- placement ---

namespace {

// Builds scale, then rotation, then position. The translation row is written last, so neither
// scale nor rotation can shift the position. The angles are radians, a null scale means 1 on each
// axis, and the w components of position and rotation are not read.
Matrix44 EffectPlacement(const Vector4& position, const Vector4& rotation, const Vector4* scale) {
    Matrix44 m;
    Matrix44Identity(&m);
    if (scale != nullptr) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            m.m[0][c] *= scale->x;
            m.m[1][c] *= scale->y;
            m.m[2][c] *= scale->z;
        }
    }
    const float angles[3] = {rotation.x, rotation.y, rotation.z};
    Matrix44MultiplyEuler(&m, &m, angles);
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    m.m[3][3] = 1.0f;
    return m;
}

} // namespace

// --- the base ---

std::int32_t CVeskModuleEffectBase::GetOwnerIndex() const { return m_status != nullptr ? m_status->GetId() : -1; }

// With a valid model the request carries the model and the joint, so the position is an offset, as
// when callers pass kEffectOrigin. Without one the joint is replaced by -1 and the position is a
// world point. Null comes back when no manager is installed or the play is refused, so callers
// must accept null.
Effect::EffectHandle* CVeskModuleEffectBase::PlayEffectOnJoint(std::int32_t id, const Vector4& position,
                                                               const Vector4& rotation,
                                                               const CVeskModuleModelBase* model, std::int32_t joint,
                                                               float scale, float parameter,
                                                               const Vector4* scaleVector) {
    IActionEffects* effects = GetActionEffects();
    if (effects == nullptr) return nullptr;
    Effect::SActionEffectParam request;
    request.owner = GetOwnerIndex();
    request.scale = scale;
    request.parameter = parameter;
    request.placement = EffectPlacement(position, rotation, scaleVector);
    std::int32_t jointIndex = -1;
    // The model's main object carries the effect; without one it is a world placement.
    if (model != nullptr && model->IsModelValid()) {
        request.attachObject = model;
        jointIndex = joint;
    }
    return effects->Play(id, request, jointIndex);
}

// The whole placement is rebuilt on each move. An effect played with a scale vector therefore
// needs that vector passed again here, or its placement falls back to scale 1. Null and dead
// handles are ignored.
void CVeskModuleEffectBase::MoveEffect(Effect::EffectHandle* handle, const Vector4& position, const Vector4& rotation,
                                       const Vector4* scaleVector) {
    IActionEffects* effects = GetActionEffects();
    if (effects == nullptr || !Effect::IsHandleAlive(handle)) return;
    effects->MoveByHandle(handle, EffectPlacement(position, rotation, scaleVector));
}

// For modules that remember an id and not a handle, such as projectiles and beams. The id must be
// the one actually played, after any mapping by model or ground.
void CVeskModuleEffectBase::MoveEffectById(std::int32_t id, const Vector4& position, const Vector4& rotation,
                                           const Vector4* scaleVector) {
    if (IActionEffects* effects = GetActionEffects())
        effects->MoveById(GetOwnerIndex(), id, EffectPlacement(position, rotation, scaleVector));
}

// The caller's pointer is not cleared. Whoever stores the handle has to null it or free its entry
// afterwards, or a later update would take the slot as still in use.
void CVeskModuleEffectBase::StopEffect(Effect::EffectHandle* handle, bool immediate) {
    IActionEffects* effects = GetActionEffects();
    if (effects != nullptr && Effect::IsHandleAlive(handle)) effects->Stop(handle, immediate);
}

void CVeskModuleEffectBase::StopEffectById(std::int32_t id, bool immediate) {
    if (IActionEffects* effects = GetActionEffects()) effects->StopById(GetOwnerIndex(), id, immediate);
}

// Stops the unit entry effects first, which are kept by the world per unit, then whatever else
// runs under this owner index. Both steps read m_status, so it must still be set when this is
// called.
void CVeskModuleEffectBase::Term() {
    if (m_status != nullptr && m_status->GetKind() >= 0 && m_status->GetKind() < 24) {
        const std::int32_t actor = m_status->GetId();
        if (actor >= 0 && actor <= 315 && GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(actor)) < 536)
            GetActionWorld().StopUnitEntryEffects(static_cast<std::uint32_t>(actor));
    }
    // While the stage world is torn down the effect system goes with it.
    if (IsStageWorldActive()) {
        if (IActionEffects* effects = GetActionEffects()) effects->StopAllOfOwner(GetOwnerIndex());
    }
    // The flags hold the started bits of items, auras and traces. If they survived, a module used
    // again would take its effects as already playing and never start them.
    m_flags = 0;
}

// --- suppression and unit entry effects ---

bool AreEffectsSuppressed(const CVeskModuleStatusBase* status) {
    // A missing status, actor or model counts as suppressed, so callers stop effects when in doubt
    // and do not play them.
    if (status == nullptr || status->GetActor() == nullptr) return true;
    const CVeskModuleModelBase* model = status->GetActor()->GetModelModule();
    if (model == nullptr || !model->IsMotionApplied()) return true;
    std::uint64_t flags = 0;
    constexpr std::uint64_t kHidingFlags =
        (std::uint64_t{1} << 11) | (std::uint64_t{1} << 12) | (std::uint64_t{1} << 37) | (std::uint64_t{1} << 41);
    // One of the four flags is enough. When the flags cannot be read at all, nothing is
    // suppressed.
    return GetActionWorld().GetBattleEnvFlags(&flags) && (flags & kHidingFlags) != 0;
}

// Plays the effects and sounds the world has lined up for one unit. The world keeps the resulting
// handles, not the module, which is why they are stopped through StopUnitEntryEffects here and in
// the base Term. It applies to kinds 0 to 23 with an actor index of 0 to 315 and an army slot
// below 536.
void UpdateUnitEntryEffects(CVeskModuleEffectBase* module) {
    const CVeskModuleStatusBase* status = module->m_status;
    if (status == nullptr || status->GetKind() < 0 || status->GetKind() > 23) return;
    const std::int32_t actor = status->GetId();
    if (actor < 0 || actor > 315 || GetActionWorld().GetArmySlotOfUnit(static_cast<std::uint32_t>(actor)) >= 536)
        return;
    const std::uint32_t index = static_cast<std::uint32_t>(actor);
    if (AreEffectsSuppressed(status)) {
        GetActionWorld().StopUnitEntryEffects(index);
        return;
    }
    IActionWorld::SEntryEffectRequest requests[16];
    const std::uint32_t count = GetActionWorld().CollectUnitEntryEffects(index, requests, 16);
    const CVeskModuleModelBase* model = EffectModel(module);
    const CVeskModulePositionBase* position = EffectPosition(module);
    // The count is tested against the array size as well, so a world that reports more than 16
    // requests cannot push the loop past the end of the array.
    for (std::uint32_t i = 0; i < count && i < 16; ++i) {
        const std::uint8_t* r = requests[i].record;
        if (r == nullptr) continue;
        Effect::EffectHandle* handle = nullptr;
        std::uint32_t sound = 0;
        const std::int16_t number = EffectI16(r + 2);
        const std::uint32_t id = number < 0 ? kEffectResourceNone : ToEffectResourceIndex(r[18], static_cast<std::uint32_t>(number));
        IActionEffects* effects = GetActionEffects();
        if (requests[i].playEffect && id < kEffectResourceCount && effects != nullptr) {
            Effect::SActionEffectParam request;
            request.owner = actor;
            const std::int32_t joint = r[22];
            if (model != nullptr && model->IsModelValid()) request.attachObject = model;
            // A pooled effect gets the joint's matrix as its complete placement, and the record's
            // scale, rotation and offset are not used. Without a joint matrix the placement stays
            // the identity.
            if (effects->IsPooledEffect(static_cast<std::int32_t>(id))) {
                const Matrix44* m = model != nullptr ? model->GetJointMatrix(joint) : nullptr;
                if (m != nullptr) request.placement = *m;
            } else {
                // Scale bytes are signed tenths, so 15 becomes 1.5.
                const Vector4 scale = {static_cast<float>(static_cast<std::int8_t>(r[23])) / 10.0f,
                                       static_cast<float>(static_cast<std::int8_t>(r[24])) / 10.0f,
                                       static_cast<float>(static_cast<std::int8_t>(r[25])) / 10.0f, 1.0f};
                // The record stores whole degrees: 90 times 0.017453292 gives about 1.5708
                // radians.
                const Vector4 rotation = {EffectI16(r + 12) * 0.017453292f, EffectI16(r + 14) * 0.017453292f,
                                          EffectI16(r + 16) * 0.017453292f, 0.0f};
                const Vector4 offset = {static_cast<float>(EffectI16(r + 6)), static_cast<float>(EffectI16(r + 8)),
                                        static_cast<float>(EffectI16(r + 10)), 1.0f};
                request.placement = EffectPlacement(offset, rotation, &scale);
            }
            handle = effects->Play(static_cast<std::int32_t>(id), request, request.attachObject != nullptr ? joint : -1);
        }
        // Two bytes form one sound number, high byte first, and 1792 splits two ranges. Bytes 6
        // and 255 give 1791, played at the unit's position; bytes 7 and 0 give 1792, which becomes
        // sound 0 of the second range. Both ranges are skipped when there is no position module.
        const std::uint32_t soundId = static_cast<std::uint32_t>(r[19]) * 256u + r[20];
        if (requests[i].playSound && soundId < 78592 && position != nullptr) {
            if (soundId < 1792)
                (void)BattleSoundPlaySEAt(soundId, position->GetPosition(), index, nullptr, &sound, 1.0f, 1.0f);
            else
                (void)BattleSoundPlaySEEx(soundId - 1792, index, 0, nullptr, nullptr, 1.0f, 1.0f, nullptr);
        }
        // Reported even when the effect was refused or no sound was asked for; handle is then null
        // and sound 0. Without the report the world could not match the outcome to its token.
        GetActionWorld().ReportUnitEntryEffect(requests[i].token, handle, sound);
    }
}

// --- event windows and the walks of the arms and vehicle ---

bool IsEffectEventInWindow(const SEffectEventList& list, const std::uint8_t* event, EffectWindowRule rule,
                           float partnerClock, bool* restarted) {
    *restarted = false;
    // Start and end are frame numbers on the action's clock. The window is half open, so
    // neighbouring frames do not both claim a start: at clock 10 with step 1 it covers 10 up to
    // but not including 11, and an event starting at 11 waits for the next frame.
    const float start = EffectU16(event + 22);
    const float end = EffectU16(event + 24);
    // Under the human rule a keyed event passes the window test on every frame, so that a running
    // effect can be refreshed; the tests further down can still reject it.
    const bool keyed = event[30] == 1;
    float t = list.clock;
    float s = list.step;
    float lo = 0.0f;
    float hi = 0.0f;
    bool inWindow = false;
    if (rule == EffectWindowRule::kHuman) {
        if (list.flag18) t -= 1.0f;
        // The partner's clock replaces the own one after the flag18 correction, so it is used
        // unshifted. A negative value means there is no partner.
        if (partnerClock >= 0.0f) t = partnerClock;
        // On a restart the window reaches back to frame 0, so that effects already under way are
        // started too. At clock 5 with step 1 it is 0 up to 6, and an event that began at frame 2
        // is picked up.
        if (list.flag17 && !list.flag3) {
            lo = 0.0f;
            *restarted = true;
        } else {
            lo = t;
        }
        hi = t + s;
        inWindow = (start >= lo && start < hi) || keyed;
        // The first frame may begin with the clock already past 0. With clock 0.5 and step 1 the
        // plain window starts at 0.5 and would miss an event at frame 0; this extra range of 0 up
        // to 1 catches it.
        if (!*restarted && t > 0.0f && t <= s && start >= 0.0f && start < s) inWindow = true;
    } else {
        // Adding t to s before t is cleared keeps the upper bound at clock plus step, while the
        // lower bound drops to 0.
        if (list.flag17 && list.flag28) {
            s += t;
            // Arms pull a clock of at most one frame back to 0, so at clock 1 with step 1 an event
            // at frame 0 still plays. The vehicle rule has no such step and uses the clock as it
            // is.
            t = 0.0f;
            *restarted = true;
        } else if (rule == EffectWindowRule::kArms && t > 0.0f && t <= 1.0f && t <= s) {
            t = 0.0f;
        }
        lo = t;
        hi = t + s;
        inWindow = start >= lo && start < hi;
    }
    if (!inWindow) return false;
    const std::int32_t id = EventEffectId(event);
    if (id < 0) return false;
    IActionEffects* effects = GetActionEffects();
    // The handle of a pooled effect is not kept, so it cannot be refreshed or caught up later. It
    // plays only when its start is passed normally, not for a keyed event and not on a restart.
    if (effects != nullptr && effects->IsPooledEffect(id)) return !keyed && !*restarted;
    // An effect that would end in the window it starts in is never shown.
    if (end >= lo && end < hi) return false;
    // Turns away events that are already over. A keyed event ending at frame 10 still passes the
    // window test at clock 20, and its end lies outside the window of 20 up to 21, so this is the
    // test that rejects it. It uses the action's own clock, not the partner's.
    return list.clock < end;
}

void CountDownEffectEntries(CVeskModuleEffectBase* module, SEffectEntry* entries, std::uint32_t count, float step,
                            bool (*ended)(const CVeskModuleEffectBase*, SEffectEntry*)) {
    // Each used entry is tried in a fixed order: a dead handle is just freed, then the optional
    // ended test may stop it, and last the countdown. An entry whose remaining time is 0 or less
    // is stopped on this pass, so whoever fills an entry must set a positive time. With 2 frames
    // left and step 1 it survives one pass and stops on the second.
    for (std::uint32_t i = 0; i < count; ++i) {
        SEffectEntry& e = entries[i];
        if (e.handle == nullptr) continue;
        if (!Effect::IsHandleAlive(e.handle)) {
            e.Free();
            continue;
        }
        if (ended != nullptr && ended(module, &e)) {
            module->StopEffect(e.handle, e.stopAtOnce != 0);
            e.Free();
            continue;
        }
        if (e.remaining > 0.0f) {
            e.remaining -= step;
            // The small margin treats what rounding leaves over from fractional steps as zero;
            // otherwise an effect could stay one update too long.
            if (e.remaining > 1.0e-5f) {
                // An entry loses its fresh mark only after surviving a countdown. Until then
                // HasEffectEntryEnded leaves it alone.
                e.fresh = 0;
                continue;
            }
            e.remaining = 0.0f;
        }
        module->StopEffect(e.handle, e.stopAtOnce != 0);
        e.Free();
    }
}

namespace {

// Stops softly and empties each entry. Free stands outside the test, so unused entries are reset
// as well.
void StopEntries(CVeskModuleEffectBase* module, SEffectEntry* entries, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].handle != nullptr) module->StopEffect(entries[i].handle, false);
        entries[i].Free();
    }
}

} // namespace

// Decides whether an entry's action has moved on. While the owner value still matches and the node
// lacks attribute 29, the entry ends when the node changes: one started on node 5 ends once node 6
// runs, with the stop mode its event asked for. In the remaining cases it ends now, and the entry
// is changed so that the stop is a soft one.
bool HasEffectEntryEnded(const CVeskModuleEffectBase* module, SEffectEntry* entry) {
    if (entry->fresh != 0) return false;
    const CVeskModuleStatusBase* status = module->m_status;
    const CVeskModuleActionBase* action = EffectAction(module);
    SEffectEventList list;
    const bool hasList = ReadEffectEvents(action, &list);
    if (status != nullptr && entry->ownerValue == static_cast<std::uint32_t>(status->GetValue12()) &&
        !(action != nullptr && action->QueryNodeAttribute(29))) {
        // With no event list the node becomes 0xFFFFFFFF, which differs from the stored node
        // unless that was -1, so the entry normally ends.
        const std::uint32_t node = hasList ? static_cast<std::uint32_t>(list.nodeId) : 0xFFFFFFFFu;
        return entry->nodeId != node;
    }
    // Every other case fades out.
    entry->stopAtOnce = 0;
    return true;
}

// The result says whether the event has been dealt with, not whether it plays: true means pooled,
// even if the manager refused it, and false tells the caller to track the effect in an entry. The
// placement is taken by value because it is combined with the joint here.
bool PlayPooledEffectEvent(const CVeskModuleModelBase* model, const std::uint8_t* event, std::int32_t id,
                           Effect::SActionEffectParam* request, Matrix44 placement) {
    IActionEffects* effects = GetActionEffects();
    if (effects == nullptr || !effects->IsPooledEffect(id)) return false;
    const Matrix44* joint = model != nullptr ? model->GetJointMatrix(event[28]) : nullptr;
    // A pooled request is sent with joint -1, so the joint's transform has to be built into the
    // placement. Tracked effects pass the model and joint number instead.
    if (joint != nullptr) Matrix44Product(&placement, &placement, joint);
    request->placement = placement;
    (void)effects->Play(id, *request, -1);
    return true;
}

// Plays an effect that has to be stopped later. The entry is found before playing, so when the
// module has none free the event is dropped and no effect runs without an entry to end it.
void PlayTrackedEffectEvent(CVeskModuleEffectBase* module, const std::uint8_t* event, std::int32_t id,
                            const SEffectEventList& list, Effect::SActionEffectParam* request,
                            const Matrix44& placement) {
    IActionEffects* effects = GetActionEffects();
    SEffectEntry* entry = module->GetFreeEntry();
    if (effects == nullptr || entry == nullptr) return;
    const CVeskModuleModelBase* model = EffectModel(module);
    request->placement = placement;
    if (model != nullptr && model->IsModelValid()) request->attachObject = model;
    Effect::EffectHandle* handle = effects->Play(id, *request, request->attachObject != nullptr ? event[28] : -1);
    if (handle == nullptr) {
        entry->Free();
        return;
    }
    entry->handle = handle;
    // A nonzero byte 26 asks for an immediate stop at the end; zero asks for a soft one.
    entry->stopAtOnce = static_cast<std::int8_t>(event[26]) != 0 ? 1 : 0;
    entry->nodeId = static_cast<std::uint32_t>(list.nodeId);
    entry->ownerValue =
        module->m_status != nullptr ? static_cast<std::uint32_t>(module->m_status->GetValue12()) : 0xFFFFFFFFu;
    // Time left is the event's end minus the current clock: an end of 20 at clock 10 gives 10
    // frames. WalkOwnEffectEvents runs the countdown in the same update, so with step 1 it has 9
    // left after the frame it starts in.
    entry->remaining = static_cast<float>(EffectU16(event + 24)) - list.clock;
    entry->keyA = EffectU16(event + 48);
    entry->keyB = EffectU16(event + 50);
    entry->parameter = event[52];
    entry->fresh = 1;
}

void WalkOwnEffectEvents(CVeskModuleEffectBase* module, SEffectEntry* entries, std::uint32_t count,
                         EffectWindowRule rule) {
    // A hidden model ends everything at once. The entries are stopped first, then the owner-wide
    // stop reaches effects that no entry tracks. Events of this frame are not played.
    if (!IsModelShown(module)) {
        StopEntries(module, entries, count);
        if (IActionEffects* effects = GetActionEffects()) effects->StopAllOfOwner(module->GetOwnerIndex());
        return;
    }
    SEffectEventList list;
    IActionEffects* effects = GetActionEffects();
    if (effects != nullptr && ReadEffectEvents(EffectAction(module), &list)) {
        const CVeskModuleModelBase* model = EffectModel(module);
        const std::int32_t owner = module->GetOwnerIndex();
        for (std::uint32_t i = 0; i < list.count; ++i) {
            const std::uint8_t* event = list.Event(i);
            // Only events with 255 in byte 29 are played by this walk; the others are passed over.
            if (event == nullptr || event[29] != 255) continue;
            bool restarted = false;
            if (!IsEffectEventInWindow(list, event, rule, -1.0f, &restarted)) continue;
            // No test for -1 is needed, because IsEffectEventInWindow has already turned away
            // events without a valid id.
            const std::int32_t id = EventEffectId(event);
            Effect::SActionEffectParam request;
            request.owner = owner;
            request.word = event[52];
            request.flag = event[55] == 1 ? 1 : 0;
            Matrix44 placement;
            BuildMatrixFromPackedTransform(event, &placement, false);
            if (PlayPooledEffectEvent(model, event, id, &request, placement)) continue;
            if (event[30] == 1) continue; // keyed events only refresh, and these walks keep no keys
            PlayTrackedEffectEvent(module, event, id, list, &request, placement);
        }
    }
    // Runs even when no manager or event list was available, so running entries still age and end.
    // It comes after the plays, so new entries are counted in the same update.
    CountDownEffectEntries(module, entries, count, list.step, &HasEffectEntryEnded);
}

// --- arms and vehicle ---

void CVeskModuleEffectArms::Term() {
    // With the stage world active the base stops all effects of this owner, so the entries below
    // are only emptied and not stopped one by one.
    CVeskModuleEffectBase::Term();
    for (SEffectEntry& e : m_entries) e.Free();
    (void)StopSE(m_sound);
    m_sound = 0;
    m_word = -1;
}

// Unit entry effects are tracked by the world and never occupy m_entries; the second call alone
// fills the entries and counts them down.
void CVeskModuleEffectArms::Update() {
    UpdateUnitEntryEffects(this);
    WalkOwnEffectEvents(this, m_entries, kEntries, EffectWindowRule::kArms);
}

// A null handle is what marks an entry as free. Null is returned when all are in use, and
// PlayTrackedEffectEvent then drops the event.
SEffectEntry* CVeskModuleEffectArms::GetFreeEntry() {
    for (SEffectEntry& e : m_entries)
        if (e.handle == nullptr) return &e;
    return nullptr;
}

// The entry can be emptied before the base runs because the base stops effects by owner index and
// does not need the handle.
void CVeskModuleEffectVehicle::Term() {
    m_entry.Free();
    m_remaining = 0.0f;
    CVeskModuleEffectBase::Term();
}

// The single entry is passed as an array of length 1, so the vehicle shares the arms' walk but
// uses the plain window rule.
void CVeskModuleEffectVehicle::Update() { WalkOwnEffectEvents(this, &m_entry, 1, EffectWindowRule::kVehicle); }

// --- talking characters ---

void CVeskModuleEffectHumanTalk::ReleaseTalkEffect() {
    // The alive test comes first because it also rejects null, which the read of the id depends
    // on. The pointer is cleared in either case, so calling this again does nothing.
    if (Effect::IsHandleAlive(m_talkEffect) && m_talkEffect->id < kEffectResourceCount) StopEffect(m_talkEffect, false);
    m_talkEffect = nullptr;
}

void CVeskModuleEffectHumanTalk::Term() {
    ReleaseTalkEffect();
    CVeskModuleEffectHumanCommon::Term();
}

void CVeskModuleEffectHumanTalk::UpdateOwnEffects() {
    // The talk effect is kept only while the actor is shown and bit 6 is clear; otherwise it is
    // released below. RefreshTalkState is left out for actors that pass the player or
    // second-priority test, but their effect is kept too.
    if (m_status != nullptr && IsModelShown(this) && !m_status->TestState(std::uint64_t{1} << 6)) {
        if (!m_status->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority))
            m_status->RefreshTalkState();
        return;
    }
    ReleaseTalkEffect();
}

// --- items ---

void CVeskModuleEffectItem::Update() {
    // Bit 1 marks the appearance as done, bit 2 the glow as running and bit 4 the landing check as
    // done. Hiding the item clears only the glow bit, so the glow returns when the item is shown
    // again while the appearance is not repeated.
    if (!IsModelShown(this)) {
        m_flags &= ~2u;
        return;
    }
    const auto* item = dynamic_cast<const CVeskModuleStatusItem*>(m_status);
    CRewardManager* rewards = CRewardManager::GetInstance();
    const CRewardItem* reward =
        item != nullptr && item->m_itemIndex <= 254 && rewards != nullptr ? rewards->GetItem(item->m_itemIndex) : nullptr;
    // No bits are set before the reward is found, so the appearance waits for the first update
    // that can resolve it.
    if (reward == nullptr) return;
    const std::int32_t kind = reward->kind;
    const bool money = IsRewardItemEmpty(*reward);
    const CVeskModulePositionBase* position = EffectPosition(this);
    const Vector4 at = position != nullptr ? position->GetPosition() : kEffectOrigin;
    // Runs once per item. Kinds 5 and 17 have a sound only, kind 5 without a position; other
    // rewards get an effect and a sound, unless the reward is empty.
    if ((m_flags & 1u) == 0) {
        if (kind == 5)
            (void)BattleSoundPlaySE(22, 1.0f, 1.0f);
        else if (kind == 17)
            (void)BattleSoundPlaySEAt(816, at, static_cast<std::uint32_t>(GetOwnerIndex()), nullptr, nullptr, 1.0f, 1.0f);
        else if (!money) {
            (void)PlayEffectOnJoint(740, at, kEffectNoRotation, nullptr, 0, 1.0f, 0.0f, nullptr);
            (void)BattleSoundPlaySEAt(819, at, static_cast<std::uint32_t>(GetOwnerIndex()), nullptr, nullptr, 1.0f, 1.0f);
        }
        m_flags |= 1u;
    }
    std::uint64_t battle = 0;
    const bool flag20 = GetActionWorld().GetBattleEnvFlags(&battle) && (battle & (std::uint64_t{1} << 20)) != 0;
    // While battle flag 20 is set this branch runs on each update, stops the glow and clears its
    // bit. Once the flag goes away the cleared bit lets the glow start again.
    if (!money && ((m_flags & 2u) == 0 || flag20)) {
        // The id depends only on the reward's kind, so the stop below finds the same effect that
        // was started.
        const std::int32_t glow = kind == 5 ? 748 : (kind == 17 ? 611 : 741);
        if (flag20) {
            StopEffectById(glow, false);
            m_flags &= ~2u;
        } else {
            (void)PlayEffectOnJoint(glow, kEffectOrigin, kEffectNoRotation, EffectModel(this), 0, 1.0f, 0.0f, nullptr);
            m_flags |= 2u;
        }
    }
    if ((m_flags & 4u) == 0) {
        // Landed: slower than the drop's settle speed (block 2 word 244, thousandths).
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        // A stored value of 500 gives 0.5 times 3, a limit of 1.5. Without the parameter blocks
        // the limit is 0, and a speed of 0 or more is never below it, so the effect is not played.
        const float settle = blocks != nullptr ? static_cast<float>(blocks->Get(2, 244)) / 1000.0f * 3.0f : 0.0f;
        const CVeskModuleActionBase* action = EffectAction(this);
        const Vector4 v = position != nullptr ? position->GetMoveTarget() : kEffectNoRotation;
        const float step = action != nullptr ? action->m_actionStep : 1.0f;
        // Only x and z count, so a fall straight down does not make the item too fast.
        if (kind == 0 && !money && settle > step * std::sqrt(v.x * v.x + v.z * v.z))
            (void)PlayEffectOnJoint(746, at, kEffectNoRotation, nullptr, 0, 1.0f, 0.0f, nullptr);
        // Set whatever the outcome: the speed is judged once, on the first update with a reward.
        m_flags |= 4u;
    }
}

// --- projectiles ---

namespace {

// The projectile's owner, resolved from its handle; null without one.
const CVeskDataBase* ObjectOwner(const CVeskModuleStatusBase* status) {
    // The cast gives null for a null status and for one of another type, so both read as having no
    // owner.
    const auto* object = dynamic_cast<const CVeskModuleStatusObject*>(status);
    return object != nullptr ? object->ResolveOwnerActor() : nullptr;
}

const SAttackRecordView* ObjectRecord(const CVeskModuleEffectBase* module) {
    const CVeskModuleActionBase* action = EffectAction(module);
    return action != nullptr ? action->GetAttackRecord() : nullptr;
}

// Follows the same rule as EventEffectId, with number and category taken from the attack record.
// The entry indexes both arrays and must be 0 or 1.
std::int32_t ObjectMainEffectId(const SAttackRecordView& record, std::uint32_t entry) {
    const std::int16_t number = record.mainEffectNumber[entry];
    if (number < 0) return -1;
    const std::uint32_t id = ToEffectResourceIndex(record.mainEffectCategory[entry], static_cast<std::uint32_t>(number));
    return id < kEffectResourceCount ? static_cast<std::int32_t>(id) : -1;
}

} // namespace

// Settles the id and the place of one main effect before playing it. The order matters: the
// model's mapping can move an id into or out of the ground range, and the ground is looked up at
// the position with the offset already added. The early returns for a bad entry, a missing
// position or an excluded owner leave m_mainIds as it was.
void CVeskModuleEffectObject::PlayMainEffect(std::uint32_t entry, std::int32_t id,
                                             const CVeskModulePositionBase* position, float scale, bool followGround,
                                             const Vector4* offset, const Vector4* scaleVector) {
    if (entry > 1 || position == nullptr) return;
    const CVeskDataBase* owner = ObjectOwner(m_status);
    if (owner != nullptr) {
        // Clones and objects of another actor (but kind 31) show no main effects.
        const std::int32_t kind = owner->GetStatusModule()->GetKind();
        if (kind >= 25 && kind <= 33 && kind != 31) return;
    }
    IActionEffects* effects = GetActionEffects();
    if (effects != nullptr) {
        // A projectile takes its owner's model for the mapping, so its effects match the thrower;
        // its own model is used when it has no owner.
        const CVeskModuleStatusBase* modelOf = owner != nullptr ? owner->GetStatusModule() : m_status;
        if (modelOf != nullptr) id = effects->MapEffectIdForModel(modelOf->GetModelResourceId(), id);
    }
    Vector4 at = position->GetPosition();
    if (offset != nullptr) at = {at.x + offset->x, at.y + offset->y, at.z + offset->z, 1.0f};
    // Ground effects (category 3) take the ground's variant where the ground has one.
    if (id >= 1940 && id <= 2419) {
        const std::int32_t kind = GetActionWorld().GetGroundKind(at);
        if (kind != 0) id = GetActionWorld().MapGroundEffect(id, kind);
    }
    // The mapped id is stored, not the one passed in, because later moves and stops look the
    // effect up by owner and id. -1 is stored too and marks the slot as empty.
    m_mainIds[entry] = id;
    if (id == -1) return;
    const SAttackRecordView* record = ObjectRecord(this);
    if (followGround && record != nullptr && (record->flagsB & 1u) != 0) {
        const std::int32_t ownerId = owner != nullptr ? owner->GetStatusModule()->GetId() : -1;
        const float ground = GetUnitGroundHeight(ownerId, at, nullptr, nullptr, 100.0f);
        const CVeskModuleActionBase* action = EffectAction(this);
        // Replaces the height completely, including the y of the offset. With the ground at 10, a
        // ground offset of 2 and a radius of 3 the effect sits at 10 + 10 + 3 = 23.
        at.y = ground + 5.0f * static_cast<float>(record->groundOffset) +
               (action != nullptr ? action->GetShapeRadius() : 0.0f);
    }
    (void)PlayEffectOnJoint(id, at, position->m_rotation, nullptr, -1, scale, 0.0f, scaleVector);
}

// Leaves the ids in place. Term resets them to -1 afterwards, so the loops in Update have nothing
// left to move.
void CVeskModuleEffectObject::StopMainEffects(bool immediate) {
    for (std::int32_t id : m_mainIds)
        if (id != -1) StopEffectById(id, immediate);
}

void CVeskModuleEffectObject::Term() {
    if (m_mainIds[0] != -1 || m_mainIds[1] != -1) StopMainEffects(true);
    m_mainIds[0] = m_mainIds[1] = -1;
    m_ownerNotPlayer = 0;
    CVeskModuleEffectBase::Term();
}

// Plays the main effects on the frame with request bit 0 set and only moves them on later frames.
// Until that frame has come the stored ids are -1 and nothing is moved.
void CVeskModuleEffectObject::Update() {
    const CVeskModulePositionBase* position = EffectPosition(this);
    const CVeskModuleActionBase* action = EffectAction(this);
    if (position == nullptr || action == nullptr) return;
    const SAttackRecordView* record = action->GetAttackRecord();
    if (record == nullptr) {
        // Without its parameter record an object only keeps its main effects with it.
        for (std::int32_t id : m_mainIds)
            if (id != -1) MoveEffectById(id, position->GetPosition(), position->m_rotation, nullptr);
        return;
    }
    Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
    // A positive ground offset lowers the effect: 2 gives -10 in y. Zero or a negative value
    // leaves the offset at 0.
    if (5 * record->groundOffset > 0) offset.y = -5.0f * static_cast<float>(record->groundOffset);
    // The size is in tenths and the action's scale in percent: 15 at 200 percent gives 1.5 times
    // 2, so 3.0. A result of 0 or less falls back to scale 1.
    const float s = static_cast<float>(record->effectSizeTenths) * 0.1f *
                    (static_cast<float>(action->GetScalePercent()) / 100.0f);
    Vector4 scale = s > 0.0f ? Vector4{s, s, s, 1.0f} : Vector4{1.0f, 1.0f, 1.0f, 1.0f};
    const bool starting = (action->m_requestFlags & 1u) != 0;
    if (starting) {
        // An object thrown by an actor no player controls shows its effects smaller.
        const CVeskDataBase* owner = ObjectOwner(m_status);
        const CVeskModuleStatusBase* ownerStatus = owner != nullptr ? owner->GetStatusModule() : nullptr;
        // Decided on the starting frame and then remembered, so the size stays the same even if
        // the owner can no longer be resolved later. Without an owner it is 0 and the effect keeps
        // its full size.
        m_ownerNotPlayer = ownerStatus != nullptr &&
                                   !ownerStatus->TestState(actorstate::kPlayerControlled | actorstate::kSecondPriority) &&
                                   !ownerStatus->TestState(actorstate::kMonster)
                               ? 1
                               : 0;
    }
    // Applied on each update, since a move rebuilds the placement and its scale: 3.0 becomes 1.8
    // every time. The fallback scale of 1 is not reduced.
    if (m_ownerNotPlayer != 0 && s > 0.0f) {
        scale.x *= 0.6f;
        scale.y *= 0.6f;
        scale.z *= 0.6f;
    }
    // Weapon parts 0..3 follow the ground; higher values (none) do not.
    const bool followGround = record->weaponPart < 4;
    if (starting) {
        for (std::uint32_t entry = 0; entry < 2; ++entry)
            PlayMainEffect(entry, ObjectMainEffectId(*record, entry), position,
                           static_cast<float>(record->effectScaleTenths) * 0.1f, followGround, &offset, &scale);
        return;
    }
    Vector4 at = position->GetPosition();
    if (!followGround) at = {at.x + offset.x, at.y + offset.y, at.z + offset.z, 1.0f};
    for (std::int32_t id : m_mainIds)
        if (id != -1) MoveEffectById(id, at, position->m_rotation, &scale);
}

// --- beams ---

Vector4 BeamRotation(const Vector4& origin, const Vector4& end) {
    // The difference points from the end back to the origin, and the angles follow that direction.
    // For an origin at 0 and an end 100 ahead on z, dz is -100, which gives a yaw of pi and a
    // pitch of 0.
    const float dx = origin.x - end.x;
    const float dy = origin.y - end.y;
    const float dz = origin.z - end.z;
    const float h = std::sqrt(dx * dx + dz * dz);
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Origin and end coincide, so there is no direction; this also keeps the division by length
    // below from dividing by zero.
    if (length == 0.0f) return kEffectNoRotation;
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (h == 0.0f) {
        // Straight up or down: no heading; the pitch turns the forward axis onto it.
        pitch = dy > 0.0f ? -1.5707964f : 1.5707964f;
    } else {
        float c = dz / h;
        // Rounding can push the ratio just past 1 or -1, where acos gives NaN, and that would
        // spread into the whole placement.
        c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
        yaw = std::acos(c);
        // acos covers only 0 to pi, so the side comes from dx: with dx -1 and dz 0 the yaw turns
        // from half pi to minus half pi.
        if (dx < 0.0f) yaw = -yaw;
        float p = h / length;
        p = p > 1.0f ? 1.0f : p;
        // A positive pitch about x tips the forward axis down: a rising d needs the
        // negative one, or the beam mirrors to below the horizon.
        pitch = dy > 0.0f ? -std::acos(p) : std::acos(p);
    }
    // Pitch and yaw are not returned directly. They go through a quaternion and a matrix, and the
    // angles MatrixToEuler reads back are what EffectPlacement later receives.
    const float euler[3] = {pitch, yaw, 0.0f};
    Quaternion q;
    QuaternionFromEuler(&q, euler);
    Matrix44 m;
    Matrix44FromQuaternion(&m, &q);
    float out[3] = {0.0f, 0.0f, 0.0f};
    MatrixToEuler(out, &m);
    return {out[0], out[1], out[2], 0.0f};
}

void CVeskModuleEffectBeam::PlayBeamEffect(std::int32_t id, const CVeskModulePositionBase* position, float scale) {
    if (IActionEffects* effects = GetActionEffects()) {
        if (m_status != nullptr) id = effects->MapEffectIdForModel(m_status->GetModelResourceId(), id);
    }
    // The mapped id is kept because Update and StopBeamEffect find the beam by it. The previous id
    // is overwritten without a stop, so a running beam has to be stopped before another is played.
    m_beamId = id;
    if (id == -1 || position == nullptr) return;
    (void)PlayEffectOnJoint(id, position->GetPosition(), position->m_rotation, nullptr, -1, scale, 0.0f, nullptr);
}

// Stops at once but keeps m_beamId; only Term or a new play changes it.
void CVeskModuleEffectBeam::StopBeamEffect() { StopEffectById(m_beamId, true); }

void CVeskModuleEffectBeam::Term() {
    if (m_beamId != -1) {
        StopBeamEffect();
        m_beamId = -1;
    }
    CVeskModuleEffectBase::Term();
}

// Follows the beam each frame, turning it toward the end point and stretching it along z.
// PlayBeamEffect passes no scale vector, so the length is first applied here.
void CVeskModuleEffectBeam::Update() {
    const CVeskModulePositionBase* position = EffectPosition(this);
    if (m_beamId == -1 || position == nullptr) return;
    // The beam action's end point is its position module's second vector.
    const Vector4 origin = position->GetPosition();
    const Vector4 end = position->m_auxVectorD;
    const float dx = origin.x - end.x;
    const float dy = origin.y - end.y;
    const float dz = origin.z - end.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Scale 1 stands for 100 units, so a beam 250 units long gets 2.5 on z while its width stays
    // the same.
    const Vector4 scale = {1.0f, 1.0f, length / 100.0f, 1.0f};
    MoveEffectById(m_beamId, origin, BeamRotation(origin, end), &scale);
}

// --- weapons, traces and simple actions ---

SEffectEntry* CVeskModuleEffectWeapon::GetFreeEntry() {
    for (SEffectEntry& e : m_entries)
        if (e.handle == nullptr) return &e;
    return nullptr;
}

// Returns kEntries when nothing matches, so the result must be tested before it is used as an
// index. 0x7FFF in either key means the event has none, and such events never match each other.
std::uint32_t CVeskModuleEffectWeapon::FindKeyedEntry(std::uint16_t keyA, std::uint16_t keyB) const {
    if (keyA == 0x7FFF || keyB == 0x7FFF) return kEntries;
    for (std::uint32_t i = 0; i < kEntries; ++i)
        if (m_entries[i].handle != nullptr && m_entries[i].keyA == keyA && m_entries[i].keyB == keyB) return i;
    return kEntries;
}

// Sets only the handle and the fresh mark. The caller has to fill in the remaining time, keys,
// stop mode and parameter; the countdown ends an entry whose time is not above 0.
void CVeskModuleEffectWeapon::PlayWeaponEvent(std::int32_t id, SEffectEntry* entry, const SWeaponEvent& event) {
    IActionEffects* effects = GetActionEffects();
    if (effects == nullptr || entry == nullptr || m_status == nullptr) return;
    const std::int32_t attach = m_status->GetAttachId();
    // An event is meant for one attachment, so a weapon plays it only when its own attach id, 0 to
    // 127, equals the event's target.
    if (attach < 0 || attach > 127 || attach != event.target) return;
    Effect::SActionEffectParam request;
    request.owner = GetOwnerIndex();
    request.word = entry->parameter;
    const CVeskModuleModelBase* model = EffectModel(this);
    if (effects->IsPooledEffect(id)) {
        // The pooled branch returns without storing a handle, so the entry stays free for another
        // event.
        request.placement = event.placement;
        const Matrix44* joint = model != nullptr ? model->GetJointMatrix(event.joint) : nullptr;
        if (joint != nullptr) Matrix44Product(&request.placement, &request.placement, joint);
        (void)effects->Play(id, request, -1);
        return;
    }
    request.placement = event.placement;
    if (model != nullptr && model->IsModelValid()) request.attachObject = model;
    Effect::EffectHandle* handle = effects->Play(id, request, request.attachObject != nullptr ? event.joint : -1);
    if (handle == nullptr) {
        entry->Free();
        return;
    }
    entry->handle = handle;
    entry->fresh = 1;
}

void CVeskModuleEffectWeapon::Term() {
    // Auras are stopped softly by handle here, before the base stops what is left of this owner,
    // including the effects behind the entries freed below.
    for (Effect::EffectHandle*& aura : m_auras) {
        if (Effect::IsHandleAlive(aura)) StopEffect(aura, false);
        aura = nullptr;
    }
    for (SEffectEntry& e : m_entries) e.Free();
    CVeskModuleEffectBase::Term();
}

// Compares what the wielder's army conditions ask for with the bits in m_flags and acts only on a
// change, so an aura is started once and stopped once.
void CVeskModuleEffectWeapon::UpdateAuras() {
    const auto* weapon = dynamic_cast<const CVeskModuleStatusWeaponCommon*>(m_status);
    const CAllWeaponFixData* weapons = CAllWeaponFixData::GetInstance();
    const CWeaponFixData* record = weapon != nullptr && weapon->m_weaponFixId >= 0 && weapon->m_weaponFixId < 200 &&
                                           weapons != nullptr
                                       ? weapons->GetById(weapon->m_weaponFixId)
                                       : nullptr;
    if (record == nullptr) return;
    // The aura kind is the record's byte 30; the wielder's unit decides whether it shows.
    const std::int32_t kind = record->weaponType;
    const CVeskDataBase* wielder = ResolveActorHandle(weapon->m_owner);
    const std::int32_t unit = wielder != nullptr ? wielder->GetStatusModule()->GetId() : -1;
    // 536 stands for no army slot. A weapon whose wielder cannot be resolved then has both auras
    // off, so one that was running is stopped and not left behind.
    const std::uint32_t slot = unit >= 0 && unit < 316 ? GetArmySlotOfUnit(unit) : 536;
    const bool hasUnit = slot < 536;
    struct SAura {
        std::int32_t kind;
        std::int32_t id;
        std::uint32_t bit;
        bool on;
    };
    // The position in this table is also the index into m_auras. The bits 15 and 28 share m_flags
    // with other marks and must stay distinct from them. The hasUnit test comes first, so the army
    // is not asked about slot 536.
    const SAura auras[2] = {
        {1, 845, 15, hasUnit && GetActionWorld().HasArmyCondition(slot, 21)},
        {2, 2617, 28,
         hasUnit && GetActionWorld().HasArmyCondition(slot, 44) && TestUnitArmyFlags(unit, std::uint64_t{1} << 57)},
    };
    for (std::uint32_t i = 0; i < 2; ++i) {
        const SAura& aura = auras[i];
        if (aura.kind != kind) continue;
        const std::uint32_t mask = 1u << aura.bit;
        if ((m_flags & mask) == 0 && aura.on) {
            const CVeskModulePositionBase* position = EffectPosition(this);
            m_auras[i] = PlayEffectOnJoint(aura.id, kEffectOrigin,
                                           position != nullptr ? position->m_rotation : kEffectNoRotation,
                                           EffectModel(this), 1, 1.0f, 0.0f, nullptr);
            // Set even if the play was refused, so a refused aura is not tried again until its
            // condition has gone off and come back.
            m_flags |= mask;
        } else if ((m_flags & mask) != 0 && !aura.on) {
            StopEffectById(aura.id, false);
            m_auras[i] = nullptr;
            m_flags &= ~mask;
        }
    }
}

void CVeskModuleEffectWeapon::Update() {
    // Leaving here skips the countdown too, so the remaining time of the entries stands still
    // while this state lasts.
    if (TestStateFlags((1u << 1) | actionflags::kStageWorldInactive)) return;
    UpdateAuras();
    const CVeskModuleActionBase* action = EffectAction(this);
    const float step = action != nullptr ? action->m_actionStep : GetFrameStepAsFloat();
    // No ended test is passed: a weapon's entries end when their time runs out or their handle
    // dies, not when the node changes.
    CountDownEffectEntries(this, m_entries, kEntries, step, nullptr);
}

void CVeskModuleEffectTrace::Update() {
    // Plays one time only. The bit is set whether or not the play succeeded, and the base Term
    // clears it for the next use.
    if ((m_flags & 0x100u) != 0) return;
    const CVeskModulePositionBase* position = EffectPosition(this);
    (void)PlayEffectOnJoint(1237, kEffectOrigin, position != nullptr ? position->m_rotation : kEffectNoRotation,
                            EffectModel(this), 1, 1.0f, 0.0f, nullptr);
    m_flags |= 0x100u;
}

// Clears the handles without stopping anything, so it must not be called while effects are
// running; Term is the one that stops them.
void CVeskModuleEffectSimple::Init() {
    for (Effect::EffectHandle*& h : m_handles) h = nullptr;
}

void CVeskModuleEffectSimple::Term() {
    for (Effect::EffectHandle*& h : m_handles) {
        if (h != nullptr) StopEffect(h, false);
        h = nullptr;
    }
}

// Asks the action for each of the four slots on every update and makes the slot follow the answer:
// a valid id is started and then moved, an invalid one stops it. With no action the id equals
// kEffectResourceCount, so all four are stopped.
void CVeskModuleEffectSimple::Update() {
    const CVeskModuleActionBase* action = EffectAction(this);
    for (std::uint32_t i = 0; i < 4; ++i) {
        Effect::EffectHandle*& handle = m_handles[i];
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        Vector4 rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        const CVeskModuleModelBase* model = nullptr;
        std::int32_t joint = 0;
        float scale = 1.0f;
        const std::int32_t id =
            action != nullptr ? action->GetSpecialId(i, &position, &rotation, &model, &joint, &scale) : kEffectResourceCount;
        if (id >= 0 && id < static_cast<std::int32_t>(kEffectResourceCount)) {
            // Only an empty slot starts an effect. If the action switches straight to another
            // valid id, the running effect is kept and moved; the new id plays only after the slot
            // has been stopped.
            if (handle == nullptr) handle = PlayEffectOnJoint(id, position, rotation, model, joint, scale, 0.0f, nullptr);
            if (handle != nullptr) MoveEffect(handle, position, rotation, nullptr);
        } else if (handle != nullptr) {
            StopEffect(handle, false);
            handle = nullptr;
        }
    }
}
