/*
 * Plays a stage's numbered effects, sounds and lights from a fixed set of records. A request fills
 * a free record in state -2; the update starts it, after which the state counts elapsed sixtieths,
 * and a stop request sets it to -1 for the update to clear. The number's table entry decides
 * whether the record owns an effect instance, fires pooled instances once or at intervals, or
 * plays just a sound. Records with their own instance on a stage model are linked farthest first,
 * so that instances can be given up under pressure, and the nearest evicted record is restarted
 * when there is plenty of room.
 */
#include "game/effect/StageEffectManager.h"

#include "engine/math/MathMatrix.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

#include <cfloat>
#include <cmath>

namespace Effect {

namespace {

constexpr std::int32_t kLastEffectId = kEffectIdCount - 1;
// Byte 2 of a stage effect entry is an offset from 256, so real sounds run from 256 to 510; this
// value means the number has no sound.
constexpr std::uint32_t kNoSoundOffset = 255;
// Both preset bytes of a light entry may go up to and including this value; a larger one in either
// byte means the number has no light.
constexpr std::uint8_t kNoLightPreset = 16;
// Measured from the nearest camera: beyond it a pooled number does not fire at all.
constexpr float kFiringDistance = 8000.0f;
constexpr float kFullRateDistance = 2500.0f;
// Game time counts sixtieths: a pooled interval is counted in the same sixtieths as the
// record's elapsed time, so it fires as often in real time at any frame step.
constexpr std::int32_t kSixtiethsPerSecond = 60;
// A table offset of 30 gives this sound (256 + 30). On this one stage it plays at a quarter of the
// volume.
constexpr std::int32_t kLoweredSound = 286, kLoweredSoundStage = 15;
// The first starts of a scene are named in the log; the rest only counted.
constexpr std::uint32_t kLoggedStarts = 16;

Matrix44 EulerPlacement(const Vector4& rotation, const Vector4& position) {
    const float angles[3] = {rotation.x, rotation.y, rotation.z};
    Matrix44 m;
    Matrix44FromEuler(&m, angles);
    m.m[3][0] = position.x, m.m[3][1] = position.y, m.m[3][2] = position.z, m.m[3][3] = 1.0f;
    return m;
}

Vector4 Translation(const Matrix44& m) { return Vector4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

// The effect ids the players' distance switches on and off, and their distances.
float SwitchDistance(std::int32_t id) {
    // A positive result is the players' distance limit; -1 means the id is not switched by
    // distance, which UpdateRecords tests with limit > 0.
    if (id == 2445) return 1500.0f;
    if (id == 2562 || id == 2566) return 2000.0f;
    return -1.0f;
}

} // namespace

// Handles are not numbered here; ResetRecords does that.
CStageEffectManager::CStageEffectManager() {
    for (SStageEffectRecord& r : m_records) r = SStageEffectRecord{};
}

// The one check of system and range for the lookups below: a non-null entry also proves that
// m_system is set, which GetEffectId relies on.
const std::uint8_t* CStageEffectManager::Entry(std::int32_t number) const {
    if (m_system == nullptr || number < 0 || number > 511) return nullptr;
    return m_system->GetTables().GetStageEffectEntry(static_cast<std::uint32_t>(number));
}

std::int32_t CStageEffectManager::GetEffectId(std::int32_t number) const {
    if (Entry(number) == nullptr) return -1;
    return m_system->GetTables().GetStageEffectId(static_cast<std::uint32_t>(number));
}

std::int32_t CStageEffectManager::GetSoundId(std::int32_t number) const {
    const std::uint8_t* e = Entry(number);
    return e != nullptr && e[2] != kNoSoundOffset ? 256 + e[2] : -1;
}

// Without an action manager no number counts as pooled, and an effect then gets an instance of its
// own.
bool CStageEffectManager::IsPooledNumber(std::int32_t number) const {
    const std::int32_t id = GetEffectId(number);
    if (id < 0 || id > kLastEffectId) return false;
    const CActionEffectManager* actions = m_system->GetActionManager();
    return actions != nullptr && actions->IsPooledEffect(id);
}

// Attribute bit 1 separates pooled numbers that fire again at intervals from those that fire once
// and free their record.
bool CStageEffectManager::IsRepeatingNumber(std::int32_t number) const {
    return IsPooledNumber(number) && (m_system->GetTables().GetAttributes(GetEffectId(number)) & 2u) != 0;
}

bool CStageEffectManager::HasLightEntry(std::int32_t number) const {
    const std::uint8_t* l = m_system != nullptr && number >= 0 && number <= 511
                                ? m_system->GetTables().GetStageLightEntry(static_cast<std::uint32_t>(number))
                                : nullptr;
    return l != nullptr && l[0] <= kNoLightPreset && l[1] <= kNoLightPreset;
}

SStageEffectRecord* CStageEffectManager::FindFreeRecord() {
    for (SStageEffectRecord& r : m_records)
        if (!r.InUse()) return &r;
    return nullptr;
}

// Free records keep a number too, so the in-use test is what stops an old handle from matching
// one.
SStageEffectRecord* CStageEffectManager::FindRecordByHandle(std::int32_t handle) {
    for (SStageEffectRecord& r : m_records)
        if (r.InUse() && static_cast<std::int32_t>(r.handle) == handle) return &r;
    return nullptr;
}

std::uint32_t CStageEffectManager::CountInUse() const {
    std::uint32_t n = 0;
    for (const SStageEffectRecord& r : m_records) n += r.InUse() ? 1u : 0u;
    return n;
}

CNormalEffectObject* CStageEffectManager::InstanceOf(const EffectHandle* handle) const {
    return m_system != nullptr && IsHandleAlive(handle) ? m_system->InstanceOf(handle) : nullptr;
}

// Gives back the sound and the light, and clears both so that a second call does nothing. It must
// run before the record is cleared, because the ids are kept only there. The effect instance is
// not touched.
void CStageEffectManager::ReleaseHeld(SStageEffectRecord& r) {
    IStageEffectWorld& world = World();
    if (r.sound != 0 && world.IsSoundPlaying(r.sound)) world.StopSound(r.sound);
    if (r.light != SStageEffectRecord::kNoLight) world.ReleaseLight(r.light);
    r.sound = 0;
    r.light = SStageEffectRecord::kNoLight;
}

bool CStageEffectManager::ResetRecords() {
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        SStageEffectRecord& r = m_records[i];
        if (r.InUse()) ReleaseHeld(r);
        r = SStageEffectRecord{};
        // The handle is the record's index, and Request refuses a record whose handle is out of
        // range.
        r.handle = i;
    }
    // The eviction list runs through the records' own next links, which have just been wiped.
    m_evictionHead = nullptr;
    return true;
}

void CStageEffectManager::Reset() {
    m_loggedStarts = 0;
    m_startsThisFrame = 0;
    m_hold = 0;
    (void)ResetRecords();
    // The peak is of the records in use since the last take: none is left in use now, so
    // the next scene's line does not carry this one's.
    m_counts.inUsePeak = 0;
}

// Returns the record's handle for a later RequestStop, or -1. A -1 does not always mean that
// nothing was taken up: a one-shot pooled number still fires, and a sound-only record still lives
// until its first update.
std::int32_t CStageEffectManager::Request(std::uint32_t number, const Vector4& position, const Vector4& rotation,
                                          std::int32_t stageModel) {
    if (!World().IsBattleFrame() || number > 511) return -1;
    SStageEffectRecord* r = FindFreeRecord();
    if (r == nullptr || r->handle >= kRecords) return -1;
    r->number = static_cast<std::int32_t>(number);
    r->position = position;
    r->rotation = rotation;
    // Nothing is played here; the record waits in this state until an update starts it.
    r->state = -2;
    r->stageModel = stageModel;
    ++m_counts.requested;
    const std::uint32_t inUse = CountInUse();
    if (inUse > m_counts.inUsePeak) m_counts.inUsePeak = inUse;
    const std::int32_t id = GetEffectId(r->number);
    const bool hasEffect = id >= 0 && id <= kLastEffectId;
    // A one-shot pooled number fires once and frees itself: nothing to stop by handle.
    if (hasEffect && IsPooledNumber(r->number) && !IsRepeatingNumber(r->number)) return -1;
    if (!hasEffect) {
        // Neither an effect nor a sound: nothing would ever end the record.
        if (GetSoundId(r->number) < 0) {
            r->Reset();
            return -1;
        }
        // A sound-only record whose sound cannot play ends at its first update.
        if (!World().IsSoundLoaded()) return -1;
    }
    // Being an index, the same handle is given out again once the record has been freed and taken
    // by a later request.
    return static_cast<std::int32_t>(r->handle);
}

bool CStageEffectManager::RequestStop(std::uint32_t handle) {
    if (!World().IsBattleFrame() || handle >= kRecords) return false;
    SStageEffectRecord* r = FindRecordByHandle(static_cast<std::int32_t>(handle));
    if (r == nullptr) return false;
    // Only marks the record; the next update does the stopping. A record still waiting to start is
    // overwritten as well and so is stopped without having played.
    r->state = -1;
    return true;
}

// The result tells whether the matrix came from the stage model. The output is filled in both
// cases.
bool CStageEffectManager::WorldMatrix(const SStageEffectRecord& r, Matrix44* out) const {
    Matrix44 model;
    if (r.stageModel == -1 || !World().GetStageModelMatrix(r.stageModel, &model)) {
        // Not attached, or its model is gone: where it was asked for.
        *out = EulerPlacement(r.rotation, r.position);
        return false;
    }
    // The translation is left out here because the position goes through the model separately.
    const Matrix44 local = EulerPlacement(r.rotation, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    // The rotation taken into the model's frame; the position through the model.
    Matrix44Multiply(out, &model, &local);
    Vector4 p = r.position;
    // With w at 1 the model's translation counts: a model moved 100 along x without rotation takes
    // a position of x 5 to 105.
    p.w = 1.0f;
    Vector4 t;
    Vector4Transform(&t, &model, &p);
    out->m[3][0] = t.x, out->m[3][1] = t.y, out->m[3][2] = t.z, out->m[3][3] = 1.0f;
    return true;
}

Vector4 CStageEffectManager::WorldPosition(const SStageEffectRecord& r) const {
    Matrix44 w;
    (void)WorldMatrix(r, &w);
    return Translation(w);
}

void CStageEffectManager::AddLightAt(SStageEffectRecord& r, const Vector4& position) {
    if (!HasLightEntry(r.number)) return;
    const std::uint8_t* l = m_system->GetTables().GetStageLightEntry(static_cast<std::uint32_t>(r.number));
    // One light a record: a second would lose the first.
    if (r.light != SStageEffectRecord::kNoLight) World().ReleaseLight(r.light);
    // The third byte is read as signed, so 255 becomes -1.
    r.light = World().AddLight(position, l[0], l[1], static_cast<std::int8_t>(l[2]));
}

void CStageEffectManager::PlaySound(SStageEffectRecord& r, std::int32_t id, const Vector4& position) {
    IStageEffectWorld& world = World();
    const float volume = id == kLoweredSound && world.GetStageNumber() == kLoweredSoundStage ? 0.25f : 1.0f;
    r.sound = world.PlaySound(id, position, volume);
}

// Gives back the handle cell, not the instance, so that the record can notice when the instance
// has gone. Flags 0 mean no snapping to the ground.
EffectHandle* CStageEffectManager::PlayAt(std::int32_t id, const Matrix44& matrix) {
    if (m_system == nullptr) return nullptr;
    CNormalEffectObject* instance = m_system->CreateInstance(id);
    if (instance == nullptr) return nullptr;
    instance->Play(matrix, 1.0f, 0);
    return instance->GetHandlePointer();
}

// The record lets go of the instance at once and no longer moves it while it comes to its end.
void CStageEffectManager::SoftStop(SStageEffectRecord& r) {
    if (IsHandleAlive(r.instance) && m_system != nullptr) m_system->StopInstance(*r.instance, true);
    r.instance = nullptr;
}

// False leaves the record in state -2, to be tried again at a later update. The hold and the
// per-frame limit delay every kind of record, but only those that get an instance of their own
// count towards the limit.
bool CStageEffectManager::StartRecord(SStageEffectRecord& r) {
    if (m_hold != 0 || m_startsThisFrame >= kStartsPerFrame) return false;
    const Vector4 p = WorldPosition(r);
    const std::int32_t id = GetEffectId(r.number);
    if (id >= 0 && id <= kLastEffectId && !IsPooledNumber(r.number)) {
        // An eviction state of -1 means the first start. A record restarted after eviction kept
        // its light, so none is added for it.
        if (r.evictionState == -1) AddLightAt(r, p);
        if (r.evictionState == 1) ++m_counts.restarted;
        else ++m_counts.started;
        if (r.evictionState == -1 && m_loggedStarts < kLoggedStarts) {
            ++m_loggedStarts;
            LogPrintf(GetLog(), "Stage Effects : record %u started: number %d, effect %d, stage model %d\n", r.handle,
                      r.number, id, r.stageModel);
        }
        // Placed as requested, without the stage model; UpdateRecords moves an attached record to
        // its model later in the same update.
        r.instance = PlayAt(id, EulerPlacement(r.rotation, r.position));
        r.evictionState = 0;
        ++m_startsThisFrame;
    }
    const std::int32_t sound = GetSoundId(r.number);
    if (sound >= 0) PlaySound(r, sound, p);
    r.state = 0;
    return true;
}

bool CStageEffectManager::StopRecord(SStageEffectRecord& r) {
    if (IsHandleAlive(r.instance) && r.evictionState == 0) SoftStop(r);
    ReleaseHeld(r);
    r.Reset();
    ++m_counts.stopped;
    return true;
}

// Keeps the list sorted by falling camera distance: 700 goes between 900 and 500. A record at an
// equal distance goes behind those already there. cameraDistance must be set before the call.
void CStageEffectManager::InsertFarthestFirst(SStageEffectRecord& r) {
    SStageEffectRecord** at = &m_evictionHead;
    while (*at != nullptr && !((*at)->cameraDistance < r.cameraDistance)) at = &(*at)->next;
    r.next = *at;
    *at = &r;
}

void CStageEffectManager::ChooseRateMode(CNormalEffectObject* instance, float radius, const Vector4& position,
                                         float cameraDistance, std::uint32_t views) const {
    if (instance == nullptr) return;
    // Frozen only when no view sees it.
    bool seen = views == 0;
    for (std::uint32_t v = 0; v < views; ++v) seen |= !World().IsOutsideView(v, position, radius);
    // Mode 1 when no view sees it, 0 within the full-rate distance and 3 beyond it. With no views
    // at all the effect counts as seen.
    instance->SetRateMode(!seen ? 1 : cameraDistance < kFullRateDistance ? 0 : 3);
}

void CStageEffectManager::FirePooled(std::int32_t number, const Vector4& position, const Vector4& rotation,
                                     std::int32_t elapsed, bool withRotation) {
    const std::int32_t id = GetEffectId(number);
    const std::uint8_t* e = Entry(number);
    if (id < 0 || id > kLastEffectId || e == nullptr || m_system == nullptr) return;
    // Byte 3 is in seconds: 2 gives 120 sixtieths. The test below passes in the one update where
    // elapsed has just reached a multiple: with a step of 2, 120 fires (remainder 0) and 122 does
    // not (remainder 2).
    const std::int32_t interval = kSixtiethsPerSecond * e[3];
    // One byte holds both chance and count: 30 means a 30 percent chance of one, 100 means one for
    // certain, and 250 means two for certain.
    const std::int32_t chance = e[4] < 100 ? e[4] : 100;
    const std::int32_t count = e[4] / 100 > 1 ? e[4] / 100 : 1;
    if (World().DistanceToNearestCamera(position) > kFiringDistance) return;
    // An interval of 0 fires at every update.
    if (interval != 0 && elapsed % interval >= static_cast<std::int32_t>(GetFrameStep())) return;
    // Rolled after the distance and interval tests, so the chance applies once per interval and
    // not at every update.
    if (!RandomChance(chance)) return;
    Matrix44 m;
    Matrix44Identity(&m);
    if (withRotation) {
        (void)Matrix44PreRotateY(&m, &m, rotation.y);
        (void)Matrix44PreRotateZ(&m, &m, rotation.z);
        (void)Matrix44PreRotateX(&m, &m, rotation.x);
    }
    m.m[3][0] = position.x, m.m[3][1] = position.y, m.m[3][2] = position.z;
    CNormalEffectObject* instance = m_system->TakePooledInstance(id);
    // With no pooled instance to be had, this firing is skipped and not counted.
    if (instance == nullptr) return;
    instance->PlayTowards(m, nullptr, count, 0);
    ++m_counts.fired;
}

void CStageEffectManager::Update(bool low, bool plenty) {
    if (!World().IsBattleFrame()) return;
    // The records' instances and firings draw from a sequence of their own: what the
    // stage shows must not move what the battle draws from the shared one.
    const CRandomSequenceScope scope(&m_randomState);
    m_updating = true;
    m_startsThisFrame = 0;
    // While the system is low, no record is started; running ones go on and stops are still
    // carried out.
    m_hold = low ? 1 : 0;
    for (SStageEffectRecord& r : m_records) {
        if (!r.InUse()) continue;
        // Starts and stops come before the walk in UpdateRecords, so a record started here is
        // placed and fired in the same update.
        if (r.state == -2) (void)StartRecord(r);
        if (r.state == -1) (void)StopRecord(r);
    }
    UpdateRecords(plenty);
    m_updating = false;
}

void CStageEffectManager::UpdateRecords(bool plenty) {
    IStageEffectWorld& world = World();
    m_evictionHead = nullptr;
    SStageEffectRecord* nearest = nullptr;
    float nearestDistance = FLT_MAX;
    const std::uint32_t views = world.CountViews();
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    for (SStageEffectRecord& r : m_records) {
        if (!r.InUse()) continue;
        const std::int32_t id = GetEffectId(r.number);
        const bool hasEffect = id >= 0 && id <= kLastEffectId;
        // The handle cell now belongs to an instance of another id, so the record has lost its
        // own. It is freed without stopping that instance.
        if (IsHandleAlive(r.instance) && (!hasEffect || r.instance->id != id)) {
            ReleaseHeld(r);
            r.Reset();
            continue;
        }
        r.next = nullptr;
        if (r.state == -2) {
            if (!StartRecord(r)) continue;
        } else if (r.state == -1) {
            (void)StopRecord(r);
            continue;
        }
        const bool pooled = IsPooledNumber(r.number);
        if (pooled) {
            // State 0 is the first update after the start. Elapsed time 0 passes the interval test
            // whatever the interval, so the first firing depends only on distance and chance.
            if (r.state == 0) {
                AddLightAt(r, r.position);
                FirePooled(r.number, r.position, r.rotation, 0, true);
            } else if (IsRepeatingNumber(r.number)) {
                FirePooled(r.number, r.position, r.rotation, r.state, true);
            }
        } else {
            // Evicted records (1) are measured as well, because the nearest of them is the one to
            // bring back.
            if (r.stageModel != -1 && (r.evictionState == 0 || r.evictionState == 1)) {
                Matrix44 w;
                (void)WorldMatrix(r, &w);
                const Vector4 t = Translation(w);
                r.cameraDistance = world.DistanceToNearestCamera(t);
                if (IsHandleAlive(r.instance)) {
                    if (CNormalEffectObject* instance = InstanceOf(r.instance)) {
                        instance->SetMatrix(w);
                        ChooseRateMode(instance, GetStageEffectRadius(r.number), t, r.cameraDistance, views);
                    }
                    if (r.light != SStageEffectRecord::kNoLight && HasLightEntry(r.number)) world.MoveLight(r.light, t);
                }
                // A record that holds an instance becomes a candidate for eviction; an evicted one
                // competes to be restarted.
                if (r.evictionState == 0) InsertFarthestFirst(r);
                else if (r.cameraDistance < nearestDistance) {
                    nearest = &r;
                    nearestDistance = r.cameraDistance;
                }
            }
            const float limit = SwitchDistance(id);
            if (limit > 0.0f) {
                const float d = world.DistanceToNearestPlayer(r.position);
                // Beyond the limit the instance is let go but the record stays in use, so the
                // effect is played anew when a player comes back within range.
                if (d > limit || world.AreDistanceEffectsSuppressed()) SoftStop(r);
                else if (!IsHandleAlive(r.instance)) r.instance = PlayAt(id, EulerPlacement(r.rotation, r.position));
                // Skips the sound and the time count below for ids switched by distance.
                continue;
            }
        }
        const std::int32_t sound = GetSoundId(r.number);
        if (sound >= 0) {
            // An effect's sound is started again each time it ends, for as long as the record
            // lives.
            const bool ended = r.sound == 0 || !world.IsSoundPlaying(r.sound);
            if (hasEffect) {
                if (ended && world.IsSoundLoaded()) PlaySound(r, sound, WorldPosition(r));
            } else if (ended) {
                // A sound-only record ends with its sound.
                ReleaseHeld(r);
                r.Reset();
                continue;
            }
        }
        r.state += step;
        // A one-shot pooled number has had its single firing by now, whether or not the chance let
        // it through, so its record is free again.
        if (pooled && !IsRepeatingNumber(r.number)) {
            ReleaseHeld(r);
            r.Reset();
        }
    }
    // The next update finds the record waiting and starts it again; its eviction state of 1 makes
    // that count as a restart. One record at most comes back per update.
    if (plenty && nearest != nullptr) nearest->state = -2;
}

// Builds the list afresh with current distances, from the same kind of records UpdateRecords
// links: in use, not pooled, on a stage model and holding an instance that has not been evicted.
void CStageEffectManager::BuildEvictionList() {
    m_evictionHead = nullptr;
    for (SStageEffectRecord& r : m_records) {
        if (!r.InUse() || IsPooledNumber(r.number) || r.stageModel == -1 || r.instance == nullptr || r.evictionState != 0)
            continue;
        r.next = nullptr;
        r.cameraDistance = World().DistanceToNearestCamera(WorldPosition(r));
        InsertFarthestFirst(r);
    }
}

// Hands the farthest record's instance to the caller, who then has to deal with it. The record
// stays in use without an instance, keeps its light and can be restarted later. Null means an
// empty list or a head whose instance is gone.
EffectHandle* CStageEffectManager::PopEvictionCandidate() {
    SStageEffectRecord* head = m_evictionHead;
    if (head == nullptr || !IsHandleAlive(head->instance)) return nullptr;
    head->evictionState = 1;
    m_evictionHead = head->next;
    head->next = nullptr;
    EffectHandle* handle = head->instance;
    head->instance = nullptr;
    ++m_counts.evicted;
    return handle;
}

void CStageEffectManager::ForgetInstance(const EffectHandle* cell) {
    // The cell stays in the system's table and the id's next instance takes it: a record
    // that kept it would move, stop or evict that instance as its own, and one that
    // ended stays in the eviction list with a dead head, so nothing is evicted.
    for (SStageEffectRecord& r : m_records)
        if (r.instance == cell) r.instance = nullptr;
}

SStageEffectCounts CStageEffectManager::TakeCounts() {
    const SStageEffectCounts counts = m_counts;
    m_counts = SStageEffectCounts{};
    // Records still in use carry over: with 12 in use now, the next peak cannot be below 12.
    m_counts.inUsePeak = CountInUse();
    return counts;
}

} // namespace Effect
