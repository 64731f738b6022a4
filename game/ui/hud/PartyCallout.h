#pragma once
// The party callout: when a battle paragraph brings in members that carry the callout
// flag, a sign drops in at the centre for the controlled member and at half size beside
// the party display of each other one, with a jingle. It runs on real time and stays
// past its 320 frames while the jingle still plays; meanwhile the flagged members'
// party displays show no name.
#include "game/ui/prim/Prim.h"

#include <cstdint>

// The sign's alpha and vertical offset, and the glow's alpha and size factors, at
// timer t (frames).
struct SCalloutSignPose {
    float alpha;
    float y;
};
SCalloutSignPose CalloutSignPose(float t);
struct SCalloutGlowPose {
    float alpha;
    float width, height;
};
SCalloutGlowPose CalloutGlowPose(float t);

class CPartyCallout {
public:
    static constexpr float kLength = 320.0f;
    static constexpr std::uint32_t kJingle = 41;

    struct SGroup {
        CPrimSprt sign;
        CPrimSprt glow;
    };

    void StartPartyCallout();
    void StopPartyCallout();
    bool IsPartySlotCalledOut(std::uint32_t partySlot) const;
    // deltaFrames: 60 x the frame's delta time in seconds.
    void Update(float deltaFrames);
    void Draw();

    SGroup groups[4]{};
    float timer = 0.0f;
    std::uint32_t frameCounter = 0;
    std::uint8_t flagged[4] = {0, 0, 0, 0};
    std::uint8_t active = 0;
};
