/*
 * Holds the scenario pictures of the current language in one array of slots, and beside it three
 * sheets of goods pictures cut into fixed cells. Item numbers run in groups, and small helpers
 * turn an id into an item number, or -1, before a slot is touched. The loaders open the packed
 * file's index and pass the wanted empty items to LoadItem, which decodes each and makes its
 * texture. Sprite getters need no loaded picture, while texture getters answer null until the slot
 * is filled. Slots and sheets carry no use count, so a release empties them for every user.
 */
#include "game/ui/PictureLibrary.h"

#include "game/action/model/ModelRscManagers.h"
#include "game/data/BattleFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/TextLanguage.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/Main.h"
#include "game/main/PackedContainer.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

#include <algorithm>
#include <array>

namespace {

// A slot counts as filled when its texture is set. Its list is set just for pictures loaded here,
// and is what ReleaseScenarioPicture gives back.
SScenarioPicture g_pictures[kScenarioPictures];

// Before the program object exists (tools, early start-up) the language is English.
std::uint32_t PictureLanguage() { return CMain::Instance() ? GetTextLanguage() : 0; }

// The smallest power of two from 32 to 32768 that holds the size: 84 gives 128, 540 gives 1024 and
// 1152 gives 2048.
std::uint16_t SheetSide(std::uint16_t size) {
    std::uint32_t side = 32;
    while (side < size && side < 32768) side *= 2;
    return static_cast<std::uint16_t>(side);
}

// `last` is the highest accepted value, not a count, so callers with a count pass count - 1.
bool InRange(std::int32_t v, std::int32_t last) { return v >= 0 && v <= last; }

// The picture ids a scenario record names: title kind (byte 8), A id and B id; -1 none.
struct SScenarioPictureIds {
    std::int32_t titleKind = -1, a = -1, b = -1;
};
SScenarioPictureIds ScenarioPictureIds(std::int32_t scenarioId) {
    SScenarioPictureIds ids;
    // An id outside 0 to 499, an absent table or an absent record answers -1 for all three ids,
    // which the callers take as no picture.
    if (scenarioId < 0 || scenarioId >= 500) return ids;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CBtlSnFixData* row = table ? table->GetById(scenarioId) : nullptr;
    if (!row || !InRange(row->id, 499)) return ids;
    ids.titleKind = row->dungeonId < 0 ? -1 : row->dungeonId;
    ids.a = row->pictures[0] < 0 ? -1 : row->pictures[0];
    ids.b = row->pictures[1] < 0 ? -1 : row->pictures[1];
    return ids;
}

bool Listed(std::int32_t id, const std::int32_t* list, std::uint32_t count) {
    for (std::uint32_t k = 0; k < count; ++k)
        if (list[k] == id) return true;
    return false;
}

// One item into its empty slot: read, decoded from its chunked-zlib form, made a
// texture. A failed read, allocation or decode leaves the slot empty.
void LoadItem(CPackedContainer& container, std::uint32_t i) {
    SScenarioPicture& slot = g_pictures[i];
    const std::uint32_t size = container.GetItemSize(i);
    // A filled slot is left alone, so its texture list is not overwritten and lost.
    if (slot.texture || size == 0) return;
    void* stored = container.ReadItem(i, nullptr, size);
    if (!stored) return;
    // Fewer than 12 stored bytes are not asked for their decoded size; the total of 0 then skips
    // the decoding and goes straight to freeing the buffer.
    const std::uint32_t total = size >= 12 ? GetChunkedZlibSize(stored) : 0;
    if (total != 0) {
        if (void* decoded = SystemHeapAllocAligned(16, total)) {
            if (DecodeChunkedZlibSized(stored, size, decoded, total)) {
                if (TextureList* list = CreateTexContextFromMemory(decoded, total)) {
                    SpriteDef def{};
                    SetPortraitPictureSprite(def, i);
                    // The slot is written in one go, once the texture exists, so the earlier
                    // failures leave it untouched. It keeps the list for the later release.
                    slot = SScenarioPicture{TextureOfList(list, 0), def.w, def.h, def.sheetWidth, def.sheetHeight, list};
                }
            }
            // The decoded bytes are freed whether or not a texture came of them, and the stored
            // bytes below likewise.
            SystemHeapFree(decoded);
        }
    }
    SystemHeapFree(stored);
}

// Loads the items of [first, last] that `wanted` accepts, from one opened index.
template <typename Wanted>
void LoadItems(std::uint32_t first, std::uint32_t last, Wanted wanted) {
    CPackedContainer container;
    // Just the index is loaded here; LoadItem reads the items one at a time, so unwanted pictures
    // cost no memory. The file number is the base plus the language.
    if (!container.LoadIndex(0, kScenarioPictureFileId + PictureLanguage(), nullptr)) return;
    // The bound covers both sides: a file with fewer items than slots, and one with more.
    const std::uint32_t n = std::min(container.GetCountHeld(), kScenarioPictures);
    for (std::uint32_t i = first; i <= last && i < n; ++i)
        if (!g_pictures[i].texture && wanted(i)) LoadItem(container, i);
}

void ReleaseRange(std::int32_t first, std::int32_t last) {
    for (std::int32_t i = first; i <= last; ++i) ReleaseScenarioPicture(i);
}

// The shared definitions, one per group.
SpriteDef g_titleDef{}, g_aDef{}, g_bDef{}, g_largeDef{};

// The definition is shared by its group, so the pointer stays valid but its contents change with
// the group's next call. Copy it to keep two pictures of one group at once.
const SpriteDef* FillDef(SpriteDef& def, std::int32_t item) {
    if (item < 0) return nullptr;
    SetPortraitPictureSprite(def, static_cast<std::uint32_t>(item));
    return &def;
}

TextureHandle SlotTexture(std::int32_t item) {
    const SScenarioPicture* p = item < 0 ? nullptr : GetScenarioPicture(item);
    return p ? p->texture : nullptr;
}

// An id out of range becomes -1 rather than running over into the next group's items.
std::int32_t AItem(std::int32_t id) { return InRange(id, 99) ? kPictureABase + id : -1; }
std::int32_t BItem(std::int32_t id) { return InRange(id, 99) ? kPictureBBase + id : -1; }
std::int32_t LargeItem(std::int32_t n) { return InRange(n, 49) ? kLargePictureBase + n : -1; }

// Cells row by row from the top-left corner of each texture, `perTexture` to one.
template <std::size_t N>
constexpr std::array<SpriteDef, N> GridCells(std::uint16_t side, const std::uint16_t (&texW)[4],
                                             const std::uint16_t (&texH)[4], std::uint32_t perTexture) {
    // Evaluated at compile time. The size arrays have four entries, so more than 4 * perTexture
    // cells, or a cell on a texture of width 0, would not compile.
    std::array<SpriteDef, N> defs{};
    for (std::uint32_t c = 0; c < N; ++c) {
        // Accessory cell 21, with 16 to a texture, is cell 5 of texture 1; with 1024 / 240 = 4
        // cells to a row it lies in column 1 of row 1, at (240, 240).
        const std::uint32_t t = c / perTexture, k = c % perTexture, perRow = texW[t] / side;
        defs[c] = SpriteDef{static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(c),
                            static_cast<std::uint16_t>(k % perRow * side), static_cast<std::uint16_t>(k / perRow * side),
                            side, side, texW[t], texH[t]};
    }
    return defs;
}

constexpr std::uint16_t kAccessoryW[4] = {1024, 1024, 1024, 512}, kAccessoryH[4] = {1024, 1024, 1024, 512};
constexpr std::uint16_t kGuardW[4] = {1024, 0, 0, 0}, kGuardH[4] = {512, 0, 0, 0};
constexpr std::uint16_t kSmallW[4] = {1024, 1024, 256, 0}, kSmallH[4] = {512, 512, 256, 0};
// The last argument must fit the grid: 4 x 4 cells of 240 fill a 1024 x 1024 texture, and 8 x 4
// cells of 120 a 1024 x 512 one. The guard texture has room for 8 cells but 7 are used.
constexpr auto kAccessoryDefs = GridCells<kAccessoryPictureCount>(240, kAccessoryW, kAccessoryH, 16);
constexpr auto kGuardDefs = GridCells<kGuardPictureCount>(240, kGuardW, kGuardH, 7);
constexpr auto kSmallDefs = GridCells<kSmallPictureCount>(120, kSmallW, kSmallH, 32);

TextureList* g_accessorySheet = nullptr;
TextureList* g_guardSheet = nullptr;
TextureList* g_smallSheet = nullptr;

} // namespace

SPictureSize ScenarioPictureSize(std::uint32_t index, bool latin) {
    // The tests below run in ascending order, each one relying on those before it for its lower
    // bound. Just the titles from item 2 on and the last group change width with the script.
    const std::uint16_t titleWidth = latin ? 512 : 480;
    if (index < 2) return {448, 96};
    if (index < static_cast<std::uint32_t>(kPictureABase)) return {titleWidth, 96};
    if (index < static_cast<std::uint32_t>(kPictureBBase)) return {1152, 108};
    if (index < static_cast<std::uint32_t>(kLargePictureBase)) return {780, 84};
    if (index < static_cast<std::uint32_t>(kAltTitlePictureBase)) return {960, 540};
    if (index < kScenarioPictures) return {titleWidth, 96};
    return {0, 0};
}

std::int32_t TitlePictureItem(std::int32_t kind) {
    if (!InRange(kind, 49)) return -1;
    // Kinds 13 to 36 live in the last group: kind 13 is its first item and kind 20 its eighth,
    // while 12 and 37 are their own item numbers.
    return kind >= 13 && kind <= 36 ? kAltTitlePictureBase + (kind - 13) : kind;
}

void SetPortraitPictureSprite(SpriteDef& def, std::uint32_t index) {
    // An item out of range still gets sizes above zero, so a division by the sheet size holds. In
    // both cases just the four size fields are written.
    if (index >= kScenarioPictures) {
        def.w = def.h = 16;
        def.sheetWidth = def.sheetHeight = 32;
        return;
    }
    const SPictureSize size = ScenarioPictureSize(index, IsLatinScriptLanguage());
    def.w = size.width;
    def.h = size.height;
    def.sheetWidth = SheetSide(size.width);
    def.sheetHeight = SheetSide(size.height);
}

// The list is null, so a release empties the slot but leaves the texture to the caller. The
// loaders then treat the slot as filled and skip it.
void SetScenarioPicture(std::uint32_t index, TextureHandle texture, std::uint16_t width, std::uint16_t height) {
    if (index < kScenarioPictures)
        g_pictures[index] = SScenarioPicture{texture, width, height, SheetSide(width), SheetSide(height), nullptr};
}

void ReleaseScenarioPicture(std::int32_t index) {
    // As unsigned, a negative index becomes a huge one, so a single test rejects both ends.
    if (static_cast<std::uint32_t>(index) >= kScenarioPictures) return;
    SScenarioPicture& p = g_pictures[index];
    if (p.list) ReleaseTexture(&p.list);
    p = SScenarioPicture{};
}

void ClearScenarioPictures() { ReleaseRange(0, static_cast<std::int32_t>(kScenarioPictures) - 1); }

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
    // The picture fills the top-left part of a power-of-two sheet, so the far edges stop short of
    // 1: a 1152 x 108 picture on a 2048 x 128 sheet ends at 0.5625 and 0.84375. The lower bound of
    // 1 guards against dividing by zero.
    const float uv[4] = {0.0f, 0.0f, w / std::max<float>(p->sheetWidth, 1.0f), h / std::max<float>(p->sheetHeight, 1.0f)};
    sprite.SetPicture(p->texture, screen, uv, alpha);
}

std::uint32_t LoadScenarioPictures(const std::int32_t* indices, std::uint32_t count) {
    // The packed file is opened just when a valid listed item is still empty.
    bool any = false;
    for (std::uint32_t k = 0; k < count; ++k)
        any = any || (static_cast<std::uint32_t>(indices[k]) < kScenarioPictures && !g_pictures[indices[k]].texture);
    if (any)
        LoadItems(0, kScenarioPictures - 1, [&](std::uint32_t i) { return Listed(static_cast<std::int32_t>(i), indices, count); });
    // This counts list entries, not pictures: an index listed twice counts twice, and pictures
    // that were already loaded count too.
    std::uint32_t held = 0;
    for (std::uint32_t k = 0; k < count; ++k) held += GetScenarioPicture(indices[k]) != nullptr ? 1u : 0u;
    return held;
}

void LoadPortraitPictures(std::int32_t scenarioId, const std::int32_t* listA, std::uint32_t countA,
                          const std::int32_t* listB, std::uint32_t countB) {
    const SScenarioPictureIds ids = ScenarioPictureIds(scenarioId);
    const std::int32_t title = TitlePictureItem(ids.titleKind);
    LoadItems(0, kScenarioPictures - 1, [&](std::uint32_t item) {
        const auto i = static_cast<std::int32_t>(item);
        if (i >= kPictureABase && i < kPictureBBase) {
            // With neither a scenario id nor a list, the whole group is loaded. An id of -1 beside
            // a list matches nothing, as the offset in the group is never negative.
            if (ids.a < 0 && countA == 0) return true;
            return i - kPictureABase == ids.a || Listed(i - kPictureABase, listA, countA);
        }
        if (i >= kPictureBBase && i < kLargePictureBase) {
            if (ids.b < 0 && countB == 0) return true;
            return i - kPictureBBase == ids.b || Listed(i - kPictureBBase, listB, countB);
        }
        // Large pictures are left to LoadLargePicture. What remains are titles, of which at most
        // one matches; a title of -1 matches none.
        if (i >= kLargePictureBase && i < kAltTitlePictureBase) return false;
        return i == title;
    });
    LoadItemPictureSheets();
}

void LoadItemPictureSheets() {
    LoadAccessoryPictureSheet();
    LoadGuardPictureSheet();
    LoadSmallPictureSheet();
}

void ReleasePortraitPictures() {
    ReleaseAccessoryPictureSheet();
    ReleaseGuardPictureSheet();
    ReleaseSmallPictureSheet();
    // This empties every slot, including large pictures, titles and pictures put in by
    // SetScenarioPicture.
    ClearScenarioPictures();
}

void LoadAllTitlePictures() {
    // Items 0 and 1 are left out here and in ReleaseAllTitlePictures, so the two cover the same
    // slots.
    LoadItems(2, kScenarioPictures - 1, [](std::uint32_t i) {
        return i < static_cast<std::uint32_t>(kPictureABase) || i >= static_cast<std::uint32_t>(kAltTitlePictureBase);
    });
}

void ReleaseAllTitlePictures() {
    // A title loaded through LoadPortraitPictures goes as well, since a slot does not know who
    // asked for it.
    ReleaseRange(2, kPictureABase - 1);
    ReleaseRange(kAltTitlePictureBase, static_cast<std::int32_t>(kScenarioPictures) - 1);
}

void LoadLargePicture(std::int32_t n) {
    const std::int32_t item = LargeItem(n);
    if (item < 0 || g_pictures[item].texture) return;
    const auto i = static_cast<std::uint32_t>(item);
    // A range of one item, so the predicate can accept everything.
    LoadItems(i, i, [](std::uint32_t) { return true; });
}

void ReleaseLargePictures() { ReleaseRange(kLargePictureBase, kAltTitlePictureBase - 1); }

// A definition comes back for any valid id, loaded or not; whether there is something to draw is
// told by the matching texture getter.
const SpriteDef* GetTitlePictureSprite(std::int32_t kind) { return FillDef(g_titleDef, TitlePictureItem(kind)); }
const SpriteDef* GetPictureASprite(std::int32_t id) { return FillDef(g_aDef, AItem(id)); }
const SpriteDef* GetPictureBSprite(std::int32_t id) { return FillDef(g_bDef, BItem(id)); }
const SpriteDef* GetLargePictureSprite(std::int32_t n) { return FillDef(g_largeDef, LargeItem(n)); }
const SpriteDef* GetScenarioPictureASprite(std::int32_t scenarioId) {
    return GetPictureASprite(ScenarioPictureIds(scenarioId).a);
}
const SpriteDef* GetScenarioPictureBSprite(std::int32_t scenarioId) {
    return GetPictureBSprite(ScenarioPictureIds(scenarioId).b);
}
TextureHandle GetTitlePictureTexture(std::int32_t kind) { return SlotTexture(TitlePictureItem(kind)); }
TextureHandle GetPictureATexture(std::int32_t id) { return SlotTexture(AItem(id)); }
TextureHandle GetPictureBTexture(std::int32_t id) { return SlotTexture(BItem(id)); }
TextureHandle GetLargePictureTexture(std::int32_t n) { return SlotTexture(LargeItem(n)); }
TextureHandle GetScenarioPictureATexture(std::int32_t scenarioId) {
    return GetPictureATexture(ScenarioPictureIds(scenarioId).a);
}
TextureHandle GetScenarioPictureBTexture(std::int32_t scenarioId) {
    return GetPictureBTexture(ScenarioPictureIds(scenarioId).b);
}

const SpriteDef* AccessoryPictureSpriteTable() { return kAccessoryDefs.data(); }
const SpriteDef* GuardPictureSpriteTable() { return kGuardDefs.data(); }
const SpriteDef* SmallPictureSpriteTable() { return kSmallDefs.data(); }
// The sheet functions work on the shared globals, so releasing a sheet takes it from each screen
// that uses it. CGoodsPictureHold keeps track of who loaded what.
void LoadAccessoryPictureSheet() { LoadSharedUiHandle(&g_accessorySheet, kHandleAccessoryPictures); }
void ReleaseAccessoryPictureSheet() { ReleaseTexture(&g_accessorySheet); }
void LoadGuardPictureSheet() { LoadSharedUiHandle(&g_guardSheet, kHandleGuardPictures); }
void ReleaseGuardPictureSheet() { ReleaseTexture(&g_guardSheet); }
void LoadSmallPictureSheet() { LoadSharedUiHandle(&g_smallSheet, kHandleSmallPictures); }
void ReleaseSmallPictureSheet() { ReleaseTexture(&g_smallSheet); }
TextureList* GetAccessoryPictureSheet() { return g_accessorySheet; }
TextureList* GetGuardPictureSheet() { return g_guardSheet; }
TextureList* GetSmallPictureSheet() { return g_smallSheet; }

const SpriteDef* GetAccessoryPictureSprite(std::int32_t id) {
    return InRange(id, kAccessoryPictureCount - 1) ? &kAccessoryDefs[static_cast<std::uint32_t>(id)] : nullptr;
}

const SpriteDef* GetGuardPictureSprite(std::int32_t guardId) {
    if (!InRange(guardId, 49)) return nullptr;
    const CAllGuardFixData* table = CAllGuardFixData::GetInstance();
    const CGuardFixData* guard = table ? table->GetById(guardId) : nullptr;
    // The cell is picked by the guard's category, not its id, so guards of one category share a
    // picture. An unknown guard or a category outside the cells gives null.
    if (!guard || !InRange(guard->category, kGuardPictureCount - 1)) return nullptr;
    return &kGuardDefs[static_cast<std::uint32_t>(guard->category)];
}

const SpriteDef* GetSmallPictureSprite(std::int32_t index) {
    return InRange(index, kSmallPictureCount - 1) ? &kSmallDefs[static_cast<std::uint32_t>(index)] : nullptr;
}

void SetGoodsPictureSheets(TextureList* accessory, TextureList* guard, TextureList* small) {
    g_accessorySheet = accessory;
    g_guardSheet = guard;
    g_smallSheet = small;
}

void CGoodsPictureHold::Load(bool accessory, bool guard, bool small) {
    const auto fill = [](bool wanted, TextureList*& slot, void (*load)(), bool& mine) {
        // A sheet that is already there belongs to someone else and is not claimed, so Release
        // will leave it in place.
        if (!wanted || slot != nullptr) return;
        load();
        // The claim is made just when the load filled the slot, and a claim from an earlier Load
        // is kept.
        mine = mine || slot != nullptr;
    };
    fill(accessory, g_accessorySheet, LoadAccessoryPictureSheet, m_accessory);
    fill(guard, g_guardSheet, LoadGuardPictureSheet, m_guard);
    fill(small, g_smallSheet, LoadSmallPictureSheet, m_small);
}

void CGoodsPictureHold::Release() {
    if (m_accessory) ReleaseAccessoryPictureSheet();
    if (m_guard) ReleaseGuardPictureSheet();
    if (m_small) ReleaseSmallPictureSheet();
    // With the claims cleared, a second Release does nothing, even if another user has loaded the
    // sheets since.
    m_accessory = m_guard = m_small = false;
}

bool SetGoodsPicture(CPrimSprt& sprite, const SpriteDef* def, const TextureList* sheet, PrimVec2 pos, PrimVec2 size) {
    const TextureHandle texture = def != nullptr ? TextureOfList(sheet, def->textureIndex) : nullptr;
    // Without a definition or a texture the sprite is hidden and keeps its former rectangle.
    if (texture == nullptr) {
        sprite.SetHidden(true);
        return false;
    }
    sprite.SetSpriteRect(def, sheet, pos, size);
    // Shows the sprite again if an earlier call without a picture had hidden it.
    sprite.SetHidden(false);
    return true;
}
