#pragma once
// The HUD's display for the player side's arms units (siege weapons the player can
// operate, each with a reload gauge and a number of charges). While none is operated it
// puts a ring of its reload state over each of the first 16 on the side's list; while
// one is operated the screen shows the operating view: the frame, the charge dial, an
// arrow toward the enemy commander when that one is off screen, and the reticle with
// the reload ring.
#include "game/ui/UiNone.h"
#include "game/ui/hud/ArmsHud.h"

#include <cstdint>

// What the display reads of the battle's units; the battle installs its answers.
class IHudArmsUnits {
public:
    virtual ~IHudArmsUnits() = default;
    struct SArmsState {
        bool armsKind = false;          // its damage calculation reports kind 4
        std::int32_t typeId = -1;       // its unit type's id
        std::int32_t recordId = -1;     // its type's arms record id (-1: none)
        std::int32_t recordPercent = 0; // the record's reload share, percent
        std::int32_t charges = 0;
        bool hasGauge = false;          // a charge gauge
        float gaugeCurrent = 0.0f, gaugeTotal = 0.0f;
        bool usableCharge = false;      // a charge it can fire now
        std::uint32_t fieldState = 0;
    };
    struct SCommander {
        bool present = false, held = false, character = false;
        float position[3] = {};
        std::uint32_t typeKind = 0;     // its unit-type key's kind
        std::int32_t monsterId = -1;
    };
    // False when the slot holds no present unit.
    virtual bool GetArmsState(std::uint32_t slot, SArmsState& out) const = 0;
    // Player 0's side's unit list, in its order.
    virtual std::uint32_t GetSideUnitCount() const = 0;
    virtual std::uint32_t GetSideUnit(std::uint32_t index) const = 0;
    // Present with its arms flag set.
    virtual bool IsArmsUnit(std::uint32_t slot) const = 0;
    // The actor's first anchor; false unless present, displayable and with an actor.
    virtual bool GetFirstAnchor(std::uint32_t slot, float out[3]) const = 0;
    // The battle world's opposing commander; false when there is none.
    virtual bool GetCommander(SCommander& out) const = 0;
    virtual bool GetPlayerAimPosition(float out[3]) const = 0;
};
void SetHudArmsUnits(IHudArmsUnits* units);
IHudArmsUnits* GetHudArmsUnits();

class CArmsOperateDisplay {
public:
    static constexpr std::uint32_t kRings = 16;
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;

    // The operating view, queued as one draw-list entry.
    struct SOperatingView {
        CPrimStretch9 frame;
        ArmsChargeDialPrims dial;
        ArmsTargetArrowPrims arrow;
        ArmsReticlePrims reticle;
    };

    CArmsOperateDisplay() { Reset(); }
    void Reset();
    void Show(std::uint32_t unit);
    void Hide() { shown = 0; }
    void Update();
    void DrawScreen();
    void DrawWorld();

    // What the operating view last showed of the commander arrow (for the tests and
    // the trace): the monster id passed, -1 for none, and the side flag.
    std::int32_t arrowMonster = -1;
    bool arrowToLeft = false;

    SOperatingView view;
    std::uint32_t usableTime = 0;
    std::uint32_t shownTime = 0;
    std::uint32_t unit = kNoUnit;
    float reloadRatio = -1.0f;
    std::uint8_t notUsable = 0;
    std::uint8_t shown = 0;
    ArmsChargeMarkerPrims rings[kRings];
    std::uint32_t armsList[kRings];
    std::uint32_t overviewTime = 0;
};

// The horizontal angle from the camera's view direction to the point, wrapped to
// -pi..pi; positive toward the camera's left.
float ArmsHorizontalAngle(const float cameraPosition[3], const float viewDirection[3], const float point[3]);
