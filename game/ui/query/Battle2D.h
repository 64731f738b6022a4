#pragma once
// What the screen commands write of the battle HUD, which lives above the UI
// foundation: the parts' fields as a plain record the HUD publishes while it exists
// (null otherwise, and every command then does nothing).
#include <cstdint>

struct SBattle2DNotice {
    std::uint32_t kind; // 0 or 1 used, 2 or more free
    std::int32_t id;
};

struct CBattle2D {
    static constexpr std::uint32_t kNoticeQueue = 8;

    struct TargetPointer {
        std::int32_t unitSlot; // -1 none
        std::int32_t frames;
        float values[4];
    } targetPointer;
    struct TwoUnitPrompt {
        std::uint32_t unitA, unitB;
        std::int32_t frames;
        std::uint8_t flag, secondFlag, hidden;
    } twoUnitPrompt;
    struct MainPart {
        std::int32_t gateIndex;
        std::uint32_t gateState;
    } mainPart;
    struct MessagePanel {
        std::int32_t pictureIndex; // shown below 12
        std::uint32_t elapsedFrames;
        std::uint8_t holdBytes[2];
    } messagePanel;
    std::int32_t partFadeCounters[2];
    struct NoticePanel {
        std::uint32_t state; // idle from 2 on
        std::uint8_t busy;
        SBattle2DNotice queue[kNoticeQueue];
        SBattle2DNotice shown;
    } noticePanel;
    // The skill palette the shortcuts drive: slots 0..3 are panel rows 0..3.
    struct SkillPalette {
        std::uint8_t selectedColumn[4];
        std::uint8_t rowFlag[4];
        std::uint8_t activeRow; // 4 or more: every row
        std::uint8_t lockByte;
        std::int32_t messageHold;
        std::uint8_t display[4][2]; // held, pressed
        std::uint8_t shown;
        std::uint8_t partShown[2];
        std::int32_t firstPartEntries;
    } skillPalette;
    struct MarkerView {
        float x, y, z;
        float value;
    } markerViews[4];
};

// Null unpublishes. The record must outlive its publication.
void SetBattle2D(CBattle2D* hud);
CBattle2D* GetBattle2D();
