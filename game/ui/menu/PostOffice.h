#pragma once
// The post office: the keeper greets, the mail list offers the letters of the current
// game data's mailbox, the chosen one opens in the camp shop's letter view, and a
// letter with an attachment hands over its rewards, plays the jingle, announces the
// first reward and is then removed. Mail arrives elsewhere; this only reads, marks and
// removes it.
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/DrawHelpers.h"

#include <cstdint>

class CLetterView;
struct CRewardItem;

// The list of mailbox indices the post office and the bag's letter pocket share.
// The mail list's frame, heading, title, order hint, row frames and icons; the rows'
// texts come from the frame's sprite pool.
struct SMailListPrims {
    static constexpr std::uint32_t kRows = 10;
    CPrimStretch9 frame;
    CPrimStretch3 titleBar;
    CPrimSprt heading[72];
    CPrimSprt title[144];
    CPrimSprt sortHint[72];
    SRowFrames rowFrames[kRows];
    CPrimSprt icons[kRows];
    CPrimSprt marks[kRows][2];
    CPrimSprt arrows[2];
};

class CMenuShopMail {
public:
    static constexpr std::int32_t kCapacity = 300;
    static constexpr std::int32_t kVisibleRows = 10;
    enum Filter : std::int32_t { kAll = -1, kUnopened = 0, kOpened = 1 };

    // Count copy from the item count, filter all, cursor memory, total and sort cleared.
    void Setup();
    // Origin by the filter, then Rebuild.
    void Open();
    void Close();
    // The mailbox by the filter, sorted by the sort index; the remembered cursor and top
    // row restored within the new list.
    void Rebuild();
    // Filter 1 alternates sorts 0 and 1, the others cycle 0, 1, 2; the cursor goes to the
    // first item.
    void ToggleSort();
    // The mailbox index under the cursor; the item count when the list is empty.
    std::int32_t GetSelectedIndex() const;
    void MoveCursor(std::int32_t delta);
    // The list as it stands this frame (PostOfficeDraw.cpp).
    void Draw();

    float origin[2] = {436.0f, 202.0f};
    std::int32_t filter = kAll;
    std::uint32_t total = 0;
    std::uint32_t sortIndex = 0;
    std::int32_t items[kCapacity] = {};
    std::int32_t itemCount = 0;
    std::int32_t cursor = 0;
    std::int32_t topRow = 0;
    std::int32_t selectedIndex = 0;
    std::int32_t countCopy = 0;
    bool opened = false;
    bool focused = false;
    std::uint32_t frameCounter = 0;
    SMailListPrims prims;
};

// Whether every reward of the list fits the current game data at once: free equipment
// entries for all weapons, guards and accessories together, and per item of the
// material bag its stack plus every amount of it within 99 (or a free entry for each
// new stack). The list is the one that will be given, not a fresh roll.
bool CanReceiveRewardList(const CRewardItem* rewards, std::uint32_t count);

class CUIShopModulePost : public CUIShopModuleBase {
public:
    static constexpr std::uint32_t kJingle = 52;
    static constexpr std::uint32_t kPostFirstVisitBit = 6;
    static constexpr std::uint32_t kYButton = 0x100000u;

    void Step() override;
    void OnEnterState() override;
    void DrawFront() override;
    void ShowStateMessage() override;
    void OnMenuDecided(std::int32_t value) override;
    void OnMenuCancelled(std::int32_t value) override;

    // The camp shop's letter view, which the post office opens its letters in.
    void AttachLetterView(CLetterView* view) { letter = view; }
    // Open only with game flag 1 set.
    static bool IsOpen();
    // The announcement of the letter's reward at the announced index; empty past the
    // reward count.
    void BuildAnnouncement(char* out, std::uint32_t size) const;

    std::uint8_t listGreeting = 0;
    std::int32_t announcedReward = 0;
    CMenuShopMail mailList;
    CLetterView* letter = nullptr;
    // The jingle's question; the music player's own unless a caller installs another.
    bool (*jinglePlaying)() = nullptr;
    // The last message row shown (-1 none), for the flow's own checks.
    std::int32_t shownRow = -1;

private:
    bool JinglePlaying() const;
    void ShowRow(std::int32_t row, bool wait, std::uint32_t voice);
    void EnterList();
    std::int32_t CurrentMailIndex() const;
};
