/*
 * Draws one help page from a stored record: frame, title bar, two text lines and, for layout 0, a
 * picture. Draw works out the layout afresh from the record and the current language, so a change
 * of either shows on the next call. A negative helpId, as Reset leaves it, makes Draw return
 * before anything is laid out or queued.
 */
#include "game/ui/UiArithmetic.h"
#include "game/ui/hud/HelpPage.h"

#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/PictureLibrary.h"
#include "game/ui/prim/PrimDrawList.h"

namespace {

constexpr std::uint32_t kHeadingRow = 2915, kFirstTitleRow = 2530;
constexpr float kPictureHeight = 540.0f;

// Hides the whole glyph array first, so letters of a longer earlier text cannot linger and the
// line stays blank without a drawer.
void DrawLine(CPrimSprt* glyphs, const char* text, float x, float y) {
    HideSprites(glyphs, CHelpPage::kGlyphs);
    CTextDrawer* drawer = CTextDrawer::Get();
    if (!drawer) return;
    const float at[2] = {x, y}, size[2] = {32.0f, 32.0f};
    drawer->Begin(at, size, 14, 15);
    drawer->Draw(glyphs, text ? text : "", CHelpPage::kGlyphs);
}

} // namespace

// Any layout other than 1 takes the second branch. Both keep the text 36 inside the frame on
// either side: 1112 - 72 = 1040 and 864 - 72 = 792.
SHelpPageLayout HelpPageLayout(std::int32_t layout, bool latin) {
    SHelpPageLayout l{};
    if (layout == 1) {
        const float w = latin ? 1112.0f : 864.0f;
        l.framePos[0] = Ui::CentreX(w);
        l.framePos[1] = 312.0f;
        l.frameSize[0] = w;
        l.frameSize[1] = 332.0f;
        l.textPos[0] = Ui::CentreX(w) + 36.0f;
        l.textPos[1] = 432.0f;
        l.textSize[0] = latin ? 1040.0f : 792.0f;
        l.textSize[1] = 176.0f;
        return l;
    }
    l.frameSize[0] = 1008.0f;
    l.frameSize[1] = 684.0f;
    l.framePos[0] = Ui::CentreX(l.frameSize[0]);
    l.framePos[1] = Ui::CentreY(l.frameSize[1]);
    l.textPos[0] = l.framePos[0] + 36.0f;
    l.textPos[1] = 456.0f;
    l.textSize[0] = l.frameSize[0] - 72.0f;
    l.textSize[1] = 124.0f;
    return l;
}

void CHelpPage::Reset() {
    page = SHelpPageRecord{};
    prims.frame.SetHidden(true);
    prims.titleBar.SetHidden(true);
    HideSprites(prims.heading, kGlyphs);
    HideSprites(prims.title, kGlyphs);
    prims.picture.SetHidden(true);
}

void CHelpPage::Draw() {
    if (page.helpId < 0) return;
    const SHelpPageLayout l = HelpPageLayout(page.layout, IsLatinScriptLanguage());
    prims.frame.SetFrame(l.framePos, l.frameSize, 41, 3, 1.0f);
    prims.titleBar.SetFrame(l.framePos, l.frameSize[0], 57, 5, 1.0f);
    DrawLine(prims.heading, GameTextSet().GetGameText(kHeadingRow), l.framePos[0] + 16.0f, l.framePos[1] + 8.0f);
    DrawLine(prims.title, GameTextSet().GetGameText(kFirstTitleRow + static_cast<std::uint32_t>(page.helpId)),
             l.framePos[0] + 16.0f, l.framePos[1] + 52.0f);
    // Layout 0 shows the picture centred on (504, 392) of the frame, 540 high; a
    // picture that did not load stays hidden.
    prims.picture.SetHidden(true);
    // The cast turns a negative picture into a huge number, so one comparison rejects both "none"
    // and numbers past the last slot.
    if (page.layout == 0 && static_cast<std::uint32_t>(page.picture) < kLargePictures) {
        const std::int32_t slot = kLargePictureBase + page.picture;
        // A height of zero is refused because the scale divides by it.
        if (const SScenarioPicture* p = GetScenarioPicture(slot); p && p->height) {
            const float scale = kPictureHeight / p->height;
            SetScenarioPictureSprite(prims.picture, slot, l.framePos[0] + 504.0f - p->width * scale / 2.0f,
                                     l.framePos[1] + 392.0f - kPictureHeight / 2.0f, scale, 255);
        }
    }
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(prims);
}
