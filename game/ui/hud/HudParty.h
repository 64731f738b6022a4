#pragma once
// What the party panels, the money and chain counters and the party callout read of the
// battle world, and the sounds they ask for. The battle installs its answers; without
// them every panel stays blank and nothing is asked. The sound requests go to the
// sound managers unless an installer answers them itself.
#include <cstdint>

constexpr std::uint32_t kHudNoUnit = 536;
constexpr std::uint32_t kHudNoActor = 316;

// One unit's values as its panels show them.
struct SHudUnitValues {
    bool live = false;          // active with a state below 2
    std::int32_t familyId = -1; // a family member's id (unit key kind 0), else -1
    std::int32_t hp = 0, maxHp = 0, mp = 0;
    std::int32_t maxMp = 0; // the unit's maximum MP float, truncated
    std::int32_t level = 1;
    const char* name = nullptr;
    std::uint32_t actor = kHudNoActor;
    bool playerControlled = false, partyMember = false;
    bool calloutFlag = false;     // unit flag bit 39
    bool gaugeFullInBurst = false; // the gauge full in burst
    float burstRemaining = 0.0f;
    std::int32_t gaugeLevel = 0, gaugePoints = 0;
    std::int32_t gaugeThresholds[5] = {0, 0, 0, 0, 0}; // points at which levels 0..4 start
    bool actionAttribute82 = false; // the actor's node carries attribute 82
    std::int32_t monsterId = -1;    // the unit key's id for keys of kinds 1 and 2
    std::int32_t experience = 0;    // a family member's experience
};

// An entry of player 0's monster card list.
struct SHudCard {
    std::uint32_t kind = 0; // 2 and 3 carry extra values; 3 its charge
    std::uint8_t marked = 0;
    std::int32_t monsterId = -1; // below 200 for a card
    std::uint32_t width = 1;     // cells, at least 1
    std::uint32_t unit = kHudNoUnit;
    std::int32_t charge = 0;
};
// An entry of player 0's command list.
struct SHudCommand {
    std::uint32_t kind = 0; // 3 carries a charge
    std::int32_t value = 0;
    std::uint32_t id = 10; // 0..9 usable; above 9 the list ends
};

// One of the battle's 32 marked points as the objective marker reads it: its world
// position, its heading in degrees and its kind.
struct SHudMarkerPoint {
    float position[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t headingDegrees = 0;
    std::int32_t kind = 0;
};

class IHudParty {
public:
    virtual ~IHudParty() = default;
    // Player 0's unit (536 none) and the controlled party index 0..3.
    virtual std::uint32_t GetControlledUnit() const = 0;
    virtual std::uint32_t GetControlledPartyIndex() const = 0;
    // The unit in party slot 0..3 (536 none).
    virtual std::uint32_t GetPartyUnitSlot(std::uint32_t partySlot) const = 0;
    // False for a slot of 536 or more and for a unit without a record.
    virtual bool GetUnitValues(std::uint32_t unit, SHudUnitValues& out) const = 0;
    virtual std::int32_t GetMaxGaugeLevel() const { return 0; }
    // Up to 8 icon categories of the unit's active conditions (data id below 200, type
    // below 100), in the unit's order; answers how many.
    virtual std::uint32_t GetConditionIcons(std::uint32_t /*unit*/, std::uint8_t /*categories*/[8]) const {
        return 0;
    }
    // Player 0's record: false without one; its one-digit counter.
    virtual bool HasPlayerRecord() const { return false; }
    virtual std::uint32_t GetPlayerCounter() const { return 0; }
    // The saved gold and player 0's money of this battle.
    virtual std::int64_t GetSavedGold() const { return 0; }
    virtual std::int64_t GetBattleMoney() const { return 0; }
    // The hit-chain count of player 0's unit.
    virtual std::int32_t GetHitChainCount() const { return 0; }
    // The current game data's display option flags (bit 0: the monster cards shown).
    virtual std::uint32_t GetDisplayOptionFlags() const { return 0; }

    // The skill palette's questions about player 0's actor and unit. Skills come from
    // the unit's skill panel: an id below 250 when the panel entry is learned.
    virtual bool ActorHasAttribute(std::uint32_t /*actor*/, std::uint32_t /*attribute*/) const { return false; }
    virtual bool IsSkillInputActive(std::uint32_t /*actor*/) const { return false; }
    virtual bool IsPerformingSkill(std::uint32_t /*actor*/, std::int32_t /*skill*/) const { return false; }
    virtual std::int32_t GetPanelSkill(std::uint32_t /*unit*/, std::uint32_t /*slot*/, std::uint32_t /*level*/) const {
        return 250;
    }
    // The slot's kind in the unit's skill-system record (3: each level a skill of its own).
    virtual std::int32_t GetSkillSlotKind(std::uint32_t /*unit*/, std::uint32_t /*slot*/) const { return 0; }
    // Frames a slot's level takes to charge; 0 for none.
    virtual float GetSkillChargeFrames(std::uint32_t /*unit*/, std::uint32_t /*slot*/, std::uint32_t /*level*/) const {
        return 0.0f;
    }
    virtual std::int32_t GetSkillMpCost(std::int32_t /*skill*/) const { return 0; }
    // Bonus 31 of the unit: what every skill costs less.
    virtual std::int32_t GetMpCostReduction(std::uint32_t /*unit*/) const { return 0; }
    virtual bool HasCondition(std::uint32_t /*unit*/, std::uint32_t /*condition*/) const { return false; }

    // Player 0's card strips. Card input is blocked while the battle is in its blocking
    // state, a modal dialog or overlay of the HUD shows, or player 0 is in a special state.
    virtual bool IsCardInputBlocked() const { return false; }
    virtual std::uint32_t GetMonsterCardCount() const { return 0; }
    virtual bool GetMonsterCard(std::uint32_t /*index*/, SHudCard& /*out*/) const { return false; }
    virtual std::int32_t GetMonsterCardCursor() const { return 0; }
    virtual void SetMonsterCardCursor(std::int32_t /*index*/) {}
    virtual void SetMonsterCardMark(std::uint32_t /*index*/, bool /*marked*/) {}
    virtual bool CanTakeCardRequest(std::uint32_t /*index*/) const { return false; }
    virtual void RaiseCardRequest(std::uint32_t /*index*/) {}
    virtual std::int32_t GetAllyMonsterParam(std::uint32_t /*unit*/) const { return 0; }
    // The unit's AI group leader targets a live unit of another side.
    virtual bool IsCompanionEngaged(std::uint32_t /*unit*/) const { return false; }
    virtual std::uint32_t GetCommandCount() const { return 0; }
    virtual bool GetCommand(std::uint32_t /*index*/, SHudCommand& /*out*/) const { return false; }
    virtual std::int32_t GetCommandCursor() const { return -1; }
    virtual void SetCommandCursor(std::int32_t /*index*/) {}
    virtual bool CanTakeCommandRequest(std::uint32_t /*index*/) const { return false; }
    // Runs the unit's own command operation and raises the request.
    virtual void RaiseCommandRequest(std::uint32_t /*index*/) {}

    // The featured unit of player 0's side or of the side opposite (536 none): the first
    // the event scripts entered into that side's list.
    virtual std::uint32_t GetFeaturedUnit(bool /*opposite*/) const { return kHudNoUnit; }
    // The opposite side's proximity flag is set and none of the blocking flags.
    virtual bool IsNearOpposingFeaturedUnit() const { return false; }
    // The family name of the player side's featured unit ("" for none).
    virtual const char* GetFeaturedFamilyName() const { return ""; }

    // The battle's marked point 0..31; false above 31, without a battle, and for a point
    // the stage leaves out (x and z both 0).
    virtual bool GetMarkerPoint(std::uint32_t /*point*/, SHudMarkerPoint& /*out*/) const { return false; }

    virtual void RequestSituationVoice(std::uint32_t kind, std::int32_t familyId, std::uint32_t partner);
    virtual void PlayBattleSound(std::uint32_t id, std::uint32_t actor);
};
void SetHudParty(IHudParty* party);
IHudParty* GetHudParty();
