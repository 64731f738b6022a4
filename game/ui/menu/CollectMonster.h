#pragma once
// The collection's monster list: the memo entries the player has met in battle (list
// mode 0, a defeat counted for one of the entry's monsters) or has had as allies (mode
// 1, an ally counted for a monster the ally table lets count), in memo order or name
// order, with the memo card of the cursor entry and, once the cursor has rested on it,
// the entry's monster turning in the showcase. Cancel leaves through the end of the
// model; the collection menu that opened the list then takes control back.
#include "game/ui/hud/MonsterMemoCard.h"
#include "game/ui/menu/CollectionShowcase.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/MenuWindow.h"

#include <cstdint>

class CMenuCollection;

class CMenuCollectMonster : public CMenuWindow {
public:
    static constexpr std::uint32_t kCapacity = 200;
    static constexpr std::uint32_t kLineObjects = 13;
    static constexpr std::int32_t kVisibleRows = 12;
    static constexpr std::uint32_t kMemoEntries = 128;
    static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
    static constexpr std::uint32_t kSortButton = 0x100000;
    enum ListMode : std::uint32_t { kMet = 0, kAllied = 1 };
    enum SortMode : std::int32_t { kByName = 0, kByMemo = 1 };

    CMenuCollectMonster() : CMenuWindow(kCapacity, kLineObjects) {}

    void SetListMode(std::uint32_t mode);
    void ToggleSort();

    // The memo entries a list mode lists, by order key (a negative key after every
    // other, equal keys by entry); at most `capacity` written, the count answered.
    static std::uint32_t SelectEntries(std::uint32_t mode, std::uint32_t* out, std::uint32_t capacity);
    // The entry's counter sum in a list mode: defeats (0) or countable allies (1).
    static std::uint32_t EntryCount(std::uint32_t mode, std::uint32_t entry);

    void Setup() override;
    void Clear() override;
    void UpdateMain() override;
    void DrawMain() override;
    void OnOpen() override;
    void BuildItems() override;
    void BindLines() override {}
    const char* GetItemText(const MenuValueRecord* record) override;

    CMenuCollection* parent = nullptr;
    CMonsterMemoCard detail;
    std::uint32_t detailMode = kMet;
    float position[2] = {112.0f, 172.0f};
    CPrimStretch9 frame;
    std::uint32_t listMode = kMet;
    CollectionShowcaseSteps showcase;
    std::uint32_t cursorEntry = kNoEntry;
    std::int32_t shownMonster = -1;
    SPercentBox completion;
    std::int32_t sortMode = kByMemo;

private:
    void ReadCursor();
    std::int32_t CursorMonster() const;
    void RunShowcase();
};
