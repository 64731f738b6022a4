#pragma once
// The bag of the information menu: the pocket lists over the current game data's
// bags, read afresh each time they build. Browsing writes nothing but the seen marks
// of what the cursor rests on; a weapon's detail brings its model up through the
// showcase only after the detail has stood for 30 frame-step units.
#include "game/ui/item/ItemRef.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/plate/ItemPlates.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CLetterView;
class CMenuShopMail;

// The model showcase as the bag drives it; the application installs the exhibition's.
class IBagShowcase {
public:
    virtual ~IBagShowcase() = default;
    // Mode below 3.
    virtual bool IsActive() const = 0;
    // A requested load is pending or the loader is busy.
    virtual bool IsBusy() const = 0;
    // Its state has reached the end.
    virtual bool IsEnded() const = 0;
    virtual void Begin(std::int32_t weaponId) = 0;
    virtual void End() = 0;
    virtual void Reset() = 0;
};
// Null: no showcase, which reads as inactive.
void SetBagShowcase(IBagShowcase* showcase);

// The pad as one update of a pocket reads it.
struct BagPadInput {
    std::uint32_t pressed = 0;
    std::uint32_t repeat = 0;
    bool cancel = false;
};

// The list state's picture of a pocket, queued as one entry.
struct SBagListPrims {
    static constexpr std::uint32_t kRows = 10, kRowGlyphs = 40, kCountGlyphs = 8;
    CPrimStretch9 frame;
    CPrimStretch3 titleBar;
    CPrimSprt title[72];
    CPrimStretch3 bars[3];
    CPrimSprt description[270];
    CPrimSprt caption[72];
    CPrimSprt sortLabels[2][72];
    CPrimSprt countPair[16];
    CPrimStretch9 listFrame;
    CPrimStretch3 cursorBar;
    CPrimSprt rows[kRows][kRowGlyphs];
    CPrimSprt rowCounts[kRows][kCountGlyphs];
    // Shown while rows lie above, respectively below, the visible ten.
    CPrimSprt scrollArrows[2];
};

class CMenuBag {
public:
    static constexpr std::int32_t kCapacity = 999;
    static constexpr std::uint32_t kShowcaseDelay = 30;
    static constexpr std::uint32_t kBackButton = 1u << 0;
    static constexpr std::uint32_t kUp = 1u << 4;
    static constexpr std::uint32_t kDown = 1u << 6;
    static constexpr std::uint32_t kSortButton = 1u << 20;
    enum BagKind : std::uint32_t { kMaterials = 0, kEquipment = 1, kImportant = 2 };

    void SetBagKind(std::uint32_t kind);
    // State -1, next 0, the list built afresh.
    void OnOpen();
    void BuildItems();
    void ToggleSort();
    // The state switch, the state's step over the pad, the timers; the window's cancel
    // in the list state reports a result (the pocket closes) once no showcase is up.
    void Update(const BagPadInput& pad, std::uint32_t frameStep);

    // The pocket's picture (BagMenuDraw.cpp): the list state's frame, title, description,
    // labels, counts and rows; the detail states' detail view and the arrows to the rows
    // above and below.
    void Draw();
    void DrawList();
    void DrawDetail();
    void DrawArrows();

    const ItemRef* CursorRef() const { return m_cursor >= 0 && m_cursor < m_itemCount ? &m_items[m_cursor] : nullptr; }
    bool HasResult() const { return m_resultReady; }
    std::uint32_t CountFlag() const { return m_countFlag; }

    std::int32_t m_state = -1;
    std::int32_t m_nextState = -1;
    std::uint32_t m_bagKind = kMaterials;
    std::uint32_t m_sortMode[3] = {0, 0, 0};
    ItemRef m_items[kCapacity] = {};
    std::int32_t m_itemCount = 0;
    std::int32_t m_cursor = 0;
    ItemRef m_detailRef = {0, -1};
    std::int32_t m_materialPanelItemId = -1;
    std::uint32_t m_stateTimer = 0;
    ItemRef m_showcaseRef = {0, -1};
    std::uint32_t m_returnToList = 0;
    std::uint32_t m_animTimer = 0;
    bool m_resultReady = false;
    SItemDetailRecord m_detailRecord;
    SMaterialDetailRecord m_materialRecord;
    CPrimQuad m_detailArrows[2];
    SBagListPrims m_listPrims;
    // The first row shown: the cursor kept among the ten visible rows.
    std::int32_t m_topRow = 0;

private:
    void ApplyState();
    void SortItems();
    void FollowCursor();
    void UpdateShowcase(const ItemRef& resolved);
    void StepDetail(const BagPadInput& pad);
    std::uint32_t m_countFlag = 1;
};

// The letter pocket: the camp's mail list over all mail, a letter read in its view
// with its reward list cleared, so nothing is received from the bag.
class CMenuLetterBag {
public:
    void AttachMailList(CMenuShopMail* list, CLetterView* view);
    // State 0 the list, 1 a letter shown; decide opens, cancel goes back.
    void Decide();
    void Cancel();

    CMenuShopMail* mailList = nullptr;
    CLetterView* letter = nullptr;
    std::int32_t state = -1;
    bool resultReady = false;
};

// The top list's pocket numbers: 0..5, 5 (cure stones) only with game flag 9.
std::int32_t CountBagPockets();
// Colour 20 for the material or equipment row whose bag holds more than its limit.
std::int32_t GetBagPocketColor(std::int32_t pocket);

// The recipe pocket's rows {7, id} of the learnt recipes 0..199; the count written.
std::int32_t BuildRecipeBagRows(ItemRef* out, std::int32_t capacity);
// The cure-stone pocket's rows {6, stone} of the first min(count, 9) held stones.
std::int32_t BuildCureStoneBagRows(ItemRef* out, std::int32_t capacity);
bool IsCureStoneRowSelectable(const ItemRef& row);
// A recipe's success rate in hundredths of a percent (held to 0..10000), with two
// decimals when its last digit is not 0, else one.
std::uint32_t FormatRecipeRate(char* out, std::uint32_t size, std::int32_t rate);

// The recipe pocket: the learnt recipes, by the made accessory's table order or by
// name; the Back button shows the made accessory's detail until Back or cancel.
class CMenuRecipeBag {
public:
    static constexpr std::int32_t kCapacity = 200;
    static constexpr std::int32_t kVisibleRows = 10;
    static constexpr std::uint32_t kRows = 11;
    static constexpr std::uint32_t kByName = 0, kByProduct = 1;

    // State -1, next 0; the rows built afresh in the made accessory's order.
    void OnOpen();
    void ToggleSort();
    void Update(const BagPadInput& pad, std::uint32_t frameStep);
    // State 0 the list view (BagMenuDraw.cpp), 1 the made accessory's detail.
    void Draw();
    void DrawList();
    void DrawDetail();

    const ItemRef* CursorRef() const { return cursor >= 0 && cursor < itemCount ? &items[cursor] : nullptr; }
    bool HasResult() const { return resultReady; }

    // The list view's own primitives beside the rows, queued as one entry.
    struct SPrims {
        CPrimStretch9 frame;
        CPrimStretch3 titleBar;
        CPrimSprt title[72];
        CPrimStretch3 bars[4];
        CPrimSprt labels[3][24];
        CPrimSprt rate[12];
        CPrimSprt price[12];
        CPrimSprt ingredients[2][48];
        CPrimSprt counts[2][6];
        CPrimStretch9 listFrame;
        CPrimStretch3 cursorBar;
        CPrimSprt scrollArrows[2];
    };

    std::int32_t state = -1;
    std::int32_t nextState = -1;
    std::uint32_t sortMode = kByProduct;
    ItemRef items[kCapacity] = {};
    std::int32_t itemCount = 0;
    std::int32_t cursor = 0;
    std::int32_t topRow = 0;
    std::uint32_t animTimer = 0;
    bool resultReady = false;
    SItemDetailRecord detailView;
    CPrimQuad detailArrows[2];
    SPrims prims;
    CListLineCtrlWithFont lines[kRows];
    CBagItemPlate plates[kRows];

private:
    void SortItems();
};

// The cure-stone pocket: the first nine held stones with their icons, the cursor
// stone's description; no detail view and no sort.
class CMenuCureStoneBag {
public:
    static constexpr std::int32_t kCapacity = 9;
    static constexpr std::uint32_t kRows = 10;

    void OnOpen();
    void Update(const BagPadInput& pad);
    void Draw();

    const ItemRef* CursorRef() const { return cursor >= 0 && cursor < itemCount ? &items[cursor] : nullptr; }
    bool HasResult() const { return resultReady; }

    struct SPrims {
        CPrimStretch9 frame;
        CPrimStretch3 titleBar;
        CPrimSprt title[72];
        CPrimStretch3 bars[3];
        CPrimSprt description[270];
        CPrimStretch9 listFrame;
        CPrimStretch3 cursorBar;
    };

    ItemRef items[kCapacity] = {};
    std::int32_t itemCount = 0;
    std::int32_t cursor = 0;
    bool resultReady = false;
    SPrims prims;
    CListLineCtrlWithFont lines[kRows];
    CChurchStonePlate plates[kRows];
};

// The bag's top list and its pockets: deciding a pocket number opens that pocket,
// only a pocket's cancel result closes it, and never while its model is still up.
class CMenuBagTop {
public:
    enum Pocket : std::int32_t { kMaterials = 0, kEquipment = 1, kRecipes = 2, kLetters = 3, kImportant = 4, kCureStones = 5 };

    // The camp's mail list and letter view the letter pocket borrows.
    void Attach(CMenuShopMail* mailList, CLetterView* letter) {
        m_mailList = mailList;
        m_letter = letter;
    }
    // False for a number the top list does not show.
    bool OnItemDecided(std::int32_t pocket);
    void OnPocketClosed();
    std::int32_t GetCurrentPocket() const { return m_currentPocket; }
    // The pocket's step with the pad; the letter pocket, which has no view of its own
    // here, reports its result at once.
    void UpdatePocket(const BagPadInput& pad, std::uint32_t frameStep);
    void DrawPocket();
    // The header above the top list: its frame, the title and the medals held.
    void DrawHeader();

    // The header's primitives, queued as one entry.
    struct SHeader {
        CPrimStretch9 frame;
        CPrimSprt title[72];
        CPrimSprt medalText[3];
        CPrimSprt medalIcon;
    };
    static constexpr float kHeaderAt[2] = {128.0f, 124.0f};

    // In the order they are built: the letter pocket goes first, the bag last.
    CMenuBag bag;
    CMenuCureStoneBag cureStones;
    CMenuRecipeBag recipes;
    CMenuLetterBag letters;
    SHeader m_header;

private:
    CMenuShopMail* m_mailList = nullptr;
    CLetterView* m_letter = nullptr;
    std::int32_t m_currentPocket = -1;
};
