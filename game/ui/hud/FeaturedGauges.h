#pragma once
// The featured units' gauges: the player side's (a guest the party protects) at the
// right with a spoken-style warning when its health falls into caution or danger, and
// the opposing side's at the top left while the player is near it.
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/LaggingGauge.h"
#include "game/ui/hud/StatusPanels.h"

#include <cstdint>

class CAllyFeaturedGauge {
public:
    static constexpr float kWarningSeconds = 8.8f;

    void Reset();
    // deltaSeconds: the frame's delta time.
    void Update(float deltaSeconds);
    void Draw(bool miniMapSmall);
    void ClearCautionTimer() { cautionLeft = 0.0f; }

    GuestPanelPrims panel{};
    GuestCalloutPrims warning{};
    float hpRatio = 0.0f;
    SLaggingGauge hp;
    float previousRatio = 0.0f;
    float cautionLeft = 0.0f, dangerLeft = 0.0f;
    std::uint8_t visible = 0;
    std::int32_t warningFrames = 0;
    std::int32_t coolDown = 0;
    std::uint32_t unit = kHudNoUnit;
};

class CEnemyFeaturedGauge {
public:
    void Reset();
    void Update();
    void Draw();

    TargetPanelPrims panel{};
    float hpRatio = 0.0f;
    SLaggingGauge hp;
    std::uint32_t shownUnit = kHudNoUnit;
};
