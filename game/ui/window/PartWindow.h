#pragma once
// The window with an open/close state machine: timed slide and fade transitions of
// 12 frames in and 8 out through a transform primitive queued before its contents, a
// dim state that draws the whole window at 127/255 after an 8-frame fade, and the
// draw-list layer its contents go to. Derived windows fill Setup, Clear, UpdateMain
// and DrawMain.
#include "game/ui/UIWindow.h"
#include "game/ui/prim/PrimControl.h"

#include <cstdint>

class CPartWindow : public CUIWindow {
public:
    enum State : std::uint32_t { kClosed = 0, kOpening = 1, kOpen = 2, kClosing = 3, kNotSetUp = 6 };
    enum DimState : std::uint32_t { kDimming = 0, kUndimming = 1, kDimmed = 2, kNormal = 3 };
    static constexpr std::int32_t kOpenFrames = 12;
    static constexpr std::int32_t kCloseFrames = 8;
    static constexpr std::uint32_t kDimFrames = 8;

    ~CPartWindow() override;
    void Update() override;
    void Draw() override;
    bool IsBusy() override { return state == kOpening || state == kClosing; }
    void Open(bool open, bool immediate) override;
    virtual void Setup() {}
    virtual void Clear() {}
    virtual void UpdateMain() {}
    virtual void DrawMain() {}

    void Initialize();
    void Terminate();
    void SetDim(bool dim, bool immediate);
    // The dim alpha byte of the current dim state.
    std::uint8_t DimAlphaByte() const;

    std::uint32_t state = kNotSetUp;
    std::int32_t transitionKind = -1;
    std::int32_t transitionCounter = 0;
    std::int32_t transitionLength = 0;
    CPrimVSTrans2D enterTransform;
    CPrimVSTrans2D exitTransform;
    std::uint32_t dimCounter = 0;
    std::uint32_t dimState = kNormal;
    bool inputDone = false;
    bool fadeInTransition = false;
    std::uint32_t layer = 0;

private:
    void ApplyTransition();
};
