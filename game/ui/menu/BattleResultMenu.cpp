/*
 * Presents a battle result in pages that share one list: experience, skill points, gold, and the
 * things obtained. The page number decides the layout, the rows BuildItems adds, and which plates
 * BindLines attaches. The plates hold no result data; they fetch it through static callbacks that
 * receive this menu as context, so the record and page must be current whenever a plate asks.
 * SetPage restarts a timer that UpdateMain advances and DrawMain turns into a crossfade between
 * the old and new page.
 */
#include "game/ui/menu/BattleResultMenu.h"

#include "game/data/CharacterIndex.h"
#include "game/data/CharacterRecord.h"
#include "game/data/GameTextSet.h"
#include "game/data/PartyFormation.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTotalColumnText = 2878;
constexpr std::uint32_t kNothingObtainedText = 3129;
constexpr std::int32_t kResultTextColour = 47;
// No frame style: the sheet's background is the list's frame.
constexpr std::uint32_t kNoListFrame = 4;
constexpr std::int32_t kBarSprite = 28, kBarBorder = 9;
constexpr float kBarWidth = 888.0f;
constexpr Rgba8 kWhite = {255, 255, 255, 255};

CMenuBtlResult* ResultMenuOf(void* context) { return static_cast<CMenuBtlResult*>(context); }

std::int32_t HeldOf(const ItemRef& ref) { return std::clamp(GetItemRefHeldCount(&ref), 0, 99); }

// Reset clears whatever the previous frame left before the new values are set.
void SetTransform(CPrimVSTrans2D& t, float alpha, float dx, float dy) {
    t.Reset();
    t.enabled = 1;
    t.alpha = alpha;
    t.offset[0] = dx;
    t.offset[1] = dy;
}

} // namespace

void CMenuBtlResult::Setup() {
    CMenuWindow::Setup();
    m_pos[0] = 450.0f;
    m_pos[1] = 132.0f;
    m_result.Reset();
    m_page = 0;
    // Reads m_page, so the page is set first.
    ApplyPageLayout();
    m_transTimer = 0;
    list.decideDisabled = true;
    // Cancel does not close this menu by itself.
    SetCloseOnCancel(false);
    // All three plate sets are prepared up front, so BindLines can switch between them on a page
    // change without another Init.
    for (std::uint32_t i = 0; i < kRows; ++i) {
        m_charaPlates[i].Init({0xFFFFFFFFu, 0.0f, 0.0f});
        m_charaPlates[i].resultSource = GetCharaRow;
        m_charaPlates[i].resultSourceContext = this;
        m_goldPlates[i].Init({0xFFFFFFFFu, 0.0f, 0.0f});
        m_goldPlates[i].resultSource = GetGoldGained;
        m_goldPlates[i].resultSourceContext = this;
        m_goodsPlates[i].Init({0.0f, 0.0f, 0});
        m_goodsPlates[i].itemSource = GetGoodsRow;
        m_goodsPlates[i].itemSourceContext = this;
    }
    for (CPrimVSTrans2D* t : {&m_transIn[0], &m_transIn[1], &m_transOut[0], &m_transOut[1]}) t->Reset();
}

void CMenuBtlResult::SetPage(std::uint32_t page) {
    // A page past the last one becomes the last one.
    m_page = page < kPages ? page : kPages - 1;
    ApplyPageLayout();
    // What leaves is the background as the last page drew it.
    m_outgoing = m_background;
    // Zero starts the transition; DrawMain treats the values from 0 up to, but not including,
    // kTransitionLength as turning.
    m_transTimer = 0;
}

void CMenuBtlResult::ApplyPageLayout() {
    const float x = m_pos[0], y = m_pos[1];
    const bool goods = m_page == 3;
    const float at[2] = {x + (goods ? 86.0f : 91.0f), y + (goods ? 240.0f : 180.0f)};
    // Heights follow the line pitch below: 480 is four lines of 120, one for each party position,
    // 120 is the single gold line, and 384 is eight lines of 48.
    const float size[2] = {goods ? 888.0f : 883.0f, goods ? 384.0f : m_page == 2 ? 120.0f : 480.0f};
    // The goods page clips 8 below the list's top, while the clipped height stays the same.
    const float clipTop = goods ? y + 248.0f : at[1];
    SetListLayout(kNoListFrame, at, size, static_cast<std::int32_t>(at[0]), static_cast<std::int32_t>(clipTop),
                  static_cast<std::int32_t>(at[0] + size[0]), static_cast<std::int32_t>(clipTop + size[1]));
    SetLinePitch(goods ? 48.0f : 120.0f);
    LockList();
    list.emptyText = goods ? GetGameText(kNothingObtainedText) : "";
    list.emptyColour = goods ? kResultTextColour : -1;
}

void CMenuBtlResult::LockList() {
    // Pages 0-2 stand still; page 3 scrolls without a cursor, sounding only on a scroll.
    const bool goods = m_page == 3;
    list.cursorLocked = !goods;
    list.cursorHidden = true;
    list.scrollOnly = goods;
}

void CMenuBtlResult::BuildItems() {
    // A rebuild unlocks the list before it asks for the items.
    LockList();
    list.ClearItems();
    switch (m_page) {
    case 0:
    case 1: {
        const CPartyFormation* party = GetCurrentPartyFormation();
        // Rows follow the party's position order and hold family ids, while the result arrays are
        // indexed by character, hence the conversion before tookPart is read.
        for (std::int32_t pos = 0; party != nullptr && pos < 4; ++pos) {
            const std::int32_t family = party->GetMemberFamilyId(pos);
            if (family < 0 || family > 99) continue;
            if (m_result.leaderOnly != 0) {
                // A battle fought by the leader alone shows the leader, taking part or not.
                list.AddValueItem(family);
                // Stops at the first position with a valid family id, so exactly one row is added.
                break;
            }
            const std::int32_t c = FamilyIdToCharacterIndex(static_cast<std::uint32_t>(family));
            if (c >= 0 && c < static_cast<std::int32_t>(S_BATTLE_RESULT::kCharacters) && m_result.tookPart[c] != 0)
                list.AddValueItem(family);
        }
        break;
    }
    // The value is only a placeholder that makes one line appear; the plate takes the amount from
    // GetGoldGained.
    case 2: list.AddValueItem(0); break;
    default: {
        std::int32_t rows[S_BATTLE_RESULT::kEntries];
        const std::uint32_t n = BuildBattleResultGoodsRows(m_result, rows);
        for (std::uint32_t i = 0; i < n; ++i) list.AddValueItem(rows[i]);
        break;
    }
    }
}

void CMenuBtlResult::BindLines() {
    for (std::uint32_t i = 0; i < kRows && i < LineObjects(); ++i) {
        switch (m_page) {
        case 0:
        case 1:
            lines[i].SetPlate(&m_charaPlates[i]);
            // Pages 0 and 1 share these plates, so the flag is written on every bind, also to
            // clear it.
            m_charaPlates[i].smallCap = m_page == 1 ? 1u : 0u;
            break;
        case 2: lines[i].SetPlate(&m_goldPlates[i]); break;
        default: lines[i].SetPlate(&m_goodsPlates[i]); break;
        }
    }
}

void CMenuBtlResult::GetCharaRow(void* context, std::int32_t* gain, std::int32_t* total, std::int32_t* oldLevel,
                                 std::int32_t* newLevel, std::uint32_t characterIndex) {
    *gain = *total = 0;
    *oldLevel = *newLevel = 1;
    // The outputs already hold 0 gains and level 1, so each early return below leaves the plate
    // something valid to show.
    const CMenuBtlResult* self = ResultMenuOf(context);
    if (self == nullptr || characterIndex >= S_BATTLE_RESULT::kCharacters) return;
    // The cast turns a negative family id into a large number, so one comparison rejects both
    // ends.
    if (static_cast<std::uint32_t>(CharacterIndexToFamilyId(characterIndex)) > 99u) return;
    const CCharacterRecord* record = GetCharacterRecord(static_cast<std::int32_t>(characterIndex));
    if (record == nullptr) return;
    const S_BATTLE_RESULT& r = self->m_result;
    // Page 1 reports skill points and leaves both levels at 1; other pages report experience with
    // the level before and after.
    if (self->m_page == 1) {
        *gain = r.skillPoints[characterIndex];
        *total = record->skillPoints;
        return;
    }
    *gain = static_cast<std::int32_t>(std::min<std::uint32_t>(r.exp[characterIndex], CCharacterRecord::kMaxExperience));
    *total = static_cast<std::int32_t>(std::min<std::uint32_t>(record->experience, CCharacterRecord::kMaxExperience));
    *oldLevel = r.levelAtStart[characterIndex];
    *newLevel = record->level;
}

void CMenuBtlResult::GetGoldGained(void* context, std::int32_t* gain) {
    const CMenuBtlResult* self = ResultMenuOf(context);
    *gain = self != nullptr ? static_cast<std::int32_t>(self->m_result.gold) : 0;
}

// Decodes the row numbers made by BuildBattleResultGoodsRows: 513, for example, is items[513 -
// 511], the third general item. The ranges must change together with the bases there. A value
// outside them leaves the empty reference and zeros.
void CMenuBtlResult::GetGoodsRow(ItemRef* item, std::int32_t* gain, std::int32_t* held, void* context, const void* data) {
    *item = {kItemRefNone, -1};
    *gain = *held = 0;
    const CMenuBtlResult* self = ResultMenuOf(context);
    if (self == nullptr || data == nullptr) return;
    const S_BATTLE_RESULT& r = self->m_result;
    const std::int32_t value = static_cast<const MenuValueRecord*>(data)->value;
    const CBagItem* entry = nullptr;
    // Medals have no bag entry, so their gain comes from the record and the held amount from the
    // game data, capped at 999.
    if (value == 0) {
        const CGameSaveData* game = GetCurrentGameData();
        *item = {kItemRefMedals, 0};
        *gain = static_cast<std::int32_t>(r.medals);
        *held = game != nullptr ? static_cast<std::int32_t>(std::min<std::uint32_t>(game->GetMedals(), 999u)) : 0;
        return;
    }
    if (value >= 1 && value <= 255) entry = &r.weapons[value - 1];
    else if (value >= 256 && value <= 510) entry = &r.guards[value - 256];
    else if (value >= 511 && value <= 765) entry = &r.items[value - 511];
    else if (value >= 766 && value <= 1020) entry = &r.accessories[value - 766];
    if (entry != nullptr) {
        // The reference must be filled first, as HeldOf looks the held count up through it.
        ItemRefFromBagItem(item, entry);
        *gain = entry->count;
        *held = HeldOf(*item);
        return;
    }
    // A recipe has no stack, so gain and held are both 1.
    if (value >= 1021 && value <= 1275) {
        *item = {kItemRefRecipe, r.recipes[value - 1021]};
        *gain = *held = 1;
    }
}

void CMenuBtlResult::UpdateMain() {
    CMenuWindow::UpdateMain();
    // The timer stops at kTransitionLength, which ends the transition; a negative timer is left
    // alone and shows no transition.
    if (m_transTimer >= 0)
        m_transTimer = std::min<std::int32_t>(m_transTimer + static_cast<std::int32_t>(GetFrameStep()), kTransitionLength);
}

void CMenuBtlResult::DrawMain() {
    const float x = m_pos[0], y = m_pos[1];
    const bool turning = m_transTimer >= 0 && m_transTimer < kTransitionLength;
    if (turning) {
        const float t = static_cast<float>(m_transTimer) / static_cast<float>(kTransitionLength);
        // Page 0 has no page before it, so it only fades in.
        if (m_page >= 1) {
            const float s = EaseInSine(0.0f, 1.0f, t);
            // The old page fades from 1 to 0 while it drifts by 120 and 64. The transforms queued
            // before and after m_outgoing bracket it, so the movement applies to that block alone.
            SetTransform(m_transOut[0], 1.0f - s, 120.0f * s, 64.0f * s);
            QueueBlock(m_transOut[0]);
            QueueBlock(m_outgoing);
            QueueBlock(m_transOut[1]);
        }
        const float u = EaseInSine(1.0f, 0.0f, t);
        // The new page starts transparent at -120, -64 and arrives opaque at 0, 0. This transform
        // stays in force for the background, header and list queued below, until m_transIn[1] at
        // the end.
        SetTransform(m_transIn[0], 1.0f - u, -120.0f * u, -64.0f * u);
        QueueBlock(m_transIn[0]);
    }
    const SpriteDef* sheet = ResultSheetSpriteTable();
    if (ResultSheet != nullptr) {
        m_background.SetSpriteRect(&sheet[0], ResultSheet, {x, y}, {1080.0f, 732.0f});
        m_background.color = kWhite;
        m_background.SetHidden(false);
        // Header sprites follow the page number: page 3 uses sprite 5.
        m_header.SetSpriteRect(&sheet[2 + m_page], ResultSheet, {x + 354.0f, y + 78.0f}, {360.0f, 72.0f});
        m_header.color = kWhite;
        m_header.SetHidden(false);
    } else {
        // Without the sheet both sprites are hidden, while the list is still drawn.
        m_background.SetHidden(true);
        m_header.SetHidden(true);
    }
    QueueBlock(m_background);
    QueueBlock(m_header);
    list.Draw();
    if (m_page == 3) {
        LayoutText(m_columnText, kColumnGlyphs, GetGameText(kTotalColumnText), x + 926.0f, y + 208.0f,
                   PlateStyle(32, 32, kResultTextColour, 2, 0), true, 0.0f);
        QueueSprites(m_columnText, kColumnGlyphs);
        const float barAt[2] = {x + 86.0f, y + 240.0f};
        m_bar.SetFrame(barAt, kBarWidth, kBarSprite, kBarBorder, 1.0f);
        QueueBlock(m_bar);
    }
    const float up[2] = {x + 514.0f, y + 216.0f}, down[2] = {x + 514.0f, y + 628.0f};
    DrawScrollArrows(up, down, static_cast<std::int32_t>(list.top), kVisibleGoodsRows, static_cast<std::int32_t>(list.count));
    // Uses the same flag as the opening transform, so the two are queued either both or not at
    // all. Anything that should move with the page has to be queued before this.
    if (turning) QueueBlock(m_transIn[1]);
}
