/*
 * Runs the mini-map's state between draws and queues its parts in the order they stack. Setup
 * derives both size layouts, the frames and the rotation from the current stage-map record, so it
 * has to run before the first Step or Draw. Step ages the markers and advances the size, blink and
 * pulse counters that the icon builders read on the next Draw. Draw builds the icons, places the
 * picture, and queues frame, picture and icons between an opening and a closing scissor. Control
 * also flows back: a draw refills the counter that lets the Back button switch sizes.
 */
#include "game/ui/UiArithmetic.h"
#include "game/ui/hud/MiniMap.h"

#include "game/battle/BattleEnv.h"
#include "game/main/BackReadScheduler.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MiniMapWorld.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/sound/SoundPlay.h"
#include "engine/math/MathScalar.h"
#include "source/system/FrameStep.h"
#include "source/system/GameHooks.h"
#include "source/system/MathUtil.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

IHudMiniMapWorld* g_miniMapWorld = nullptr;

constexpr float kMapPi = 3.14159265f;
constexpr std::uint32_t kWorldMapFlagBit = 10;
constexpr std::uint32_t kDestinationBits = (1u << 22) | (1u << 23) | (1u << 24);
constexpr std::uint32_t kBackButton = 1u << 0;
constexpr std::int32_t kFrameSprite = 130;
constexpr std::uint32_t kQuadrantEdge = 13500;

// Without a battle this gives 0, so every flag test made on it reads as clear.
std::uint64_t MapBattleFlags() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env ? env->GetFlags() : 0;
}
// Any one of the three bits is enough. While it holds, Back is ignored, the clock is left out, and
// outside the fly-through view no map is queued either.
bool DestinationPhase() { return (MapBattleFlags() & kDestinationBits) != 0; }

// The remaining-time word when a limit is set, else the frame count; none without a battle.
bool MapTimeValue(std::uint32_t* frames, bool* limit) {
    // On a false return neither output is written, so the caller has to supply its own fallback.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (!env) return false;
    *limit = env->GetCountdown() != -1;
    *frames = *limit ? static_cast<std::uint32_t>(env->GetCountdown()) : env->GetFrameCount();
    return true;
}

// Screen pixels to the scissor's whole pixels: held inside the virtual screen first, so
// a damaged record's sizes cannot overflow the conversion.
std::uint32_t ScissorPixels(float v) {
    // The negated test also catches NaN, for which v > 0 is false, and gives 0 instead of letting
    // it reach the integer conversion.
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint32_t>(std::min(v, 4096.0f));
}

} // namespace

// The size loses 36 because 18 is taken at both edges: a layout at left 900 and 300 wide clips
// from x 918 over 264 pixels. A layout 36 wide or less ends with a clip width of 0.
void PlaceMiniMapScissor(CPrimScissor& on, const CBattleMiniMap::SLayout& l) {
    on.enabled = 1;
    on.x = ScissorPixels(l.left + 18.0f);
    on.y = ScissorPixels(l.top + 18.0f);
    on.width = ScissorPixels(l.width - 36.0f);
    on.height = ScissorPixels(l.height - 36.0f);
    on.SetHidden(false);
}

// The pointer is kept without ownership, so whoever sets it must keep the object alive or put null
// back. Null is a normal state that the readers test for.
void SetHudMiniMapWorld(IHudMiniMapWorld* world) { g_miniMapWorld = world; }
IHudMiniMapWorld* GetHudMiniMapWorld() { return g_miniMapWorld; }

bool IsMiniMapActive(bool requireLoaded) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (!env || !env->IsCombatScene() || CBackReadScheduler::IsCancelled() || IsGameQuitRequested() ||
        env->IsBattleFlagSet(kWorldMapFlagBit))
        return false;
    // The HUD's modal dialog is its title card, which scenes and scripts wait on.
    if (const CTitleCard* card = CBattle2D::GetTitleCard(); card != nullptr && card->shown != 0) return false;
    const SStageMapRecord* record = GetCurrentStageMapRecord();
    // The cast folds the lower bound into the same comparison: a negative map number turns into a
    // very large one and is refused.
    if (!record || !record->textures || static_cast<std::uint32_t>(record->mapNumber) >= kStageMapNumbers)
        return false;
    // Set-up, stepping and marker calls pass false and so work while the textures are still
    // loading; IsShown passes true, which holds back drawing until they are there.
    return !requireLoaded || record->loaded != 0;
}

std::uint32_t StageMapQuadrant(float x, float z) {
    // Bit 0 comes from x and bit 1 from z, with the edge itself counted as the higher half:
    // (14000, 2000) gives 1, (2000, 13500) gives 2, and both high gives 3.
    return (z >= static_cast<float>(kQuadrantEdge) ? 2u : 0u) + (x >= static_cast<float>(kQuadrantEdge) ? 1u : 0u);
}

// Cheap enough to call each step, because SwitchStageMapVariant returns at once when the player is
// still in the current quadrant. An inactive or unreadable player unit leaves the present picture
// in place.
void UpdateStageMapVariant(CBattleMiniMap& map) {
    const SStageMapRecord* first = GetStageMapRecord(0);
    const IHudMiniMapWorld* world = GetHudMiniMapWorld();
    if (!first || first->mapNumber != kFourPartMapNumber || !world) return;
    IHudMiniMapWorld::SUnit unit;
    const std::uint32_t slot = world->GetPlayer0Unit();
    if (slot >= CBattleMiniMap::kNoUnit || !world->GetUnit(slot, unit) || !unit.active || unit.side >= 2) return;
    SwitchStageMapVariant(map, StageMapQuadrant(unit.position[0], unit.position[2]));
}

void SwitchStageMapVariant(CBattleMiniMap& map, std::uint32_t index) {
    const SStageMapRecord* record = GetStageMapRecord(index);
    if (index == GetCurrentStageMapIndex() || !record || !record->textures) return;
    // Setup wipes area markers, symbols, destination and size, so they are copied aside first and
    // written back after it. Pings and sparks are not saved and end with the switch.
    CBattleMiniMap::SMarker areas[CBattleMiniMap::kMarkers];
    CBattleMiniMap::SSymbol symbols[CBattleMiniMap::kMarkers];
    std::copy(std::begin(map.areaMarkers), std::end(map.areaMarkers), areas);
    std::copy(std::begin(map.symbols), std::end(map.symbols), symbols);
    const float dx = map.destinationX, dz = map.destinationZ;
    const std::uint32_t size = map.currentSize;
    // The index has to change before Setup, which reads the current record to compute the layouts
    // and the picture.
    SetCurrentStageMapIndex(index);
    map.Setup();
    std::copy(std::begin(areas), std::end(areas), map.areaMarkers);
    std::copy(std::begin(symbols), std::end(symbols), map.symbols);
    map.destinationX = dx;
    map.destinationZ = dz;
    // The size on screen also becomes the chosen one. With the expansion fields cleared, a
    // temporary enlargement that was running stays large instead of timing out.
    map.chosenSize = map.currentSize = size;
    map.expansion = 0;
    map.expansionTimer = 0;
}

CBattleMiniMap::CBattleMiniMap() {
    // Zeroed memory would mean kind 0, a flag at the field's origin, so each free slot needs 255
    // written explicitly.
    for (SSymbol& s : symbols) s = SSymbol{0.0f, 0.0f, 255, 0};
    // The two closing scissors carry enabled 0, which is what ends the clipping when they are
    // queued after the clipped parts.
    clipOff.enabled = 0;
    picture.clipOff.enabled = 0;
    ResetMarkers();
    ResetParts();
}

// --- markers ---

void CBattleMiniMap::AddPing(float x, float z, std::uint32_t unit) {
    if (!IsMiniMapActive(false)) return;
    // The pings form a ring buffer written just past its newest entry. When it is full that slot
    // is the oldest one: with head 3 and count 16 the index is 19 % 16 = 3, so entry 3 is replaced
    // and the head moves on to 4.
    SMarker& entry = pings[(pingCount + pingHead) % static_cast<std::int32_t>(kMarkers)];
    entry = SMarker{kMarkerLife, x, z, unit};
    if (pingCount < static_cast<std::int32_t>(kMarkers)) ++pingCount;
    else pingHead = (pingHead + 1) % static_cast<std::int32_t>(kMarkers);
}

void CBattleMiniMap::SetAreaMarker(std::uint32_t index, float x, float z, std::uint32_t unit) {
    if (index >= kMarkers || !IsMiniMapActive(false)) return;
    // A unit slot below kNoUnit makes the marker follow that unit while it lives; the coordinates
    // are used when no such unit can be read.
    areaMarkers[index] = SMarker{kMarkerLife, x, z, unit};
}

void CBattleMiniMap::ClearAreaMarker(std::uint32_t index) {
    if (index >= kMarkers || !IsMiniMapActive(false)) return;
    // Negative coordinates together with kNoUnit are the empty state: AgeMarkers skips it and the
    // pulse builder refuses it.
    areaMarkers[index] = SMarker{0, -1.0f, -1.0f, kNoUnit};
}

// Symbol markers are accepted even while the map is inactive, unlike pings and area markers. Setup
// clears them, so they must be placed after it to last.
void CBattleMiniMap::SetFlagMarker(std::uint32_t index, float x, float z, std::uint8_t style) {
    if (index < kMarkers) symbols[index] = SSymbol{x, z, 0, style};
}
void CBattleMiniMap::SetPointMarker(std::uint32_t index, float x, float z) {
    if (index < kMarkers) symbols[index] = SSymbol{x, z, 1, 0};
}
void CBattleMiniMap::ClearSymbolMarker(std::uint32_t index) {
    if (index < kMarkers) symbols[index] = SSymbol{0.0f, 0.0f, 255, 0};
}
void CBattleMiniMap::ClearSymbolMarkers() {
    for (std::uint32_t i = 0; i < kMarkers; ++i) ClearSymbolMarker(i);
}
void CBattleMiniMap::SetDestination(float x, float z) {
    destinationX = x;
    destinationZ = z;
}
// A negative coordinate stands for no destination; BuildDestination draws the pin when both values
// are 0 or more.
void CBattleMiniMap::ClearDestination() { SetDestination(-1.0f, -1.0f); }
void CBattleMiniMap::GetDestination(float* x, float* z) const {
    *x = destinationX;
    *z = destinationZ;
}

// The timer is armed only when the chosen size is small, since a map already chosen large has
// nothing to return to. Calling again while it runs restarts the full 300 frames.
void CBattleMiniMap::ExpandTemporarily() {
    currentSize = kLarge;
    if (chosenSize == kSmall) {
        expansion = 1;
        expansionTimer = kExpansionFrames;
    }
}

void CBattleMiniMap::EndTemporaryExpand() {
    // Without a running expansion nothing changes, so a late call cannot undo a size the player
    // has picked since.
    if (!expansion) return;
    expansion = 0;
    expansionTimer = 0;
    currentSize = chosenSize;
}

// Changes the size without a sound, because UpdateState compares only the sizes at the start and
// the end of its own step. A running temporary expansion is dropped, so it cannot override this
// choice later.
void CBattleMiniMap::SetSize(bool large) {
    chosenSize = currentSize = large ? kLarge : kSmall;
    expansion = 0;
    expansionTimer = 0;
}

void CBattleMiniMap::AddSpark(float x, float z) {
    // About half of the requests are dropped, which thins the sparks out. A request is also lost
    // when all 32 slots are busy.
    if (RandomInt(100) >= 50) return;
    for (SSpark& spark : sparks) {
        if (spark.timer >= 0) continue;
        const float d = static_cast<float>(RandomInt(500) + 500);
        // The random whole degrees are turned into radians. With a distance that starts at 500
        // field units, the spark lands around the unit rather than on it.
        const float direction = static_cast<float>(RandomInt(360)) * kMapPi / 180.0f;
        spark = SSpark{0, x, z};
        PointOnCircle2D(&spark.x, &spark.z, x, z, direction, d);
        return;
    }
}

// --- set-up ---

void CBattleMiniMap::ResetMarkers() {
    pingCount = pingHead = 0;
    for (SMarker& m : pings) m = SMarker{0, -1.0f, -1.0f, kNoUnit};
    for (SMarker& m : areaMarkers) m = SMarker{0, -1.0f, -1.0f, kNoUnit};
}

void CBattleMiniMap::ResetParts() {
    chosenSize = currentSize = kSmall;
    drawCounter = 0;
    expansion = 0;
    expansionTimer = 0;
    blinkCounter = layerCounter = 0;
    blink = 0;
    layerPhase = 1;
    layouts[0] = layouts[1] = SLayout{};
    rotationValid = 0;
    angle = 0.0f;
    partyCount = otherCount = ownCount = ownBadgeCount = bossRingCount = 0;
    crowdCount = memberCount = pingDrawn = areaDrawn = objectCount = sparkCount = stagePointCount = symbolCount = 0;
    lockOnShown = playerShown = cameraShown = 0;
    for (std::uint32_t i = 0; i < kSideMembers; ++i) memberDrawn[i] = memberNearEnemy[i] = 0, memberCounters[i] = 0;
    for (SFieldObjectPulse& p : objectPulses) p = SFieldObjectPulse{0, -1, 0};
    spin = 0;
    lockOnTarget = kNoUnit;
    lockOnFrames = 0;
    for (std::uint32_t i = 0; i < kSparks; ++i) {
        sparks[i] = SSpark{-1, 0.0f, 0.0f};
        // The 32 start phases 0, 2, 4 up to 62 spread over the 64-frame cycle, so units in
        // neighbouring slots do not throw sparks on the same frame.
        sparkPhases[i] = 2 * i;
    }
    bossPhase = 0;
    ClearDestination();
    destinationDrawn = 0;
    destinationGlow = 0;
}

void CBattleMiniMap::SetRotation(float radians) {
    angle = radians;
    SinCos(radians + kMapPi, &turnSin, &turnCos);
    // Needs the large layout, so Setup has to fill the layouts before calling this.
    const SLayout& l = layouts[kLarge];
    // The field point under the middle of the map, found by undoing WorldToMap's scaling. Width
    // 240, pixel scale 4, cell left 5 and field scale 0.008 give (120 + 20) / 0.008 = 17500. Both
    // layouts share the result because width, pixel scale and field scale all grow by the same
    // factor. An empty layout gives 0 instead of a division by zero.
    centreX = l.fieldScale > 0.0f ? (l.width / 2.0f + l.pixelScale * l.cellLeft) / l.fieldScale : 0.0f;
    centreZ = l.fieldScale > 0.0f ? (l.height / 2.0f + l.pixelScale * l.cellTop) / l.fieldScale : 0.0f;
    rotationValid = 1;
}

// When the map is not active, nothing is touched and the previous record and layouts remain.
// Otherwise the markers and the size are reset before the layouts are written, because ResetParts
// blanks those too.
void CBattleMiniMap::Setup() {
    if (!IsMiniMapActive(false)) return;
    record = GetCurrentStageMapRecord();
    ResetMarkers();
    ResetParts();
    for (std::uint32_t size = 0; size < 2; ++size) {
        const float p = size == kLarge ? 3.0f : 1.5f;
        SLayout& l = layouts[size];
        l.pixelScale = record->d[8] * record->d[9] * p;
        // One cell spans 500 field units, the inverse of 0.002: at 6 pixels per cell, a field unit
        // is 0.012 pixels.
        l.fieldScale = l.pixelScale * 0.002f;
        l.width = record->d[6] * p;
        l.height = record->d[7] * p;
        l.top = 76.0f;
        l.left = Ui::RightAnchoredX(l.width, 72.0f);
        l.cellLeft = record->d[2];
        l.cellTop = record->d[3];
        const SpriteDef& def = GetHudSheetSprite(kFrameSprite);
        // Each size keeps its own finished frame, so switching sizes only changes which of the two
        // is queued.
        frames[size].SetSpriteRect(&def, HudSheet, {l.left, l.top}, {l.width, l.height});
        frames[size].left = frames[size].right = 92.0f;
        frames[size].center = frames[size].middle = 8.0f;
        frames[size].top = frames[size].bottom = 60.0f;
        frames[size].capScale = 1.0f;
        frames[size].sheetWidth = def.sheetWidth;
        frames[size].sheetHeight = def.sheetHeight;
        frames[size].SetHidden(false);
    }
    BuildMapImage();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    timeLimit = env && env->GetCountdown() != -1 ? 1 : 0;
    SetRotation(record->rotation);
    // Set-up makes a hidden map visible again but leaves the separate enabled switch as it was.
    hidden = 0;
    ClearSymbolMarkers();
}

// --- field to screen ---

PrimVec2 CBattleMiniMap::WorldToMap(float x, float z) const {
    // Turns the point about the map's centre in field units, then scales it and shifts it to the
    // layout's corner. With a quarter turn (s = 1, c = 0), a point 1000 units to the right of the
    // centre gets rx = centreX and rz = centreZ + 1000, so it appears straight below the middle.
    const SLayout& l = CurrentLayout();
    float s = 0.0f, c = 1.0f;
    SinCos(angle, &s, &c);
    const float rx = centreX + (x - centreX) * c - (z - centreZ) * s;
    const float rz = centreZ + (x - centreX) * s + (z - centreZ) * c;
    return {rx * l.fieldScale + l.left - l.pixelScale * l.cellLeft, rz * l.fieldScale + l.top - l.pixelScale * l.cellTop};
}

// --- update ---

void CBattleMiniMap::Update() { Step(IsPadPressed(kBackButton)); }

void CBattleMiniMap::Step(bool backPressed) {
    // While the map is inactive all counters stand still, so markers resume with the time they had
    // left.
    if (!IsMiniMapActive(false)) return;
    if (const IHudMiniMapWorld* world = GetHudMiniMapWorld()) revealMask = world->GetMapRevealMask();
    AgeMarkers();
    UpdateState(backPressed);
}

void CBattleMiniMap::AgeMarkers() {
    const std::int32_t step = static_cast<std::int32_t>(GetFrameStep());
    for (std::int32_t i = 0; i < pingCount;) {
        SMarker& ping = pings[(pingHead + i) % static_cast<std::int32_t>(kMarkers)];
        ping.timer -= step;
        // Every ping lives the same time, so the one that runs out is the head.
        if (ping.timer < 1 && i == 0) {
            ping.timer = 0;
            --pingCount;
            pingHead = (pingHead + 1) % static_cast<std::int32_t>(kMarkers);
            // The index stays 0 because the next ping has just become the head; moving on would
            // leave that ping one step younger than the rest.
            continue;
        }
        ++i;
    }
    for (SMarker& m : areaMarkers) {
        if (m.x < 0.0f || m.z < 0.0f) continue;
        m.timer -= step;
        // Area markers do not run out: the timer starts over at 180 and the pulse repeats until
        // the marker is cleared or its unit is lost.
        if (m.timer < 1) m.timer = kMarkerLife;
    }
}

void CBattleMiniMap::UpdateState(bool backPressed) {
    const std::uint32_t step = GetFrameStep();
    const std::uint32_t before = currentSize;
    // DrawMap sets drawCounter to 2 and each step takes the frame step off again, so Back counts
    // only while the map has been drawn recently. The test comes before the subtraction; otherwise
    // a step of 2 would use the counter up and block the button.
    if (!DestinationPhase() && drawCounter >= 1 && backPressed) {
        currentSize = chosenSize = currentSize == kLarge ? kSmall : kLarge;
        expansion = 0;
        expansionTimer = 0;
    }
    drawCounter -= static_cast<std::int32_t>(step);
    if (expansionTimer > 0) {
        expansionTimer -= static_cast<std::int32_t>(step);
        if (expansionTimer <= 0 && expansion) {
            expansion = 0;
            expansionTimer = 0;
            currentSize = chosenSize;
        }
    }
    // Comparing with the size at the start covers both Back and the timed return to small with one
    // sound call.
    if (currentSize != before) PlaySystemSE16Or15(currentSize == kLarge);
    TrackFieldObjects();
    DropLostUnitMarkers();
    // About once a second the phase flips, which decides in RecordIcons whether the other side is
    // queued before or after the own side, so overlapping icons take turns on top.
    if (layerCounter < 60) layerCounter += step;
    else {
        layerCounter = 0;
        layerPhase ^= 1;
    }
    for (std::uint32_t& c : memberCounters) c += step;
    blinkCounter += step;
    if (blinkCounter >= 48) {
        blink ^= 1;
        // Subtracting instead of zeroing keeps the excess of a long step, so the blink rate does
        // not drift.
        blinkCounter -= 48;
    }
    // BuildIcons treats a phase below the frame step as due, which happens once per turn of 64
    // frames. At step 2, phase 62 wraps to 0 and is due, and the following 2 no longer is.
    for (std::uint32_t& p : sparkPhases) p = (p + step) % 64;
    for (SSpark& spark : sparks) {
        if (spark.timer < 0) continue;
        spark.timer = spark.timer < 30 ? spark.timer + static_cast<std::int32_t>(step) : -1;
    }
    // The wrap matches the period of 180 passed to the ring layout, so the ring closes its cycle
    // without a jump.
    bossPhase = (bossPhase + step) % 180;
    if (destinationDrawn) {
        // Uses the flag left by the last icon build, so the glow pauses while there is no pin. The
        // values 0 and 50 are the same point of the cosine, which hides the restart.
        destinationGlow += step;
        if (destinationGlow > 50) destinationGlow = 0;
    }
}

void CBattleMiniMap::TrackFieldObjects() {
    spin += GetFrameStep();
    const IHudMiniMapWorld* world = GetHudMiniMapWorld();
    if (!world) return;
    for (std::uint32_t i = 0; i < kFieldObjects; ++i) {
        IHudMiniMapWorld::SFieldObject object;
        // Objects skipped here keep their last level, so a rise that happens while one is hidden
        // starts its pulse when it is shown again.
        if (!world->GetFieldObject(i, object) || !object.inUse || !object.shown || object.state != 1) continue;
        SFieldObjectPulse& p = objectPulses[i];
        if (object.level > p.lastLevel) {
            // A rise starts a pulse that runs three times: the count goes to 1 here, to 2 and 3 as
            // the timer passes 40, and the next pass at 40 makes it idle. A falling level stops
            // the pulse at once.
            ++p.count;
            p.timer = 0;
        } else if (object.level < p.lastLevel) {
            p.timer = -1;
            p.count = 0;
        } else if (p.timer >= 0) {
            if (p.timer < 40) {
                ++p.timer;
            } else if (p.count >= 3) {
                p.timer = -1;
                p.count = 0;
            } else {
                p.timer = 0;
                ++p.count;
            }
        }
        p.lastLevel = object.level;
    }
}

void CBattleMiniMap::DropLostUnitMarkers() {
    const IHudMiniMapWorld* world = GetHudMiniMapWorld();
    for (SMarker& m : areaMarkers) {
        if (m.unit >= kNoUnit) continue;
        IHudMiniMapWorld::SUnit unit;
        // Applies only to markers tied to a unit; those with a position alone stay. Without a
        // world no unit can be confirmed, so every tied marker is dropped.
        const bool alive = world && world->GetUnit(m.unit, unit) && unit.active && unit.side < 2 && !unit.blocked;
        if (!alive) m = SMarker{0, -1.0f, -1.0f, kNoUnit};
    }
}

// --- drawing ---

void CBattleMiniMap::ClockDigits(std::uint32_t t, std::uint32_t digits[4]) {
    // The value counts frames at 60 per second: 7500 frames are 2 minutes and 125 % 60 = 5
    // seconds, giving the digits 0, 2, 0, 5.
    std::uint32_t minutes = std::min(t / 3600u, 99u), seconds = (t / 60u) % 60u;
    // 359940 frames is exactly 99:59. Past it the minutes alone would stay at 99 while the seconds
    // started again from 00.
    if (t > 359940u) minutes = 99, seconds = 59;
    digits[0] = minutes / 10;
    digits[1] = minutes % 10;
    digits[2] = seconds / 10;
    digits[3] = seconds % 10;
}

void CBattleMiniMap::BuildClock(bool limit) {
    std::uint32_t t = 0;
    bool running = false;
    if (!MapTimeValue(&t, &running)) t = 0;
    std::uint32_t d[4];
    ClockDigits(t, d);
    // Each entry is a cell number in the glyph strip; the middle one stands between minutes and
    // seconds and differs between the two strips.
    const std::uint32_t glyphs[5] = {d[0], d[1], limit ? 10u : 11u, d[2], d[3]};
    const SLayout& l = CurrentLayout();
    // With a limit the clock has a fixed place on the screen; the elapsed clock moves with the
    // layout's corner.
    if (limit) {
        clock.background.SetSpriteRect(&HudGaugeSpriteDef(3), HudGaugeSheet, {884.0f, 148.0f}, {48.0f, 48.0f});
    } else {
        clock.background.SetSpriteRect(&HudGaugeSpriteDef(10), HudGaugeSheet, {l.left + 8.0f, l.top + 10.0f},
                                       {48.0f, 48.0f});
    }
    clock.background.color = GammaColor(255, 255, 255, 255);
    clock.background.SetHidden(false);
    const float smallX[5] = {0.0f, 18.0f, 38.0f, 50.0f, 68.0f}, bigX[5] = {0.0f, 24.0f, 52.0f, 60.0f, 84.0f};
    const SpriteDef& strip = HudGaugeSpriteDef(limit ? 9 : 6);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const float g = static_cast<float>(glyphs[i]);
        CPrimSprt& s = clock.glyphs[i];
        s.SetSprite(&strip, HudGaugeSheet);
        if (limit) {
            // Cells are 72 texels wide in a strip of 1024, so digit 3 covers u from 216 / 1024 =
            // 0.2109 to 288 / 1024 = 0.28125.
            s.uv[0] = g * 72.0f / 1024.0f;
            s.uv[2] = s.uv[0] + 72.0f / 1024.0f;
            s.uv[1] = 0.0f;
            s.uv[3] = 0.1875f;
            const float x = 916.0f + bigX[i];
            s.rect[0] = x, s.rect[1] = 146.0f, s.rect[2] = x + 36.0f, s.rect[3] = 194.0f;
            s.color = GetUIColor(85);
        } else {
            s.uv[0] = g * 24.0f / 512.0f;
            s.uv[2] = s.uv[0] + (glyphs[i] == 12 || glyphs[i] == 14 ? 48.0f : 24.0f) / 512.0f;
            s.uv[1] = 0.0f;
            s.uv[3] = 0.28125f;
            const float x = l.left + 52.0f + smallX[i];
            s.rect[0] = x, s.rect[1] = l.top + 16.0f, s.rect[2] = x + 24.0f, s.rect[3] = l.top + 52.0f;
            s.color = GammaColor(255, 255, 255, 255);
        }
        s.SetHidden(false);
        // Copied after the glyph has its final rect and colour, so the glow lies exactly on it.
        // The clock is queued as one block, so without a limit the glow has to be hidden rather
        // than left out.
        clock.glow[i] = s;
        clock.glow[i].SetBlendMode(1);
        clock.glow[i].SetHidden(!limit);
    }
}

bool CBattleMiniMap::IsShown() const {
    if (!IsMiniMapActive(true) || !enabled || hidden) return false;
    const IHudMiniMapWorld* world = GetHudMiniMapWorld();
    return !(world && world->GetMapMode() == 1);
}

void CBattleMiniMap::Draw() {
    if (!IsShown()) return;
    tileAlpha = 1.0f;
    DrawMap();
    if (DestinationPhase()) return;
    // A limit set after set-up shows as the elapsed clock until the next set-up.
    if (!timeLimit && currentSize == kSmall) return;
    BuildClock(timeLimit != 0);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(clock, CPrimDrawList::kNoLayer);
}

void CBattleMiniMap::DrawMap() {
    // Refilled before any early return, so the Back button's window is renewed by each call, even
    // one that ends up queuing nothing.
    drawCounter = 2;
    const IHudMiniMapWorld* world = GetHudMiniMapWorld();
    cameraMode = (MapBattleFlags() >> 29 & 1u) == 0 && world && world->IsFlyThroughView() ? 1 : 0;
    CPrimDrawList* list = CPrimDrawList::Get();
    const bool destination = DestinationPhase();
    // Building comes before the test for a draw list because it also updates state that the next
    // step reads, such as destinationDrawn.
    if (cameraMode) BuildCameraMarker();
    else if (!destination) BuildIcons();
    if (!list) return;
    const SLayout& l = CurrentLayout();
    PlaceMiniMapScissor(clipOn, l);
    clipOff.enabled = 0;
    clipOff.SetHidden(false);
    if (cameraMode) {
        PlaceMapImage();
        list->Add(frames[currentSize], CPrimDrawList::kNoLayer);
        list->Add(picture, CPrimDrawList::kNoLayer);
        list->Add(clipOn, CPrimDrawList::kNoLayer);
        if (cameraShown) list->Add(cameraMarker, CPrimDrawList::kNoLayer);
        list->Add(clipOff, CPrimDrawList::kNoLayer);
        return;
    }
    if (destination) return;
    PlaceMapImage();
    list->Add(frames[currentSize], CPrimDrawList::kNoLayer);
    // The picture brings its own opening and closing scissor, so the icons need clipOn queued
    // again after it.
    list->Add(picture, CPrimDrawList::kNoLayer);
    list->Add(clipOn, CPrimDrawList::kNoLayer);
    // Relies on the counts that BuildIcons has just written, so the two must run in the same draw.
    RecordIcons();
    list->Add(clipOff, CPrimDrawList::kNoLayer);
}
