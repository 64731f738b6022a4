/*
 * Shows the current battle scenario's title and description in a framed panel. Opening the menu
 * copies the scenario id from the battle environment into the panel, and each draw lays the frame
 * and texts out again from that id. The id is therefore fixed while the menu stays open, and an id
 * out of range leaves the frame without text.
 */
#include "game/ui/menu/BattleInfoMenu.h"

#include "game/battle/BattleEnv.h"
#include "game/data/NameText.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

#include <algorithm>

void CUIScenarioInfoPanel::Reset() {
    position[0] = 528.0f;
    position[1] = 312.0f;
    m_scenarioId = kNone;
    m_bodyCount = 0;
}

void CUIScenarioInfoPanel::DrawFrame() {
    const float x = position[0], y = position[1];
    const float outerSize[2] = {kWidth, kHeight};
    outerBox.SetFrame(position, outerSize, 41, 1, 1.0f);
    const float innerAt[2] = {x + 36.0f, y + 48.0f}, innerSize[2] = {792.0f, 256.0f};
    innerBox.SetFrame(innerAt, innerSize, 9, 4, 1.0f);
    QueueBlock(outerBox);
    QueueBlock(innerBox);
}

void CUIScenarioInfoPanel::DrawTexts() {
    m_bodyCount = 0;
    // kNone is caught here as well. The count was zeroed first, so GetBodyGlyphCount does not
    // report an earlier scenario's text.
    if (m_scenarioId >= 500) return;
    const float x = position[0], y = position[1];
    const auto id = static_cast<std::int32_t>(m_scenarioId);
    const char* title = GetBattleScenarioName(id);
    const char* body = GetBattleScenarioDescription(id);
    if (IsLatinScriptLanguage()) {
        // The bar is fitted to the title, and the title is placed at the middle this returns.
        const float middle = SetupHeadingBar(titleBar, title, x, kWidth, y);
        LayoutPaddedText(titleGlyphs, kTitleGlyphs, title, middle, y - 4.0f, PlateStyle(32.0f, 32.0f, 25, 1), kTitleFit);
    } else {
        // The bar spans 744 from x + 58, so its middle is 58 + 372 = 430, the title's x below.
        const float at[2] = {x + 58.0f, y - 20.0f};
        titleBar.SetFrame(at, 744.0f, 57, 5, 1.0f);
        LayoutPaddedText(titleGlyphs, kTitleGlyphs, title, x + 430.0f, y - 4.0f, PlateStyle(32.0f, 32.0f, 25, 1));
    }
    if (CTextDrawer* drawer = CTextDrawer::Get()) {
        const float at[2] = {x + 60.0f, y + 80.0f}, glyph[2] = {32.0f, 32.0f};
        drawer->Begin(at, glyph, 14, 15);
        drawer->lineGap = 8.0f;
        if (IsLatinScriptLanguage()) {
            drawer->wrapGlyphs = 1;
            drawer->wrapWidth = 736.0f;
        }
        // Capped at the array size, because this count is later used to queue the glyphs.
        m_bodyCount = std::min(drawer->Draw(bodyGlyphs, body != nullptr ? body : "", kBodyGlyphs), kBodyGlyphs);
    }
    QueueBlock(titleBar);
    QueueSprites(titleGlyphs, kTitleGlyphs);
    if (m_bodyCount > 0) QueueSprites(bodyGlyphs, m_bodyCount);
}

void CMenuBtlInfo::Setup() {
    CMenuWindow::Setup();
    panel.Reset();
}

void CMenuBtlInfo::OnOpen() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Without an environment, -1 becomes 0xFFFFFFFF in the cast below, which equals kNone.
    const std::int32_t id = env != nullptr ? env->GetScenarioId() : -1;
    panel.Set(static_cast<std::uint32_t>(id));
}

void CMenuBtlInfo::DrawMain() {
    panel.DrawFrame();
    panel.DrawTexts();
}
