#pragma once
// The party's info displays at the lower left: the controlled member's large panel, a
// small one for each other member, and the 50-step swap when the player changes the
// controlled member. Gauges lag behind their values: a loss shows at once in the front
// bar and the trail follows after a hold; a gain grows in at five times the drain
// speed. The pinch states of the four party places ask for a spoken warning when a
// member's health worsens into danger or down.
#include "game/ui/hud/BattleCounters.h"
#include "game/ui/hud/FeaturedGauges.h"
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/LaggingGauge.h"
#include "game/ui/hud/SkillPalette.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CPartyCallout;

// Sorts up to 8 of the unit's conditions into the record's three icon lists (party mode:
// categories 0..6 all into the first; else 0..3, 4..5 and 6) and sets each list's
// shown index to its counter modulo its length (0 for one entry or a negative counter,
// -1 for an empty list), kept in the record.
void CollectStatusIcons(UnitStatusRecord& record, std::uint32_t unit, std::int32_t counter1, std::int32_t counter2,
                           std::int32_t counter3, bool partyMode);

// 0 when the display option's bit 0 is set, else 72.
float GetHudLowerOffset();

class CInfoDispBase {
public:
    virtual ~CInfoDispBase() = default;
    virtual void SetPosition(const float& x, const float& y) {
        position[0] = x;
        position[1] = y;
    }
    virtual void SetAlpha(std::uint32_t a) { alpha = a; }
    virtual void SetUnit(std::uint32_t u) { unit = u; }
    virtual std::uint32_t GetUnit() const { return unit; }
    virtual std::int32_t Reset();

    float position[2] = {0.0f, 0.0f};
    std::uint32_t alpha = 255;
    std::uint32_t unit = kHudNoUnit;
};

class CPlayerInfoDisp final : public CInfoDispBase {
public:
    std::int32_t Reset() override;
    void Update();
    void Draw();
    // While the display is visible and a point 0..31 is set: the point raised by 120,
    // projected through view 0, marked when it lands within x 320..1440, y 120..840.
    void DrawObjectiveMarker();

    LeaderPanelPrims prims{};
    std::int32_t burstCounter = 0;
    std::int32_t burstState = -1; // -1 not in burst, 0 in burst, 2 burst just began
    float hpRatio = 0.0f, mpRatio = 0.0f;
    float specialFraction = 0.0f;
    SLaggingGauge hp, mp;
    std::uint32_t lastUnit = kHudNoUnit;
    std::int32_t specialLevel = 0, specialMax = 0;
    std::int32_t attribute82Timer = -1;
    std::uint32_t frameCounter = 0;
    std::int32_t markerPoint = -1;
    std::int32_t markerCountdown = 0;
    std::uint32_t markerFrame = 0;
    std::uint8_t visible = 1;
    std::uint8_t switchHiding = 0;
    std::int32_t flashTimer = -1;
    std::int32_t iconCounters[3] = {-1, -1, -1};
    std::uint32_t secondCounter = 0;
    // The experience the gauge shows, counting up to the unit's (the target).
    std::int32_t shownExp = 0, targetExp = 0;
    // Queued after the panel: the experience gauge, the gauge-full flash, the counter.
    struct SExtraPrims {
        CPrimSprt expFrame, expBack, expFill;
        CPrimQuad flash;
        StockBadgePrims counter;
    } extra{};
    CPrimStretch3 markerStrip{};

private:
    void UpdateExperience();
    void DrawExtras(const SHudUnitValues& v, PrimVec2 origin);
};

// The share of the current level's span the shown experience has covered: 1 at level
// 99, past the next level's start, or over an empty span.
float ExperienceFraction(std::int32_t familyId, std::int32_t level, std::int32_t shownExp);

class CNpcInfoDisp final : public CInfoDispBase {
public:
    void Update();
    void Draw(const CPartyCallout* callout);

    MemberPanelPrims prims{};
    float hpRatio = 0.0f;
    SLaggingGauge hp;
    std::uint32_t lastUnit = kHudNoUnit;
    std::uint32_t displayIndex = 0;
    std::int32_t iconCounter = -1;
    std::uint32_t secondCounter = 0;
    std::uint8_t visible = 0;
};

// Where the two player displays and a party display stand at step t of a swap.
struct SSwitchPose {
    float y;
    std::int32_t alpha;
};
SSwitchPose OutgoingPlayerPose(std::int32_t t);
SSwitchPose IncomingPlayerPose(std::int32_t t);
struct SPartySwitchPose {
    float x, y;
    std::int32_t alpha; // -1: left as it is
    bool home;          // back on its own row with its own unit
};
SPartySwitchPose PartyDisplayPose(std::uint32_t index, std::int32_t t);
// The banner's top and height factor at step t.
struct SBannerPose {
    float y;
    float heightFactor;
};
SBannerPose SwitchBannerPose(std::int32_t t, float lowerOffset);

class CUnitInfoPanel {
public:
    static constexpr std::int32_t kSwitchSteps = 50;

    void Init();
    void Update();
    // The ally featured gauge shows only beside the small mini-map.
    void Draw(const CPartyCallout* callout, bool miniMapSmall);
    void StartPartySwitch();
    // The index-th other member after the controlled one, 536 when there are fewer.
    static std::uint32_t GetOtherPartyMember(std::uint32_t index);
    void SetObjectiveMarker(std::int32_t point);
    void UpdatePinchStates();

    CPlayerInfoDisp players[2];
    CPrimSprt switchBanner{};
    CNpcInfoDisp party[3];
    CAllyFeaturedGauge allyGauge;
    CEnemyFeaturedGauge enemyGauge;
    CSkillPalette palette;
    std::int32_t switchCountdown = 0;
    std::int32_t pinch[4] = {-1, -1, -1, -1}; // -1 unset, 0 fine, 1 caution, 2 danger, 3 down

private:
    void UpdatePartySwitch();
    void HomeParty();
};
