#pragma once
// The behaviour every stage gimmick shares: one object per placed group that names a
// gimmick type, made by the gimmick manager in zero-filled memory of its heap, started
// with the stage, stepped every battle step, told of the hits and touches queued on its
// group's objects and asked for states by scripts. The kinds derive from it and override
// the operations they need; what they do not override answers as below.
#include "engine/math/MathTypes.h"
#include "game/action/core/StageBlows.h"

#include <cstdint>

struct SStageObjectGroup;
struct SStageObject;

// An actor's current attack as a gimmick weighs it: the record the action layer reads
// off the attack object that struck (a battle's blow at a bound unit fills one too).
using SGimmickAttack = SActorAttackInfo;

class CGimmickBasic {
public:
    static constexpr std::uint32_t kDropRecordBytes = 33;
    // The object type record's durability class byte.
    static constexpr std::uint32_t kDefinitionDurabilityClass = 59;
    static constexpr std::uint32_t kDefinitionHitCondition = 61;

    CGimmickBasic() = default;
    CGimmickBasic(const CGimmickBasic&) = delete;
    CGimmickBasic& operator=(const CGimmickBasic&) = delete;
    // The memory is the manager's: a kind never frees itself, its destructor only returns
    // the shared members to their constructed values.
    virtual ~CGimmickBasic();

    // Keeps the group, durability from its definition's class, no state, the hit vector up.
    virtual void InitFromData(SStageObjectGroup* data);
    virtual void Start() {}
    // Forgets the group and every shared member; answers 0.
    virtual std::int32_t Clear();
    // One to four words of the kind's state into the state image's record.
    virtual bool SaveState(std::uint8_t* /*record*/) { return false; }
    virtual bool LoadState(const std::uint8_t* /*record*/) { return false; }
    virtual void Update(float /*step*/) {}
    virtual void OnHit(std::int32_t /*object*/, std::int32_t /*actor*/) {}
    virtual bool CanBeAttacked(std::int32_t /*object*/, std::int32_t /*collider*/, std::int32_t /*kind*/) const {
        return false;
    }
    virtual void OnTouch(std::int32_t /*object*/, std::int32_t /*actor*/, const Vector4* /*touch*/ = nullptr) {}
    virtual bool DealsDamage(std::int32_t /*object*/, std::int32_t /*collider*/, std::int32_t /*kind*/) const {
        return false;
    }
    // Only ships answer where a point standing on them went since the last step.
    virtual bool GetStandPoint(Vector4* /*moved*/, Vector4* /*turned*/, const Vector4& /*point*/,
                               const Vector4& /*velocity*/, std::int32_t /*model*/) {
        return false;
    }
    virtual bool SetState(std::int32_t s) {
        state = s;
        return true;
    }
    // Script-level requests; a kind maps them onto its own states, the base knows none.
    virtual bool IsInState(std::int32_t /*request*/) const { return false; }
    virtual bool RequestState(std::int32_t /*request*/) { return false; }

    // Durability of a definition's class byte: 1, 20, 50, 200; anything else 1.
    static float DurabilityOfClass(std::int32_t durabilityClass);

    // One hit: refused (false) unless the attack carries the attribute bit the group's hit
    // condition asks (and, for types 10 and 40, flag bit 0); then the push vector (its
    // direction, straight up for none, times the damage scaled into the parameter
    // table's range) into `out` and `hitVector`, the damage to the units linked to the id
    // or else to the durability, a shake of view 0 at the group and the struck object's
    // hit sound. Without an attack record the actor's own attack is asked for.
    bool TryHit(Vector4* out, std::int32_t actor, const SGimmickAttack* attack, const SStageObject* struck);
    // Whether the eye of an enabled view is closer than `distance` to the centre of the
    // object (of any shown object for -1); false for a hidden or missing object.
    bool IsViewerWithin(float distance, std::int32_t object) const;
    // The heading of the group's forward axis (0 without a group or a level axis).
    float GetYaw() const;
    // The attack bit a hit condition asks for: 0 none, -1 for a condition that refuses all.
    static std::int32_t HitConditionBit(std::int32_t condition);

    SStageObjectGroup* group = nullptr;
    float timer = 0.0f;
    float hp = 0.0f;
    float previousHp = 0.0f;
    float maxHp = 0.0f;
    std::int32_t type = -1;
    std::int32_t slotIndex = -1;
    std::int32_t state = -1;
    std::int32_t id = -1;
    std::int32_t linkGroup = -1;
    std::int32_t linkIndex = 0;
    Vector4 hitVector{0.0f, 0.0f, 0.0f, 1.0f};
    // The placement's index into its kind's list (-1 none); the manager files by it.
    std::int32_t listIndex = -1;

    // What the part and tower requests of the battle's rules leave on a breakable and a
    // tower: the live part (0..2; 3 removed), one bit a shown part (the stage objects show
    // and hide the group's objects by it), the drop record; a tower's level asked for and
    // reached and its move duration. The kinds take these over with their own states.
    std::int32_t activePart = 0;
    std::uint32_t shownParts = 1;
    std::uint8_t dropRecord[kDropRecordBytes] = {};
    std::int32_t towerRequest = -1;
    std::int32_t towerLevel = -1;
    float towerMoveDuration = 0.0f;
    bool IsTower() const { return type == 58 || type == 59; }
    // A breakable of `parts` parts copies the drop record (when given) and shows the part
    // (state 0), or for a part past its last is removed (state 3) and shows nothing new.
    void SetPartState(std::int32_t part, const std::uint8_t* dropSource, std::int32_t parts);

protected:
    void ResetShared();
};

// The battle units attached to a gimmick id take a hit's damage as dealt by the attacker
// army; whether any did. A hit's sound for a material kind at a position.
bool DamageGroupArmies(std::int32_t groupId, std::uint32_t attackerArmy, std::int32_t damage);
// Whether the gimmick's definition admits the actor: its affected-side byte 1 admits every
// actor, 2 and 3 the actors whose army is on side 0 or 1 (an actor without an active army
// is on neither), any other value nobody; false for an actor outside 0..315.
bool MatchesGimmickSide(std::int32_t actorIndex, const CGimmickBasic& gimmick);
void PlayGimmickHitFeedback(const Vector4& position, std::uint32_t kind, std::uint32_t armyIndex);
