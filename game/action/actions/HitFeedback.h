#pragma once
// What the hits an action deals and takes leave on it for its own motions to read:
// the slide and turn a hit asks of its target, the chain values a hit hands on, the
// guard marks and timer of a guarded attack, the motion a struck target follows, the
// recoil an attacker feels, and how many hits, criticals and strong hits it counted.
#include <cstdint>

struct SVeskHitFeedback {
    static constexpr std::uint32_t kGuardMarkCount = 16;
    static constexpr float kNone = -1.0f;

    // Reactions below the threshold play; above 34 every reaction does.
    std::int32_t reactionThreshold = 255;
    // The target's hit slide (rate, seconds); -1.0 unset.
    float slideRate = kNone;
    float slideTime = kNone;
    // The yaw a hit turned the target to; 6.2831855 none.
    float turnAngle = 6.2831855f;
    // What a chained hit hands to its attacker (value and window) and to its target.
    float chainValue = 0.0f;
    float chainWindow = 0.0f;
    float receivedChain = 0.0f;
    // Guard marks of the attacker's guarded hits; -1 a free entry.
    std::int16_t guardMarks[kGuardMarkCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float guardTimer = 0.0f;
    // The motion a struck target follows; -1 none.
    std::int32_t followMotion = -1;
    float followRate = 0.0f;
    // The attacker's recoil (bytes 30 and 31 of its record).
    float recoil[2] = {0.0f, 0.0f};
    // Hit events by kind: 0 a hit, 1 a strong hit, 2 a critical.
    std::uint32_t hitEvents[3] = {0, 0, 0};

    // The mark goes into the first free entry; false (nothing stored) when all are used.
    bool AddGuardMark(std::int16_t mark) {
        for (std::int16_t& entry : guardMarks) {
            if (entry != -1) continue;
            entry = mark;
            return true;
        }
        return false;
    }
    void CountHitEvent(std::uint32_t kind) {
        if (kind < 3 && hitEvents[kind] != 0xFFFFFFFFu) ++hitEvents[kind];
    }
};
