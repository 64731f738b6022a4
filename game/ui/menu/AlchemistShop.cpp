/*
 * Runs the alchemist's counter as a state machine in which one number decides the spoken line, the
 * open windows and the condition for moving on. ShowStateMessage speaks the line, OnEnterState
 * opens the windows a state needs and closes the rest, and Step puts the following state into
 * nextState. States that show a list or a menu wait for that window's report, which goes through
 * OnWindowNotify. selectionA, selectionB and targetItem carry the choices from one state to the
 * next. The same state numbers stand in the row table, the helper lists, ReportingMenu,
 * OnEnterState and Step, so a renumbered state has to change in all of them.
 */
#include "game/ui/menu/AlchemistShop.h"

#include "game/data/BonusValues.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/HermeticManager.h"
#include "game/data/IconNames.h"
#include "game/data/ItemFixData.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/item/ItemRefTables.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"
#include "source/system/CheckedFormat.h"

namespace {

constexpr float kTalkWidthUnits = 31.0f;
constexpr std::uint32_t kTextBytes = 256;
constexpr std::uint32_t kNameBytes = 64;
constexpr std::uint32_t kAlchemistPortrait = 2, kNoPortrait = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxMusicId = 240;
constexpr float kMusicFade = 0.4975f;
constexpr std::uint32_t kExtraTable = 3, kClosedRow = 82;
constexpr float kMenuGoldPoint[2] = {1456.0f, 32.0f};
constexpr float kOperateAnchor[2] = {1140.0f, 760.0f};
constexpr std::int32_t kTopMenuKind = 5, kTopicsKind = 12;
// Tag parameter slots of the composed rows.
constexpr std::uint32_t kThingSlot = 1, kWearerSlot = 2, kFamilyKind = 4, kRecipeKind = 9;

// The message row of a state (0: none); 22 and 47 are the results.
struct StateRow {
    std::int32_t state;
    std::uint32_t row;
};
// States without an entry, such as 5, 8 or 16, have no line of their own. Several states may share
// a row: 58 and 59 both use 3975, and ComposeRow then tells them apart by the state.
constexpr StateRow kStateRows[] = {
    {0, 3771},  {4, 3766},  {6, 3770},  {1, 3726},  {7, 3763},  {9, 3758},  {10, 3755}, {11, 3749}, {13, 3754},
    {15, 3761}, {17, 3751}, {18, 3714}, {24, 3759}, {25, 3762}, {26, 3750}, {27, 3756}, {29, 3757}, {31, 3702},
    {33, 3703}, {35, 3754}, {37, 3705}, {39, 3716}, {41, 3721}, {42, 3722}, {43, 3714}, {48, 3706}, {49, 3704},
    {50, 3707}, {52, 3720}, {53, 3742}, {54, 3743}, {55, 3744}, {56, 3745}, {57, 3746}, {58, 3975}, {59, 3975},
    {60, 3747}, {61, 3748}, {62, 3741}, {64, 3729}, {65, 3730}, {66, 3731}, {67, 3732}, {68, 3733}, {69, 3734},
    {70, 3735},
};

// Returns 0 for an unlisted state, which ShowLine takes as nothing to say. The order of the table
// does not matter, since each state is listed once.
std::uint32_t StateMessageRow(std::int32_t s) {
    for (const StateRow& r : kStateRows)
        if (r.state == s) return r.row;
    return 0;
}

bool In(std::int32_t s, std::initializer_list<std::int32_t> states) {
    for (std::int32_t x : states)
        if (x == s) return true;
    return false;
}

// Becomes the third argument of ShowMessage. 62 falls between the two ranges and is not listed, so
// it gives false, while 61 and 65 give true.
bool PromptState(std::int32_t s) {
    return In(s, {0, 9, 10, 22, 25, 27, 29, 47, 48, 49, 52}) || (s >= 53 && s <= 61) || (s >= 65 && s <= 69);
}
bool FreshPageState(std::int32_t s) { return In(s, {18, 22, 47, 53, 57, 58, 59, 64, 65, 68, 70}); }
bool NoSpeakerState(std::int32_t s) { return In(s, {22, 47, 57, 58, 59}); }

// Keyed by text row rather than by state, so states that share a row share the face: 18 and 43
// both speak row 3714 and get 7. The default 4 is also what ShowLine passes with its blank line.
std::uint32_t Expression(std::uint32_t row) {
    switch (row) {
    case 3704:
    case 3750:
    case 3755:
    case 3757: return 11;
    case 3714:
    case 3759:
    case 3762: return 7;
    case 3756:
    case 3758: return 9;
    default: return 4;
    }
}

// A row without a voice gives -1, which ShowLine tests before it plays anything.
std::int32_t Voice(std::uint32_t row) {
    switch (row) {
    case 3771: return 1256;
    case 3726: return 1257;
    case 3741:
    case 3742:
    case 3763: return 1258;
    case 3707:
    case 3759: return 1259;
    case 3761: return 1260;
    case 3714: return 1261;
    default: return -1;
    }
}

// The value text of a bonus: whole types v / 10, the others whole part, decimal mark,
// tenth and the per-cent sign (a few types without the tenth).
void BonusValueText(char* out, std::uint32_t size, const CBagBonusSlot& bonus) {
    // Language 6 takes %w where the others take %d; the arguments and their order stay the same.
    const bool chinese = GetLoadTextLanguage() == 6;
    const std::int32_t v = bonus.value;
    if (IsBonusTypeWhole(bonus.type)) {
        FormatGameText(out, size, chinese ? "%w" : "%d", {FormatArg::Int(v / 10)});
        return;
    }
    // Values are stored in tenths. For v = 57 the cast drops the fraction and gives whole = 5, and
    // the remainder 57 - 50 gives tenth = 7.
    const auto whole = static_cast<std::int32_t>(static_cast<float>(v) / 10.0f);
    std::int32_t tenth = v - 10 * whole;
    // Keeps the tenth a single digit without a sign. For v = -57 whole is -5 and the remainder -7,
    // which is shown as 0.
    tenth = tenth < 0 ? 0 : tenth > 9 ? 9 : tenth;
    const char* percent = GameTextSet().GetGameText(2830);
    if (percent == nullptr) percent = "";
    if (In(bonus.type, {62, 76, 78, 80, 90})) {
        FormatGameText(out, size, chinese ? "%w%s" : "%d%s", {FormatArg::Int(whole), FormatArg::Text(percent)});
        return;
    }
    const char* mark = GameTextSet().GetGameText(2898);
    if (mark == nullptr) mark = "";
    FormatGameText(out, size, chinese ? "%w%s%w%s" : "%d%s%d%s",
                   {FormatArg::Int(whole), FormatArg::Text(mark), FormatArg::Int(tenth), FormatArg::Text(percent)});
}

} // namespace

void CUIShopModuleAlchemist::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    pictures.Load(true, false, true);
    nextState = kNone;
    recipeId = -1;
    selectionA = {kItemRefNone, -1};
    selectionB = {kItemRefNone, -1};
    equippingCharacter = kNobody;
    rememberedMusic = kNoMusic;
    resultRef = {kItemRefNone, -1};
    targetSlot = -1;
    sourceSlot = -1;
    sequenceClock = 0.0f;
    targetItem.Init();
    previewItem.Init();
    leftIngredient.Init();
    rightIngredient.Init();
    discardedBonus = {0, 0xFF, 0};
    refused = 0;
    topMenu.Initialize();
    topicsMenu.Initialize();
    // A decided entry marks its result itself; a cancel only tells the notify, and
    // without one the top menu and the topics could never be left by the pad.
    for (CUIShopOperateWnd* choice : {&topMenu, &topicsMenu})
        choice->SetNotify(choice, [](void* window) { static_cast<CUIShopOperateWnd*>(window)->resultReady = true; });
    // The four list menus share one handler with the module as its context. The handler is not
    // told which menu called, so it works that out from the state through ReportingMenu.
    for (CMenuWindow* menu : {static_cast<CMenuWindow*>(&productMenu), static_cast<CMenuWindow*>(&recipeMenu),
                              static_cast<CMenuWindow*>(&inheritMenu), static_cast<CMenuWindow*>(&discardMenu)}) {
        menu->Initialize();
        // The menus' own decide callbacks keep their done flags; the module hears of a
        // decision or a cancel through the notify that follows.
        menu->SetNotify(this, [](void* self) {
            auto* m = static_cast<CUIShopModuleAlchemist*>(self);
            const CMenuWindow* window = m->ReportingMenu();
            // A report that arrives in a state waiting for no list is dropped here.
            if (window == nullptr) return;
            // Stored before OnWindowNotify runs, so that the flag already describes this report
            // and not the previous one.
            m->menuDecided = window->valueChanged ? 1 : 0;
            m->OnWindowNotify(window);
        });
    }
    infoPanel.pos[0] = 120.0f;
    infoPanel.pos[1] = 212.0f;
    detailPanel.pos[0] = 410.0f;
    detailPanel.pos[1] = 295.0f;
    resultPanel.pos[0] = 608.0f;
    resultPanel.pos[1] = 170.0f;
    fusionPanel.position[0] = 106.0f;
    fusionPanel.position[1] = 168.0f;
    makingEffect.SetMode(CMakingEffect::kIdle);
}

// Mirrors the states in which OnEnterState opens each list. A list state added there but not here
// would have its decisions and cancels dropped by the notify handler.
const CMenuWindow* CUIShopModuleAlchemist::ReportingMenu() const {
    switch (state) {
    case 8:
    case 12:
    case 32:
    case 34: return &productMenu;
    case 16: return &recipeMenu;
    case 38: return &inheritMenu;
    case 40: return &discardMenu;
    default: return nullptr;
    }
}

// CloseWindow skips windows that are not registered, so this works from whichever state the shop
// is left in. The pictures are released after the windows and menus that show them have been
// terminated.
void CUIShopModuleAlchemist::Term() {
    for (CPartWindow* w : {static_cast<CPartWindow*>(&topMenu), static_cast<CPartWindow*>(&topicsMenu)}) {
        CloseWindow(w);
        w->Terminate();
    }
    for (CMenuWindow* menu : {static_cast<CMenuWindow*>(&productMenu), static_cast<CMenuWindow*>(&recipeMenu),
                              static_cast<CMenuWindow*>(&inheritMenu), static_cast<CMenuWindow*>(&discardMenu)}) {
        CloseWindow(menu);
        menu->Terminate();
    }
    pictures.Release();
    owner = nullptr;
}

// The row with its values: Korean and Traditional Chinese fill its placeholders, the
// Latin-script languages hand the values to the grammar tags and expand them here.
void CUIShopModuleAlchemist::ComposeRow(std::uint32_t row, char* out, std::uint32_t size, bool* composed) const {
    const char* format = GameTextSet().GetGameText(row);
    // A missing row becomes an empty string, so the format checks and the plain copy below have a
    // valid pointer.
    if (format == nullptr) format = "";
    *composed = false;
    const bool latin = IsLatinScriptLanguage();
    TagParams params;
    params.Clear();
    char name[kNameBytes] = "";
    // These buffers stand outside the switch because params is given the value texts in one case
    // and is read by PreprocessTags after the switch; they have to last until then.
    char bonusName[kNameBytes] = "", bonusValue[16] = "";
    char oldName[kNameBytes] = "", oldValue[16] = "";
    const char* family = "";
    switch (row) {
    case 3754: {
        // States 13 and 35 share this row. 35 asks about the second piece, selectionB, and 13
        // about selectionA.
        const ItemRef& worn = state == 35 ? selectionB : selectionA;
        FormatItemRefName(name, sizeof name, &worn);
        family = GetFamilyName(equippingCharacter);
        if (family == nullptr) family = "";
        SetTagParamItem(params, &worn, kThingSlot);
        params.ids[kFamilyKind][kWearerSlot] = static_cast<std::int16_t>(equippingCharacter);
        params.nameSources[kWearerSlot] = 0;
        // The row serves as a format only if its placeholders fit these arguments. Otherwise it is
        // copied through %s, so a percent sign in it is not read as a conversion, and its tags
        // remain for the expansion at the end. The other cases follow the same pattern.
        if (GameTextFormatMatches(format, {FormatArg::Text(name), FormatArg::Text(family)}))
            FormatGameText(out, size, format, {FormatArg::Text(name), FormatArg::Text(family)});
        else
            FormatGameText(out, size, "%s", {FormatArg::Text(format)});
        break;
    }
    case 3746: {
        FormatRecipeName(name, sizeof name, kFirstRecipe);
        params.ids[kRecipeKind][kThingSlot] = static_cast<std::int16_t>(kFirstRecipe);
        if (GameTextFormatMatches(format, {FormatArg::Text(name)}))
            FormatGameText(out, size, format, {FormatArg::Text(name)});
        else
            FormatGameText(out, size, "%s", {FormatArg::Text(format)});
        break;
    }
    case 3975: {
        CBagItem ingredients[2];
        GetRecipeIngredients(kFirstRecipe, &ingredients[0], &ingredients[1]);
        // State 58 announces the first ingredient of the recipe and 59 the second, the same split
        // that Step uses when it calls GiveFirstMaterial.
        const CBagItem& gift = ingredients[state == 59 ? 1 : 0];
        const char* item = GetItemName(gift.id);
        FormatGameText(name, sizeof name, "%s", {FormatArg::Text(item != nullptr ? item : "")});
        const std::int32_t count = gift.count;
        const ItemRef ref{kItemRefItem, gift.id};
        SetTagParamItem(params, &ref, kThingSlot);
        params.counts[kThingSlot] = count;
        if (GameTextFormatMatches(format, {FormatArg::Text(name), FormatArg::Int(count)}))
            FormatGameText(out, size, format, {FormatArg::Text(name), FormatArg::Int(count)});
        else
            FormatGameText(out, size, "%s", {FormatArg::Text(format)});
        break;
    }
    case 3764:
    case 3765:
    case 3723:
    case 3725: {
        FormatItemRefName(name, sizeof name, &resultRef);
        SetTagParamItem(params, &resultRef, kThingSlot);
        CBagBonusSlot last{0, 0xFF, 0};
        GetStoredPieceLastBonus(&last, &resultRef);
        // A bonus type above 99 stands for no bonus. The starting value 0xFF therefore leaves
        // hasLast false unless GetStoredPieceLastBonus fills in a real one.
        const bool hasLast = last.type <= 99;
        if (hasLast) {
            FormatGameText(bonusName, sizeof bonusName, "%s", {FormatArg::Text(GetBonusName(last.type))});
            BonusValueText(bonusValue, sizeof bonusValue, last);
        }
        const bool hasOld = row == 3725 && discardedBonus.type <= 99;
        if (hasOld) {
            FormatGameText(oldName, sizeof oldName, "%s", {FormatArg::Text(GetBonusName(discardedBonus.type))});
            BonusValueText(oldValue, sizeof oldValue, discardedBonus);
        }
        // The first bonus parameters name the discarded bonus where there is one.
        const std::uint32_t newSlot = hasOld ? 2 : 1;
        // With a discarded bonus the old one takes slot 1 and the new one slot 2; without it the
        // new one moves into slot 1.
        if (hasOld) {
            params.ids[6][1] = static_cast<std::int16_t>(discardedBonus.type);
            params.suffixes[1] = oldValue;
        }
        if (hasLast) {
            params.ids[6][newSlot] = static_cast<std::int16_t>(last.type);
            params.suffixes[newSlot] = bonusValue;
        }
        const FormatArg a = FormatArg::Text(name);
        // The formats are tried from the fullest to the plainest: name with old and new bonus,
        // name with the new bonus, name alone, and at last the bare row. The first one that
        // matches the row's placeholders wins.
        if (row == 3725 && GameTextFormatMatches(format, {a, FormatArg::Text(oldName), FormatArg::Text(oldValue),
                                                           FormatArg::Text(bonusName), FormatArg::Text(bonusValue)}))
            FormatGameText(out, size, format,
                           {a, FormatArg::Text(oldName), FormatArg::Text(oldValue), FormatArg::Text(bonusName),
                            FormatArg::Text(bonusValue)});
        else if (hasLast && GameTextFormatMatches(format, {a, FormatArg::Text(bonusName), FormatArg::Text(bonusValue)}))
            FormatGameText(out, size, format, {a, FormatArg::Text(bonusName), FormatArg::Text(bonusValue)});
        else if (GameTextFormatMatches(format, {a}))
            FormatGameText(out, size, format, {a});
        else
            FormatGameText(out, size, "%s", {FormatArg::Text(format)});
        break;
    }
    // Rows without values return before the tag step, so composed stays false for them.
    default: FormatGameText(out, size, "%s", {FormatArg::Text(format)}); return;
    }
    if (latin) {
        // Without a drawer the tags stay unexpanded in the text and composed stays false, which
        // ShowLine passes on to the window.
        if (CTextDrawer* drawer = CTextDrawer::Get()) *composed = drawer->PreprocessTags(out, size, &params);
    }
}

void CUIShopModuleAlchemist::ShowLine(std::int32_t s) {
    CTalkWindow* w = MessageWindow();
    if (w == nullptr) return;
    std::uint32_t row = StateMessageRow(s);
    // The table has no row for 22, because the line depends on whether the piece just made carries
    // a bonus.
    if (s == 22) row = madeHasBonus != 0 ? 3765 : 3764;
    if (s == 47) row = static_cast<std::int8_t>(discardedBonus.type) <= 99 ? 3725 : 3723;
    const bool noSpeaker = NoSpeakerState(s);
    const std::int32_t who = noSpeaker ? -1 : speaker;
    const std::uint32_t portrait = noSpeaker ? kNoPortrait : kAlchemistPortrait;
    const float wrap = IsLatinScriptLanguage() ? kTalkWidthUnits : 0.0f;
    // The two sequence states blank the window instead of keeping the last line. This has to come
    // before the row check, since neither state has a row and both would return there with the old
    // text still showing.
    if (s == 20 || s == 45) {
        w->ShowMessage(who, "", 0, 0, 0, portrait, 4, 0, 1.0f, 0, wrap, 0, 0);
        return;
    }
    // Leaves the window as it is, so the line of the previous state stays up while, for example, a
    // list is open.
    if (row == 0 || row > 4500) return;
    char text[kTextBytes];
    bool composed = false;
    ComposeRow(row, text, sizeof text, &composed);
    w->ShowMessage(who, text, PromptState(s) ? 1 : 0, FreshPageState(s) ? 1 : 0, 0, portrait, Expression(row), 0, 1.0f, 0,
                   wrap, composed ? 1 : 0, 0);
    if (s == 22 || s == 47) w->textBox.inputEnabled = 0;
    if (const std::int32_t voice = Voice(row); voice >= 0) BattleSoundPlayVoice(static_cast<std::uint32_t>(voice));
}

void CUIShopModuleAlchemist::ShowStateMessage() {
    if (!IsStoryFlagSet(kOpenFlag)) {
        CTalkWindow* w = MessageWindow();
        if (w == nullptr) return;
        // While the counter is closed, state 0 speaks the single refusal line and every other
        // state closes the talk window.
        if (state == 0) {
            const char* text = GameTextSet().GetExtraText(kExtraTable, kClosedRow);
            w->ShowMessage(speaker, text != nullptr ? text : "", 0, 0, 0, kAlchemistPortrait, 4, 0, 1.0f, 0,
                           IsLatinScriptLanguage() ? kTalkWidthUnits : 0.0f, 0, 0);
        } else {
            w->ClearAndClose();
        }
        return;
    }
    ShowLine(state);
}

// A window that is already registered is not opened again, so moving between two states that share
// a window keeps it up. Passing false for focus leaves the present focus alone and does not take
// it away.
void CUIShopModuleAlchemist::OpenWindow(CPartWindow* window, bool focus) {
    if (!window->IsRegistered()) window->Open(true, false);
    if (focus) window->SetInputFocus(true);
}

// Does nothing for a window that is not open, which lets OnEnterState call it for every window the
// new state does not use.
void CUIShopModuleAlchemist::CloseWindow(CPartWindow* window) {
    if (!window->IsRegistered()) return;
    window->SetInputFocus(false);
    window->Open(false, false);
}

void CUIShopModuleAlchemist::OnEnterState() {
    if (!IsStoryFlagSet(kOpenFlag)) return;
    const std::int32_t s = state;
    ShopShared* shared = Shared();
    // The camp's yes/no, cursor on no where the question risks a worn piece.
    if (shared != nullptr && shared->yesNo != nullptr) {
        CUITalkYesNoWnd& yesNo = *shared->yesNo;
        // Each of these follows the state that speaks its question, one number lower: 13 leads to
        // 14, 18 to 19, 35 to 36 and 43 to 44.
        if (In(s, {14, 19, 36, 44})) {
            yesNo.SelectValue(s == 14 || s == 36 ? 1 : 0);
            if (!yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(true, false);
            yesNo.CUIWindow::SetInputFocus(true);
        } else if (yesNo.CUIWindow::IsRegistered()) {
            yesNo.CUIWindow::SetInputFocus(false);
            yesNo.CUIOperateWnd::Open(false, false);
        }
    }
    if (s == 5) {
        topMenu.Setup(kTopMenuKind, kOperateAnchor[0], kOperateAnchor[1]);
        // Cleared before the menu opens, otherwise Step could act on the result left from the last
        // visit as soon as state 5 begins.
        topMenu.resultReady = false;
        topMenu.result = -1;
        OpenWindow(&topMenu, true);
    } else {
        CloseWindow(&topMenu);
    }
    if (s == 63) {
        topicsMenu.Setup(kTopicsKind, kOperateAnchor[0], kOperateAnchor[1]);
        topicsMenu.resultReady = false;
        topicsMenu.result = -1;
        OpenWindow(&topicsMenu, true);
    } else {
        CloseWindow(&topicsMenu);
    }
    // One product menu serves four states by mode and filter. 8 and 32 list without a filter,
    // while 12 and 34 narrow the list to selectionA, which must be set by then.
    if (In(s, {8, 12, 32, 34})) {
        const ItemRef none{kItemRefNone, -1};
        switch (s) {
        case 8:
            productMenu.SetMode(CMenuAlchemistProduct::kMakeable);
            productMenu.filter = none;
            break;
        case 12: productMenu.SetModeAndFilter(CMenuAlchemistProduct::kCopiesOfAccessory, &selectionA); break;
        case 32:
            productMenu.SetMode(CMenuAlchemistProduct::kWithTwins);
            productMenu.filter = none;
            break;
        default: productMenu.SetModeAndFilter(CMenuAlchemistProduct::kTwinsOfPiece, &selectionA); break;
        }
        OpenWindow(&productMenu, true);
    } else {
        CloseWindow(&productMenu);
    }
    if (s == 16) {
        const std::uint8_t k = targetItem.kind;
        // Item kinds 0 to 3 map to reference kinds one higher, so kind 2 becomes 3. Other kinds
        // give an empty reference as the filter.
        const ItemRef filter = k <= 3 ? ItemRef{k + 1u, targetItem.id} : ItemRef{kItemRefNone, -1};
        recipeMenu.SetFilter(&filter);
        OpenWindow(&recipeMenu, true);
    } else {
        CloseWindow(&recipeMenu);
    }
    if (s == 38) {
        CBagItem a, b;
        GetStoredPieceItem(&a, &selectionA);
        GetStoredPieceItem(&b, &selectionB);
        inheritMenu.SetItems(&a, &b);
        OpenWindow(&inheritMenu, true);
    } else {
        CloseWindow(&inheritMenu);
    }
    if (s == 40) OpenWindow(&discardMenu, true);
    else CloseWindow(&discardMenu);
    if (shared != nullptr && shared->parameterWindow != nullptr) {
        // Opened without focus so that the product list keeps the input. FollowCursor then shows
        // or hides it each frame as the list gains or loses focus.
        if (s == 8) OpenWindow(shared->parameterWindow, false);
        else CloseWindow(shared->parameterWindow);
    }
    if (s == 20 || s == 45) StartSequence();
    if (s == 21 || s == 46) StartJingle();
    // The track is noted on entry and asked for again in state 3. If it is still the target track
    // no request is made, and kNoMusic fails the range test, so an empty memory requests nothing.
    if (s == kEntryState) rememberedMusic = GetTargetBGMId();
    if (s == 3) {
        if (rememberedMusic < kMaxMusicId && rememberedMusic != GetTargetBGMId())
            RequestBGM(rememberedMusic, kMusicFade, true, false, false, nullptr);
        rememberedMusic = kNoMusic;
    }
}

// The index must be 0 or 1, as it selects from two-element arrays without a check. Each failed
// test returns silently, and Step moves on to the next line all the same.
void CUIShopModuleAlchemist::GiveFirstMaterial(std::uint32_t index) {
    CBagItem ingredients[2];
    if (!GetRecipeIngredients(kFirstRecipe, &ingredients[0], &ingredients[1])) return;
    const CHermeticRecipeFixData* recipe = FindHermeticRecipe(kFirstRecipe);
    const CItemFixData* item = FindItemRecord(ingredients[index].id);
    CGameSaveData* game = GetCurrentGameData();
    // Only a material the collection lists is handed over; anything else is skipped.
    if (recipe == nullptr || recipe->materialKinds[index] != 0 || item == nullptr || game == nullptr) return;
    // Read as a signed 16-bit number, so an id with the top bit set turns negative and is refused
    // by the range test below, which admits 0 to 149.
    const std::int32_t id = static_cast<std::int16_t>(item->id);
    if (id < 0 || id > 149 || item->bag != 0) return;
    game->materialBag.AddItem(id, recipe->materialCounts[index]);
}

void CUIShopModuleAlchemist::Step() {
    if (!IsStoryFlagSet(kOpenFlag)) {
        CUIShopModuleBase::Step();
        return;
    }
    ShopShared* shared = Shared();
    if (shared != nullptr && shared->goldValue != nullptr) *shared->goldValue = GetGold();
    const bool shown = PageShown();
    const bool confirmed = PageConfirmed();
    const std::uint32_t t = stateTimer;
    const std::uint32_t step = GetFrameStep();
    switch (state) {
    // The introduction runs from 53 up to 61 and then joins the normal path at 4; a later visit
    // starts with the greeting in 0.
    case kEntryState: nextState = TakeIntroduction(kIntroductionBit) ? 53 : 0; break;
    case 0:
        if (confirmed) nextState = 4;
        break;
    case 4:
        if (!shown) break;
        if (shared != nullptr && shared->goldPanelPoint != nullptr) {
            shared->goldPanelPoint[0] = kMenuGoldPoint[0];
            shared->goldPanelPoint[1] = kMenuGoldPoint[1];
        }
        nextState = 5;
        break;
    case 5:
        if (topMenu.resultReady) {
            // Cleared before the report, so one decision is handed on once and not again in the
            // next frame.
            topMenu.resultReady = false;
            OnWindowNotify(&topMenu);
        }
        break;
    case 6:
    case 24:
        if (!shown) break;
        // The list cursors are reset on the way back to the top menu from 6 and on the way back to
        // the list from 24.
        productMenu.ResetCursors();
        nextState = state == 6 ? 5 : 8;
        break;
    case 1:
    case 3: StepFarewell(); break;
    case 9:
    case 48:
    case 52:
        if (confirmed) nextState = 6;
        break;
    case 10:
    case 29:
        if (confirmed) nextState = 17;
        break;
    case 25:
    case 27:
        if (confirmed) nextState = 4;
        break;
    case 7:
    case 26:
        if (shown) nextState = 8;
        break;
    case 11:
    case 13:
    case 18:
    case 33:
    case 35:
    case 37:
    case 39:
    case 43:
    case 62:
        // Each of these lines is followed by the state that opens its window, numbered one higher:
        // 11 leads to the list in 12, 37 to 38, 62 to the topics menu in 63. Inserting a state
        // between such a pair would break the step.
        if (shown) nextState = state + 1;
        break;
    case 15:
    case 17:
        if (shown) nextState = 16;
        break;
    case 31:
    case 49:
    case 50:
        if (shown) nextState = 32;
        break;
    case 41:
        if (shown) nextState = 34;
        break;
    case 42:
        if (shown) nextState = 38;
        break;
    case 53:
    case 54:
    case 55:
    case 56:
    case 60:
        if (confirmed) nextState = state + 1;
        break;
    case 57:
        if (!confirmed) break;
        // The recipe is learned when its line is confirmed, before the two states that hand over
        // its materials.
        LearnRecipe(kFirstRecipe);
        nextState = 58;
        break;
    case 58:
    case 59:
        if (!confirmed) break;
        // 58 gives the first material and leads to 59, which gives the second and leads to 60.
        GiveFirstMaterial(state == 58 ? 0 : 1);
        nextState = state + 1;
        break;
    case 61:
        if (confirmed) nextState = 4;
        break;
    case 63:
        if (topicsMenu.resultReady) {
            topicsMenu.resultReady = false;
            OnWindowNotify(&topicsMenu);
        }
        break;
    case 64:
    case 67:
    case 69:
    case 70:
        // The end of each explanation returns to the topics. 64 and 70 are a single page, 65 to 67
        // are three pages, and 68 and 69 are two.
        if (confirmed) nextState = 62;
        break;
    case 65:
    case 66:
    case 68:
        if (confirmed) nextState = state + 1;
        break;
    case 20:
    case 45: StepSequence(t, step); break;
    case 21:
    case 46: StepJingle(t); break;
    case 22:
    case 47: StepResult(); break;
    // The list and yes/no states come here. They have no condition to poll, since a window's
    // decision moves them on.
    default: break;
    }
    FollowCursor();
}

// The parameter window beside the product list in state 8, and the fusion panel's
// pieces following the list's cursor in 32 and 34.
void CUIShopModuleAlchemist::FollowCursor() {
    ShopShared* shared = Shared();
    CMenuShopEquipParam* param =
        shared != nullptr ? static_cast<CMenuShopEquipParam*>(shared->parameterWindow) : nullptr;
    const bool listed = productMenu.IsRegistered();
    const bool focused = listed && productMenu.HasInputFocus();
    if (listed && state == 8 && param != nullptr) {
        // The parameter window follows the focus of the list and not just the state, so it hides
        // while something else holds the input in state 8.
        if (focused && !param->IsRegistered()) param->Open(true, false);
        else if (!focused && param->IsRegistered()) param->Open(false, false);
    }
    ItemRef cursor{kItemRefNone, -1};
    // A reference with a negative id counts as no entry under the cursor, as on an empty list.
    const bool any = productMenu.GetCursorRef(&cursor) && cursor.id >= 0;
    if (param != nullptr && listed && focused && param->IsRegistered()) {
        if (IsPadRepeated(1u << 23)) param->NextPage();
        // With nothing under the cursor the window keeps the item it was last given.
        if (any) param->SetItem(&cursor);
    }
    if (state == 32) {
        // Rewritten every frame, so the first piece follows the cursor and selectionB is emptied
        // with it. State 34 writes selectionB alone and so keeps the first piece as it stood when
        // 32 was left.
        selectionA = any ? cursor : ItemRef{kItemRefNone, -1};
        selectionB = {kItemRefNone, -1};
    } else if (state == 34) {
        selectionB = any ? cursor : ItemRef{kItemRefNone, -1};
    }
}
