#pragma once
// What paragraph commands write and paragraph conditions read, cleared at battle start:
// timers and counters with their bounds, switch, done and mode bits, marks per unit
// type, the run bits of the paragraphs, the answers of event scripts and the short
// queues the commands fill.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct SParagraphBoundedValue {
    std::uint32_t value = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;

    // Within [low, high], unsigned; high wins when the bounds cross.
    std::uint32_t Clamp(std::uint32_t v) const {
        if (v < low) v = low;
        return v > high ? high : v;
    }
    void ResetValue() { value = low < high ? low : high; }
};

struct SParagraphBanner {
    std::int32_t textId = -1;
    std::int32_t seconds = 0;
    std::int32_t flag = 0;
};

// A camera flight the rules asked for: the path record, the two bases (eye, target)
// and the fade frames.
struct SParagraphCameraPath {
    std::int32_t path = -1;
    Vector4 eyeBase = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 targetBase = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t fadeIn = 0;
    std::uint32_t fadeOut = 0;
};

class CParagraphState {
public:
    static constexpr std::uint32_t kTimers = 16;
    static constexpr std::uint32_t kCounters = 16;
    static constexpr std::uint32_t kModeBits = 7;
    static constexpr std::uint32_t kUnitTypeMarks = 300;
    static constexpr std::uint32_t kMarkFlags = 9;
    static constexpr std::uint32_t kParagraphs = 256;
    static constexpr std::uint32_t kValues = 512;
    static constexpr std::uint32_t kBanners = 5;
    static constexpr std::uint32_t kPreloadIds = 5;
    static constexpr std::uint32_t kCameraPaths = 3;

    void Reset();

    bool IsRan(std::int32_t number) const {
        return static_cast<std::uint32_t>(number) < kParagraphs && (ranParagraphs[number >> 5] >> (number & 31)) & 1u;
    }
    void SetRan(std::int32_t number, bool on) {
        if (static_cast<std::uint32_t>(number) >= kParagraphs) return;
        const std::uint32_t bit = 1u << (number & 31);
        ranParagraphs[number >> 5] = on ? (ranParagraphs[number >> 5] | bit) : (ranParagraphs[number >> 5] & ~bit);
    }
    // A full ring drops the number.
    bool QueueRerun(std::int32_t number);
    bool TakeRerun(std::int32_t* number);
    std::uint32_t GetRerunCount() const { return rerunCount; }
    // Appends an id not yet present while the list has room; negative ids are skipped.
    static void AddPreloadId(std::int32_t (&list)[kPreloadIds], std::uint32_t& count, std::int32_t id);
    bool QueueBanner(const SParagraphBanner& banner);
    // A full queue drops the request.
    bool QueueCameraPath(const SParagraphCameraPath& request);
    void DropFirstCameraPath();
    void ClearBanners();

    SParagraphBoundedValue timers[kTimers];
    std::uint8_t timerRunning[kTimers] = {};
    SParagraphBoundedValue counters[kCounters];
    std::uint32_t switchBits = 0;
    std::uint32_t doneBits = 0;
    std::uint32_t modeBits = 0;
    std::uint32_t modePrevious = 0;
    std::uint8_t modeRisen[kModeBits] = {};
    std::uint8_t modeFell[kModeBits] = {};
    std::uint8_t unitTypeMarks[kUnitTypeMarks][kMarkFlags] = {};
    std::uint32_t ranParagraphs[kParagraphs / 32] = {};
    std::int32_t valueTable[kValues] = {};
    Vector4 storedPositions[3];
    std::int32_t infoTextId = 0;
    std::uint8_t infoViewedFlag = 0;
    std::uint8_t endQueuedFlag = 0;
    std::int32_t bannerTimer = 0;
    std::int32_t op2100Mode = 0;
    float scriptValue = 0.0f;
    std::int32_t rerunQueue[kParagraphs] = {};
    std::uint32_t rerunHead = 0;
    std::uint32_t rerunCount = 0;
    SParagraphBanner bannerQueue[kBanners];
    std::uint32_t bannerCount = 0;
    std::int32_t preloadIdsA[kPreloadIds] = {};
    std::uint32_t preloadCountA = 0;
    std::int32_t preloadIdsB[kPreloadIds] = {};
    std::uint32_t preloadCountB = 0;
    SParagraphCameraPath cameraPathQueue[kCameraPaths];
    std::uint32_t cameraPathCount = 0;
};
