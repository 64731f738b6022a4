// The selection frame of the world map: scroll limits, zoom, the cursor with its pull,
// edge scrolling, D-pad jumps and the nearest location.
#include "game/ui/camp/WorldMapShow.h"

#include "game/data/BattleFixData.h"
#include "game/ui/camp/WorldMapProgress.h"
#include "game/ui/camp/WorldMapTables.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cmath>

namespace {

// The cursor keeps 72 px from the sides of the 1920 x 1080 screen: 1920 - 72 = 1848 and 1080 - 72
// = 1008.
constexpr float kCursorMin[2] = {72.0f, 72.0f};
constexpr float kCursorMax[2] = {1848.0f, 1008.0f};
// Inner box at a fifth of the screen from its sides; a cursor outside it scrolls the map, see
// ScrollAtEdges.
constexpr float kEdgeMin[2] = {384.0f, 216.0f};
constexpr float kEdgeMax[2] = {1536.0f, 864.0f};
// Compared with a squared distance, so a location is selected within 100 px of the cursor.
constexpr float kSelectRadiusSquared = 10000.0f;
// Pixels per call towards an automatic target; unlike the stick's speed it is not scaled by the
// frame step.
constexpr float kAutoStep = 50.0f;

float FrameStepF() { return static_cast<float>(GetFrameStep()); }

void KeepCursorInside(float cursor[2]) {
    for (int a = 0; a < 2; ++a) cursor[a] = std::clamp(cursor[a], kCursorMin[a], kCursorMax[a]);
}

// Without save data both flags read as unset, which leaves the scroll limits at 0 and the zoom
// refused.
bool WorldMapFlag(bool wide) {
    const CGameSaveData* data = GetCurrentGameData();
    return data != nullptr && (wide ? data->mapWide : data->mapTall) >= 1;
}

} // namespace

// At zoom 1 the picture is 3840 wide and 1920 of it can scroll; at zoom 0.5 it just fills the
// screen and the limit is 0.
float CUIWorldMapShow::GetMaxScrollX() const { return WorldMapFlag(true) ? std::max(0.0f, m_zoom * 3840.0f - 1920.0f) : 0.0f; }
float CUIWorldMapShow::GetMaxScrollY() const { return WorldMapFlag(false) ? std::max(0.0f, m_zoom * 2160.0f - 1080.0f) : 0.0f; }

bool CUIWorldMapShow::IsZoomAllowed() const { return WorldMapFlag(true) && WorldMapFlag(false); }

// On false, out is left untouched; FindLocationInDirection and RunSelection count on this to keep
// the cursor position they passed in.
bool CUIWorldMapShow::GetLocationScreenPosition(std::int32_t location, float out[2]) const {
    if (!worldmap::HasIconPoint(location)) return false;
    const SWorldMapLocationPoint& p = worldmap::GetLocationPoint(location);
    float offset[2] = {0.0f, 0.0f};
    const CAllDungeonFixData* dungeons = CAllDungeonFixData::GetInstance();
    if (const CDungeonFixData* r = dungeons != nullptr ? dungeons->GetById(location) : nullptr) {
        // The offsets are signed; the byte after them must name a location for them to apply.
        if (static_cast<std::uint8_t>(r->id) < 50u) {
            offset[0] = static_cast<float>(static_cast<std::int16_t>(r->mapX));
            offset[1] = static_cast<float>(static_cast<std::int16_t>(r->mapY));
        }
    }
    out[0] = p.iconX * m_zoom + offset[0] * m_zoom - m_scroll[0];
    out[1] = p.iconY * m_zoom + offset[1] * m_zoom - m_scroll[1];
    return true;
}

// The limits depend on the current zoom, so this must run after m_zoom changes. While zooming in
// from the right half the scroll sits on a limit that grows with the zoom, for example 960 at zoom
// 0.75, which keeps the right side of the map in view.
void CUIWorldMapShow::ClampScroll(bool zoomingIn) {
    const float limit[2] = {GetMaxScrollX(), GetMaxScrollY()};
    if (zoomingIn) {
        // Zooming in: the scroll follows the corner of the quadrant the zoom was asked in.
        m_scroll[0] = m_zoomAnchor[0] < 960.0f ? 0.0f : limit[0];
        m_scroll[1] = m_zoomAnchor[1] < 540.0f ? 0.0f : limit[1];
    }
    for (int a = 0; a < 2; ++a) m_scroll[a] = std::clamp(m_scroll[a], 0.0f, limit[a]);
}

void CUIWorldMapShow::StepZoom(const SWorldMapPad& pad) {
    if (!IsZoomAllowed()) return;
    const bool autoMove = m_autoTarget[0] >= 0.0f;
    // A press is ignored during a running zoom or automatic move, since both rely on positions
    // taken at the old zoom.
    if ((pad.pressed & kSelectBit) != 0 && !IsZooming() && !autoMove) {
        m_stickMoved = false;
        m_zoomAnchor[0] = m_cursor[0];
        m_zoomAnchor[1] = m_cursor[1];
        if (m_targetZoom == 1.0f) {
            m_targetZoom = 0.5f;
            // Scroll ends at 0 when zoomed out, so halving the cursor's map position gives its new
            // screen position: scroll 1920 and cursor 960 become 1440.
            for (int a = 0; a < 2; ++a) m_cursor[a] = (m_scroll[a] + m_cursor[a]) * 0.5f;
            KeepCursorInside(m_cursor);
        } else {
            m_targetZoom = 1.0f;
            const bool left = m_cursor[0] < 960.0f, upper = m_cursor[1] < 540.0f;
            // The reverse of zooming out, with the scroll due to end at 0 or at its limit: cursor
            // 1200 doubles to 2400, less 1920 is 480. The limits below stop the cursor from
            // landing in the zone that would scroll away from that corner; 900 doubles to 1800 and
            // is held at 1536.
            m_cursor[0] = 2.0f * m_cursor[0] - (left ? 0.0f : 1920.0f);
            m_cursor[1] = 2.0f * m_cursor[1] - (upper ? 0.0f : 1080.0f);
            m_cursor[0] = left ? std::min(m_cursor[0], 1536.0f) : std::max(m_cursor[0], 384.0f);
            m_cursor[1] = upper ? std::min(m_cursor[1], 864.0f) : std::max(m_cursor[1], 216.0f);
        }
    }
    if (!IsZooming()) return;
    // Half a unit of zoom at 0.02 a step takes 25 steps.
    const float delta = 0.02f * FrameStepF();
    const bool zoomingIn = m_zoom < m_targetZoom;
    // Steps of 0.02 do not add up exactly in binary: a remainder below a thousandth of
    // a step lands on the target instead of costing a frame of its own.
    if (std::fabs(m_targetZoom - m_zoom) <= delta * 1.001f) m_zoom = m_targetZoom;
    else m_zoom += zoomingIn ? delta : -delta;
    m_zoom = std::clamp(m_zoom, 0.5f, 1.0f);
    ClampScroll(zoomingIn);
}

// Runs the automatic move first, then the stick, the pull to a near location and the edge
// scrolling, which needs the final cursor position.
void CUIWorldMapShow::MoveCursor(const SWorldMapPad& pad, bool jumped) {
    // A negative x means no target. Targets are screen position plus scroll, so they stay on the
    // same map point while the map scrolls beneath the cursor.
    if (m_autoTarget[0] >= 0.0f) {
        const float dx = m_autoTarget[0] - (m_cursor[0] + m_scroll[0]);
        const float dy = m_autoTarget[1] - (m_cursor[1] + m_scroll[1]);
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d > kAutoStep) {
            m_cursor[0] += dx / d * kAutoStep;
            m_cursor[1] += dy / d * kAutoStep;
            m_heading = std::atan2(dy, dx);
        } else {
            // Within one step the cursor lands exactly on the target, which cannot be overshot,
            // and the target is cleared.
            m_cursor[0] = m_autoTarget[0] - m_scroll[0];
            m_cursor[1] = m_autoTarget[1] - m_scroll[1];
            m_autoTarget[0] = m_autoTarget[1] = -1.0f;
        }
    }
    const float step = FrameStepF() * 16.0f;
    float move[2] = {0.0f, 0.0f};
    bool moved = false;
    // A short D-pad jump may already have arrived and cleared its target above; jumped still keeps
    // the stick out for this frame.
    if (m_autoTarget[0] < 0.0f && !jumped) {
        // 127 is the stick's rest position and gives 0; 254 gives 1.
        const float x = (static_cast<float>(pad.stickX) - 127.0f) / 127.0f;
        const float y = (static_cast<float>(pad.stickY) - 127.0f) / 127.0f;
        const float length = std::sqrt(x * x + y * y) * step;
        if (length > 0.0001f) {
            m_heading = std::atan2(y, x);
            m_autoTarget[0] = m_autoTarget[1] = -1.0f;
            m_stickMoved = true;
            move[0] = x * step;
            move[1] = y * step;
            moved = true;
        }
    }
    // The pull waits for the stick to have been used; a zoom request clears the flag, so the
    // cursor then rests where the zoom put it.
    if (m_autoTarget[0] < 0.0f && m_stickMoved) {
        std::int32_t best = kNone;
        float bestD = 0.0f, at[2] = {}, bestAt[2] = {};
        for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
            if (!IsSelectable(l) || !GetLocationScreenPosition(l, at)) continue;
            const float d = std::hypot(at[0] - m_cursor[0], at[1] - m_cursor[1]);
            if (best == kNone || d < bestD) {
                best = l;
                bestD = d;
                bestAt[0] = at[0];
                bestAt[1] = at[1];
            }
        }
        // Nearer than one stick step the pull stops, so it cannot swing the cursor back and forth
        // over the location. Its reach shrinks with the map: 200 px at zoom 1, 100 px at 0.5.
        if (best != kNone && bestD >= step && bestD <= m_zoom * 200.0f) {
            move[0] += (bestAt[0] - m_cursor[0]) / bestD * 0.3f * step;
            move[1] += (bestAt[1] - m_cursor[1]) / bestD * 0.3f * step;
            moved = true;
        }
    }
    if (moved) {
        m_cursor[0] += move[0];
        m_cursor[1] += move[1];
        KeepCursorInside(m_cursor);
    }
    ScrollAtEdges();
}

void CUIWorldMapShow::ScrollAtEdges() {
    const float speed = 16.0f * FrameStepF();
    const float before[2] = {m_scroll[0], m_scroll[1]};
    for (int a = 0; a < 2; ++a) {
        if (m_cursor[a] < kEdgeMin[a]) m_scroll[a] -= speed;
        else if (m_cursor[a] > kEdgeMax[a]) m_scroll[a] += speed;
    }
    ClampScroll();
    for (int a = 0; a < 2; ++a) {
        // While the map really scrolls, the cursor is held at the inner box. Once the scroll is at
        // its limit nothing changes here, and the cursor may go on to the outer margin.
        if (std::fabs(m_scroll[a] - before[a]) > 0.005f) m_cursor[a] = std::clamp(m_cursor[a], kEdgeMin[a], kEdgeMax[a]);
    }
}

std::int32_t CUIWorldMapShow::FindLocationInDirection(std::int32_t direction) const {
    float ref[2] = {m_cursor[0], m_cursor[1]};
    // Measures from the selected location, or from the cursor when nothing is selected or the
    // location has no position.
    if (m_selected != kNone) GetLocationScreenPosition(m_selected, ref);
    std::int32_t best = kNone;
    float bestD = 10000.0f;
    for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
        float at[2];
        if (l == m_selected || !IsLocationOpened(l) || !OffersBattle(l, false) || !GetLocationScreenPosition(l, at)) continue;
        const float dx = at[0] - ref[0], dy = at[1] - ref[1];
        // up 0, down 1, left 2, right 3: the on-axis distance must be positive.
        const float on = direction == 0 ? -dy : direction == 1 ? dy : direction == 2 ? -dx : dx;
        const float off = direction <= 1 ? dx : dy;
        if (on <= 0.0f) continue;
        // Sideways distance weighs more the further off the axis a location lies, up to double.
        // With 100 px along and 100 across, 100 counts as 125 and the distance is about 160.
        const float stretch = std::min(2.0f, 1.0f + 0.25f * std::fabs(off / on));
        const float d = std::sqrt(on * on + off * stretch * off * stretch);
        if (d < bestD) {
            bestD = d;
            best = l;
        }
    }
    return best;
}

// Returns true for any direction press, even when no destination is found and just a sound plays,
// so the stick is ignored that frame.
bool CUIWorldMapShow::JumpByDpad(const SWorldMapPad& pad) {
    const std::uint32_t p = pad.pressed;
    const std::int32_t direction = (p & kRightBit) ? 3 : (p & kLeftBit) ? 2 : (p & kDownBit) ? 1 : (p & kUpBit) ? 0 : -1;
    if (direction < 0) return false;
    std::int32_t winner = kNone;
    const CAllDungeonFixData* dungeons = CAllDungeonFixData::GetInstance();
    std::int32_t at = m_selected;
    // Follows the neighbour links past locations that are closed or offer no battle. The cap of 50
    // steps ends the walk if the links form a loop.
    for (std::int32_t steps = 0; at != kNone && dungeons != nullptr && steps < 50; ++steps) {
        const CDungeonFixData* r = dungeons->GetById(at);
        if (r == nullptr) break;
        const std::int32_t next = r->neighbours[direction];
        // As unsigned, a negative neighbour becomes a huge number, so this one test rejects both
        // ends of the range.
        if (static_cast<std::uint32_t>(next) >= 50u) break;
        if (IsLocationOpened(next) && OffersBattle(next, false)) {
            winner = next;
            break;
        }
        at = next;
    }
    // When the links lead nowhere, the search falls back on screen positions.
    if (winner == kNone) winner = FindLocationInDirection(direction);
    float pos[2];
    if (winner == kNone || !GetLocationScreenPosition(winner, pos)) {
        m_scene->PlaySystemSound(4);
        return true;
    }
    m_autoTarget[0] = pos[0] + m_scroll[0];
    m_autoTarget[1] = pos[1] + m_scroll[1];
    return true;
}

// The nearest location is kept at any distance, for decide to head to; the selection needs it
// within the select radius.
void CUIWorldMapShow::FindNearestLocation() {
    m_nearest = kNone;
    float bestD = 0.0f;
    for (std::int32_t l = 0; l < worldmap::kLocations; ++l) {
        float at[2];
        if (!IsSelectable(l) || !GetLocationScreenPosition(l, at)) continue;
        const float dx = at[0] - m_cursor[0], dy = at[1] - m_cursor[1];
        const float d = dx * dx + dy * dy;
        if (m_nearest == kNone || d < bestD) {
            m_nearest = l;
            bestD = d;
        }
    }
    m_selected = m_nearest != kNone && bestD < kSelectRadiusSquared ? m_nearest : kNone;
}

void CUIWorldMapShow::RunSelection(const SWorldMapPad& pad) {
    if (m_previewAlpha <= 0.0f) m_previewActive = false;
    if (!m_effectsPlaced) PlaceMapEffects();
    if (m_scene->IsCameraMoving()) {
        // Keeps the cursor on its location while the camera moves; the pad is not read meanwhile.
        if (m_selected != kNone) GetLocationScreenPosition(m_selected, m_cursor);
        return;
    }
    if (m_listShown || m_battleList.IsRegistered()) {
        if (!m_battleList.IsBusy()) CloseBattleList(true);
        return;
    }
    if (m_previewActive) return;
    StepZoom(pad);
    if (IsZooming()) return;
    // The jump comes before the move so that its target is followed in the same frame, and the
    // nearest location is found from the resulting cursor.
    const bool jumped = JumpByDpad(pad);
    MoveCursor(pad, jumped);
    FindNearestLocation();
    if (pad.decide) {
        float at[2];
        if (m_selected == kNone) {
            // Deciding with nothing selected sends the cursor to the nearest location; a later
            // press can then choose it.
            if (m_nearest != kNone && GetLocationScreenPosition(m_nearest, at)) SetAutoTarget(at[0] + m_scroll[0], at[1] + m_scroll[1]);
        } else {
            m_scene->CheckEvents(kWorldMapLocationDecided, m_selected);
            m_scene->PlaySystemSound(1);
            SetNextState(10);
        }
    } else if (pad.cancel) {
        m_selected = kNone;
        SetNextState(11);
    }
}

// The guide state goes from 0 (waiting) to 1 (text just set) to 2 (text running). A changed
// selection restarts the wait of 30 frame steps.
void CUIWorldMapShow::UpdateGuideBox() {
    if (m_state != 9) return;
    if (m_selected != m_previousSelected) {
        m_hoverTimer = 0;
        m_guideState = 0;
        m_previousSelected = m_selected;
        return;
    }
    if (m_hoverTimer < 30) m_hoverTimer += GetFrameStep();
    // Tested before state 1 becomes 2, so new text gets its first update one call after that
    // change.
    if (m_guideState == 2) m_guideText.Update();
    if (m_guideState == 1) m_guideState = 2;
    if (m_hoverTimer >= 30 && m_guideState == 0 && (m_selected != kNone || m_scene->GetGuideTalk() >= 0)) {
        m_guideLocation = m_selected;
        // The events' guide talk is used when no location is selected; a selected location's
        // description takes precedence.
        m_guideTalk = m_selected == kNone ? m_scene->GetGuideTalk() : kNone;
        m_guideState = 1;
        SetGuideText();
    }
}
