#pragma once
// The battle HUD's mini-map: the current field's stage-map picture, rotated and framed
// in the top-right corner in a large and a small size (Back switches), with the units,
// crowds, party, field objects and stage points drawn over it, the markers scripts and
// paragraphs place (pings, area markers, symbol markers, the destination pin), and a
// clock of the battle's time. In the camera's fly-through view the map shows the
// camera instead of the units.
//
// Every primitive lives in the object; a draw rebuilds the groups' positions and
// counts and queues each group as one contiguous range.
#include "game/ui/UiNone.h"
#include "game/ui/hud/StageMapRecords.h"
#include "game/ui/hud/WorldPlateLayer.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// The checks every mini-map operation starts from: a combat scene, background reading
// not cancelled, no quit, battle flag 10 clear, the HUD's title card not shown, and a
// current record with a texture set and a map number 0..149 (loaded too, when asked).
bool IsMiniMapActive(bool requireLoaded);

class IHudMiniMapWorld;

class CBattleMiniMap {
public:
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;
    static constexpr std::uint32_t kMarkers = 16;
    static constexpr std::uint32_t kOwnIcons = 64, kOwnBadges = 32, kOtherIcons = 536, kBossRings = 16;
    static constexpr std::uint32_t kCrowdDots = 256, kSideMembers = 6, kFieldObjects = 64, kSparks = 32;
    static constexpr std::uint32_t kStagePoints = 16, kPartyIcons = 4;
    static constexpr std::int32_t kMarkerLife = 180;
    static constexpr std::int32_t kExpansionFrames = 300;
    enum ESize : std::uint32_t { kLarge = 0, kSmall = 1 };

    struct SLayout {
        float pixelScale, fieldScale; // S screen pixels per cell, F per field unit
        float left, top, width, height;
        float cellLeft, cellTop;
    };
    struct SMarker {
        std::int32_t timer;
        float x, z;
        std::uint32_t unit;
    };
    struct SSymbol {
        float x, z;
        std::uint8_t kind; // 0 flag, 1 point, 255 free
        std::uint8_t style;
    };
    struct SSpark {
        std::int32_t timer;
        float x, z;
    };
    struct SFieldObjectPulse {
        std::uint32_t lastLevel;
        std::int32_t timer; // -1 idle
        std::uint32_t count;
    };

    // Primitive groups whose parts are recorded together.
    struct SSpritePair {
        CPrimSprt first, second;
    };
    struct SQuadPair {
        CPrimQuad first, second;
    };
    struct SPartyIcon {
        CPrimQuad icon;
        CPrimSprt badge;
    };
    struct SMemberIcon {
        CPrimSprt icon;
        SPlateGauge gauge;
    };
    struct SPicture {
        CPrimScissor clipOn;
        CPrimQuad whole;
        CPrimQuad tiles[SStageMapRecord::kTiles];
        CPrimScissor clipOff;
    };
    struct SClock {
        CPrimSprt background;
        CPrimSprt glyphs[5];
        CPrimSprt glow[5];
    };

    CBattleMiniMap();

    void Setup();
    // Reads the Back button of pad 0 and steps.
    void Update();
    void Step(bool backPressed);
    void Draw();

    // --- markers (scripts and paragraphs) ---
    void AddPing(float x, float z, std::uint32_t unit);
    void SetAreaMarker(std::uint32_t index, float x, float z, std::uint32_t unit);
    void ClearAreaMarker(std::uint32_t index);
    void SetFlagMarker(std::uint32_t index, float x, float z, std::uint8_t style);
    void SetPointMarker(std::uint32_t index, float x, float z);
    void ClearSymbolMarker(std::uint32_t index);
    void ClearSymbolMarkers();
    void SetDestination(float x, float z);
    void ClearDestination();
    void GetDestination(float* x, float* z) const;
    void ExpandTemporarily();
    void EndTemporaryExpand();
    void SetSize(bool large);
    void AddSpark(float x, float z);

    // Field units to screen pixels for the current size.
    PrimVec2 WorldToMap(float x, float z) const;
    const SLayout& CurrentLayout() const { return layouts[currentSize]; }
    bool IsSmall() const { return currentSize == kSmall; }
    // Drawn by the next screen pass: the map is active, enabled, not hidden and not
    // given over to the world's map mode.
    bool IsShown() const;
    // The clock's minutes and seconds digits for a time value (99:59 at most).
    static void ClockDigits(std::uint32_t frames, std::uint32_t digits[4]);

    // --- state (read by the tests and the HUD's passes) ---
    std::int32_t drawCounter = 0;
    std::uint32_t chosenSize = kSmall, currentSize = kSmall;
    std::uint8_t expansion = 0;
    std::int32_t expansionTimer = 0;
    SLayout layouts[2] = {};
    float angle = 0.0f, turnSin = 0.0f, turnCos = -1.0f;
    float centreX = 0.0f, centreZ = 0.0f;
    std::uint8_t rotationValid = 0;
    std::uint32_t revealMask = 0;
    std::uint32_t lockOnTarget = kNoUnit, lockOnFrames = 0;
    std::uint8_t memberDrawn[kSideMembers] = {};
    std::uint8_t memberNearEnemy[kSideMembers] = {};
    std::uint32_t memberCounters[kSideMembers] = {};
    std::uint32_t layerCounter = 0;
    std::uint8_t layerPhase = 1;
    std::uint32_t blinkCounter = 0;
    std::uint8_t blink = 0;
    std::uint32_t spin = 0;
    SFieldObjectPulse objectPulses[kFieldObjects] = {};
    std::uint32_t bossPhase = 0;
    std::uint32_t destinationGlow = 0;
    std::uint8_t destinationDrawn = 0;
    SSpark sparks[kSparks] = {};
    std::uint32_t sparkPhases[kSparks] = {};
    SMarker pings[kMarkers] = {};
    std::int32_t pingCount = 0, pingHead = 0;
    SMarker areaMarkers[kMarkers] = {};
    SSymbol symbols[kMarkers] = {};
    float destinationX = -1.0f, destinationZ = -1.0f;
    std::uint8_t enabled = 1, hidden = 0;
    std::uint8_t timeLimit = 0;
    std::uint8_t cameraMode = 0;
    float tileAlpha = 1.0f;
    const SStageMapRecord* record = nullptr;

    // --- primitives ---
    CPrimStretch9 frames[2];
    CPrimScissor clipOn, clipOff;
    SPicture picture;
    CPrimQuad playerArrow;
    SPartyIcon party[kPartyIcons];
    SSpritePair others[kOtherIcons]; // icon, face
    CPrimSprt own[kOwnIcons];
    CPrimSprt ownBadges[kOwnBadges];
    SQuadPair bossRings[kBossRings];
    CPrimSprt crowd[kCrowdDots];
    SMemberIcon members[kSideMembers];
    SSpritePair memberRings[kSideMembers]; // ring, pulse
    SSpritePair pingPulses[kMarkers];      // ring, dot
    SSpritePair areaPulses[kMarkers];
    CPrimQuad objects[kFieldObjects];
    SQuadPair lockOn;
    CPrimSprt sparkSprites[kSparks];
    CPrimQuad cameraMarker;
    SSpritePair destinationPin; // pin, glow
    CPrimSprt stagePoints[kStagePoints];
    CPrimSprt symbolSprites[kMarkers];
    SClock clock;

    std::uint32_t partyCount = 0, otherCount = 0, ownCount = 0, ownBadgeCount = 0, bossRingCount = 0;
    std::uint32_t crowdCount = 0, memberCount = 0, pingDrawn = 0, areaDrawn = 0, objectCount = 0;
    std::uint32_t sparkCount = 0, stagePointCount = 0, symbolCount = 0;
    std::uint8_t memberOrder[kSideMembers] = {};
    std::uint8_t lockOnShown = 0, playerShown = 0, cameraShown = 0;

private:
    void AgeMarkers();
    void UpdateState(bool backPressed);
    void TrackFieldObjects();
    void DropLostUnitMarkers();
    void ResetMarkers();
    void ResetParts();
    void SetRotation(float radians);
    void BuildMapImage();
    void PlaceMapImage();
    void DrawMap();
    // The unit lists of one draw (0 own side, 1..3 the other side by class) and the
    // side members that may be drawn.
    struct SIconLists {
        std::uint16_t slots[4][kNoUnit];
        std::uint32_t counts[4];
        std::uint32_t memberSlots[kSideMembers];
        bool memberValid[kSideMembers];
    };
    void BuildIcons();
    void BuildFieldObjectIcons(IHudMiniMapWorld& world);
    void ClassifyUnits(IHudMiniMapWorld& world, SIconLists& lists);
    void BuildSideMemberIcons(IHudMiniMapWorld& world, const SIconLists& lists);
    void BuildTargetMarker(IHudMiniMapWorld& world);
    void BuildStagePoints(IHudMiniMapWorld& world);
    void BuildCameraMarker();
    void BuildMarkerPulses();
    void BuildSymbols();
    void BuildDestination();
    void BuildSparks();
    void BuildClock(bool limit);
    void RecordIcons() const;
    void RecordOtherSide() const;
};

// The clip of a layout's rect, 18 pixels inside its frame.
void PlaceMiniMapScissor(CPrimScissor& on, const CBattleMiniMap::SLayout& layout);

// The map-78 rule, each battle step before the mini-map's update: the record of the
// player's quadrant of the field (x and z from 13500 count as the higher half).
void UpdateStageMapVariant(CBattleMiniMap& map);
// Record `index` made current and the map set up again, keeping its area and symbol
// markers, destination and size; nothing for the current index, one above 3, or a
// record without a texture set.
void SwitchStageMapVariant(CBattleMiniMap& map, std::uint32_t index);
// The record index of a position on the four-part field.
std::uint32_t StageMapQuadrant(float x, float z);
