#pragma once
// A frame: one screen or scene, run by CMain::RunFrame from its begin to an end
// state. Its virtual operations are called by the frame loop in a fixed order; a
// frame may be stepped inline on the main thread or on the "FrameStepLoop" thread.
#include "game/ui/FreeWin.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CUIWindow;

class CFrame {
public:
    enum EndState : std::int32_t { kRunning = 0, kFinished = 1, kToTitle = 3, kQuit = 4 };
    static constexpr std::uint32_t kWindowSlots = 20;

    CFrame();
    virtual ~CFrame() = default;
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    virtual void Update() = 0;
    virtual void PostUpdate() = 0;
    virtual void Draw2D();
    virtual bool IsFinished() = 0;
    virtual void Draw() = 0;
    virtual std::uint32_t GetClearFlags() { return 63; }
    virtual std::uint32_t GetClearColor() { return 0xFF000000u; }
    virtual float GetClearDepth() { return 1.0f; }
    virtual std::uint32_t GetClearStencil() { return 0; }
    virtual bool StepsInline(bool fromInlineLoop);
    virtual bool IsThreadedStepDone() { return false; }
    virtual void OnStepThreadExit() {}
    virtual bool DrawsWhileThreaded() { return false; }
    // The draw between two inline steps: the step just run is the one shown.
    virtual bool DrawsInline() { return DrawsWhileThreaded(); }
    // True while a step's recording waits to be drawn, or is being drawn.
    virtual bool HoldsUndrawnStep() { return false; }
    // The step thread, before a draw it waits for: the step just ended is the one drawn.
    virtual void OfferNewestStep() {}
    virtual void OnAfterDraw() {}
    virtual void OnFrameEnd(bool drawn) { (void)drawn; }
    virtual void OnEnterInline() {}
    virtual void OnEnterThreaded() {}
    virtual bool PresentsWorkTexture() { return false; }
    virtual void OnBegin() {}
    virtual void OnEnd() {}
    virtual void UpdateInput() {}

    // Frames live in the system heap; a failed allocation answers null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    std::int32_t GetEndState() const { return m_endState.load(); }
    void SetEndState(std::int32_t state) { m_endState.store(state); }

    void SetFlags(std::uint32_t mask, bool on);
    bool HasFlags(std::uint32_t mask, bool any) const;

    std::uint64_t GetFrameCount() const { return m_frameCounter.load(); }
    void IncrementFrameCount() { m_frameCounter.fetch_add(1); }

    // One step's work before the frame's own update: panels, input, fade, windows.
    void PreUpdate();
    // Whether the frame ends now; the quit flag ends it with state 4.
    bool CheckEnd();
    void Begin();
    void End();

    // Window registry: packed from the front.
    std::uint32_t AddWindow(CUIWindow* window);
    void RemoveWindow(CUIWindow* window);
    bool HasWindow(const CUIWindow* window) const;
    CUIWindow* GetWindow(std::uint32_t slot) const { return slot < kWindowSlots ? m_windows[slot] : nullptr; }
    bool IsBusy() const;
    void SetFocusWindow(CUIWindow* window) { m_focus = window; }
    CUIWindow* GetFocusWindow() const { return m_focus; }

    // Message panels.
    void ResetFreeWindows(bool alsoSystem, bool startFade);
    struct PanelPosition {
        float x;
        float y;
    };
    void ShowQuestion(const char* text, std::int32_t argument, bool openAtOnce, const PanelPosition* position);
    void CloseMessage(bool atOnce);
    std::int32_t GetMessageResult() const { return static_cast<std::int32_t>(CurrentPanel().GetChoice()); }
    void SetMessageCallback(void* userData, CFreeWin::Callback callback) {
        CurrentPanel().SetCloseCallback(userData, callback);
    }
    bool IsMessageOpen() const { return CurrentPanel().GetState() != CFreeWin::kClosed; }
    CFreeWin& Panel(std::uint32_t index) { return m_panels[index & 1]; }
    std::uint32_t GetCurrentPanelIndex() const { return m_currentPanel; }
    bool IsPendingOpen() const { return m_pendingOpen != 0; }

    // The skip-tick flag: the first step or draw after a change of stepping mode
    // neither ticks nor counts.
    bool TakeSkipTick() { return m_skipTick.exchange(0) != 0; }
    void SetSkipTick() { m_skipTick.store(1); }

private:
    CFreeWin& CurrentPanel() { return m_panels[m_currentPanel]; }
    const CFreeWin& CurrentPanel() const { return m_panels[m_currentPanel]; }
    void UpdatePanels();

    std::atomic<std::int32_t> m_endState{kRunning};
    std::atomic<std::uint32_t> m_flags{0};
    CUIWindow* m_windows[kWindowSlots] = {};
    CFreeWin m_panels[2];
    std::uint32_t m_currentPanel = 0;
    std::uint8_t m_pendingOpen = 0;
    CUIWindow* m_focus = nullptr;
    std::atomic<std::uint64_t> m_frameCounter{0};
    std::atomic<std::uint8_t> m_skipTick{0};
};

// The flag test on the current frame; false between frames.
bool TestCurrentFrameFlags(std::uint32_t mask, bool any);
