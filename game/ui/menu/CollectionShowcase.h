#pragma once
// The model showcase as the collection lists drive it, and the small state machine the
// monster and goods lists share around it: a model is asked for only once the cursor
// has rested on an entry, only while the showcase is free, and a list leaves only once
// a model it asked for has ended. The application installs the showcase; without one
// no model is shown and the showcase counts as ended (state 3) and never busy.
#include <cstdint>

struct CollectionShowcaseOps {
    // kind 1 a monster memo entry, 3 a weapon.
    void (*begin)(std::int32_t kind, std::int32_t id);
    void (*end)();
    void (*reset)();
    bool (*isBusy)();
    std::uint32_t (*mode)(); // 0xFFFFFFFF none
    std::int32_t (*state)(); // 0..2 loading or showing, 3 and above ended
};
void SetCollectionShowcaseOps(const CollectionShowcaseOps* ops);

void BeginCollectionShowcase(std::int32_t kind, std::int32_t id);
void EndCollectionShowcase();
void ResetCollectionShowcase();
bool IsCollectionShowcaseBusy();
std::uint32_t GetCollectionShowcaseMode();
std::int32_t GetCollectionShowcaseState();

// The list's side: -1 waiting for the showcase, 0 taking the cursor entry, 1 resting
// on it (a model once 30 sixtieths have passed), 2 ending the model, 3 nothing to show.
struct CollectionShowcaseSteps {
    static constexpr std::uint32_t kRestFrames = 30;

    std::int32_t state = -1;
    std::int32_t requested = -1;
    std::uint32_t frames = 0; // sixtieths in the state
    std::uint8_t exitAfterEnd = 0;

    void Reset() {
        state = requested = -1;
        frames = 0;
        exitAfterEnd = 0;
    }
    // A requested state takes effect (frames restart; entering 2 ends a model still
    // loading or shown); true when it did, which consumes the update.
    bool TakeRequest();
    // State 1 once the cursor rested: the model, when the showcase is free.
    bool ShouldBegin(bool showable) const {
        return frames >= kRestFrames && GetCollectionShowcaseState() >= 3 && showable;
    }
    // State 1's ways out once cancel and the sort button were looked at: a moved cursor
    // ends the model (clear exit), a lost focus leaves (exit set); neither while busy.
    void Leave(bool cursorMoved, bool hasFocus);
    // State 2: once the model has ended, the showcase is reset and waited for again;
    // true when the list is then done.
    bool StepEnding();
    // The states both lists run alike: -1 waiting for a free showcase, 2 ending, 3
    // nothing to show (cancel closes at once). False in states 0 and 1, which are the
    // list's own; *done is set once the list is done.
    bool StepShared(bool cancel, bool* done);
    // State 1's cancel: leave once the model has ended. True when cancel was pressed.
    bool TakeCancel(bool cancel);
    void Advance();
};

class CMenuWindow;
class CPrimStretch9;
// The window both lists share: frame (112, 172) 524 x 712 of common sprite 41, the list
// inside it in rows of 420 x 48, decide silent and cancel left to the showcase steps.
void SetupCollectionListWindow(CMenuWindow& menu, const float position[2], CPrimStretch9& frame);
// The frame, the list and its scroll arrows over 12 rows.
void DrawCollectionListWindow(CMenuWindow& menu, const float position[2], const CPrimStretch9& frame);
// Pad 0's newly pressed buttons.
std::uint32_t CollectionPadPressed();
