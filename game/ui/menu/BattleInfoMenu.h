#pragma once
// The pause screen's battle information page: the current scenario's title and
// description in a framed panel, with nothing to choose (cancel closes it).
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CUIScenarioInfoPanel {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kTitleGlyphs = 60, kBodyGlyphs = 1035;
    static constexpr float kWidth = 864.0f, kHeight = 340.0f;
    // A Latin title is shrunk to this width; its bar grows with it up to the panel's.
    static constexpr float kTitleFit = 576.0f;

    void Reset();
    void Set(std::uint32_t scenarioId) { m_scenarioId = scenarioId; }
    std::uint32_t GetScenarioId() const { return m_scenarioId; }
    void DrawFrame();
    // Nothing for a scenario of 500 or more.
    void DrawTexts();
    // The body glyphs the last DrawTexts laid out.
    std::uint32_t GetBodyGlyphCount() const { return m_bodyCount; }

    CPrimStretch9 outerBox;
    CPrimStretch9 innerBox;
    CPrimStretch3 titleBar;
    CPrimSprt titleGlyphs[kTitleGlyphs];
    CPrimSprt bodyGlyphs[kBodyGlyphs];
    float position[2] = {0.0f, 0.0f};

private:
    std::uint32_t m_scenarioId = kNone;
    std::uint32_t m_bodyCount = 0;
};

class CMenuBtlInfo : public CMenuWindow {
public:
    CMenuBtlInfo() : CMenuWindow(1, 1) {}
    void Setup() override;
    void Clear() override { list.Clear(); }
    void DrawMain() override;
    // The panel takes the battle environment's current scenario.
    void OnOpen() override;

    CUIScenarioInfoPanel panel;
};
