#pragma once
// The field objective's announcement: two light lines sweep across the middle of the
// screen, a sign shrinks into place with a glow and the objective's line fades in, for
// 300 frames. It stands still while the message panel shows one of its boxes.
#include "game/ui/prim/Prim.h"

#include <cstdint>

// The pieces' sizes and alphas at whole frame t.
struct SAnnouncementPose {
    float bandWidth;
    std::int32_t lineAlpha; // band and line
    float glowScale;
    float signScale;
    float signAlpha; // 0..1
    std::int32_t textAlpha;
};
SAnnouncementPose AnnouncementPose(std::int32_t t);

class CObjectiveAnnouncement {
public:
    static constexpr std::uint32_t kLength = 300;

    // voice: a spoken line follows 100 frames after the first update.
    void StartObjectiveAnnouncement(bool voice);
    void HideObjectiveAnnouncement();
    void Reset() { HideObjectiveAnnouncement(); }
    void Update(bool messageBoxShown);
    void Draw(bool messageBoxShown);

    std::uint8_t shown = 0;
    std::uint32_t timer = 0;
    std::uint8_t startedSound = 0;
    std::uint8_t voiceDone = 0;
    std::uint32_t startTime = 0;
    struct SPrims {
        CPrimSprt band, line, glow, sign, sheen;
        CPrimSprt text[64];
    } prims{};
};
