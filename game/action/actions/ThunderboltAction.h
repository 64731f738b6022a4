#pragma once
// A storm over one target that drops a bolt (the record's hit successor) where it
// stands every so many frames. Between bolts it jumps to a random point in front of
// the target; the first bolt after the first time mark falls where the target is
// heading, the first after the second mark on the target. The kind block: word 0 the
// second mark, 1 the first (frames, negative none), 2 the bolt interval, 3 the scatter
// band's inner radius (percent of the shape height), 4 its arc (degrees, -1 all round).
#include "game/action/actions/AttackObjectAction.h"

class CVeskModuleActionThunderbolt : public CVeskModuleActionAAD {
public:
    void Init() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;

    // The frame of time mark 0 (the first) or 1 (the second); -1 for none.
    float MarkTime(std::int32_t mark) const;
    void NextMark();

    float GetElapsed() const { return m_elapsed; }
    std::int32_t GetMarkIndex() const { return m_markIndex; }
    bool IsFirstMarkDone() const { return m_firstMarkDone != 0; }
    bool IsSecondMarkDone() const { return m_secondMarkDone != 0; }

private:
    float m_elapsed = 0.0f;
    float m_boltTimer = 0.0f;
    std::int32_t m_markIndex = -1;
    std::uint8_t m_firstMarkDone = 0;
    std::uint8_t m_secondMarkDone = 0;
};
