/*
 * Turns the answers of the installed unit source into either markers in the world or the operating
 * view on the screen. Update reads the charge state and advances the clocks; DrawWorld and
 * DrawScreen then project positions, lay out the blocks and queue them. Both test shown, so at
 * most one of them has work in a frame. They ask the source again for gauge, charges and
 * positions, while the reticle's readiness and recharge ratio are those of the last Update.
 * Without a source no markers appear, and the operating view shows a count of 0.
 */
#include "game/ui/hud/ArmsOperateDisplay.h"

#include "game/data/EquipmentFixData.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"

#include <cmath>

namespace {

// Only the pointer is kept, so the source must outlive its installation or be replaced by null
// first.
IHudArmsUnits* g_armsUnits = nullptr;

constexpr std::int32_t kArmsTypes = 10;
constexpr std::int32_t kQuickReloadPercent = 50;
constexpr PrimVec2 kScreenCentre{960.0f, 540.0f};

// The unit's charge gauge filled share; 0 without a gauge.
float ChargeRatio(const IHudArmsUnits::SArmsState& s) {
    // The test on the total avoids a division by zero; the result is not clamped.
    return s.hasGauge && s.gaugeTotal > 0.0f ? s.gaugeCurrent / s.gaugeTotal : 0.0f;
}

// out is left off screen (x = -1) when the projection cannot divide.
bool ProjectArmsPoint(const float position[3], float out[4]) {
    // DrawScreen looks at these values even after a failed projection, so they must be defined.
    // The -1 counts as outside in both x and depth.
    out[0] = out[1] = out[2] = -1.0f;
    out[3] = 1.0f;
    float matrix[16], bounds[4];
    const float point[4] = {position[0], position[1], position[2], 1.0f};
    return GetUIProjection(matrix, bounds) && ProjectToScreen(out, point, matrix, bounds, false, false);
}

bool KnownArmsType(std::int32_t typeId) {
    const CAllArmsFixData* table = CAllArmsFixData::GetInstance();
    // The unsigned cast rejects -1 together with ids of 10 and more before the table is asked.
    return static_cast<std::uint32_t>(typeId) < kArmsTypes && table && table->Exists(typeId);
}

} // namespace

void SetHudArmsUnits(IHudArmsUnits* units) { g_armsUnits = units; }
IHudArmsUnits* GetHudArmsUnits() { return g_armsUnits; }

// Height is ignored, and the view direction need not have unit length because atan2 uses only the
// ratio. Looking along +z at a point straight to the left (dx -1, dz 0) gives cross -1 and dot 0,
// hence +pi/2.
float ArmsHorizontalAngle(const float cameraPosition[3], const float viewDirection[3], const float point[3]) {
    const float dx = point[0] - cameraPosition[0], dz = point[2] - cameraPosition[2];
    // Seen from above with x to the right and z ahead, left of the view is positive.
    const float cross = viewDirection[2] * dx - viewDirection[0] * dz;
    const float dot = viewDirection[0] * dx + viewDirection[2] * dz;
    return std::atan2(-cross, dot);
}

// The sprite blocks are left alone, because the draw functions lay them out before queueing them.
void CArmsOperateDisplay::Reset() {
    usableTime = shownTime = overviewTime = 0;
    unit = kNoUnit;
    reloadRatio = -1.0f;
    notUsable = 0;
    shown = 0;
    arrowMonster = -1;
    arrowToLeft = false;
    for (std::uint32_t& slot : armsList) slot = kNoUnit;
}

// Restarting usableTime puts the dial back at its first angle; shownTime, which moves the arrow,
// runs on.
void CArmsOperateDisplay::Show(std::uint32_t operated) {
    shown = 1;
    unit = operated;
    usableTime = 0;
}

void CArmsOperateDisplay::Update() {
    const std::uint32_t step = GetFrameStep();
    const IHudArmsUnits* units = g_armsUnits;
    if (shown) {
        IHudArmsUnits::SArmsState s;
        // When the state cannot be read, the previous readiness and ratio stay in force.
        if (units && unit < kNoUnit && units->GetArmsState(unit, s)) {
            if (s.armsKind && static_cast<std::uint32_t>(s.recordId) < kArmsTypes &&
                s.recordPercent < kQuickReloadPercent) {
                // Quick-reloading arms show no gauge and stop only when empty.
                reloadRatio = -1.0f;
                notUsable = s.charges <= 0;
            } else {
                notUsable = !s.usableCharge;
                // With no charges left the ratio is negative, which hides the recharge ring even
                // if the gauge is partly full.
                reloadRatio = s.charges > 0 ? ChargeRatio(s) : -1.0f;
            }
        }
        // This clock turns the dial, so the dial stands still while the unit cannot fire.
        if (!notUsable) usableTime += step;
        shownTime += step;
        return;
    }
    std::uint32_t listed = 0;
    // Rebuilt on each step and packed from the front; entries left at kNoUnit are skipped when
    // drawing.
    for (std::uint32_t& slot : armsList) slot = kNoUnit;
    const std::uint32_t count = units ? units->GetSideUnitCount() : 0;
    for (std::uint32_t i = 0; i < count && listed < kRings; ++i) {
        const std::uint32_t slot = units->GetSideUnit(i);
        if (slot < kNoUnit && units->IsArmsUnit(slot)) armsList[listed++] = slot;
    }
    if (listed > 0) overviewTime += step;
}

void CArmsOperateDisplay::DrawWorld() {
    if (shown) return;
    const IHudArmsUnits* units = g_armsUnits;
    bool any = false;
    for (std::uint32_t i = 0; i < kRings; ++i) {
        ArmsChargeMarkerPrims& ring = rings[i];
        // A negative charge hides the marker first. The array is queued as a whole, so a marker
        // that is not refreshed below would otherwise show its old place.
        LayoutArmsChargeMarker(ring, {0.0f, 0.0f}, 1.0f, -1.0f);
        const std::uint32_t slot = armsList[i];
        IHudArmsUnits::SArmsState s;
        float anchor[3], at[4];
        if (!units || slot >= kNoUnit || !units->GetArmsState(slot, s) || !units->GetFirstAnchor(slot, anchor) ||
            !ProjectArmsPoint(anchor, at))
            continue;
        LayoutArmsChargeMarker(ring, {at[0], at[1]}, at[2], ChargeRatio(s));
        any = true;
    }
    if (!any) return;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(rings, CPrimDrawList::kNoLayer);
}

void CArmsOperateDisplay::DrawScreen() {
    if (!shown) return;
    const IHudArmsUnits* units = g_armsUnits;
    IHudArmsUnits::SArmsState s;
    const bool present = units && unit < kNoUnit && units->GetArmsState(unit, s);
    const bool counted = present && s.armsKind && KnownArmsType(s.typeId);
    // An unknown type or a negative number of charges shows as 0.
    const std::uint32_t charges = counted && s.charges > 0 ? static_cast<std::uint32_t>(s.charges) : 0;
    LayoutArmsScreenFrame(view.frame);
    LayoutArmsChargeDial(view.dial, charges, usableTime);

    arrowMonster = -1;
    arrowToLeft = false;
    IHudArmsUnits::SCommander c;
    if (units && units->GetCommander(c) && c.present && !c.held && c.character) {
        float at[4];
        const bool projected = ProjectArmsPoint(c.position, at);
        // Needs a failed projection as well as an x or depth out of range. The height is not
        // tested, so a point merely above or below the screen gets no arrow.
        const bool offScreen = !projected && (!(at[0] >= 0.0f && at[0] <= 1920.0f) || !(at[2] >= 0.0f && at[2] <= 1.0f));
        if (offScreen) {
            float camera[4], direction[4];
            GetCameraPosition(camera);
            GetViewDirection(direction);
            arrowToLeft = ArmsHorizontalAngle(camera, direction, c.position) > 0.0f;
            // Other kinds keep -1, which hides the arrow block although the side has been worked
            // out.
            if (c.typeKind == 1 || c.typeKind == 2) arrowMonster = c.monsterId;
        }
    }
    LayoutArmsTargetArrow(view.arrow, arrowToLeft, arrowMonster, shownTime);

    PrimVec2 centre = kScreenCentre;
    float aim[3], at[4];
    // If any of these conditions fails, the reticle stays at the middle of the screen.
    if (present && s.fieldState == 1 && units->GetPlayerAimPosition(aim) && ProjectArmsPoint(aim, at)) centre = {at[0], at[1]};
    LayoutArmsReticle(view.reticle, centre, notUsable != 0, reloadRatio);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(view, CPrimDrawList::kNoLayer);
}
