#pragma once
// What the camp field draws over itself in its free-walk mode: the bobbing marker over
// whatever the leader would speak to, up to 64 balloons over characters who have
// something new (a shop notice, or a story conversation that outranks it), and the
// faces of the party at the lower left.
#include "game/ui/UiNone.h"
#include "game/ui/hud/MenuCards.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

struct CampKeeperTable;

// A unit's head as the camp marks it: its actor's point when it has one, else where
// the unit stands; 180 units up either way. False for no unit.
bool GetUnitHeadPosition(float out[4], std::uint32_t unitSlot);

// The four sprites the layer cuts from the common sheet's first texture, in this order:
// the marker over a unit, the marker over a point, the shop balloon, the story balloon
// (for the generator's check and tests).
constexpr std::uint32_t kCampMarkerSprites = 4;
const SpriteDef* CampMarkerSpriteTable();

class CCampMarkerLayer {
public:
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;
    static constexpr std::uint32_t kNotices = 64;
    static constexpr std::uint32_t kOnceRules = 5;
    static constexpr std::uint8_t kShopNotice = 0;
    static constexpr std::uint8_t kStoryNotice = 1;
    // Units in these states take no balloon: hidden, leaving, held by a script.
    static constexpr std::uint64_t kBalloonBlockMask = 0xC062;

    CCampMarkerLayer() { Reset(); }

    void SetTarget(std::uint32_t unit, const float point[4]);
    void ClearTarget();
    void Reset();
    void Update();
    void DrawTarget();
    void DrawNotices();
    void RefreshNotices(const CampKeeperTable& keepers);

    void AddNotice(std::int32_t character, std::uint8_t kind);
    void RemoveNotice(std::int32_t character, bool force);
    bool HasNotice(std::int32_t character) const { return FindNotice(character) >= 0; }
    // The kind of the character's entry; -1 without one.
    std::int32_t GetNoticeKind(std::int32_t character) const;
    void SetRuleDone(std::int32_t rule, bool on);
    bool IsRuleDone(std::int32_t rule) const;
    void ClearRulesDone() { m_rulesDone = 0; }

    bool IsShown() const { return m_shown != 0; }
    std::uint32_t GetTargetUnit() const { return m_targetUnit; }
    const float* GetTargetPoint() const { return m_targetPoint; }
    std::uint32_t GetBobTimer() const { return m_bobTimer; }

private:
    std::int32_t FindNotice(std::int32_t character) const;
    // A shop notice while the feature waits for its first visit, else the shop notice
    // goes (a story notice stays).
    void ApplyFeatureRule(const CampKeeperTable& keepers, std::uint32_t keeper, bool wanted);

    CPrimSprt m_targetMarker;
    CPrimSprt m_balloons[kNotices];
    std::uint32_t m_targetUnit = kNoUnit;
    float m_targetPoint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t m_shown = 0;
    std::uint32_t m_bobTimer = 0;
    // -1 free: compared unsigned, so anything above 99 reads as free.
    std::int32_t m_noticeCharacters[kNotices];
    std::uint8_t m_noticeKinds[kNotices];
    std::uint32_t m_rulesDone = 0;
};

class CCampPartyPanel {
public:
    static constexpr std::uint32_t kMembers = 3;

    CCampPartyPanel() { Reset(); }
    void Reset();
    void Update();
    void Draw();

    std::int32_t GetLeaderId() const { return m_leaderId; }
    std::int32_t GetMemberId(std::uint32_t row) const { return row < kMembers ? m_members[row].characterId : -1; }

private:
    struct SMemberPanel {
        SmallCharacterCardPrims panel;
        std::int32_t row;
        std::int32_t characterId;
    };
    LargeCharacterCardPrims m_leaderPanel;
    std::int32_t m_leaderId = -1;
    SMemberPanel m_members[kMembers];
};
