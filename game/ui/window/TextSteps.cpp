/*
 * Lays out text by styling the one text drawer and letting it fill glyph sprites, which belong to
 * the caller or are borrowed from the frame's pool. Pooled text is measured first, because the
 * measured count decides how many sprites to borrow. Laying out does not show anything by itself:
 * the caller queues the sprites as a separate step.
 */
#include "game/ui/window/TextSteps.h"

#include "game/data/TextLanguage.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/prim/PrimDrawList.h"

namespace {

// Begin has to come first, since it sets an outline mode of its own that would replace one written
// earlier. A wrap width in a language without Latin script is ignored.
void BeginStyled(CTextDrawer& drawer, float x, float y, const STextStyle& style) {
    const float pos[2] = {x, y};
    drawer.Begin(pos, style.size, style.colour, style.outline);
    drawer.align = style.align;
    if (style.outlineMode >= 0) drawer.outlineMode = static_cast<std::uint32_t>(style.outlineMode);
    drawer.lineGap = style.lineGap;
    if (style.swapPadIcons) drawer.swapPadIcons = 1;
    if (style.wrapWidth > 0.0f && IsLatinScriptLanguage()) {
        drawer.wrapGlyphs = 1;
        drawer.wrapWidth = style.wrapWidth;
    }
}

} // namespace

float FitLatin(float w) { return IsLatinScriptLanguage() ? w : 0.0f; }

void LayoutText(CPrimSprt* glyphs, std::uint32_t count, const char* text, float x, float y, const STextStyle& style,
                bool pad, float fit, bool raw) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr || glyphs == nullptr) return;
    BeginStyled(*drawer, x, y, style);
    drawer->Draw(glyphs, text != nullptr ? text : "", count, pad, fit, style.maxLines, raw);
}

void LayoutPaddedText(CPrimSprt* glyphs, std::uint32_t count, const char* text, float x, float y,
                      const STextStyle& style, float fit) {
    if (glyphs == nullptr) return;
    if (CTextDrawer::Get() == nullptr) {
        for (std::uint32_t i = 0; i < count; ++i) glyphs[i].SetHidden(true);
        return;
    }
    LayoutText(glyphs, count, text, x, y, style, true, fit);
}

CPrimSprt* LayoutPooledText(std::uint32_t* count, const char* text, float x, float y, const STextStyle& style,
                            bool pad, float fit, bool raw) {
    *count = 0;
    CTextDrawer* drawer = CTextDrawer::Get();
    CUIPrimPool* pool = CUIPrimPool::Get();
    if (drawer == nullptr || pool == nullptr || text == nullptr) return nullptr;
    float extent[2] = {0.0f, 0.0f};
    // The same condition as in BeginStyled, so the glyphs are counted at the width the text then
    // wraps at; a differing width could break the lines elsewhere.
    const float maxWidth = style.wrapWidth > 0.0f && IsLatinScriptLanguage() ? style.wrapWidth : 1920.0f;
    const std::uint32_t n = drawer->Measure(text, style.size, style.lineGap, extent, maxWidth, raw);
    CPrimSprt* glyphs = n > 0 ? pool->Alloc(n) : nullptr;
    if (glyphs == nullptr) return nullptr;
    BeginStyled(*drawer, x, y, style);
    // Here a fit of 0 still means no fitting; only a negative one takes the measured width. The
    // count is stored last, so the early returns leave it at 0.
    drawer->Draw(glyphs, text, n, pad, fit < 0.0f ? extent[0] : fit, style.maxLines, raw);
    *count = n;
    return glyphs;
}

bool MeasureText(const char* text, float glyph, float extent[2]) {
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer == nullptr) return false;
    const float size[2] = {glyph, glyph};
    drawer->Measure(text != nullptr ? text : "", size, 0.0f, extent, 1920.0f);
    return true;
}

void QueueBytes(const void* first, std::uint32_t bytes) {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr || bytes == 0) return;
    list->Add(first, bytes, CPrimDrawList::kNoLayer);
}
