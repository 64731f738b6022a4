// What the alchemist does with the player's choices: the windows' decisions, the
// yes/no answers, the making and fusing through the hermetic manager, and the timed
// sequences that follow a success.
#include "game/ui/menu/AlchemistShop.h"

#include "game/action/core/ActorCommandInterface.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/HermeticManager.h"
#include "game/data/ItemFixData.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/main/TrophyManager.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TalkTextBox.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/ShopServices.h"
#include "platform/DebugOutput.h"
#include "sound/MusicRequests.h"
#include "source/system/CheckedFormat.h"
#include "source/system/FrameStep.h"

namespace {

constexpr std::int32_t kCauldron = 0;
constexpr std::uint32_t kJingle = 49;
constexpr float kJingleFade = 0.4975f;
constexpr std::int32_t kStirMotion = 530;
// Exclusive limit: actor indexes 0..315 may be given the stirring motion.
constexpr std::int32_t kMaxActor = 316;
constexpr std::uint32_t kTrophyAlchemy = 9, kTrophyBonus = 10;
constexpr std::uint32_t kAlchemistCharacter = 46;
constexpr std::uint32_t kCauldronPortrait = 2, kNoExpression = 0xFFFFFFFFu;

// Null until SetAlchemistCauldronOps installs a table, so each use tests it and the sequences
// still run to their end without one. Just the pointer is kept, so the table must outlive its use
// here.
const AlchemistCauldronOps* g_cauldron = nullptr;

// Both looping sounds live for the whole program, one per sequence.
std::uint32_t g_loopHandles[2] = {0, 0};

// Bag kinds sit one below reference kinds, hence the + 1: bag kind 0 is looked up as reference
// kind 1. A kind above 3 counts as not held. The accessory answer is given whether or not enough
// are held, so DecideRecipe has to test both.
bool HeldEnough(const CBagItem& ingredient, bool* accessory) {
    *accessory = false;
    if (ingredient.kind > 3) return false;
    const ItemRef ref{ingredient.kind + 1u, ingredient.id};
    *accessory = ref.kind == kItemRefAccessory;
    return GetItemRefHeldCount(&ref) >= static_cast<std::int32_t>(ingredient.count);
}

// An unused slot becomes type 0xFFFFFFFF with value 0. The value passes through a signed 32-bit
// integer so that a negative one keeps its sign in the unsigned field: -3 travels as 0xFFFFFFFD.
CAlchemyResultPanel::Bonus PanelRow(const CBagBonusSlot& slot) {
    if (!slot.IsUsed()) return {0xFFFFFFFFu, 0};
    return {slot.type, static_cast<std::uint32_t>(static_cast<std::int32_t>(slot.value))};
}

CHermeticManager* Hermetic() { return CHermeticManager::GetInstance(); }

// The Latin-script languages wrap the talk at 31 glyph units.
float TalkWrap() { return IsLatinScriptLanguage() ? 31.0f : 0.0f; }

// Folds a failed search and a character index outside the family into kNobody, so callers need
// just the one test `< kNobody` to know that somebody wears the piece.
std::int32_t FamilyWearing(const ItemRef* ref) {
    const std::int32_t f = FindEquippingCharacter(ref);
    return f >= 0 && f < CUIShopModuleAlchemist::kNobody ? f : CUIShopModuleAlchemist::kNobody;
}

} // namespace

void SetAlchemistCauldronOps(const AlchemistCauldronOps* ops) { g_cauldron = ops; }

// Routes a window's decision by the current state, since the same menus serve several steps. The
// handlers set nextState and leave state alone. Only states 5 and 63 also check which window
// called; the others read the menu that belongs to their state, with menuDecided telling a
// decision from a cancel.
void CUIShopModuleAlchemist::OnWindowNotify(const CPartWindow* window) {
    if (state < 5 || state > 63) return;
    switch (state) {
    case 5:
        if (window == &topMenu) DecideTopMenu(topMenu.result);
        return;
    case 63:
        if (window == &topicsMenu) DecideTopic(topicsMenu.result);
        return;
    case 8:
    case 12:
    case 32:
    case 34: {
        ItemRef decided{kItemRefNone, -1};
        const bool any = menuDecided != 0 && productMenu.GetDecidedRef(&decided);
        DecideProduct(any ? &decided : nullptr);
        return;
    }
    case 16: DecideRecipe(menuDecided != 0 ? recipeMenu.GetDecidedRecipe() : -1); return;
    case 38: {
        // An empty bonus and slot -1 are the values handed on after a cancel, because the menu is
        // not asked then.
        CBagBonusSlot bonus{0, 0xFF, 0};
        std::int32_t slot = -1;
        const bool decided = menuDecided != 0;
        if (decided) inheritMenu.GetSelectedBonus(&bonus, &slot);
        DecideInheritance(decided, bonus, slot);
        return;
    }
    case 40: {
        // A decided row the menu refused (the new bonus's own) leaves it open.
        const std::int32_t row = discardMenu.GetDiscardRow();
        if (menuDecided != 0 && row < 0) return;
        DecideDiscard(row >= 0, row);
        return;
    }
    default: return;
    }
}

void CUIShopModuleAlchemist::DecideTopMenu(std::int32_t result) {
    switch (result) {
    case 0:
        // Bag room is tested before recipes: a full equipment bag leads to 27 even when no recipe
        // is known. With room, one learned recipe is enough for 7, and none leads to 9.
        nextState = !HasEquipmentBagRoom() ? 27 : CountLearnedRecipes() >= 1 ? 7 : 9;
        return;
    case 1: {
        if (GetGold() < kFusionFee) {
            nextState = 52;
            return;
        }
        ItemRef pair;
        // The list is limited to one entry because only the existence of a pair matters; the entry
        // itself is not used.
        nextState = ListStoredAccessoriesWithTwins(&pair, 1) >= 1 ? 31 : 48;
        return;
    }
    case 2: nextState = 62; return;
    default: nextState = 1; return;
    }
}

void CUIShopModuleAlchemist::DecideTopic(std::int32_t result) {
    switch (result) {
    case 0: nextState = 64; return;
    case 1: nextState = 65; return;
    case 2: nextState = 68; return;
    case 3: nextState = 70; return;
    default: nextState = 6; return;
    }
}

// One product menu serves four steps, told apart by state: 8 picks the accessory to make, 12 the
// accessory that goes into the recipe, 32 the base of a fusion and 34 its material. No decision,
// or a negative id, counts as a cancel, and the ways back differ: 6, 17, 6 and 49 in that order.
void CUIShopModuleAlchemist::DecideProduct(const ItemRef* decided) {
    const bool none = decided == nullptr || decided->id < 0;
    switch (state) {
    case 8:
        if (none) {
            nextState = 6;
            return;
        }
        // A reference of another kind gives an accessory with id -1 instead of carrying over an id
        // that belongs to a different table.
        targetItem = CBagItem::Make(CBagItem::kAccessory,
                                    static_cast<std::int16_t>(decided->kind == kItemRefAccessory ? decided->id : -1), 1);
        selectionA = {kItemRefNone, -1};
        nextState = 15;
        return;
    case 12:
        if (none) {
            nextState = 17;
            return;
        }
        selectionA = *decided;
        // A worn piece takes a detour through a question (13 here, 35 for the material), and
        // OnYesNoDecided takes it off after a yes. An unworn one goes straight on.
        equippingCharacter = FamilyWearing(&selectionA);
        if (equippingCharacter < kNobody) {
            nextState = 13;
            return;
        }
        PrepareMakingConfirmation();
        nextState = 18;
        return;
    case 32:
        // Cleared before the cancel test, so a bonus given up in an earlier fusion attempt does
        // not linger in a new one.
        discardedBonus = {0, 0xFF, 0};
        if (none) {
            selectionA = {kItemRefNone, -1};
            nextState = 6;
            return;
        }
        selectionA = *decided;
        nextState = 33;
        return;
    case 34:
        if (none) {
            selectionB = {kItemRefNone, -1};
            nextState = 49;
            return;
        }
        selectionB = *decided;
        equippingCharacter = FamilyWearing(&selectionB);
        if (equippingCharacter < kNobody) nextState = 35;
        else PlanFusion();
        return;
    default: return;
    }
}

// Chooses the next step for a recipe: 26 on cancel, 29 when the gold falls short, 10 when an
// ingredient does, 11 when a held accessory goes into it, otherwise 18 with the confirmation panel
// filled. The loop visits both ingredients even after a shortage, and selectionA ends as the last
// accessory held in sufficient number.
void CUIShopModuleAlchemist::DecideRecipe(std::int32_t recipe) {
    if (recipe < 0) {
        recipeId = -1;
        nextState = 26;
        return;
    }
    recipeId = recipe;
    CBagItem ingredients[2];
    GetRecipeIngredients(recipe, &ingredients[0], &ingredients[1]);
    selectionA = {kItemRefNone, -1};
    bool enough = true, needsAccessory = false;
    for (const CBagItem& ingredient : ingredients) {
        bool accessory = false;
        const bool held = HeldEnough(ingredient, &accessory);
        enough = enough && held;
        if (accessory && held) {
            selectionA = {kItemRefAccessory, ingredient.id};
            needsAccessory = true;
        }
    }
    const CHermeticRecipeFixData* record = FindHermeticRecipe(recipe);
    // The price is tested before the ingredients, so a player short of both goes to 29 and not to
    // 10. The exact amount is enough: with 500 gold, a tenfold price of 500 passes and 510 is
    // refused.
    if (record != nullptr && static_cast<std::int64_t>(GetPriceTimesTen(*record)) > GetGold()) {
        nextState = 29;
    } else if (enough) {
        if (needsAccessory) {
            nextState = 11;
        } else {
            PrepareMakingConfirmation();
            nextState = 18;
        }
    } else {
        nextState = 10;
    }
}

// Reads everything from recipeId, so that must be set first. It has to run before state 18, whose
// drawing shows the panel as it was last filled.
void CUIShopModuleAlchemist::PrepareMakingConfirmation() {
    CBagItem ingredients[2];
    GetRecipeIngredients(recipeId, &ingredients[0], &ingredients[1]);
    const CBagItem product = CBagItem::Make(CBagItem::kAccessory, static_cast<std::int16_t>(GetRecipeParam(recipeId)), 1);
    detailPanel.SetContents(static_cast<std::uint32_t>(recipeId), &product, &ingredients[0], &ingredients[1]);
}

// The result panel over the preview: its bonuses and one row more (at most three),
// the last of them `lastRow` when given.
void CUIShopModuleAlchemist::FillResultPanel(std::int32_t lastRowSlot, const CBagBonusSlot* lastRow) {
    CAlchemyResultPanel::Bonus rows[CAlchemyResultPanel::kRows];
    // The additional row is the one the fusion may fill. A preview with one bonus gives count 2,
    // and DecideInheritance passes slot 1, the row just after it; with no lastRow that row stays
    // empty.
    std::uint32_t count = previewItem.CountBonuses() + 1;
    if (count > CAlchemyResultPanel::kRows) count = CAlchemyResultPanel::kRows;
    for (std::uint32_t i = 0; i < CAlchemyResultPanel::kRows; ++i) rows[i] = PanelRow(previewItem.slots[i]);
    if (lastRow != nullptr && lastRowSlot >= 0 && lastRowSlot < static_cast<std::int32_t>(count))
        rows[lastRowSlot] = PanelRow(*lastRow);
    const std::int32_t accessory = previewItem.kind == CBagItem::kAccessory ? previewItem.id : -1;
    resultPanel.SetResult(static_cast<std::uint32_t>(accessory), count, rows);
}

// Compares the two stored pieces and picks the shortest way to the confirmation in 43. A material
// with bonuses first needs a choice of which to hand over (37). Without any, a base with a free
// slot goes directly to 43, while a full base must give up a bonus first (39).
void CUIShopModuleAlchemist::PlanFusion() {
    CBagItem base, material;
    GetStoredPieceItem(&base, &selectionA);
    GetStoredPieceItem(&material, &selectionB);
    previewItem = base;
    if (material.CountBonuses() >= 1) {
        nextState = 37;
    } else if (base.CountBonuses() < CBagItem::kSlots) {
        FillResultPanel(-1, nullptr);
        targetSlot = -1;
        sourceSlot = -1;
        nextState = 43;
    } else {
        // The material has nothing to hand over here, so the discard menu gets an empty bonus as
        // the new one.
        const CBagBonusSlot fresh{0, 0xFF, 0};
        discardMenu.SetData(&base, &fresh);
        nextState = 39;
    }
}

// Slot -1 with decided set means that no bonus is handed over; the panel then shows an empty row.
// sourceSlot is stored before the branch because both ways need it later: DecideDiscard for its
// preview and Fuse for the transfer.
void CUIShopModuleAlchemist::DecideInheritance(bool decided, const CBagBonusSlot& bonus, std::int32_t slot) {
    if (!decided) {
        nextState = 41;
        return;
    }
    sourceSlot = slot;
    targetSlot = -1;
    if (previewItem.CountBonuses() < CBagItem::kSlots) {
        const CBagBonusSlot handed = slot >= 0 ? bonus : CBagBonusSlot{0, 0xFF, 0};
        FillResultPanel(static_cast<std::int32_t>(previewItem.CountBonuses()), &handed);
        nextState = 43;
        return;
    }
    discardMenu.SetData(&previewItem, &bonus);
    nextState = 39;
}

// Builds the preview without the discarded bonus, then shows it for confirmation in 43. Going back
// depends on how the menu was reached: a material with bonuses returns to 42, one without to 41.
void CUIShopModuleAlchemist::DecideDiscard(bool decided, std::int32_t row) {
    CBagItem material;
    GetStoredPieceItem(&material, &selectionB);
    const bool materialHasBonus = material.CountBonuses() >= 1;
    if (!decided || row < 0 || row > 2) {
        nextState = materialHasBonus ? 42 : 41;
        return;
    }
    // A copy: the stored base keeps the bonus until the fusion itself.
    CBagItem base;
    GetStoredPieceItem(&base, &selectionA);
    // Saved before RemoveBonus, which takes it out of the copy.
    discardedBonus = base.slots[row];
    base.RemoveBonus(static_cast<std::uint32_t>(row));
    previewItem = base;
    CAlchemyResultPanel::Bonus rows[CAlchemyResultPanel::kRows];
    // Bonuses that remain keep their rows, and a free row shows the one coming from the material.
    // If the base held three and one was removed, the panel again has three filled rows when a
    // source slot was chosen, or two and an empty one when none was.
    for (std::uint32_t i = 0; i < CAlchemyResultPanel::kRows; ++i) {
        const CBagBonusSlot& slot = previewItem.slots[i];
        if (slot.IsUsed()) rows[i] = PanelRow(slot);
        else if (sourceSlot >= 0 && sourceSlot <= 2 && materialHasBonus) rows[i] = PanelRow(material.slots[sourceSlot]);
        else rows[i] = PanelRow(CBagBonusSlot{0, 0xFF, 0});
    }
    const std::int32_t accessory = previewItem.kind == CBagItem::kAccessory ? previewItem.id : -1;
    resultPanel.SetResult(static_cast<std::uint32_t>(accessory), CAlchemyResultPanel::kRows, rows);
    targetSlot = -1;
    if (!materialHasBonus) sourceSlot = -1;
    nextState = 43;
}

// Handles the four questions by state: 14 and 36 ask about a worn piece, 19 confirms the making
// and 44 the fusion. A no changes no item; it just steps back to 17, 49 or 41.
void CUIShopModuleAlchemist::OnYesNoDecided(bool yes) {
    switch (state) {
    case 14:
        if (!yes) {
            nextState = 17;
            return;
        }
        if (equippingCharacter < kNobody) UnequipStoredPiece(equippingCharacter, &selectionA);
        PrepareMakingConfirmation();
        nextState = 18;
        return;
    case 19:
        if (yes) Make();
        else nextState = 17;
        return;
    case 36: {
        if (!yes) {
            nextState = 49;
            return;
        }
        // The wearer is looked up again instead of taken from equippingCharacter, and the piece
        // comes off before PlanFusion reads the stored items.
        const std::int32_t wearer = FamilyWearing(&selectionB);
        if (wearer < kNobody) UnequipStoredPiece(wearer, &selectionB);
        PlanFusion();
        return;
    }
    case 44:
        if (yes) Fuse();
        else nextState = 41;
        return;
    default: return;
    }
}

// Common exit for a failed making or fusion. The result reference gets id -1 so that no earlier
// product is taken for the new one, and nextState returns to 6 without playing the sequence.
void CUIShopModuleAlchemist::Refuse(const char* what) {
    char line[96];
    FormatGameText(line, sizeof line, "Alchemist : the %s was refused; nothing was made\n", {FormatArg::Text(what)});
    plat::DebugOutput(line);
    resultRef = {kItemRefStoredPiece, -1};
    refused = 1;
    nextState = 6;
}

// selectionA picks the route: a stored piece is remade through SynthesizeWithAccessory, anything
// else goes through Synthesize. The ingredients are copied first because the flight in state 20
// draws them after the making is done. A missing manager leaves index at -1 and ends in the same
// refusal as a failed call.
void CUIShopModuleAlchemist::Make() {
    GetRecipeIngredients(recipeId, &leftIngredient, &rightIngredient);
    madeHasBonus = 0;
    refused = 0;
    CHermeticManager* h = Hermetic();
    std::int32_t index = -1;
    if (selectionA.kind != kItemRefStoredPiece || selectionA.id < 0) {
        if (h != nullptr) index = h->Synthesize(recipeId);
    } else {
        // Taken off first; the piece stays off when the remake is refused.
        const std::int32_t wearer = FamilyWearing(&selectionA);
        if (wearer < kNobody) UnequipStoredPiece(wearer, &selectionA);
        if (h != nullptr) index = h->SynthesizeWithAccessory(recipeId, selectionA.id % kStoredPieceIdsPerBag);
    }
    if (index < 0 || index > 998) {
        Refuse(selectionA.kind == kItemRefStoredPiece ? "remake" : "making");
        return;
    }
    // The manager answers an index within the bag, while a stored reference also encodes the bag:
    // id divided by kStoredPieceIdsPerBag is the bag, the remainder the index. Adding it once
    // names bag 1, the one Fuse accepts for its base.
    resultRef = {kItemRefStoredPiece, index + kStoredPieceIdsPerBag};
    madeHasBonus = StoredPieceHasBonus(static_cast<std::uint32_t>(index)) ? 1 : 0;
    nextState = 20;
}

// Splits the stored references into bag and index, writes the preview into the base entry and lets
// the manager transfer the bonus. A material that is not a stored piece is passed as index -1.
// Success is an index of 0..998, as in Make.
void CUIShopModuleAlchemist::Fuse() {
    refused = 0;
    const std::int32_t baseBag = selectionA.id / kStoredPieceIdsPerBag;
    const std::int32_t baseIndex = selectionA.id % kStoredPieceIdsPerBag;
    const std::int32_t materialIndex =
        selectionB.kind == kItemRefStoredPiece && selectionB.id >= 0 ? selectionB.id % kStoredPieceIdsPerBag : -1;
    // Both pieces are copied before the entry is overwritten and the manager runs, so the flight
    // in state 45 shows them as they were.
    GetStoredPieceItem(&leftIngredient, &selectionA);
    GetStoredPieceItem(&rightIngredient, &selectionB);
    CGameSaveData* game = GetCurrentGameData();
    CBagEntry* entry = selectionA.kind == kItemRefStoredPiece && selectionA.id >= 0 && baseBag == 1 && game != nullptr
                           ? game->equipmentBag.GetEntry(baseIndex)
                           : nullptr;
    // The preview (a discarded bonus gone) goes into the base before the fusion; the
    // entry as it was comes back when the fusion is refused.
    const CBagItem kept = entry != nullptr ? entry->item : CBagItem::Empty();
    if (entry != nullptr) entry->item = previewItem;
    madeHasBonus = 0;
    CHermeticManager* h = Hermetic();
    const std::int32_t index = h != nullptr ? h->TransferBonus(baseIndex, targetSlot, materialIndex, sourceSlot) : -1;
    if (index < 0 || index > 998) {
        if (entry != nullptr) entry->item = kept;
        Refuse("fusion");
        return;
    }
    resultRef = {kItemRefStoredPiece, index + kStoredPieceIdsPerBag};
    nextState = 45;
}

// Must run before StepSequence, which counts on the effect being idle and the clock being zero.
// The stirring motion is requested only if the speaker's unit and actor are both found; otherwise
// the sequence plays without it.
void CUIShopModuleAlchemist::StartSequence() {
    sequenceClock = 0.0f;
    makingEffect.SetMode(CMakingEffect::kIdle);
    if (g_cauldron != nullptr) {
        g_cauldron->setMotionState(kCauldron, 2, 0);
        g_cauldron->requestEffect(kCauldron, 0);
    }
    std::uint32_t unit = 0;
    std::int32_t actor = -1;
    const ITalkSpeakers* speakers = GetTalkSpeakers();
    if (speakers != nullptr && speakers->GetSpeakerUnit(kAlchemistCharacter, &unit) && speakers->GetTalkActor(unit, &actor) &&
        actor >= 0 && actor < kMaxActor)
        RequestActorMotion(actor, kStirMotion);
}

// Drives making (45 is fusing) by the frame count t, with s frames passing per call. The effect
// moves from idle to 1 in frames 151..299, to 2 in 301..419 and to 3 after that; each step tests
// the previous mode, so its message is shown once even though the range spans many calls.
// sequenceClock counts the same time in seconds for the flight.
void CUIShopModuleAlchemist::StepSequence(std::uint32_t t, std::uint32_t s) {
    makingEffect.Update(s);
    sequenceClock += static_cast<float>(s) / 60.0f;
    CTalkWindow* w = MessageWindow();
    const bool fusing = state == 45;
    if (t >= 301 && t <= 419) {
        if (makingEffect.mode == 1) {
            makingEffect.SetMode(2);
            if (w != nullptr) {
                const char* text = GameTextSet().GetGameText(3772);
                w->ShowMessage(speaker, text != nullptr ? text : "", 0, 0, 0, kCauldronPortrait, kNoExpression, 0, 1.0f, 0, TalkWrap(), 0, 0);
            }
        }
    } else if (t >= 151 && t <= 299) {
        if (makingEffect.mode == CMakingEffect::kIdle) {
            makingEffect.SetMode(1);
            if (w != nullptr) {
                const char* text = GameTextSet().GetGameText(3727);
                w->ShowMessage(speaker, text != nullptr ? text : "", 0, 1, 0, kCauldronPortrait, kNoExpression, 0, 1.0f, 0, TalkWrap(), 0, 0);
            }
        }
    } else if (makingEffect.mode == 2 && (g_cauldron == nullptr || g_cauldron->isMotionDone(kCauldron))) {
        // Mode 2 is left only outside both ranges, hence from frame 420 on, and then not before
        // the cauldron's motion is done. That is later than the loop's stop at 410.
        makingEffect.SetMode(3);
        nextState = fusing ? 46 : 21;
    }
    std::uint32_t& loop = g_loopHandles[fusing ? 1 : 0];
    // True in the one call that reaches or crosses a frame, provided t grows by s each call. With
    // s = 2 and t going 409, 411, 413, at(410) holds only at 411; a test for equality would miss
    // it.
    const auto at = [&](std::uint32_t from) { return t >= from && t < from + s; };
    if (t < s) {
        PlaySystemSE37Or38(true);
    } else if (at(140)) {
        PlaySystemSE37Or38(false);
    } else if (at(200)) {
        PlaySystemSE39(&loop);
    } else if (at(410)) {
        StopSE(loop);
        loop = 0;
    } else if (at(420)) {
        PlaySystemSE37Or38(true);
    }
}

void CUIShopModuleAlchemist::StartJingle() {
    makingEffect.SetMode(0);
    if (g_cauldron != nullptr) g_cauldron->requestEffect(kCauldron, 1);
    RequestBGM(kJingle, kJingleFade, true, false, true, nullptr);
}

// Holds the banner at zero until the jingle has really started. StepResult takes a jingle that is
// not playing as finished, so moving on sooner could cut the result short. The limit of 120 frames
// keeps the scene from hanging when the music never starts.
void CUIShopModuleAlchemist::StepJingle(std::uint32_t t) {
    makingEffect.Update(GetFrameStep());
    bannerFrames = 0;
    bannerOpacity = 0;
    bannerScale = 0.0f;
    bannerRise = 0.0f;
    if ((IsBGMPlaying() && GetCurrentBGMId() == kJingle) || t >= 120) {
        sequenceClock = 0.0f;
        cardHeight = kCardRestHeight;
        nextState = state == 21 ? 22 : 47;
    }
}

// Shows the result while the jingle plays, and only afterwards lets the player confirm the page.
// The cleanup, the counter and the trophy requests follow that confirmation, so they run once as
// the state is left.
void CUIShopModuleAlchemist::StepResult() {
    const std::uint32_t s = GetFrameStep();
    makingEffect.Update(s);
    sequenceClock += static_cast<float>(s) / 60.0f;
    AnimateResultBanner(s);
    if (IsBGMPlaying() && GetTargetBGMId() == kJingle) return;
    CTalkWindow* w = MessageWindow();
    if (PageShown() && w != nullptr) w->textBox.inputEnabled = 1;
    if (!PageConfirmed()) return;
    if (g_cauldron != nullptr) {
        g_cauldron->stopEffects(kCauldron);
        g_cauldron->setMotionState(kCauldron, 3, 0);
    }
    PlaySystemSE37Or38(false);
    if (CPlayRecord* record = GetPlayRecordBlock()) {
        // Saturates: at kCounterCap the sum exceeds the cap and the counter stays there.
        std::uint32_t& n = record->counters[kAlchemyCounter];
        n = n + 1 > kCounterCap ? kCounterCap : n + 1;
    }
    CTrophyManager::RequestUnlock(kTrophyAlchemy);
    if (state == 22) {
        if (madeHasBonus != 0) CTrophyManager::RequestUnlock(kTrophyBonus);
        nextState = HasEquipmentBagRoom() ? 24 : 25;
        return;
    }
    ItemRef pair;
    // Another fusion is offered (50) only if a pair is still stored and the gold covers the fee
    // again; otherwise it is back to 6.
    nextState = ListStoredAccessoriesWithTwins(&pair, 1) >= 1 && GetGold() >= kFusionFee ? 50 : 6;
}

float CUIShopModuleAlchemist::CardHeight(float c, float current) {
    constexpr float kStart = 7.0f / 60.0f, kTop = 0.25f, kBottom = 28.0f / 60.0f, kEnd = 0.5f;
    const auto clamp = [](float v, float hi) { return v < 0.0f ? 0.0f : v > hi ? hi : v; };
    if (c < kStart) return current;
    if (c <= kTop) return kCardRestHeight - clamp((c - kStart) * 7.5f * 168.0f, 168.0f);
    if (c <= kBottom) return 146.0f + clamp((c - kTop) * 4.6153846f * 192.0f, 192.0f);
    if (c <= kEnd) return 338.0f - clamp((c - kBottom) * 30.0f * 24.0f, 24.0f);
    return kCardRestHeight;
}

// Counts frames through three phases: growing, brightening and rising until 30, holding until 120,
// then fading over 15. At frame 15 the factor is 0.5, giving opacity 127, half scale and a rise of
// 50.
void CUIShopModuleAlchemist::AnimateResultBanner(std::uint32_t s) {
    if (bannerFrames < 30) {
        bannerFrames += s;
        const float f = static_cast<float>(bannerFrames) / 30.0f;
        bannerOpacity = static_cast<std::uint32_t>(f * 255.0f);
        bannerScale = bannerScale < 1.0f ? f : 1.0f;
        bannerRise = f * 100.0f;
    } else if (bannerFrames < 120) {
        bannerFrames += s;
    } else if (bannerOpacity > 0) {
        bannerFrames += s;
        // Frame 123 gives (1 - 3/15) * 255 = 204. From frame 135 the fade is zero or less and the
        // opacity becomes 0, which also stops the counting. The comparison with the current
        // opacity lets it only fall.
        const float fade = (1.0f - static_cast<float>(bannerFrames - 120) / 15.0f) * 255.0f;
        bannerOpacity = fade > 0.0f && fade < static_cast<float>(bannerOpacity) ? static_cast<std::uint32_t>(fade) : 0;
    }
}
