/*
 * Keeps scenario pictures in one table whose index ranges stand for the different kinds, plus a
 * small set of shared sheets. Loading gathers the indices a scenario needs, reads the empty slots
 * from the container for the current language and leaves filled slots alone. Sprites are then set
 * from the table, and an empty slot simply hides the sprite. A slot that carries a texture list
 * owns it and releases it; a texture handed in from outside has no list.
 */
#include "game/ui/hud/ScenarioPictures.h"

#include "game/data/BattleFixData.h"
#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/main/PackedContainer.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

#include <algorithm>

namespace {

SScenarioPicture g_pictures[kScenarioPictures];
TextureList* g_sheets[kScenarioSheets] = {};

// Before the program object exists (tools, early start-up) the language is English.
std::uint32_t PictureLanguage() { return CMain::Instance() ? GetTextLanguage() : 0; }

// Rounds up to a power of two, at least 32: 96 gives 128, 640 gives 1024, and 1024 stays.
std::uint16_t SheetSide(std::uint16_t size) {
    std::uint32_t side = 32;
    while (side < size) side *= 2;
    return static_cast<std::uint16_t>(side);
}

} // namespace

// The tests check upper bounds only, so they must stay in ascending order of the bases. An index
// past the last range gives a size of 0 by 0.
SPictureSize ScenarioPictureSize(std::uint32_t index, bool latin) {
    if (index < static_cast<std::uint32_t>(kTitlePictureBase)) return {static_cast<std::uint16_t>(latin ? 640 : 512), 96};
    if (index < static_cast<std::uint32_t>(kSubtitlePictureBase))
        return {static_cast<std::uint16_t>(latin ? 1024 : 896), 96};
    if (index < static_cast<std::uint32_t>(kHelpPictureBase)) return {static_cast<std::uint16_t>(latin ? 768 : 640), 64};
    if (index < static_cast<std::uint32_t>(kLocationPlateBase)) return {768, 432};
    if (index < kScenarioPictures) return {static_cast<std::uint16_t>(latin ? 480 : 384), 72};
    return {0, 0};
}

// The size follows from the index and language, not from the loaded file. An invalid index leaves
// the definition untouched.
void SetNameTextureSprite(SpriteDef& def, std::uint32_t index) {
    if (index >= kScenarioPictures) return;
    const SPictureSize size = ScenarioPictureSize(index, IsLatinScriptLanguage());
    def.w = size.width;
    def.h = size.height;
    def.sheetWidth = SheetSide(size.width);
    def.sheetHeight = SheetSide(size.height);
}

void SetScenarioPicture(std::uint32_t index, TextureHandle texture, std::uint16_t width, std::uint16_t height) {
    if (index < kScenarioPictures)
        g_pictures[index] = SScenarioPicture{texture, width, height, SheetSide(width), SheetSide(height), nullptr};
}

void ReleaseScenarioPicture(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= kScenarioPictures) return;
    SScenarioPicture& p = g_pictures[index];
    // Without a list the texture was supplied by a caller, so the slot is only emptied.
    if (p.list) ReleaseTexture(&p.list);
    p = SScenarioPicture{};
}

void ClearScenarioPictures() {
    for (std::uint32_t i = 0; i < kScenarioPictures; ++i) ReleaseScenarioPicture(static_cast<std::int32_t>(i));
}

// Gives null for an empty slot as well as a bad index. The result points into the table, so it
// reflects a later release or reload.
const SScenarioPicture* GetScenarioPicture(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= kScenarioPictures) return nullptr;
    return g_pictures[index].texture ? &g_pictures[index] : nullptr;
}

void SetScenarioPictureSprite(CPrimSprt& sprite, std::int32_t index, float x, float y, float scale,
                              std::uint8_t alpha) {
    const SScenarioPicture* p = GetScenarioPicture(index);
    if (!p) {
        sprite.SetHidden(true);
        return;
    }
    const float w = p->width, h = p->height;
    const float screen[4] = {x, y, x + w * scale, y + h * scale};
    // The picture fills only the top left of its sheet: 640 by 96 on 1024 by 128 gives 0.625 and
    // 0.75. The lower limit of 1 avoids dividing by zero.
    const float uv[4] = {0.0f, 0.0f, w / std::max<float>(p->sheetWidth, 1.0f), h / std::max<float>(p->sheetHeight, 1.0f)};
    sprite.SetPicture(p->texture, screen, uv, alpha);
}

std::uint32_t LoadScenarioPictures(const std::int32_t* indices, std::uint32_t count) {
    CPackedContainer container;
    bool opened = false, tried = false;
    std::uint32_t held = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int32_t index = indices[k];
        if (static_cast<std::uint32_t>(index) >= kScenarioPictures) continue;
        SScenarioPicture& slot = g_pictures[index];
        if (!slot.texture) {
            // The container is opened at most once per call, and only when a slot is empty. A
            // failed opening is remembered too, so the remaining indices do not try again.
            if (!tried) {
                opened = container.LoadIndex(0, kScenarioPictureFileId + PictureLanguage(), nullptr);
                tried = true;
            }
            const std::uint32_t i = static_cast<std::uint32_t>(index);
            const std::uint32_t size = opened ? container.GetItemSize(i) : 0;
            void* bytes = size ? container.ReadItem(i, nullptr, size) : nullptr;
            if (bytes) {
                if (TextureList* list = CreateTextureFromMemory(bytes, size)) {
                    SpriteDef def{};
                    SetNameTextureSprite(def, i);
                    slot = SScenarioPicture{TextureOfList(list, 0), def.w, def.h, def.sheetWidth, def.sheetHeight, list};
                }
                // The file bytes are freed whether or not a texture was made. After a failure the
                // slot stays empty, and a later call tries it again.
                SystemHeapFree(bytes);
            }
        }
        // Counts slots that were already filled too, and an index listed twice counts twice.
        if (slot.texture) ++held;
    }
    return held;
}

void LoadScenarioPortraits(std::int32_t scenarioId, const std::int32_t* titleIds, std::uint32_t titleCount,
                           const std::int32_t* subtitleIds, std::uint32_t subtitleCount) {
    constexpr std::uint32_t kListIds = 32;
    // Room for the two pictures of the scenario's own row and up to 32 of each list; the loops
    // below stop at 32, so the array cannot overflow.
    std::int32_t wanted[2 + 2 * kListIds];
    std::uint32_t n = 0;
    if (static_cast<std::uint32_t>(scenarioId) < 500) {
        const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
        if (const CBtlSnFixData* row = table ? table->GetById(scenarioId) : nullptr) {
            // As an unsigned 16-bit value -1 becomes 65535, so a negative entry fails the same
            // test as one that is too large.
            if (static_cast<std::uint16_t>(row->pictures[0]) < 100) wanted[n++] = kTitlePictureBase + row->pictures[0];
            if (static_cast<std::uint16_t>(row->pictures[1]) < 100)
                wanted[n++] = kSubtitlePictureBase + row->pictures[1];
        }
    }
    // Ids outside 0..99 name no picture: the slots past them belong to other kinds.
    for (std::uint32_t i = 0; i < std::min(titleCount, kListIds); ++i)
        if (static_cast<std::uint32_t>(titleIds[i]) < 100) wanted[n++] = kTitlePictureBase + titleIds[i];
    for (std::uint32_t i = 0; i < std::min(subtitleCount, kListIds); ++i)
        if (static_cast<std::uint32_t>(subtitleIds[i]) < 100) wanted[n++] = kSubtitlePictureBase + subtitleIds[i];
    LoadScenarioPictures(wanted, n);
    // Sheets already held are kept, so calling this again loads only what is absent.
    for (std::uint32_t k = 0; k < kScenarioSheets; ++k)
        if (!g_sheets[k]) g_sheets[k] = LoadTextureById(kScenarioSheetFileId + k);
}

// Empties every picture slot, including those filled by a caller, along with the shared sheets.
void ReleaseScenarioPortraits() {
    for (TextureList*& sheet : g_sheets) ReleaseTexture(&sheet);
    ClearScenarioPictures();
}

TextureList* GetScenarioSheet(std::uint32_t k) { return k < kScenarioSheets ? g_sheets[k] : nullptr; }
