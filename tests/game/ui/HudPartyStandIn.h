/*
 * Answers the HUD panels' party queries from public fields that a test sets directly, and writes
 * the panels' requests into vectors that the test reads back. The getters compute almost nothing:
 * they look a unit up in members or an index in a small array, and fall back to a fixed value when
 * there is no such entry. AddMember is the short way to a usable party, since it keeps members,
 * partySlots and controlled in step; a test that fills those fields by hand must do the same.
 * Cursor and mark setters change the same fields the getters read, so a panel sees its own change
 * on the next query.
 */
#pragma once
// A party for the HUD's party panels: members by unit slot with their values, the four
// party places and what the panels asked to hear.
#include "game/ui/hud/HudParty.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

struct HudPartyMember : SHudUnitValues {
    // Condition categories in the order GetConditionIcons hands them out.
    std::vector<std::uint8_t> conditions;
};

class HudPartyStandIn final : public IHudParty {
public:
    // One recorded RequestSituationVoice call; the field order matches the braces used there.
    struct Voice {
        std::uint32_t kind;
        std::int32_t familyId;
        std::uint32_t partner;
    };

    // Fills the next free party place.
    void AddMember(std::uint32_t unit, std::int32_t familyId) {
        // The map entry is made on first use. Adding a unit again resets the values below, keeps
        // its conditions and takes a further free place.
        HudPartyMember& m = members[unit];
        m.live = true;
        m.familyId = familyId;
        m.hp = m.maxHp = 100;
        m.mp = m.maxMp = 50;
        m.level = 10;
        m.name = "Member";
        // Differs from the unit number on purpose of telling them apart: unit 2 has actor 102, so
        // a panel that passes the wrong one is noticed.
        m.actor = unit + 100;
        m.partyMember = true;
        // With all four places taken the loop changes nothing: a fifth member has values but no
        // party place.
        for (std::uint32_t& slot : partySlots) {
            if (slot != kHudNoUnit) continue;
            slot = unit;
            break;
        }
        // The first member added becomes the controlled unit. controlledIndex is not touched; its
        // initial 0 fits a party filled from empty.
        if (controlled == kHudNoUnit) controlled = unit;
    }

    std::uint32_t GetControlledUnit() const override { return controlled; }
    std::uint32_t GetControlledPartyIndex() const override { return controlledIndex; }
    std::uint32_t GetPartyUnitSlot(std::uint32_t slot) const override { return slot < 4 ? partySlots[slot] : kHudNoUnit; }
    bool GetUnitValues(std::uint32_t unit, SHudUnitValues& out) const override {
        const auto it = members.find(unit);
        if (it == members.end()) return false;
        // Copies only the SHudUnitValues part; the conditions stay behind and are reached through
        // GetConditionIcons. For an unknown unit out is left as it was.
        out = it->second;
        return true;
    }
    std::uint32_t GetConditionIcons(std::uint32_t unit, std::uint8_t categories[8]) const override {
        const auto it = members.find(unit);
        if (it == members.end()) return 0;
        // At most eight categories are written, so ten conditions yield the first eight and a
        // result of 8. Array entries from n on are not cleared.
        std::uint32_t n = 0;
        for (std::uint8_t c : it->second.conditions)
            if (n < 8) categories[n++] = c;
        return n;
    }
    bool HasPlayerRecord() const override { return hasPlayer; }
    std::int64_t GetSavedGold() const override { return savedGold; }
    std::int64_t GetBattleMoney() const override { return battleMoney; }
    std::int32_t GetHitChainCount() const override { return chain; }
    void RequestSituationVoice(std::uint32_t kind, std::int32_t familyId, std::uint32_t partner) override {
        voices.push_back({kind, familyId, partner});
    }
    void PlayBattleSound(std::uint32_t id, std::uint32_t actor) override { sounds.emplace_back(id, actor); }

    // The actor is ignored: one attribute set answers for every actor.
    bool ActorHasAttribute(std::uint32_t, std::uint32_t attribute) const override { return attributes.count(attribute) != 0; }
    bool IsSkillInputActive(std::uint32_t) const override { return skillInputActive; }
    bool IsPerformingSkill(std::uint32_t, std::int32_t skill) const override { return skill == performing; }
    std::int32_t GetPanelSkill(std::uint32_t, std::uint32_t slot, std::uint32_t level) const override {
        // Outside the four slots and three levels the answer is 250, the same as an entry the test
        // has not filled.
        return slot < 4 && level < 3 ? panel[slot][level] : 250;
    }
    std::int32_t GetSkillSlotKind(std::uint32_t, std::uint32_t slot) const override { return slot < 4 ? slotKinds[slot] : 0; }
    float GetSkillChargeFrames(std::uint32_t, std::uint32_t, std::uint32_t) const override { return chargeFrames; }
    std::int32_t GetSkillMpCost(std::int32_t skill) const override {
        const auto it = costs.find(skill);
        // A skill without an entry costs 0 MP.
        return it == costs.end() ? 0 : it->second;
    }

    std::uint32_t GetDisplayOptionFlags() const override { return options; }
    std::uint32_t GetMonsterCardCount() const override { return static_cast<std::uint32_t>(cards.size()); }
    bool GetMonsterCard(std::uint32_t i, SHudCard& out) const override {
        if (i >= cards.size()) return false;
        out = cards[i];
        return true;
    }
    std::int32_t GetMonsterCardCursor() const override { return cardCursor; }
    void SetMonsterCardCursor(std::int32_t i) override { cardCursor = i; }
    void SetMonsterCardMark(std::uint32_t i, bool marked) override {
        // Marks the stored card itself, so the next GetMonsterCard returns it marked. An index
        // past the end is ignored.
        if (i < cards.size()) cards[i].marked = marked;
    }
    bool CanTakeCardRequest(std::uint32_t) const override { return true; }
    void RaiseCardRequest(std::uint32_t i) override { cardRequests.push_back(i); }
    std::uint32_t GetCommandCount() const override { return static_cast<std::uint32_t>(commands.size()); }
    bool GetCommand(std::uint32_t i, SHudCommand& out) const override {
        if (i >= commands.size()) return false;
        out = commands[i];
        return true;
    }
    std::int32_t GetCommandCursor() const override { return commandCursor; }
    // Stored without a range check against commands; -1 is the starting value.
    void SetCommandCursor(std::int32_t i) override { commandCursor = i; }
    bool CanTakeCommandRequest(std::uint32_t) const override { return true; }
    void RaiseCommandRequest(std::uint32_t i) override { commandRequests.push_back(i); }

    bool GetMarkerPoint(std::uint32_t point, SHudMarkerPoint& out) const override {
        const auto it = markerPoints.find(point);
        if (it == markerPoints.end()) return false;
        out = it->second;
        return true;
    }
    std::map<std::uint32_t, SHudMarkerPoint> markerPoints;

    std::uint32_t GetFeaturedUnit(bool opposite) const override { return opposite ? featuredEnemy : featuredAlly; }
    bool IsNearOpposingFeaturedUnit() const override { return nearEnemy; }

    std::uint32_t featuredAlly = kHudNoUnit, featuredEnemy = kHudNoUnit;
    bool nearEnemy = false;
    std::uint32_t options = 0;
    std::vector<SHudCard> cards;
    std::int32_t cardCursor = 0;
    std::vector<std::uint32_t> cardRequests;
    std::vector<SHudCommand> commands;
    std::int32_t commandCursor = -1;
    std::vector<std::uint32_t> commandRequests;
    std::map<std::uint32_t, HudPartyMember> members;
    // AddMember recognises a free place by kHudNoUnit, so a place cleared by hand must get that
    // value and not 0.
    std::uint32_t partySlots[4] = {kHudNoUnit, kHudNoUnit, kHudNoUnit, kHudNoUnit};
    std::uint32_t controlled = kHudNoUnit;
    std::uint32_t controlledIndex = 0;
    bool hasPlayer = true;
    std::int64_t savedGold = 0, battleMoney = 0;
    std::int32_t chain = 0;
    std::set<std::uint32_t> attributes;
    bool skillInputActive = false;
    std::int32_t performing = -1;
    std::int32_t panel[4][3] = {{250, 250, 250}, {250, 250, 250}, {250, 250, 250}, {250, 250, 250}};
    std::int32_t slotKinds[4] = {0, 0, 0, 0};
    float chargeFrames = 10.0f;
    std::map<std::int32_t, std::int32_t> costs;
    std::vector<Voice> voices;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sounds;
};
