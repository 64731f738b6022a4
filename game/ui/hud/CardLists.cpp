/*
 * Turns pad 0's buttons into cursor moves, marks and use requests for two card strips, and lays
 * out and queues what they show. The cards and cursors belong to the party object behind
 * GetHudParty; the strips hold only a copy of the cursor for drawing. An update takes input first,
 * then copies the cursor back and ages the timers, and Draw lays out from that state. Draw also
 * refills keepAlive, which input uses up, so updates without draws soon stop taking input. The
 * monster strip starts its sparks in Draw and ends them in Step, so sparks need both calls.
 */
#include "game/ui/hud/CardLists.h"

#include "game/battle/BattleEnv.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/UiArithmetic.h"
#include "game/ui/hud/HudParty.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/NumberDisplays.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/Random.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kCardInputOffBit = 8;
constexpr std::uint32_t kMonsterCardOption = 1u << 0, kCommandCardOption = 1u << 9;
constexpr std::int32_t kDefeatMarkDef = 47;
constexpr std::uint32_t kGaugeByRatio = 88;

// Signed, because it is subtracted from counters that may pass below zero when a step is larger
// than what is left.
std::int32_t CardStep() { return static_cast<std::int32_t>(GetFrameStep()); }

// With no battle environment the input counts as not blocked.
bool CardInputOff() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env && env->IsBattleFlagSet(kCardInputOffBit);
}

// Neither the battle nor player 0's record blocks the strips' input.
bool CardStripUsable() {
    // Requires a party, so the input handlers that test this first use GetHudParty() without a
    // null check of their own.
    const IHudParty* party = GetHudParty();
    return !CardInputOff() && party && !party->IsCardInputBlocked();
}

bool OptionSet(std::uint32_t bit) {
    const IHudParty* party = GetHudParty();
    return party && (party->GetDisplayOptionFlags() & bit) != 0;
}

// The cursor after left and right: held stops at the ends, a fresh press wraps.
std::int32_t MoveCursor(std::int32_t i, std::int32_t count, std::uint32_t repeat, std::uint32_t pressed, bool* moved) {
    *moved = true;
    // The held test comes first, so a wrap is reached only at an end: with 5 entries and the
    // cursor at 0, holding left changes nothing, while a fresh press goes to 4. Left wins when
    // both directions are down. The moved flag reports that a direction was taken, not that the
    // index differs; with one entry a wrap has nowhere else to go.
    if ((repeat & kButtonLeft) && i > 0) return i - 1;
    if (pressed & kButtonLeft) return Ui::WrapBack(i, 1, count);
    if ((repeat & kButtonRight) && i < count - 1) return i + 1;
    if (pressed & kButtonRight) return Ui::WrapForward(i, 1, count);
    *moved = false;
    return i;
}

void PadButtons(std::uint32_t* repeat, std::uint32_t* pressed) {
    const CPadManager* pad = CPadManager::Instance();
    *repeat = pad ? pad->GetRepeat(0) : 0;
    *pressed = pad ? pad->GetPressed(0) : 0;
}

// Top left of a slot's 64-pixel cell. With the strip at 92, 900, slot 3 lies at x 92 + 32 + 192 =
// 316 and y 916.
PrimVec2 CellAt(const float position[2], std::uint32_t slot) {
    return {position[0] + 32.0f + 64.0f * static_cast<float>(slot), position[1] + 16.0f};
}

} // namespace

// Leaves the strip hidden until SetAllowed is called and a later Step finds the display option
// set. The spark timers and sparkCount are reset together, since the count must equal the number
// of sparks whose timer is 0 or more.
void CMonsterCardList::Init() {
    allowed = shown = 0;
    for (SPlateGauge& g : gauges) {
        g.border.SetPixelShader(kPixelShaderColor);
        g.background.SetPixelShader(kPixelShaderColor);
        g.fill.SetPixelShader(kPixelShaderColor);
    }
    for (SDefeat& d : defeats) d = SDefeat{};
    defeatIndex = 0;
    for (SSpark& s : sparks) s = SSpark{};
    sparkCount = 0;
    keepAlive = 0;
    coolDown = 0;
}

// The entries form a ring: the index returns to 0 after 24, so a 25th defeat overwrites the oldest
// entry even if its mark is still showing. Units at or above kHudNoUnit are refused because that
// range denotes an empty entry.
void CMonsterCardList::AddDefeatedUnit(std::uint32_t unit) {
    if (unit >= kHudNoUnit) return;
    defeats[defeatIndex] = {0, unit};
    defeatIndex = (defeatIndex + 1) % kCards;
}

void CMonsterCardList::Update() {
    std::uint32_t repeat = 0, pressed = 0;
    PadButtons(&repeat, &pressed);
    Step(repeat, pressed);
}

void CMonsterCardList::Step(std::uint32_t repeat, std::uint32_t pressed) {
    shown = allowed && OptionSet(kMonsterCardOption) ? 1 : 0;
    // Returning here leaves defeat marks and sparks frozen at their present age, while the
    // cooldown is dropped, so a strip shown again does not wait out the rest of it.
    if (!shown) {
        coolDown = 0;
        return;
    }
    // Lowered before input is handled, so a use in this update keeps its full 300 until the next
    // one. With a step of 1 the card can be used again 300 updates later.
    if (coolDown > 0) coolDown -= CardStep();
    position[0] = 92.0f;
    position[1] = 900.0f;
    HandleMonsterCardInput(repeat, pressed);
    // Read after the input so that a move made in this update is already the one drawn. Without a
    // party the last value stays.
    if (const IHudParty* party = GetHudParty()) selected = party->GetMonsterCardCursor();
    for (SDefeat& d : defeats) {
        if (d.unit >= kHudNoUnit) continue;
        d.timer += CardStep();
        if (d.timer >= kDefeatFrames) d = SDefeat{};
    }
    for (SSpark& s : sparks) {
        if (s.timer < 0) continue;
        s.timer += CardStep();
        if (s.timer >= 30) {
            s.timer = -1;
            --sparkCount;
        }
    }
    frameCounter += GetFrameStep();
}

bool CMonsterCardList::IsMonsterCardListUsable() const { return shown && CardStripUsable(); }

// Moving has priority over using: up and down are looked at only in an update where no direction
// was taken and the cooldown has run out. The usable test must stay first, as it also proves the
// party pointer.
void CMonsterCardList::HandleMonsterCardInput(std::uint32_t repeat, std::uint32_t pressed) {
    if (!IsMonsterCardListUsable()) return;
    IHudParty* party = GetHudParty();
    const std::int32_t count = static_cast<std::int32_t>(std::min(party->GetMonsterCardCount(), kCards));
    if (count < 1 || keepAlive <= 0) return;
    keepAlive -= CardStep();
    std::int32_t i = party->GetMonsterCardCursor();
    // A cursor outside the present cards, as after the count has shrunk, is handled as 0 here; the
    // party's own value is written only when the index changes.
    if (i < 0 || i >= count) i = 0;
    bool moved = false;
    const std::int32_t n = MoveCursor(i, count, repeat, pressed, &moved);
    if (!moved && coolDown < 1) {
        SHudCard card;
        const bool has = party->GetMonsterCard(static_cast<std::uint32_t>(i), card);
        // Up on a marked card just removes the mark and starts no cooldown. An unmarked card
        // raises a request only if its kind is 1 and the party accepts it; otherwise the cancel
        // sound answers.
        if (has && (repeat & kButtonUp)) {
            if (card.marked) {
                party->SetMonsterCardMark(static_cast<std::uint32_t>(i), false);
            } else if (card.kind == 1 && party->CanTakeCardRequest(static_cast<std::uint32_t>(i))) {
                party->RaiseCardRequest(static_cast<std::uint32_t>(i));
                coolDown = kUseCoolDown;
            } else {
                (void)PlayCancelSE();
            }
        } else if (has && (repeat & kButtonDown) && (card.kind < 3 || card.kind > 5)) {
            // Down toggles the mark, except on cards of kinds 3 to 5, which it leaves alone
            // without a sound.
            party->SetMonsterCardMark(static_cast<std::uint32_t>(i), !card.marked);
        }
    }
    if (n == i) return;
    party->SetMonsterCardCursor(n);
    (void)PlaySystemSE0();
    // Marks do not survive a cursor move: they are cleared on the whole strip, not just on the
    // card left behind.
    for (std::int32_t k = 0; k < count; ++k) party->SetMonsterCardMark(static_cast<std::uint32_t>(k), false);
}

void CMonsterCardList::Draw() {
    if (!shown) return;
    // Set before the pointer checks, so input stays open for a shown strip even if nothing could
    // be queued in this pass.
    keepAlive = 2;
    IHudParty* party = GetHudParty();
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!party || !list) return;
    const std::uint32_t count = std::min(party->GetMonsterCardCount(), kCards);
    // Two counters run here. slot advances by the card's width and gives the place on screen;
    // drawn advances by one per card laid out and indexes the sprite arrays, so a card that cannot
    // be read leaves no gap in either.
    std::uint32_t slot = 0, drawn = 0;
    std::int32_t cursorSlot = -1;
    bool marks[kCards] = {};
    bool gaugeShown[kCards] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        SHudCard card;
        if (!party->GetMonsterCard(i, card)) continue;
        const std::uint32_t width = std::max(card.width, 1u);
        if (slot + width > kSlotSockets) break; // the frame has no socket for it
        SlotState state;
        state.raised = static_cast<std::int32_t>(i) == selected;
        state.frame = frameCounter;
        SHudUnitValues v;
        // The tests run left to right, so v is read only after GetUnitValues has succeeded. A card
        // not on the field keeps the default health of SlotState and gets neither gauge nor defeat
        // mark.
        const bool onField = card.unit < kHudNoUnit && party->GetUnitValues(card.unit, v) && v.live &&
                             party->GetAllyMonsterParam(card.unit) > 1;
        if (onField) {
            // A maximum below 1 gives ratio 0 instead of a division by zero.
            state.healthRatio = v.maxHp < 1 ? 0.0f : static_cast<float>(v.hp) / static_cast<float>(v.maxHp);
            state.health = v.hp;
        }
        // The cast turns a negative id into a very large number, so one comparison sends both
        // negative ids and ids from 200 up to 0xFFFFFFFF.
        const std::uint32_t monster = static_cast<std::uint32_t>(card.monsterId) < 200 ? static_cast<std::uint32_t>(card.monsterId) : 0xFFFFFFFFu;
        LayoutMonsterSlotIcon(cards[drawn], monster, slot, {position[0], position[1]}, state);
        LayoutSlotBackground(cells[drawn], width, slot, {position[0], position[1]}, state);
        const PrimVec2 at = CellAt(position, slot);
        if (onField) {
            // An extra slot moves the gauge by 32 and lengthens it by 64, which keeps it centred
            // under a wide card: width 1 gives x + 35 and length 54, width 2 gives x + 67 and
            // length 118.
            DrawPlateGauge(gauges[drawn], {at.x + 35.0f + 32.0f * static_cast<float>(width - 1), at.y + 70.0f}, 0.0f,
                           v.maxHp, v.hp, 255, 64.0f * static_cast<float>(width) - 10.0f, 12.0f, kGaugeByRatio);
            gaugeShown[drawn] = true;
            for (const SDefeat& d : defeats) {
                if (d.unit != card.unit) continue;
                // The mark climbs 16 pixels in its first 18 frames and then stays there until Step
                // clears the entry at 120. At timer 9 it has risen 8 pixels.
                const float rise = 16.0f * std::min(static_cast<float>(d.timer) / 18.0f, 1.0f);
                defeatMarks[drawn].SetSpriteAt(&GetHudSheetSprite(kDefeatMarkDef), HudSheet,
                                               {at.x + 32.0f * static_cast<float>(width) - 8.0f, at.y - rise});
                defeatMarks[drawn].SetHidden(false);
                marks[drawn] = true;
            }
            // Rolled per engaged card on each draw, so the spark rate follows draws rather than
            // frame steps. At most one spark starts per card and draw, in the first free place.
            if (party->IsCompanionEngaged(card.unit) && RandomInt(100) < 5 && sparkCount < kSparks) {
                for (std::uint32_t k = 0; k < kSparks; ++k) {
                    if (sparks[k].timer >= 0) continue;
                    const float centre = at.x + 32.0f * static_cast<float>(width);
                    const std::int32_t span = static_cast<std::int32_t>(96 * width);
                    // The random value is made signed before half the span is taken off, so the
                    // offset can fall on either side of the centre. A card of width 1 has a span
                    // of 96, twice its 64-pixel slot less 32.
                    sparks[k].position[0] = centre + static_cast<float>(static_cast<std::int32_t>(RandomInt(span)) - span / 2);
                    sparks[k].position[1] = at.y + 32.0f + static_cast<float>(static_cast<std::int32_t>(RandomInt(97)) - 48);
                    sparks[k].timer = 0;
                    ++sparkCount;
                    break;
                }
            }
        }
        if (state.raised) cursorSlot = static_cast<std::int32_t>(slot);
        slot += width;
        ++drawn;
    }
    // Laid out after the loop because the frame's length is the number of slots really filled.
    // With none filled the frame hides itself.
    LayoutSlotRowFrame(frame, slot, {position[0], position[1]});
    list->Add(frame);
    // Queued layer by layer across the strip rather than card by card, so a neighbour's background
    // is never queued after a card's icon or gauge.
    for (std::uint32_t i = 0; i < drawn; ++i) list->Add(cells[i]);
    for (std::uint32_t i = 0; i < drawn; ++i)
        if (gaugeShown[i]) list->Add(gauges[i]);
    for (std::uint32_t i = 0; i < drawn; ++i) list->Add(cards[i]);
    DrawSparks();
    if (cursorSlot >= 0) {
        LayoutSlotCursor(cursor, static_cast<std::uint32_t>(cursorSlot), {position[0], position[1]}, 0.0f);
        list->Add(cursor);
    }
    for (std::uint32_t i = 0; i < drawn; ++i)
        if (marks[i]) list->Add(defeatMarks[i]);
}

// A spark rises one pixel per frame of age and fades to nothing over 30 frames: at timer 15 the
// alpha is 255 - 127 = 128. Step retires sparks at 30, which keeps the alpha from going below 0.
void CMonsterCardList::DrawSparks() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    for (std::uint32_t k = 0; k < kSparks; ++k) {
        const SSpark& s = sparks[k];
        if (s.timer < 0) continue;
        CPrimSprt& sprite = sparkSprites[k];
        sprite.SetSpriteAt(&GetHudSheetSprite(16), HudSheet, {s.position[0], s.position[1] - static_cast<float>(s.timer)});
        sprite.SetBlendMode(1);
        sprite.color.a = static_cast<std::uint8_t>(255 - 255 * s.timer / 30);
        sprite.SetHidden(false);
        list->Add(sprite);
    }
}

// Counting stops at the first entry that cannot be read or has an id above 9, even if smaller ids
// follow: ids 1, 2, 12, 3 give 2.
std::uint32_t CCommandCardList::CountUsable() {
    const IHudParty* party = GetHudParty();
    if (!party) return 0;
    const std::uint32_t count = party->GetCommandCount();
    std::uint32_t n = 0;
    SHudCommand c;
    while (n < count && party->GetCommand(n, c) && c.id <= 9) ++n;
    return n;
}

void CCommandCardList::Init() {
    allowed = shown = 0;
    shownCursor = -1;
    coolDown = 0;
    keepAlive = 0;
}

void CCommandCardList::Update() {
    std::uint32_t repeat = 0, pressed = 0;
    PadButtons(&repeat, &pressed);
    Step(repeat, pressed);
}

void CCommandCardList::Step(std::uint32_t repeat, std::uint32_t pressed) {
    IHudParty* party = GetHudParty();
    shown = allowed && OptionSet(kCommandCardOption) ? 1 : 0;
    if (!shown) {
        coolDown = 0;
        // While the strip is hidden the party's command cursor is rewritten on each update, to the
        // first entry or to -1 when none is usable, so the strip opens again at its start.
        if (party) party->SetCommandCursor(CountUsable() > 0 ? 0 : -1);
        return;
    }
    if (coolDown > 0) coolDown -= CardStep();
    position[0] = 92.0f;
    position[1] = 900.0f;
    HandleCommandCardInput(repeat, pressed);
    shownCursor = party ? party->GetCommandCursor() : -1;
    frameCounter += GetFrameStep();
}

bool CCommandCardList::IsCommandCardListUsable() const { return shown && CardStripUsable(); }

// Works like the monster strip's input without marks: up raises the request or plays the cancel
// sound, and down does nothing.
void CCommandCardList::HandleCommandCardInput(std::uint32_t repeat, std::uint32_t pressed) {
    if (!IsCommandCardListUsable()) return;
    IHudParty* party = GetHudParty();
    const std::int32_t count = static_cast<std::int32_t>(CountUsable());
    if (count < 1 || keepAlive <= 0) return;
    keepAlive -= CardStep();
    std::int32_t i = party->GetCommandCursor();
    if (i < 0 || i >= count) i = 0;
    bool moved = false;
    const std::int32_t n = MoveCursor(i, count, repeat, pressed, &moved);
    if (!moved && coolDown < 1 && (repeat & kButtonUp)) {
        if (party->CanTakeCommandRequest(static_cast<std::uint32_t>(i))) {
            party->RaiseCommandRequest(static_cast<std::uint32_t>(i));
            coolDown = kUseCoolDown;
        } else {
            (void)PlayCancelSE();
        }
    }
    if (n == i) return;
    party->SetCommandCursor(n);
    (void)PlaySystemSE0();
}

// A palette of up to 24 entries has nine slot objects: at most nine are drawn.
void CCommandCardList::Draw() {
    if (!shown) return;
    keepAlive = 2;
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    // Input walks the full usable count, so shownCursor can lie past the entries laid out here;
    // the comparison with count below covers that case.
    const std::uint32_t count = std::min(CountUsable(), kSlots);
    for (std::uint32_t i = 0; i < count; ++i) {
        SlotState state;
        state.raised = static_cast<std::int32_t>(i) == shownCursor;
        state.frame = frameCounter;
        // Commands are one slot wide, so the entry index doubles as the slot number.
        LayoutSlotBackground(cells[i], 1, i, {position[0], position[1]}, state);
    }
    LayoutSlotRowFrame(frame, count, {position[0], position[1]});
    list->Add(frame);
    for (std::uint32_t i = 0; i < count; ++i) list->Add(cells[i]);
    if (shownCursor >= 0 && static_cast<std::uint32_t>(shownCursor) < count) {
        LayoutSlotCursor(highlight, static_cast<std::uint32_t>(shownCursor), {position[0], position[1]}, 0.0f);
        list->Add(highlight);
    }
}
