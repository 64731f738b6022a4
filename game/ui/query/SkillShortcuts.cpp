/*
 * Turns a word of button bits into skill charges, skill uses and messages for one actor, and
 * mirrors the result into the battle HUD. FilterSkillShortcutInput may blank the buttons or
 * confirm the two-unit prompt before it passes them to HandleSkillShortcuts, which picks a row,
 * tests the price and asks the services to act. SetSkillShortcutServices must come first, since
 * without services the handler does nothing. Charged skills fire on release, which is found by
 * comparing with the buttons of the previous call, so the handler relies on being called steadily.
 */
#include "game/ui/query/SkillShortcuts.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/ui/query/CampScreens.h"
#include "game/data/BonusValues.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/CardLists.h"
#include "game/ui/hud/UnitInfoPanel.h"
#include "game/ui/query/SkillQueries.h"

namespace {

// Only the pointer is kept, so the services must outlive their use here. Null switches the
// shortcuts off.
const SSkillShortcutServices* g_shortcutServices = nullptr;
// One entry per panel row, shared by whatever actor is passed in, not kept per actor.
std::uint8_t g_previousHeld[4] = {};

// Indexed by panel row, as is kPressedBits. Both swap the last two entries, so row 2 uses bits 34
// and 3 and row 3 uses bits 33 and 2; reorder one table only together with the other.
constexpr std::uint32_t kHeldBits[4] = {31, 32, 34, 33};
constexpr std::uint32_t kPressedBits[4] = {0, 1, 3, 2};
constexpr std::uint32_t kPaletteBit = 35;
constexpr std::int32_t kGateSkill = 171;
constexpr std::int32_t kMessageRefused = 2907;
constexpr std::int32_t kMessageNoGate = 2908;
constexpr std::int32_t kMessageNoMp = 2909;
constexpr std::uint32_t kRefusalSound = 1153;

// The unit's MP and cost reduction, both 0 for a unit that does not count or whose
// flags block it.
void ReadUnitMp(const CBattle* battle, std::uint32_t unit, std::int32_t* mp, std::int32_t* reduction) {
    *mp = 0;
    *reduction = 0;
    // The zeros are already written, so a refused unit can pay only for skills that cost 0, unless
    // its gauge makes them free.
    if (!battle || unit >= 536) return;
    const CArmy& army = const_cast<CBattle*>(battle)->GetArmy(unit);
    if (!army.IsActive() || (army.GetFlags() & 0xC062u) != 0) return;
    *mp = army.GetMp();
    const CBonusValues* bonuses = army.GetBonusValues();
    *reduction = bonuses ? bonuses->GetInt(31) : 0;
}

// Bits 32 to 35 are in use, so the word must stay 64 bits wide all the way here.
bool Bit(std::uint64_t buttons, std::uint32_t bit) { return ((buttons >> bit) & 1u) != 0; }

// kKindOne is the gate skill when it may be used. kRefusedA answers with a sound and a message,
// kRefusedB with a message alone.
enum class SkillUse { kOrdinary, kKindOne, kRefusedA, kRefusedB };

SkillUse ClassifySkill(std::int32_t skill, const SSkillShortcutServices& s) {
    if (skill != kGateSkill) return SkillUse::kOrdinary;
    const std::int32_t kind = s.dungeonKind();
    if (kind == 1) return SkillUse::kKindOne;
    if (kind >= 2) return SkillUse::kRefusedA;
    // Reached only for kinds below 1, where the two point counts decide. With kind 0,
    // gatePoints(false) at 2 and gatePoints(true) at 0, the result is kRefusedB.
    if (s.gatePoints(false) <= 0) return SkillUse::kRefusedA;
    return s.gatePoints(true) <= 0 ? SkillUse::kRefusedB : SkillUse::kKindOne;
}

// What the party panels' palette and the two card strips take from the record above:
// each slot's held flag, the palette on while it shows, and the strips allowed exactly
// while the second of the two switched parts is up.
void WritePaletteState(CBattle2D& hud) {
    const CBattle2D::SkillPalette& p = hud.skillPalette;
    for (std::uint32_t r = 0; r < 4; ++r) hud.unitInfo.palette.slots[r].held = p.display[r][0];
    hud.unitInfo.palette.enabled = p.shown;
    hud.monsterCards.SetAllowed(p.partShown[1] != 0);
    hud.commandCards.SetAllowed(p.partShown[1] != 0);
}

// The MP notice waits while either hold runs after a use.
bool IsNoticeHeld(const CBattle2D* hud) {
    return hud && (hud->skillPalette.messageHold > 0 || hud->unitInfo.palette.coolDown > 0);
}

// Exactly one of the two parts is up afterwards. While locked it is the first, although the
// palette itself is not shown, and that keeps the card strips off.
void WriteDisplay(CBattle2D* hud, std::uint64_t buttons, bool locked, bool paletteHeld, bool allowed) {
    if (!hud) return;
    CBattle2D::SkillPalette& p = hud->skillPalette;
    for (std::uint32_t r = 0; r < 4; ++r) {
        p.display[r][0] = !locked && Bit(buttons, kHeldBits[r]);
        p.display[r][1] = !locked && Bit(buttons, kPressedBits[r]);
    }
    // The lock byte keeps the palette up without its button; otherwise the button counts only
    // while skill requests are accepted.
    p.shown = !locked && (p.lockByte != 0 || (paletteHeld && allowed));
    const bool first = locked || p.firstPartEntries >= 1 || (paletteHeld && allowed);
    p.partShown[0] = first;
    p.partShown[1] = !first;
    // Must come last, as it copies the fields set above.
    WritePaletteState(*hud);
}

} // namespace

void SetSkillShortcutServices(const SSkillShortcutServices* services) { g_shortcutServices = services; }

// The buttons come back unchanged on every path; the results go out through the services and the
// HUD.
std::uint64_t HandleSkillShortcuts(std::uint64_t buttons, std::uint32_t actor) {
    const SSkillShortcutServices* s = g_shortcutServices;
    CBattle2D* hud = GetBattle2D();
    const CBattle* battle = CBattle::GetInstance();
    if (!s) return buttons;
    const std::uint32_t unit = battle ? battle->GetActorArmySlot(actor) : 536;
    if (s->isBlocked(actor)) {
        // Forgets held buttons, so that one let go during the block does not look like a release,
        // and fire, on the first call after it.
        for (std::uint8_t& held : g_previousHeld) held = 0;
        if (hud) {
            for (auto& pair : hud->skillPalette.display) pair[0] = pair[1] = 0;
            hud->skillPalette.shown = 0;
            hud->skillPalette.partShown[0] = 0;
            // The second part goes up here, so the card strips are allowed while blocked, the
            // opposite of the locked state.
            hud->skillPalette.partShown[1] = 1;
            WritePaletteState(*hud);
        }
        s->cancelCharge(actor);
        return buttons;
    }
    const bool locked = s->isLocked();
    const bool allowed = s->acceptsSkillRequest(actor);
    const bool paletteHeld = Bit(buttons, kPaletteBit);
    std::int32_t firedSkill = -1, firedRow = -1;
    std::int32_t mp = 0, reduction = 0;
    ReadUnitMp(battle, unit, &mp, &reduction);
    // While locked no row is scanned, yet the held buttons are still recorded at the end, so a
    // release during the lock is used up without firing.
    if (!locked && hud) {
        const CBattle2D::SkillPalette& p = hud->skillPalette;
        // Stops at the first row that fires: if rows 0 and 2 are pressed together, row 0 wins.
        for (std::int32_t r = 0; r < 4 && firedRow < 0; ++r) {
            // An active row below 4 shuts out the others; 4 or more leaves all four open.
            if (p.activeRow < 4 && r != p.activeRow) continue;
            const std::int32_t skill = GetSkillPanelValue(unit, r, p.selectedColumn[r]);
            if (skill < 0 || skill > 249 || !(paletteHeld || p.rowFlag[r])) continue;
            const std::int32_t type = GetSkillPanelRowType(unit, r);
            const bool charged = type >= 1 && type <= 3;
            const bool held = Bit(buttons, kHeldBits[r]);
            if (charged && (p.lockByte || paletteHeld) && held) {
                // Type 3 charges the selected skill itself, types 1 and 2 the row's first cell.
                // The release still fires the selected skill: with column 2 selected in a type 1
                // row, cell 0 charges and cell 2 fires.
                const std::int32_t charge = type == 3 ? skill : GetSkillPanelValue(unit, r, 0);
                if (CanPayPanelSkill(charge, mp, reduction, unit)) s->requestCharge(actor, charge);
            }
            // A charged row fires when its button was held at the last call and is not now; other
            // rows fire on the pressed bit.
            const bool fires = charged ? (g_previousHeld[r] && !held) : Bit(buttons, kPressedBits[r]);
            if (fires) {
                firedSkill = skill;
                firedRow = r;
            }
        }
    }
    if (firedRow >= 0) {
        const bool pay = CanPayPanelSkill(firedSkill, mp, reduction, unit);
        switch (ClassifySkill(firedSkill, *s)) {
        case SkillUse::kKindOne:
            if (pay) s->requestUse(actor, firedSkill, firedRow);
            // The MP message needs both an unpaid skill and accepted requests; the other cases, a
            // paid use among them, send -1.
            if (!pay && allowed) s->showMessage(kMessageNoMp);
            else s->showMessage(-1);
            break;
        case SkillUse::kRefusedA:
            // Testing the message already shown keeps the sound from repeating on each press while
            // it is up.
            if (pay && allowed && s->shownMessage() != kMessageRefused) {
                s->playSound(kRefusalSound);
                s->showMessage(kMessageRefused);
            } else if (!pay && allowed) {
                s->showMessage(kMessageNoMp);
            }
            break;
        case SkillUse::kRefusedB:
            // The price plays no part here: the message appears whether or not the MP would do.
            if (allowed) s->showMessage(kMessageNoGate);
            break;
        case SkillUse::kOrdinary:
            // A payable use is requested whatever "allowed" says; that flag only governs the
            // refusal below.
            if (pay) {
                s->requestUse(actor, firedSkill, firedRow);
                s->showMessage(-1);
            } else if (allowed) {
                // The hold silences only the notice; the charge is cancelled either way.
                if (!IsNoticeHeld(hud)) s->showMessage(kMessageNoMp);
                s->cancelCharge(actor);
            }
            break;
        }
    }
    WriteDisplay(hud, buttons, locked, paletteHeld, allowed);
    // Saved only after the scan, which needs the previous values; any earlier, and a release would
    // never be seen.
    for (std::uint32_t r = 0; r < 4; ++r) g_previousHeld[r] = Bit(buttons, kHeldBits[r]);
    return buttons;
}

// The skill is marked on the palette even if no row matches. The first row with it selected then
// loses its flag, so it needs the palette button again, and the MP notice is held back through
// messageHold. Pass a real skill id, because -1 equals what an unlearned cell reads.
void NotifyPaletteSkillUsed(std::uint32_t unitSlot, std::int32_t skillId) {
    CBattle2D* hud = GetBattle2D();
    if (!hud || unitSlot >= 536) return;
    hud->unitInfo.palette.MarkSkillUsed(skillId);
    for (std::int32_t r = 0; r < 4; ++r) {
        if (GetSkillPanelValue(unitSlot, r, hud->skillPalette.selectedColumn[r]) != skillId) continue;
        hud->skillPalette.rowFlag[r] = 0;
        hud->skillPalette.messageHold = 60;
        return;
    }
}

bool IsCampWalkInRunning() {
    const CampMainRecord* camp = GetCampMain();
    const CBattle* battle = CBattle::GetInstance();
    // The player unit's slot is tested here, before GetArmy uses it.
    if (!camp || !battle || camp->mode != 5 || camp->walkInStep != 5 || camp->keepers.playerUnit >= kUnitSlots) return false;
    const CArmy& army = const_cast<CBattle*>(battle)->GetArmy(camp->keepers.playerUnit);
    if (!army.IsActive()) return false;
    // Distance is measured on the ground plane only; height plays no part.
    const float dx = army.GetPosition().x - 9600.0f, dz = army.GetPosition().z - 15000.0f;
    // Exactly 50 units away is arrived: the test is distance squared above 2500.
    return dx * dx + dz * dz > 2500.0f;
}

// Follows the current scenario to its dungeon record. A missing table, scenario or dungeon, or a
// dungeon id outside 0..49, answers false.
bool IsCurrentDungeonKindOne() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    const CAllDungeonFixData* dungeons = CAllDungeonFixData::GetInstance();
    if (!env || !scenarios || !dungeons) return false;
    const CBtlSnFixData* scenario = scenarios->GetById(env->GetScenarioId());
    const std::int32_t dungeonId = scenario ? scenario->dungeonId : -1;
    const CDungeonFixData* dungeon = dungeonId >= 0 && dungeonId < 50 ? dungeons->GetById(dungeonId) : nullptr;
    return dungeon && dungeon->byte5 <= 49 && dungeon->flag6 == 1;
}

std::uint64_t FilterSkillShortcutInput(std::uint64_t buttons, std::uint32_t actor) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Blanked buttons still go on to the handler when the setup word is not 0, so the HUD is
    // refreshed and held buttons count as let go.
    if (env && env->IsBattleFlagSet(16)) buttons = 0;
    // With a setup word of 0 the shortcut handler is skipped altogether: the buttons pass through,
    // or read 0 during the camp walk-in.
    if (env && env->GetScenarioSetupWord() == 0) return IsCampWalkInRunning() ? 0 : buttons;
    const CBattle2D* hud = GetBattle2D();
    if (hud && g_shortcutServices && g_shortcutServices->confirmTwoUnitPrompt) {
        const CBattle2D::TwoUnitPrompt& prompt = hud->twoUnitPrompt;
        // Bit 2 is also the pressed bit of panel row 3. The press is not used up here, so the
        // handler below sees it as well.
        if (!prompt.hidden && prompt.unitB < kUnitSlots && prompt.frames >= 1 && !prompt.flag && Bit(buttons, 2))
            g_shortcutServices->confirmTwoUnitPrompt();
    }
    return HandleSkillShortcuts(buttons, actor);
}
