/*
 * Runs the two element kinds whose particles are themselves emitters: kind 8, with one emission
 * state per particle, and the other kind, 3, with an array of them. An update steps the group's
 * own particles, has the children drop those whose parent died, updates the children and then
 * emits from the live particles through the emitter records into emission sources. Parent and
 * child particles are tied by the parent's tracker, whose state word tells the children of its
 * death. Most other operations act on the group and are then repeated on its children. The last
 * part adds kind 8's path, a spline laid through child particles.
 */
#include "engine/effect/element/GroupElement.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/element/AttributeProgram.h"
#include "engine/effect/element/EffectPattern.h"
#include "engine/effect/element/EffectSpline.h"
#include "engine/effect/element/KindCommands.h"
#include "engine/effect/element/ParticleProxy.h"
#include "engine/effect/element/ElementShared.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EmissionSource.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleArea.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/effect/expr/ValueOperator.h"
#include "engine/math/MathScalar.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace gr = group;
namespace el = element;
using elementshared::ForEachLiveParticle;

void GroupUpdateParticleHookOnly(std::uint8_t* element, float dt);

namespace {

constexpr float kGroupFinishedAmount = 0.0011920929f;
constexpr float kGroupFadedAlpha = 0.0078125f;
// A shade above 1 (100 float steps), so rounding in the age sum cannot keep a particle alive for
// one step more.
const float kGroupLifeReachedFactor = std::bit_cast<float>(0x3F800064u);
constexpr std::uint16_t kGroupStateAlive = 4;
constexpr std::uint16_t kGroupMotionFrozenBit = 0x10;

std::uint8_t* GroupLinkOrNull(std::uint8_t* at) { return EffectI32(at) ? EffectLinkTarget(at) : nullptr; }

std::uint8_t* GroupListEntry(std::uint8_t* group, std::uint32_t countField, std::uint32_t listField, std::uint32_t i) {
    // The list field is a link to an array of 4-byte links, so two links are followed. An index
    // past the count or an empty list link gives null.
    if (i >= EffectU32(group + countField) || EffectI32(group + listField) == 0) return nullptr;
    return EffectLinkTarget(EffectLinkTarget(group + listField) + 4 * i);
}

template <typename Visit>
void ForEachGroupChild(std::uint8_t* group, Visit visit) {
    // The visitors use the child without a test, so a non-zero count has to come with a non-zero
    // list link.
    const std::uint32_t count = EffectU32(group + gr::kChildCount);
    for (std::uint32_t i = 0; i < count; ++i) visit(GroupChild(group, i), i);
}

template <typename Visit>
void ForEachGroupField(std::uint8_t* group, Visit visit) {
    const std::uint32_t count = EffectU32(group + gr::kFieldCount);
    for (std::uint32_t i = 0; i < count; ++i) visit(GroupField(group, i));
}

// Functions shared by both kinds branch on this; whatever is not 8 is handled with the layout of
// kind 3.
bool IsEmitterGroupKind(const std::uint8_t* element) { return ElementKind(element) == 8; }

// Where a kind keeps its particles' fixed fields.
std::uint32_t GroupTrackerPlace(const std::uint8_t* element) { return IsEmitterGroupKind(element) ? gr::kGroupTracker : gr::kCarrierTracker; }
std::uint32_t GroupWorldPlace(const std::uint8_t* element) { return IsEmitterGroupKind(element) ? gr::kGroupWorld : gr::kCarrierWorld; }
// In kind 8 the age is the last word of the clock record, right behind the life at byte 8, so the
// pattern code gets both through one pointer.
std::uint32_t GroupAgePlace(const std::uint8_t* element) { return IsEmitterGroupKind(element) ? gr::kGroupClock + 12 : gr::kCarrierAge; }

void SetGroupLinkState(const std::uint8_t* element, std::uint8_t* particle, std::uint16_t state) {
    // State 1 marks a living parent and 2 a dead one. Child particles look at this word through
    // their parent link in GroupKillOrphans.
    SetEffectU16(particle + GroupTrackerPlace(element) + 4, state);
}

std::uint8_t* GroupOperator(std::uint8_t* element, std::uint32_t k) {
    return EffectLinkTarget(EffectLinkTarget(element + gr::kOperatorLinks) + 4 * k);
}

void FreeGroupParticle(std::uint8_t* element, std::uint8_t* particle) {
    // Takes the block from the cursor, so it is right only while the pool walk, or a caller that
    // set the cursor, is at this very particle.
    FreeParticle(element, particle, elementshared::BlockCursor(element));
}

// The matrix handed to the tracker is a copy: particles keep no 16-byte alignment.
void TrackGroupParticle(std::uint8_t* element, std::uint8_t* particle, float dt) {
    Matrix44 world;
    std::memcpy(&world, particle + GroupWorldPlace(element), sizeof(world));
    // The tracker keeps the pointer only as a sign that it has a previous matrix.
    TrackMatrix(particle + GroupTrackerPlace(element), &world, dt);
}

// The emission state of the record's emitting particle.
std::uint8_t* RecordEmissionState(std::uint8_t* record, std::uint8_t* particle) {
    if (EffectU32(record + gr::kRecordFlags) & gr::kRecordFlagGroupLayout) return particle + gr::kGroupState;
    // A state is 12 bytes: the set amount, the current amount at 4, which operators may change,
    // and at 8 the fraction carried from step to step.
    return particle + gr::kCarrierStates + 12 * EffectU32(record + gr::kRecordStateIndex);
}

std::uint8_t* RecordParticle(std::uint8_t* record) { return ElementPointer<std::uint8_t>(record, gr::kRecordParticle); }
void SetRecordParticle(std::uint8_t* record, std::uint8_t* particle) { SetElementPointer(record, gr::kRecordParticle, particle); }
std::uint8_t* RecordOwner(std::uint8_t* record) { return EffectLinkTarget(record + gr::kRecordOwner); }
std::uint8_t* RecordShape(std::uint8_t* record) { return EffectLinkTarget(record + gr::kRecordShape); }
std::uint8_t* RecordTarget(std::uint8_t* record, std::uint32_t i) {
    return EffectLinkTarget(EffectLinkTarget(record + gr::kRecordTargets) + 4 * i);
}
std::uint8_t* EmittingTracker(std::uint8_t* record, std::uint8_t* particle) {
    return particle + ((EffectU32(record + gr::kRecordFlags) & gr::kRecordFlagGroupLayout) ? gr::kGroupTracker : gr::kCarrierTracker);
}

float GroupDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void GroupNormalise3(float* v) {
    const float l = std::sqrt(GroupDot3(v, v));
    // A vector of length 0 stays as it is, which avoids a division by zero.
    if (l > 0.0f) v[0] /= l, v[1] /= l, v[2] /= l;
}
// p (all four components) times a 4x4 row-major matrix.
void GroupRowTimes(float* out, const float* p, const float* m) {
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    std::memcpy(out, r, sizeof(r));
}

// Whether a value operator of the element writing into [from, to) of the particle
// still runs.
bool OperatorStillActive(std::uint8_t* element, std::uint8_t* particle, std::uint32_t from, std::uint32_t to) {
    const std::uint32_t count = EffectU32(element + gr::kOperatorCount);
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* op = GroupOperator(element, k);
        const std::int32_t destination = EffectI32(op + valueop::kDestination);
        // The destination is compared as a signed offset into the particle; the upper bound is
        // exclusive.
        if (destination >= static_cast<std::int32_t>(from) && destination < static_cast<std::int32_t>(to) &&
            IsOperatorActive(op, particle, particle))
            return true;
    }
    return false;
}

// A carrier is finished once nothing holds it and none of its emitters has anything
// left to emit.
bool IsFinishedCarrier(std::uint8_t* element, std::uint8_t* particle) {
    // The word 8 bytes into the tracker is a count that starts at 1 in SharedGroupReset, so a
    // value above 1 means something else still holds the particle.
    if (EffectU32(particle + GroupTrackerPlace(element) + 8) > 1) return false;
    if (IsEmitterGroupKind(element)) {
        // A low current amount is not enough: an operator still running on the state could raise
        // it again, hence the second test.
        if (EffectF32(particle + gr::kGroupState + 4) > kGroupFinishedAmount) return false;
        return !OperatorStillActive(element, particle, gr::kGroupState, gr::kGroupState + 12);
    }
    const std::uint32_t records = EffectU32(element + gr::kEmitterRecordCount);
    for (std::uint32_t i = 0; i < records; ++i)
        if (EffectF32(particle + gr::kCarrierStates + 12 * i + 4) > kGroupFinishedAmount) return false;
    // The state count is the template's, which the load check bounded by the particle.
    const std::uint32_t n = EffectU32(ElementTemplate(element) + gr::kCarrierStateCount);
    return !OperatorStillActive(element, particle, gr::kCarrierStates, gr::kCarrierStates + 12 * n);
}

// Only the chain kind, which follows its parent particle, keeps these fields; other
// kinds use those bytes for their own tails.
bool ChildTakesParent(const std::uint8_t* child) {
    // The child's first word has to reach past the 8-byte field, so that writing the pointer stays
    // within the size it declares.
    return ElementKind(child) == 9 && EffectU32(child) >= gr::kChildParentParticle + 8;
}

void SetChildrenParentParticle(std::uint8_t* element, std::uint8_t* particle) {
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) {
        if (ChildTakesParent(child)) SetElementPointer(child, gr::kChildParentParticle, particle);
    });
}

void EmitFromParticle(std::uint8_t* element, std::uint8_t* particle, float dt) {
    const bool group = IsEmitterGroupKind(element);
    // The parent particle is lent to the chain children just for the emission and taken back
    // afterwards, so they hold no pointer to it once this returns.
    if (group) SetChildrenParentParticle(element, particle);
    const std::uint32_t records = EffectU32(element + gr::kEmitterRecordCount);
    for (std::uint32_t i = 0; i < records; ++i) {
        std::uint8_t* record = GroupEmitterRecord(element, i);
        // A record serves the group's particles in turn and keeps just one pointer, so it has to
        // be set again before each call of EmitFromRecord.
        SetRecordParticle(record, particle);
        EmitFromRecord(record, dt);
    }
    if (group) SetChildrenParentParticle(element, nullptr);
}

// The update both group kinds share: finished carriers, the hook, the particle steps,
// orphans of the children, the children's own updates and then the emission.
void SharedGroupUpdate(std::uint8_t* element, float dt, bool advance) {
    const bool group = IsEmitterGroupKind(element);
    const std::uint8_t flags = element[gr::kFlags];
    if (flags & gr::kFlagFreeFinished) {
        // These particles are freed without marking the tracker or calling killOrphans;
        // IsFinishedCarrier has found a hold count of at most 1.
        ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock* block) {
            if (IsFinishedCarrier(element, particle)) FreeParticle(element, particle, block);
        });
    }
    // The variant without fields and children is needed here: the fields are advanced further
    // down, and the full one would advance them twice in one update.
    if (advance) GroupUpdateParticleHookOnly(element, dt);
    bool died = false;
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock* block) {
        // The step functions return nothing, so a drop in the block's live count is how the walk
        // learns that the particle was freed.
        const std::uint32_t liveBefore = block->live;
        if (ParticleLinks(particle)->state & kGroupStateAlive) {
            if (group) StepEmitterGroupParticle(element, particle, dt);
            else StepEmitterParticle(element, particle, dt);
        } else {
            FreeParticle(element, particle, block);
        }
        // A particle that went back to its block is dead to whatever follows it.
        if (block->live < liveBefore) {
            // Written into the bytes of the freed particle on purpose: the parent links of its
            // child particles still lead there, and the killOrphans pass after this walk reads the
            // word.
            SetGroupLinkState(element, particle, 2);
            died = true;
        }
    });
    // Runs before the children's update, so orphans are gone before their element is stepped. One
    // pass serves all deaths of the walk.
    if (died) ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t i) { ElementOps(child).killOrphans(child, i); });
    if (advance) ForEachGroupField(element, [dt](std::uint8_t* field) { UpdateForceFieldItem(field, dt); });
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) { UpdateElement(child, dt, advance); });
    // Emission comes last, so particles born here are not stepped by the children's update of this
    // same call. Those without state bit 1 do not emit.
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
        if (ParticleLinks(particle)->state & 1u) EmitFromParticle(element, particle, dt);
    });
}

void SharedGroupReset(std::uint8_t* element, std::uint32_t trackerAt) {
    // The template is laid out as a particle, and its tracker is given the starting form here: own
    // size, state 1, hold count 1 and identity matrices.
    std::uint8_t* t = ElementTemplate(element) + trackerAt;
    std::memset(t, 0, gr::kParticleTrackerBytes);
    SetEffectU32(t, gr::kParticleTrackerBytes);
    SetEffectU16(t + 4, 1);
    SetEffectU32(t + 8, 1);
    InitIdentityTracker(t);
    if (std::uint8_t* motion = GroupLinkOrNull(element + gr::kMotionLink)) {
        BindMotionObject(motion);
        // The dispatch depends on the element's callback, so it is chosen again after the motion
        // object has been bound.
        SetMotionDispatch(motion, ElementPointer<void>(element, el::kCallback) != nullptr);
    }
    if (std::uint8_t* hook = GroupLinkOrNull(element + gr::kHookLink)) InitParticleArea(hook, elementshared::OwningContainer(element));
    const std::uint32_t operators = EffectU32(element + gr::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) {
        std::uint8_t* op = GroupOperator(element, k);
        // An operator is begun first and then bound to this element, whose attribute layout it
        // works on.
        BeginValueOperator(op);
        BindOperator(op, element);
    }
    const std::uint32_t records = EffectU32(element + gr::kEmitterRecordCount);
    for (std::uint32_t i = 0; i < records; ++i) {
        std::uint8_t* record = GroupEmitterRecord(element, i);
        SetEffectU32(record + gr::kRecordFlags, EffectU32(record + gr::kRecordFlags) | gr::kRecordFlagReset);
        BindEmitterShapeOps(RecordShape(record));
    }
    const std::uint32_t sources = EffectU32(element + gr::kSourceCount);
    for (std::uint32_t i = 0; i < sources; ++i) InitEmissionSource(GroupSource(element, i));
    const bool group = IsEmitterGroupKind(element);
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) {
        // Done before the child's reset, so the chain child already knows its parent element when
        // its own reset runs. Children of kind 3 get no such pointer.
        if (group && ChildTakesParent(child)) SetElementPointer(child, gr::kChildParentElement, element);
        ResetElement(child);
    });
    ForEachGroupField(element, [](std::uint8_t* field) { InitForceFieldItem(field); });
}

enum class GroupList { Sources, Children, Fields };

void RouteToList(std::uint8_t* group, std::uint32_t word, void** argument, std::uint32_t countField, std::uint32_t listField,
                 GroupList list) {
    // The top byte picks the entry. Word 0x02009306 sends command 6 to child 2 and 0xFF009306
    // sends it to all children, so index 255 cannot be addressed singly.
    const std::uint32_t item = word >> 24;
    const std::uint32_t count = EffectU32(group + countField);
    const auto send = [&](std::uint32_t i) {
        std::uint8_t* target = GroupListEntry(group, countField, listField, i);
        // A fresh copy for each target: a handler that writes into its argument slot changes
        // neither the caller's pointer nor what the next target gets.
        void* copy = *argument;
        switch (list) {
        // The child receives the whole word. If its handler is SharedHandleCommand, class 0x93
        // changes just the template's colour, while 0x95 lets living particles follow.
        case GroupList::Children: ElementOps(target).handleCommand(target, word, &copy); break;
        case GroupList::Sources: HandleBurstCommand(target, word, &copy); break;
        case GroupList::Fields: ForceFieldItemCommand(target, word, &copy); break;
        }
    };
    if (item == 0xFFu) {
        for (std::uint32_t i = 0; i < count; ++i) send(i);
    } else if (item < count) {
        send(item); // an index past the list drops the command
    }
}

} // namespace

std::uint8_t* GroupEmitterRecord(std::uint8_t* group, std::uint32_t i) {
    return GroupListEntry(group, gr::kEmitterRecordCount, gr::kEmitterRecords, i);
}
std::uint8_t* GroupSource(std::uint8_t* group, std::uint32_t i) { return GroupListEntry(group, gr::kSourceCount, gr::kSources, i); }
std::uint8_t* GroupChild(std::uint8_t* group, std::uint32_t i) { return GroupListEntry(group, gr::kChildCount, gr::kChildren, i); }
std::uint8_t* GroupField(std::uint8_t* group, std::uint32_t i) { return GroupListEntry(group, gr::kFieldCount, gr::kFields, i); }

// Builds the spawn frame from the offset between position and shape centre, adds inherited
// velocity and hands the emission to the source. Returns what the source reports as made, which
// EmitFromRecord uses to notice full pools.
std::uint32_t EmitWithFrame(std::uint8_t* target, const float* sample, const float* position, std::uint8_t* record,
                            const float* m, float time) {
    (void)sample;
    const std::uint32_t mode = EffectU32(target + source::kFlags) & 0xFu;
    const std::uint8_t* shape = RecordShape(record);
    float d[4];
    for (int j = 0; j < 4; ++j) d[j] = position[j] - EffectF32(shape + shape::kTranslation + 4 * j);
    alignas(16) float f[16];
    OrientSpawnFrame(mode, d, m, f);
    std::uint8_t* particle = RecordParticle(record);
    std::uint8_t* tracker = EmittingTracker(record, particle);
    float v[4] = {0, 0, 0, 0};
    // Two conditions: the source must ask for inheritance, and flag value 2 of the element it
    // feeds must be clear. Otherwise the velocity handed over is zero.
    if (!(ElementFlags(GetSourceElement(target)) & 2u) && (EffectU32(target + source::kFlags) & source::kFlagInheritVelocity)) {
        float vm[16];
        std::memcpy(vm, tracker + tracker::kVelocity, sizeof(vm));
        // The tracker's velocity matrix turns a position into the velocity of that point, so a
        // rotating emitter gives points away from its axis more speed. The inherit factor then
        // scales x, y and z.
        GroupRowTimes(v, position, vm);
        const float k = EffectF32(target + source::kInheritFactor);
        v[0] *= k, v[1] *= k, v[2] *= k;
    }
    std::uint8_t* owner = RecordOwner(record);
    const std::int32_t speedAt = ElementAttributeOffset(owner, 41);
    // The factor is stored in the source, which several emitting particles can share, so it is
    // rewritten right before each emission. Without attribute 41 it is 1.
    SetEffectF32(target + source::kSpeed, speedAt < 0 ? 1.0f : EffectF32(particle + speedAt));
    return EmitFromSource(target, f, position, v, particle, tracker, time);
}

// Turns the state's amount into a whole number of particles and carries the fraction to the next
// step. The caller must have set the record's particle.
void EmitFromRecord(std::uint8_t* record, float dt) {
    std::uint8_t* particle = RecordParticle(record);
    std::uint8_t* state = RecordEmissionState(record, particle);
    const std::uint32_t flags = EffectU32(record + gr::kRecordFlags);
    std::uint8_t* shape = RecordShape(record);
    float a = EffectF32(state + 4);
    const std::uint32_t mode = flags & 7u;
    // Mode 1 reads the amount as a rate per second, mode 2 as a rate per second and unit of the
    // shape's measure; other modes use it as it stands in each step.
    if (mode == 1) a *= dt;
    else if (mode == 2) a *= dt * ShapeOps(shape).getMeasure(shape);
    if (flags & gr::kRecordFlagFade) a *= elementshared::OwningFadeFactor(RecordOwner(record));
    const float total = a + EffectF32(state + 8);
    // The amount comes from the data and from operators: one step emits a bounded
    // number, and a non-finite amount emits nothing and carries nothing.
    if (!std::isfinite(total)) {
        SetEffectF32(state + 8, 0.0f);
        return;
    }
    const float whole = std::trunc(total);
    // Stored before the early return, so slow rates add up. At 100 per second, a step of 0.02 and
    // 0.5 carried, the total is 2.5: two particles now and 0.5 kept.
    SetEffectF32(state + 8, total - whole);
    if (whole < 1.0f) return;
    // What exceeds the limit is dropped, not postponed, as the carry holds the fraction alone.
    const std::uint32_t n = whole >= static_cast<float>(source::kMaxEmissionCount)
                                ? source::kMaxEmissionCount
                                : static_cast<std::uint32_t>(FloatToInt32Clamped(whole));
    alignas(16) float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (flags & gr::kRecordFlagShapeAxes) {
        std::memcpy(m, shape + shape::kMatrix, 48);
        // The axes are brought to unit length so that the shape's scale does not enter the spawn
        // frame. Without the flag the axes stay those of the identity.
        for (int i = 0; i < 3; ++i) GroupNormalise3(m + 4 * i);
    }
    std::memcpy(m + 12, shape + shape::kTranslation, 16);
    const float t0 = (flags & gr::kRecordFlagAddStepTime) ? dt : 0.0f;
    const std::uint32_t targets = EffectU32(record + gr::kRecordTargetCount);
    const bool spread = (flags & gr::kRecordFlagSpread) && dt > 0.0f;
    // The time between two births. In the case of a = 2, a step of 0.02 and 0.5 carried, it is
    // 0.01, and the newest particle is 0.005 old.
    const float step = spread ? dt / a : 0.0f;
    const float carried = step * EffectF32(state + 8);
    float velocity[16];
    if (spread) std::memcpy(velocity, EmittingTracker(record, particle) + tracker::kVelocity, sizeof(velocity));
    // Counts down so the oldest birth comes first: with those numbers the ages are 0.015 and then
    // 0.005.
    for (std::uint32_t k = n; k-- > 0;) {
        alignas(16) float s[4];
        ShapeOps(shape).samplePoint(shape, s);
        const float o = spread ? carried + step * static_cast<float>(k) : 0.0f;
        bool any = false;
        for (std::uint32_t i = 0; i < targets; ++i) {
            std::uint8_t* target = RecordTarget(record, i);
            alignas(16) float p[4] = {s[0], s[1], s[2], s[3]};
            // Moves the sample back along the emitter's motion to about where it was at the birth
            // time, so a fast emitter leaves an even trail and not one clump per step. Targets
            // whose element has flag value 2 keep the sample unmoved.
            if (spread && !(ElementFlags(GetSourceElement(target)) & 2u)) {
                float moved[4];
                GroupRowTimes(moved, s, velocity);
                for (int j = 0; j < 4; ++j) p[j] = s[j] - o * moved[j];
            }
            const std::uint32_t made = EmitWithFrame(target, s, p, record, m, t0 + o);
            // A source with a rate below 1 may make nothing by chance, so its refusal does not
            // show that the pool is full and must not end the loop.
            any = any || made != 0 || GetSourceRate(target) < 1.0f;
        }
        // Every target refused a particle it was sure to make: their pools are full.
        if (!any) break;
    }
}

// Steps one particle of either kind: life, operators, fade, motion, tracking, pattern, area, age.
// It can free the particle at three points, after which the caller must use nothing but its state
// words.
void StepEmitterParticle(std::uint8_t* element, std::uint8_t* particle, float dt) {
    const std::uint8_t flags = element[gr::kFlags];
    const std::uint32_t agePlace = GroupAgePlace(element);
    const bool group = IsEmitterGroupKind(element);
    if (ParticleLinks(particle)->state & 1u) {
        const float age = EffectF32(particle + agePlace);
        if (flags & gr::kFlagLife) {
            // Kind 8 keeps its life in its clock record; kind 3, which has none, in its
            // life attribute (4), which the load check requires with the flag.
            const std::int32_t lifeAt = group ? static_cast<std::int32_t>(gr::kGroupClock + 8) : ElementAttributeOffset(element, 4);
            // Tested against the age at the end of this step. With life 1.0, age 0.99 and a step
            // of 0.01 the particle is freed now and not moved once more.
            if (lifeAt >= 0 && EffectF32(particle + lifeAt) <= (age + dt) * kGroupLifeReachedFactor) {
                FreeGroupParticle(element, particle);
                return;
            }
        }
        if (const std::uint32_t operators = EffectU32(element + gr::kOperatorCount)) {
            for (std::uint32_t k = 0; k < operators; ++k) ApplyOperator(GroupOperator(element, k), particle, particle, dt);
            // Fading is looked at only when the element has operators. An alpha byte below 2 and a
            // float below 1/128 mean nearly the same level.
            if (flags & gr::kFlagFade) {
                const std::int32_t alphaAt = ElementAttributeOffset(element, 39);
                const bool faded = group ? particle[gr::kGroupColour + 3] < 2
                                         : alphaAt >= 0 && EffectF32(particle + alphaAt) < kGroupFadedAlpha;
                if (faded) {
                    FreeGroupParticle(element, particle);
                    return;
                }
            }
        }
    } else {
        // Without state bit 1 the particle no longer ages, but motion, tracking and the area test
        // still run with a step of zero.
        dt = 0.0f;
    }
    if (std::uint8_t* motion = GroupLinkOrNull(element + gr::kMotionLink)) {
        // The frozen bit stops the motion alone; the proxy is still brought up to date.
        if (!(ParticleLinks(particle)->state & kGroupMotionFrozenBit)) ApplyMotionObject(motion, element, particle, dt);
        UpdateParticleProxy(element, particle);
    }
    // Has to follow the motion, since the tracker derives its velocity from the world matrix that
    // the motion has just written.
    TrackGroupParticle(element, particle, dt);
    if (group)
        if (const std::uint8_t* p = GroupLinkOrNull(element + gr::kPatternLink)) PatternOps(p).advancePattern(p, particle + gr::kGroupClock);
    if (std::uint8_t* hook = GroupLinkOrNull(element + gr::kHookLink)) {
        TestParticleArea(hook, element, particle);
        // The area may have freed the particle.
        if (ParticleLinks(particle)->state == 0) return;
    }
    // The age grows last, so operators, motion and pattern above see the age at the start of the
    // step, and GroupUpdateParticle can tell a newborn by an age of 0.
    SetEffectF32(particle + agePlace, EffectF32(particle + agePlace) + dt);
}

void StepEmitterGroupParticle(std::uint8_t* element, std::uint8_t* particle, float dt) { StepEmitterParticle(element, particle, dt); }

void HandleEmitterRecordCommand(std::uint8_t* record, std::uint8_t operation, void* argument) {
    // Operation 12 sets the emission mode and amount, 13 reads them back, through a pair of u32
    // mode and float amount.
    if (operation != 12 && operation != 13) return;
    const auto* a = static_cast<const S_EMISSION_MODE_ARGUMENT*>(argument);
    if (!a || !a->modeAndRate) return;
    std::uint8_t* owner = RecordOwner(record);
    const std::uint32_t flags = EffectU32(record + gr::kRecordFlags);
    // The state changed is the template's, so living particles keep their amounts. The mode sits
    // in the record and therefore changes for them as well.
    std::uint8_t* tpl = ElementTemplate(owner);
    std::uint8_t* state = (flags & gr::kRecordFlagGroupLayout) ? tpl + gr::kGroupState
                                                                : tpl + gr::kCarrierStates + 12 * EffectU32(record + gr::kRecordStateIndex);
    auto* pair = static_cast<std::uint8_t*>(a->modeAndRate);
    if (operation == 12) {
        SetEffectU32(record + gr::kRecordFlags, (flags & ~7u) | (EffectU32(pair) & 7u));
        // The value goes into both the set and the current amount, and the carry is cleared so no
        // old fraction counts towards the new rate.
        std::memcpy(state, pair + 4, 4);
        std::memcpy(state + 4, pair + 4, 4);
        SetEffectU32(state + 8, 0);
    } else {
        SetEffectU32(pair, flags & 7u);
        // Returns the set amount and not the current one, so the work of operators does not show
        // in the answer.
        std::memcpy(pair + 4, state, 4);
    }
}

void CollectPathPoints(std::uint8_t* element, std::uint8_t* path) {
    // The count field stays the capacity; the used count written at the end says how many slots
    // are filled, 0 when there are no live particles.
    const std::uint32_t capacity = EffectU32(path + spline::kCount);
    std::uint32_t written = 0;
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock*) {
        if (written == capacity) return; // the path keeps the first particles that fit
        const float point[4] = {EffectF32(particle + 128), EffectF32(particle + 132), EffectF32(particle + 136),
                                EffectF32(particle + 72)};
        SetSplinePoint(path, written++, point);
    });
    SetEffectU32(path + spline::kUsedCount, written);
}

void RouteSubCommand(std::uint8_t* group, std::uint32_t word, void** argument) {
    // The second byte names the list, the top byte the entry in it. A class not listed here is
    // dropped.
    switch ((word >> 8) & 0xFFu) {
    case 0x92: RouteToList(group, word, argument, gr::kSourceCount, gr::kSources, GroupList::Sources); break;
    case 0x93:
    case 0x95: RouteToList(group, word, argument, gr::kChildCount, gr::kChildren, GroupList::Children); break;
    case 0x94: RouteToList(group, word, argument, gr::kFieldCount, gr::kFields, GroupList::Fields); break;
    default: break;
    }
}

// Kind 3.

void GroupUpdateParticle(std::uint8_t* element, std::uint8_t* particle, float dt) {
    // An age of exactly 0 means no step has run yet. Tracking once with no time gives the tracker
    // a first matrix, so the step that follows measures real movement.
    if (EffectF32(particle + GroupAgePlace(element)) == 0.0f) TrackGroupParticle(element, particle, 0.0f);
    StepEmitterParticle(element, particle, dt);
    // A particle freed by the step has state 0, so this test also keeps it from emitting.
    if (ParticleLinks(particle)->state & 1u) EmitFromParticle(element, particle, dt);
}

void GroupHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    switch (word & 0xFFu) {
    case 7: {
        // Command 7 wraps another command: its u32 word comes first and its argument pointer 8
        // bytes in. The argument array itself must exist; a null entry in it is ignored.
        const auto* record = static_cast<const std::uint8_t*>(*argument);
        if (!record) return;
        const std::uint32_t inner = EffectU32(record);
        void* innerArgument;
        std::memcpy(&innerArgument, record + 8, sizeof(innerArgument));
        RouteSubCommand(element, inner, &innerArgument);
        break;
    }
    default: GroupCommandEnd(element, word, argument); break;
    }
}

void GroupReset(std::uint8_t* element) { SharedGroupReset(element, gr::kCarrierTracker); }

void GroupUpdate(std::uint8_t* element, float dt, bool advance) { SharedGroupUpdate(element, dt, advance); }

void GroupCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera) {
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) { ElementOps(child).cull(child, collector, camera); });
}

void GroupKillOrphans(std::uint8_t* element, std::uint32_t) {
    if (!(element[gr::kFlags] & gr::kFlagParentLinks) && ElementAttributeOffset(element, 27) < 0) return;
    const std::int32_t parentAt = ElementAttributeOffset(element, 27);
    if (parentAt < 0) return; // without parent links nothing can be orphaned
    bool freed = false;
    ForEachLiveParticle(element, [&](std::uint8_t* particle, SPoolBlock* block) {
        std::uint8_t* link = nullptr;
        std::memcpy(&link, particle + parentAt, sizeof(link));
        // The link leads to the parent's tracker, whose state word lies 4 bytes in. Particles
        // without a parent and those whose parent is still at 1 stay.
        if (!link || EffectU16(link + 4) < 2) return;
        // An orphan may be a parent itself, so it is marked dead before it is freed; the children
        // are told after the walk, and so on down the tree.
        SetGroupLinkState(element, particle, 2);
        FreeParticle(element, particle, block);
        freed = true;
    });
    if (freed) ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t i) { ElementOps(child).killOrphans(child, i); });
}

void GroupRefreshCallback(std::uint8_t* element) {
    // The counterpart of SharedRefreshCallback, needed because the group kinds keep their motion
    // link in a different tail field.
    std::uint8_t* motion = GroupLinkOrNull(element + gr::kMotionLink);
    if ((ElementFlags(element) & el::kFlagArmed) && motion)
        SetMotionDispatch(motion, ElementPointer<void>(element, el::kCallback) != nullptr);
}

void GroupDeselectParticle(std::uint8_t* element, std::uint8_t* particle) {
    // The dead mark is set just for the duration of the pass: killOrphans removes the particles
    // linked to this one, after which the particle itself counts as living again.
    SetGroupLinkState(element, particle, 2);
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t i) { ElementOps(child).killOrphans(child, i); });
    SetGroupLinkState(element, particle, 1);
    if (std::uint8_t* program = GroupLinkOrNull(element + el::kProgramLink)) FinishParticleAttributes(program, element, particle);
}

void GroupSelectParticle(std::uint8_t* element, std::uint8_t* particle) {
    ParticleLinks(particle)->state |= 1u;
    SetGroupLinkState(element, particle, 1);
}

std::uint8_t GroupIsAlive(std::uint8_t* element) {
    // Particles of an effect faded out almost completely no longer keep the group alive. The
    // children are asked regardless, so an empty group lives on through them.
    if (elementshared::OwningFadeFactor(element) >= kGroupFinishedAmount)
        for (SPoolBlock* block = ElementFirstBlock(element); block; block = block->next)
            if (block->live > 0) return 1;
    std::uint8_t alive = 0;
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) {
        if (!alive && (ElementOps(child).isAlive(child) & 1u)) alive = 1;
    });
    return alive;
}

std::uint8_t* GroupParticleHook(std::uint8_t* element) { return GroupLinkOrNull(element + gr::kHookLink); }
std::uint8_t* GroupProxyDesc(std::uint8_t* element) { return GroupLinkOrNull(element + gr::kProxyLink); }
std::uint32_t GroupProxyId(std::uint8_t* element) {
    const std::uint8_t* proxy = GroupProxyDesc(element);
    return proxy ? EffectU32(proxy + 4) : 0xFFFFFFFFu;
}

std::uint8_t GroupCreateResources(std::uint8_t* element, IMemoryAllocator* allocator) {
    // The group's own pools come first. The loop stops at the first child that fails and returns
    // its result; what was made before it stays until GroupReleaseResources.
    std::uint8_t ok = elementshared::CreatePools(element, allocator);
    auto* source = ElementPointer<void>(element, el::kMemorySource);
    const std::uint32_t count = EffectU32(element + gr::kChildCount);
    for (std::uint32_t i = 0; i < count && (ok & 1u); ++i) {
        std::uint8_t* child = GroupChild(element, i);
        // The child takes over the group's memory source before its own resources are created.
        SetElementPointer(child, el::kMemorySource, source);
        ok = ElementOps(child).createResources(child, allocator);
    }
    return ok;
}

void GroupReleaseResources(std::uint8_t* element) {
    elementshared::ReleasePools(element);
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) {
        // Proxies go while the child's pools still exist. The memory source is cleared last, so
        // the child keeps it throughout its release.
        ReleaseElementProxies(child);
        ElementOps(child).releaseResources(child);
        SetElementPointer<void>(child, el::kMemorySource, nullptr);
    });
}

void GroupUpdateParticleHookOnly(std::uint8_t* element, float dt) {
    if (std::uint8_t* hook = GroupLinkOrNull(element + gr::kHookLink))
        UpdateParticleArea(hook, elementshared::OwningContainer(element), dt);
}

void GroupUpdateParticleHook(std::uint8_t* element, float dt) {
    // Also reaches fields and children, unlike the variant that SharedGroupUpdate uses.
    GroupUpdateParticleHookOnly(element, dt);
    ForEachGroupField(element, [dt](std::uint8_t* field) { UpdateForceFieldItem(field, dt); });
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) { ElementOps(child).updateParticleHook(child, dt); });
}

void GroupSetMeshContainer(std::uint8_t* element, CEffectMeshContainer* meshes) {
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) { ElementOps(child).setMeshContainer(child, meshes); });
}

void GroupClearRuntime(std::uint8_t* element, std::uint32_t) {
    if (std::uint8_t* hook = GroupLinkOrNull(element + gr::kHookLink)) ClearParticleAreaRuntime(hook);
    if (std::uint8_t* motion = GroupLinkOrNull(element + gr::kMotionLink)) ClearMotionObjectRuntime(motion);
    const std::uint32_t operators = EffectU32(element + gr::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) ClearValueOperatorRuntime(GroupOperator(element, k));
    const std::uint32_t records = EffectU32(element + gr::kEmitterRecordCount);
    for (std::uint32_t i = 0; i < records; ++i) {
        std::uint8_t* record = GroupEmitterRecord(element, i);
        // Run-time pointers in the data are nulled and not followed, so this can run on bytes
        // whose pointers belong to another object.
        SetRecordParticle(record, nullptr);
        ClearEmitterShapeRuntime(RecordShape(record));
    }
    const std::uint32_t sources = EffectU32(element + gr::kSourceCount);
    for (std::uint32_t i = 0; i < sources; ++i) ClearEmissionSourceRuntime(GroupSource(element, i));
    ForEachGroupField(element, [](std::uint8_t* field) { ClearForceFieldRuntime(field); });
    elementshared::ClearHeaderRuntime(element);
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t i) {
        // The same test as when the pointers were set, so other kinds do not lose bytes of their
        // own tails.
        if (ChildTakesParent(child)) {
            SetElementPointer<void>(child, gr::kChildParentElement, nullptr);
            SetElementPointer<void>(child, gr::kChildParentParticle, nullptr);
        }
        ElementOps(child).clearRuntime(child, i);
    });
}

void GroupSetParticleManager(std::uint8_t* element, void* manager) {
    SetElementParticleManager(element, manager);
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) { ElementOps(child).setParticleManager(child, manager); });
}

std::uint8_t GroupHasParticleManager(std::uint8_t* element) {
    // The group itself counts only with both a manager and a proxy description; otherwise one
    // child that has a manager is enough.
    if (ElementPointer<void>(element, el::kParticleManager) && GroupProxyDesc(element)) return 1;
    std::uint8_t has = 0;
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) {
        if (!has && (ElementOps(child).hasParticleManager(child) & 1u)) has = 1;
    });
    return has;
}

void GroupSetProxyParamA(std::uint8_t* element, std::uint64_t value) {
    // Kept in the group's own header too, next to the particle manager at 416, before the children
    // get the value.
    SetEffectU64(element + 424, value);
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) { ElementOps(child).setProxyParamA(child, value); });
}

void GroupSetProxyParamB(std::uint8_t* element, std::uint64_t value) {
    SetEffectU64(element + 432, value);
    ForEachGroupChild(element, [&](std::uint8_t* child, std::uint32_t) { ElementOps(child).setProxyParamB(child, value); });
}

// Kind 8.

void EmitterGroupUpdateParticle(std::uint8_t* element, std::uint8_t* particle, float dt) { GroupUpdateParticle(element, particle, dt); }

void EmitterGroupHandleCommand(std::uint8_t* element, std::uint32_t word, void** argument) {
    // 16 and 17 carry its material, template colour and value B; the rest is kind 3's.
    if (!EmitterGroupDrawParameters(element, word, argument)) GroupHandleCommand(element, word, argument);
}

void EmitterGroupReset(std::uint8_t* element) { SharedGroupReset(element, gr::kGroupTracker); }

namespace {
std::uint8_t* PathSpline(std::uint8_t* element) {
    return ElementPointer<std::uint8_t>(ElementTemplate(element), gr::kTemplatePath);
}
} // namespace

void EmitterGroupUpdate(std::uint8_t* element, float dt, bool advance) {
    // Comes before the path work, so the points are read after the children have moved and
    // emission has added its particles.
    SharedGroupUpdate(element, dt, advance);
    std::uint8_t* path = PathSpline(element);
    if (!path || !(EffectU16(element + gr::kGroupFlags) & gr::kGroupFlagPath)) return;
    const std::uint32_t count = EffectU32(element + gr::kChildCount);
    for (std::uint32_t i = 0; i < count; ++i) CollectPathPoints(GroupChild(element, i), path);
    // BuildSpline requires two used points. With fewer, the coefficients of an earlier build stay
    // in the block while the used count already shows the smaller number.
    if (count > 0 && EffectU32(path + spline::kUsedCount) > 1) BuildSpline(path);
}

void EmitterGroupKillOrphans(std::uint8_t* element, std::uint32_t index) { GroupKillOrphans(element, index); }
void EmitterGroupDeselectParticle(std::uint8_t* element, std::uint8_t* particle) { GroupDeselectParticle(element, particle); }
void EmitterGroupSelectParticle(std::uint8_t* element, std::uint8_t* particle) { GroupSelectParticle(element, particle); }
std::uint8_t* EmitterGroupColorBytes(std::uint8_t*, std::uint8_t* particle) { return particle + gr::kGroupColour; }

// The path spline's block keeps the allocator that made it in front of the spline.
constexpr std::uint64_t kPathPrefix = 16;

std::uint8_t EmitterGroupCreateResources(std::uint8_t* element, IMemoryAllocator* allocator) {
    if (!(GroupCreateResources(element, allocator) & 1u)) return 0;
    // A path that already exists is kept, so calling this again does not allocate a second one
    // over it.
    if (!(EffectU16(element + gr::kGroupFlags) & gr::kGroupFlagPath) || PathSpline(element) || !allocator) return 1;
    const std::uint32_t capacity = EffectU16(element + gr::kPathCapacity);
    // A capacity of 10 takes 16 + 468 + 224 = 708 bytes. The capacity must be at least 1, as
    // SplineByteSize asserts.
    auto* block = static_cast<std::uint8_t*>(
        AllocEffectBlock(allocator, kPathPrefix + SplineByteSize(capacity)));
    // Without the memory the group has no path; its resources still count as made.
    if (!block) return 1;
    // Release gets no allocator passed in, so the one used is remembered in front of the spline.
    std::memcpy(block, &allocator, sizeof(allocator));
    InitSpline(block + kPathPrefix, capacity);
    SetElementPointer(ElementTemplate(element), gr::kTemplatePath, block + kPathPrefix);
    return 1;
}

void EmitterGroupReleaseResources(std::uint8_t* element) {
    GroupReleaseResources(element);
    if (std::uint8_t* path = PathSpline(element)) {
        // The stored pointer is the spline's, 16 bytes past the start of the allocation, and Free
        // needs the start.
        std::uint8_t* block = path - kPathPrefix;
        IMemoryAllocator* allocator;
        std::memcpy(&allocator, block, sizeof(allocator));
        allocator->Free(block);
        // Nulled so that a second release does nothing and a later creation makes a new path.
        SetElementPointer<std::uint8_t>(ElementTemplate(element), gr::kTemplatePath, nullptr);
    }
}

void EmitterGroupClearRuntime(std::uint8_t* element, std::uint32_t index) {
    GroupClearRuntime(element, index);
    // A clone copies the pointer of the original's path: it is the original's.
    SetElementPointer<std::uint8_t>(ElementTemplate(element), gr::kTemplatePath, nullptr);
}

} // namespace fzgl
