/*
 * Runs a window through opening, open, closing and closed, and dims it on request. Open and SetDim
 * only set a state and a counter; Update moves the counters by the frame step, and Draw turns them
 * into a transform queued around the contents. The base window reaches the running frame through
 * an installed table of functions, and does without it when either the frame or the table is
 * absent. A part window must be initialized before use, since Update and Draw do nothing until its
 * state leaves kNotSetUp.
 */
#include "game/ui/window/PartWindow.h"

#include "game/main/Main.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Installed by every screen as it is made, read on the thread that steps it.
std::atomic<const UIWindowFrameOps*> g_windowFrameOps{nullptr};

// Indexed by transitionKind: even kinds enter and odd ones leave. Kinds 0 and 1, the ones Open
// sets, do not move; 2 and 3 slide on the left side, 4 and 5 on the right.
constexpr float kWindowSlide[6] = {0.0f, 0.0f, -960.0f, -960.0f, 960.0f, 960.0f};

} // namespace

// --- the root ----------------------------------------------------------------------

void SetUIWindowFrameOps(const UIWindowFrameOps* ops) { g_windowFrameOps.store(ops); }

// A non-null result means that the table was installed as well, which is why callers use
// FrameOps() unchecked after testing the frame.
CFrame* CUIWindow::RunningFrame() {
    const CMain* main = CMain::Instance();
    return main && g_windowFrameOps.load() ? main->GetCurrentFrame() : nullptr;
}

const UIWindowFrameOps* CUIWindow::FrameOps() { return g_windowFrameOps.load(); }

CUIWindow::~CUIWindow() {
    if (CFrame* frame = RunningFrame()) {
        const UIWindowFrameOps* ops = FrameOps();
        // Closing has already taken the window off the frame in the usual case, so membership is
        // checked first.
        if (ops->hasWindow(frame, this)) ops->removeWindow(frame, this);
        // A focus pointer left on a window that is gone would be called next step.
        if (ops->focus(frame) == this) ops->setFocus(frame, nullptr);
    }
}

void CUIWindow::SetInputFocus(bool take) {
    hasFocus = take;
    CFrame* frame = RunningFrame();
    if (!frame) return;
    const UIWindowFrameOps* ops = FrameOps();
    if (take) {
        // The frame holds a single focus pointer, so taking it replaces whichever window had it.
        // Giving it up clears the pointer only if it is still this window's.
        ops->setFocus(frame, this);
    } else if (ops->focus(frame) == this) {
        ops->setFocus(frame, nullptr);
    }
}

bool CUIWindow::HasInputFocus() const {
    CFrame* frame = RunningFrame();
    // The frame decides whenever there is one, because hasFocus stays true on a window whose focus
    // another has taken.
    return frame ? FrameOps()->focus(frame) == this : hasFocus;
}

bool CUIWindow::IsPanelShown() {
    CFrame* frame = RunningFrame();
    // This entry of the table may be null, so it is tested before the call.
    return frame && FrameOps()->isPanelShown != nullptr && FrameOps()->isPanelShown(frame);
}

bool CUIWindow::IsRegistered() const {
    CFrame* frame = RunningFrame();
    return frame && FrameOps()->hasWindow(frame, this);
}

// --- the part window ---------------------------------------------------------------

CPartWindow::~CPartWindow() = default;

void CPartWindow::Initialize() {
    // A second call does nothing until Terminate has put the state back to kNotSetUp.
    if (state != kNotSetUp) return;
    transitionKind = -1;
    transitionCounter = transitionLength = 0;
    dimCounter = 0;
    dimState = kNormal;
    state = kClosed;
    Setup();
}

void CPartWindow::Terminate() {
    Clear();
    transitionKind = -1;
    dimCounter = 0;
    dimState = kNormal;
    state = kNotSetUp;
    transitionCounter = transitionLength = 0;
}

void CPartWindow::SetDim(bool dim, bool immediate) {
    // Restarting the count makes each fade begin at its own end: undimming halfway through a
    // dimming starts again from 127.
    dimCounter = 0;
    if (dim) dimState = immediate ? kDimmed : kDimming;
    else dimState = immediate ? kNormal : kUndimming;
}

void CPartWindow::Open(bool open, bool immediate) {
    CFrame* frame = RunningFrame();
    const UIWindowFrameOps* ops = FrameOps();
    if (open) {
        if (frame && !ops->hasWindow(frame, this)) ops->addWindow(frame, this);
        if (immediate) {
            transitionKind = -1;
            state = kOpen;
            transitionCounter = transitionLength = kOpenFrames;
            dimState = kNormal;
            inputDone = false;
        } else if (state != kOpening) {
            state = kOpening;
            transitionKind = 0;
            transitionCounter = 0;
            transitionLength = kOpenFrames;
            inputDone = false;
            dimState = kNormal;
        }
        return;
    }
    if (immediate) {
        transitionCounter = kCloseFrames;
        transitionKind = -1;
        state = kClosed;
        transitionLength = kCloseFrames;
    } else if (state != kClosing) {
        transitionKind = 1;
        state = kClosing;
        transitionCounter = 0;
        transitionLength = kCloseFrames;
    }
    // From now on only the owner updates and draws the window while it closes.
    if (frame && ops->hasWindow(frame, this)) ops->removeWindow(frame, this);
}

void CPartWindow::Update() {
    if (state == kClosed || state == kNotSetUp) return;
    const auto step = static_cast<std::int32_t>(GetFrameStep());
    if (dimState == kDimming || dimState == kUndimming) {
        // Held at the limit so that a large step cannot overshoot: 7 plus a step of 3 gives 8, not
        // 10.
        dimCounter = std::min(dimCounter + static_cast<std::uint32_t>(step), kDimFrames);
        if (dimCounter >= kDimFrames) dimState = dimState == kDimming ? kDimmed : kNormal;
    }
    if (state == kOpening || state == kClosing) {
        transitionCounter = std::min(transitionCounter + step, transitionLength);
        if (transitionLength <= transitionCounter) {
            state = state == kOpening ? kOpen : kClosed;
            transitionKind = -1;
        }
    }
    // Still runs in the step that has just finished closing, as the state was tested only on
    // entry.
    UpdateMain();
}

std::uint8_t CPartWindow::DimAlphaByte() const {
    const auto t = static_cast<std::int32_t>(dimCounter);
    switch (dimState) {
    case kDimming: return static_cast<std::uint8_t>(EaseOutSineInt(255, 127, t, kDimFrames));
    case kUndimming: return static_cast<std::uint8_t>(EaseInSineInt(127, 255, t, kDimFrames));
    case kDimmed: return 127;
    default: return 255;
    }
}

void CPartWindow::ApplyTransition() {
    if (transitionKind == -1 && dimState == kNormal) return;
    const float a = static_cast<float>(DimAlphaByte()) / 255.0f;
    if (transitionKind >= 0 && transitionKind <= 5) {
        // A zero length counts as finished, which also avoids dividing by it.
        const float p = transitionLength > 0 ? static_cast<float>(transitionCounter) / static_cast<float>(transitionLength)
                                             : 1.0f;
        const bool entering = transitionKind % 2 == 0;
        // t is the distance from rest: 1 is fully away, 0 in place. Kind 2 starts at -960 and ends
        // at 0; kind 3 goes the other way.
        const float t = entering ? EaseInSine(1.0f, 0.0f, p) : EaseInSine(0.0f, 1.0f, p);
        enterTransform.enabled = 1;
        enterTransform.alpha = a * (1.0f - t);
        enterTransform.scale = 1.0f;
        enterTransform.offset[0] = t * kWindowSlide[transitionKind];
        enterTransform.offset[1] = 0.0f;
    } else {
        enterTransform.enabled = 1;
        enterTransform.alpha = a;
        enterTransform.scale = 1.0f;
        enterTransform.offset[0] = enterTransform.offset[1] = 0.0f;
    }
    // The flag is false by default, and then only the dim state affects the alpha during a
    // transition.
    if (!fadeInTransition) enterTransform.alpha = a;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(enterTransform);
}

void CPartWindow::Draw() {
    if (state == kClosed || state == kNotSetUp) return;
    CPrimDrawList* list = CPrimDrawList::Get();
    const std::uint32_t saved = list ? list->GetDefaultLayer() : CPrimDrawList::kNoLayer;
    if (list) list->SetDefaultLayer(layer);
    // Queued ahead of DrawMain so that the transform comes before the contents it applies to.
    ApplyTransition();
    DrawMain();
    if (list) {
        // This condition must match the early return in ApplyTransition, so that each enter
        // transform gets its exit. It does as long as transitionKind leaves -1 exactly while the
        // state is opening or closing.
        if (state == kOpening || state == kClosing || dimState != kNormal) list->Add(exitTransform);
        list->SetDefaultLayer(saved < CPrimDrawList::kLayers ? saved : CPrimDrawList::kNoLayer);
    }
}
