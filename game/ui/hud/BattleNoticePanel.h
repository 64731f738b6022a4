#pragma once
// The HUD part that interrupts play with a notice: a monster met for the first time or
// a help the player has not seen. Notices wait in a queue of eight (a repeat of one
// already waiting is dropped); the battle scene opens the panel while one is current
// and closes it once it reports finished (state 3). A help shows its pages one per
// message in the panel's own message window, its pictures read on the "BackRead"
// thread while the panel polls the request (at once in a run of fixed steps, which
// holds the fight for the steps its counters fix); a monster's notice shows its message
// and memo card.
#include "game/ui/TalkWindow.h"
#include "game/ui/hud/HelpPage.h"
#include "game/ui/hud/MonsterMemoCard.h"
#include "game/ui/prim/PrimControl.h"

#include <cstdint>

// The model showcase a monster's notice turns the monster in; the application installs
// it over its exhibition. Without one the showcase counts as idle and ends at once.
class INoticeShowcase {
public:
    virtual ~INoticeShowcase() = default;
    virtual bool IsIdle() const = 0;
    // The monster of the memo entry in view 0.
    virtual void BeginMemo(std::uint32_t memoIndex) = 0;
    virtual bool IsBusy() const = 0;
    virtual void SetInteraction(bool on) = 0;
    virtual void End() = 0;
    virtual bool HasEnded() const = 0;
    virtual void Reset() = 0;
};
void SetNoticeShowcase(INoticeShowcase* showcase);

// The message window's pad-icon byte for a help page: helps 19 and 20 show the buttons
// as the game's button assignment has them, in Latin-script languages only on their
// wide text pages (layout 1); 0 otherwise.
std::uint8_t HelpPageOption(std::int32_t helpId, std::int32_t layout);

class CBattleNoticePanel {
public:
    static constexpr std::uint32_t kQueue = 8;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::int32_t kHelpTopics = 50;
    struct SNotice {
        std::uint32_t kind; // 0 new monster, 1 help; above 1 free
        std::int32_t id;
    };

    // Refused for a kind above 1 or a negative id, and for a monster while battle flag
    // 19 or 20 is set.
    void Enqueue(std::uint32_t kind, std::int32_t id);
    void Start(std::uint32_t kind, std::int32_t id);
    void Open();
    void Close();
    void Reset();
    void Update();
    // The help page (while reading or closing) and the message window, while shown;
    // the page or card squeezed sideways while the panel opens or closes.
    void Draw();
    // The content's horizontal scale: 1 - cos(pi/2 t/18) opening, cos(pi/2 t/18)
    // closing, 1 with neither timer running.
    float TransitionScale() const;
    // The help pictures' slots emptied; a read still queued is withdrawn first.
    void ReleasePictures();
    // The message window has shown its whole text and the player moved on.
    bool IsMessageDone() const;

    // A notice is current and waits for the scene to open the panel.
    bool IsPending() const { return kind <= 1 && !shown; }
    bool IsFinished() const { return shown && state == 3; }

    std::int32_t state = -1;
    std::int32_t requestedState = -1;
    std::uint32_t kind = kNone;
    std::int32_t noticeId = -1;
    std::uint32_t stateTimer = 0;
    bool holdTimer = false; // this update's step held the state timer
    std::uint8_t shown = 0;
    std::uint8_t picturesHeld = 0;
    std::int32_t openingTimer = -1;
    std::int32_t closingTimer = -1;
    std::int32_t finishDelay = 0;
    std::int32_t firstPage = -1;
    std::uint32_t pageCount = 0;
    std::uint32_t currentPage = 0;
    SHelpPageRecord pageRecord;
    CMonsterMemoCard memoCard;
    CHelpPage helpPage;
    CTalkWindow window;
    CPrimVSTrans2D openTransform;    // before the content
    CPrimVSTrans2D restoreTransform; // after it
    SNotice queue[kQueue] = {{kNone, -1}, {kNone, -1}, {kNone, -1}, {kNone, -1},
                             {kNone, -1}, {kNone, -1}, {kNone, -1}, {kNone, -1}};

private:
    void ServeQueue();
    void Enter();
    void StepState();
    void ShowPage();
    void ShowMonsterMessage();
    void RequestPictures();
};
