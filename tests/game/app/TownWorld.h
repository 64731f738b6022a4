#pragma once
// The story world with the three town tables, the town manager and recording town
// services: units live in a small table of their own, and every call the town makes
// of the battle, the scene, the display and the stage is recorded.
#include "StoryWorld.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/data/EventFixData.h"

#include <string>
#include <vector>

struct TownRecorder {
    struct Unit {
        std::int32_t family = -1;
        float position[3] = {};
        float yaw = 0.0f;
        std::uint32_t actor = kTownNoActor;
        std::int32_t node = -1;
        std::int32_t idleMotion = -1;
        std::uint32_t routeTarget = 0xFFFFFFFFu;
        float angle = 0.0f;
    };
    std::vector<Unit> units;
    std::uint32_t npcUnits[kTownNpcSlots];
    std::vector<std::string> calls; // in order, "name a b"
    std::vector<std::int32_t> gossipCharacters;
    std::int32_t paragraphState = -1;
    std::int32_t playLogId = -1;
    float fieldHeight = 0.0f;
    std::vector<std::int32_t> knownFamilies; // families with a unit type

    TownRecorder() { Clear(); }
    void Clear();
    // A unit of the family (or a non-family unit for -1); its slot.
    std::uint32_t AddUnit(std::int32_t family);
    void Call(const std::string& text) { calls.push_back(text); }
    bool Called(const std::string& text) const;

    static TownRecorder& Get();
    static const STownServices& Services();
};

class TownWorld : public StoryWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows in table order; the rule index is rebuilt after each.
    void Trigger(std::int16_t slot, std::int16_t lowest, std::int16_t limit, std::int16_t conditionSet, std::int16_t actionSet);
    void Condition(std::int16_t set, std::int16_t kind, std::int16_t a = 0, std::int16_t b = 0);
    void Action(std::int16_t set, std::int16_t kind, std::int16_t p0 = 0, std::int16_t p1 = 0, std::int16_t p2 = 0,
                std::int16_t p3 = 0, std::int16_t p4 = 0, std::int16_t p5 = 0);
    void SetSlotLabel(std::uint32_t slot, std::uint16_t label, std::int8_t line = 0);
    CTownManager& Town() { return *CTownManager::GetInstance(); }
    TownRecorder& Rec() { return TownRecorder::Get(); }

    std::int16_t m_nextTrigger = 0, m_nextCondition = 0, m_nextAction = 0;
};
