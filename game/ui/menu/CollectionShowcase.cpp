/*
 * Forwards showcase calls to an installed table of functions and steps the state machine built on
 * them, then lays out and draws the window the lists share. The steps only write requested;
 * TakeRequest later turns that into state, so a change decided in one update takes effect when
 * TakeRequest next runs.
 */
#include "game/ui/menu/CollectionShowcase.h"

#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/MenuWindow.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

namespace {
// Only the pointer is kept, so the installed table has to outlive its use here.
const CollectionShowcaseOps* g_collectionShowcase = nullptr;
} // namespace

void SetCollectionShowcaseOps(const CollectionShowcaseOps* ops) { g_collectionShowcase = ops; }

// The table and the single entry are both tested, here and in the wrappers below, so a table may
// leave entries null.
void BeginCollectionShowcase(std::int32_t kind, std::int32_t id) {
    if (g_collectionShowcase != nullptr && g_collectionShowcase->begin != nullptr) g_collectionShowcase->begin(kind, id);
}
void EndCollectionShowcase() {
    if (g_collectionShowcase != nullptr && g_collectionShowcase->end != nullptr) g_collectionShowcase->end();
}
void ResetCollectionShowcase() {
    if (g_collectionShowcase != nullptr && g_collectionShowcase->reset != nullptr) g_collectionShowcase->reset();
}
bool IsCollectionShowcaseBusy() {
    return g_collectionShowcase != nullptr && g_collectionShowcase->isBusy != nullptr && g_collectionShowcase->isBusy();
}
std::uint32_t GetCollectionShowcaseMode() {
    return g_collectionShowcase != nullptr && g_collectionShowcase->mode != nullptr ? g_collectionShowcase->mode()
                                                                                     : 0xFFFFFFFFu;
}
std::int32_t GetCollectionShowcaseState() {
    const std::int32_t state =
        g_collectionShowcase != nullptr && g_collectionShowcase->state != nullptr ? g_collectionShowcase->state() : 3;
    // A showcase that shows nothing (reset, -1) has nothing left to end: as ended, or a
    // list opened before any model was asked for would wait for its end for ever.
    return state < 0 ? 3 : state;
}

bool CollectionShowcaseSteps::TakeRequest() {
    if (requested == state) return false;
    state = requested;
    frames = 0;
    // A model that has already ended, state 3 or above, is not told to end again.
    if (state == 2 && GetCollectionShowcaseState() <= 2) EndCollectionShowcase();
    return true;
}

void CollectionShowcaseSteps::Leave(bool cursorMoved, bool hasFocus) {
    if (IsCollectionShowcaseBusy()) return;
    // A moved cursor is tested before the focus, so when both happen in one update the list
    // carries on with the new entry instead of leaving.
    if (cursorMoved) {
        exitAfterEnd = 0;
        requested = 2;
    } else if (!hasFocus) {
        exitAfterEnd = 1;
        requested = 2;
    }
}

bool CollectionShowcaseSteps::StepEnding() {
    // Mode 3 cuts the wait short even while the state still reads 2 or less.
    if (GetCollectionShowcaseState() <= 2 && GetCollectionShowcaseMode() != 3) return false;
    ResetCollectionShowcase();
    requested = -1;
    return exitAfterEnd != 0;
}

bool CollectionShowcaseSteps::StepShared(bool cancel, bool* done) {
    switch (state) {
    case -1:
        // Entry handling starts only after the showcase reports itself ended.
        if (GetCollectionShowcaseState() >= 3) requested = 0;
        return true;
    case 2:
        if (StepEnding()) *done = true;
        return true;
    case 3:
        if (cancel) {
            *done = true;
            requested = -1;
        }
        return true;
    default: return false;
    }
}

bool CollectionShowcaseSteps::TakeCancel(bool cancel) {
    if (!cancel) return false;
    exitAfterEnd = 1;
    requested = 2;
    return true;
}

// Adds the frame step instead of 1, so the rest time does not depend on the frame rate.
void CollectionShowcaseSteps::Advance() { frames += GetFrameStep(); }

void SetupCollectionListWindow(CMenuWindow& menu, const float position[2], CPrimStretch9& frame) {
    const float x = position[0], y = position[1];
    const float size[2] = {524.0f, 712.0f};
    frame.SetFrame(position, size, 41, 1, 1.0f);
    // The clip area is 420 wide, one line's width, and 576 high, which is exactly twelve rows of
    // 48. DrawCollectionListWindow passes the same twelve to the scroll arrows, so change them
    // together.
    const float listAt[2] = {x + 36.0f, y + 80.0f}, listSize[2] = {452.0f, 600.0f};
    menu.SetListLayout(3, listAt, listSize, static_cast<std::int32_t>(x + 44.0f), static_cast<std::int32_t>(y + 92.0f),
                       static_cast<std::int32_t>(x + 464.0f), static_cast<std::int32_t>(y + 668.0f));
    for (CListLineCtrlWithFont& line : menu.lines) {
        line.width = 420.0f;
        line.height = 48.0f;
        line.pitch = 48.0f;
    }
    menu.SetSounds(false, true);
    menu.SetCloseOnCancel(false);
}

void DrawCollectionListWindow(CMenuWindow& menu, const float position[2], const CPrimStretch9& frame) {
    const float x = position[0], y = position[1];
    QueueBlock(frame);
    menu.list.Draw();
    const float up[2] = {x + 242.0f, y + 76.0f}, down[2] = {x + 242.0f, y + 656.0f};
    menu.DrawScrollArrows(up, down, static_cast<std::int32_t>(menu.GetTopRow()), 12,
                          static_cast<std::int32_t>(menu.list.count));
}

std::uint32_t CollectionPadPressed() {
    const CPadManager* pads = CPadManager::Instance();
    return pads != nullptr ? pads->GetPressed(0) : 0;
}
