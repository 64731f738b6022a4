#pragma once
// The input modules: the AI's and behaviours' wishes (`CVeskModuleInput`), another
// actor's input copied every frame (`CVeskModuleInputSync`) and the player's pad
// (`CVeskModuleInputPad` with its view template), which reads the game action word and
// the sticks through the pad manager, passes the presses through the command assist,
// detects stick turns and flicks and asks the pad for vibration.
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/CameraViews.h"

#include <cstdint>

struct S_INPUT_SNAPSHOT {
    float moveAngle = 6.2831855f;
    std::uint32_t pressed = 0;
    std::uint32_t held = 0;
    std::uint32_t released = 0;
    std::uint32_t heldThroughWindow = 0;
    std::uint32_t latched = 0;
    std::int32_t reserved = -1;
    float stickAngle = 0.0f;
    std::uint16_t stickX = 0;
    std::uint16_t stickY = 0;
    std::uint16_t activityCount = 0;
    // Bit 0 the pad wrote it; 3 stick rotated; 4, 5, 6 flick left, right, forward.
    std::uint8_t flags = 0;
};

constexpr float kNoInputAngle = 6.2831855f;
constexpr std::uint32_t kInputHistorySize = 30;

// Whether an angle counts as "no direction".
inline bool IsNoInputAngle(float angle) { return angle >= 6.2831736f && angle <= 6.2831974f; }
// An angle difference wrapped into (-pi, pi] by one turn.
float WrapInputAngle(float d);

class CVeskModuleInput : public CVeskModuleInputBase {
public:
    // The pressed, held, released and latched sets, consecutive: an action number n
    // addresses word n / 32 counted from the named set.
    enum : std::uint32_t { kPressedSet = 0, kHeldSet = 1, kReleasedSet = 2, kLatchedSet = 3 };

    void Term() override;
    void Update() override;
    void BeginFrame() override;
    void SetMoveAngle(float angle) override { m_moveAngle = angle; }
    void SetLookAngle(float angle) override { m_lookAngle = angle; }
    void SetButtons(std::uint64_t buttons) override { m_actionWord = buttons; }
    float GetMoveAngle() const override { return m_moveAngle; }
    bool HasMoveAngle() const override { return !IsNoInputAngle(m_moveAngle); }
    bool IsTurnWithin(float limit) const override;
    float GetLookAngle() const override { return m_lookAngle; }
    bool HasLookAngle() const override { return !IsNoInputAngle(m_lookAngle); }
    std::uint64_t GetButtons() const override { return m_actionWord; }
    bool AreButtonsUnchanged() const override { return GetButtons() == m_previousActionWord; }
    std::uint32_t GetHeldActions() const override { return m_sets[kHeldSet]; }
    std::uint32_t GetPressedActions() const override { return m_sets[kPressedSet]; }
    std::uint32_t GetActivityCount() const override { return m_activityCount; }
    bool TestAction(std::uint32_t action, std::uint32_t mode, float facing) const override;
    void LatchTrigger() override { m_sets[kLatchedSet] = m_sets[kHeldSet]; }
    void ResetActivityCount() override {
        m_activityCount = 0;
        m_activityAnchor = kNoInputAngle;
    }
    void GetSnapshot(S_INPUT_SNAPSHOT* out) const override;

    virtual void UpdateButtons();
    virtual void UpdateSticks() {}
    // Modes: 0 held, 1 pressed, 2 released, 3 not held, 6 latched, 13 held through the
    // window; any other false.
    virtual bool TestButton(std::uint32_t action, std::uint32_t mode) const;
    virtual bool TestDirection(std::uint32_t action, std::uint32_t type, float facing) const;
    virtual bool IsHeldThroughWindow(std::uint32_t action) const;

    std::uint32_t GetSet(std::uint32_t set) const { return set < 4 ? m_sets[set] : 0; }
    std::uint32_t GetHistory(std::uint32_t index) const { return index < kInputHistorySize ? m_history[index] : 0; }
    // The history window: block 2 word 315 over the frame step, at most the history.
    static std::int32_t GetHistoryWindow();

protected:
    // The word of action n counted from the set; null past the last set.
    std::uint32_t* SetWordOf(std::uint32_t set, std::uint32_t action);
    const std::uint32_t* SetWordOf(std::uint32_t set, std::uint32_t action) const;
    std::uint32_t HeldThroughWindow() const;
    bool IsPlayerControlled() const;
    // The player's direction sectors: 0 forward, 1 backward, 2 and 3 the sides.
    bool TestSector(std::uint32_t action, std::uint32_t type, float facing) const;
    void ActivityStep();

    float m_moveAngle = kNoInputAngle;
    float m_lookAngle = kNoInputAngle;
    std::uint64_t m_actionWord = 0;
    std::uint64_t m_previousActionWord = 0;
    float m_previousMoveAngle = kNoInputAngle;
    std::uint32_t m_sets[4] = {};
    std::uint32_t m_history[kInputHistorySize] = {};
    std::uint32_t m_activityCount = 0;
    float m_activityAnchor = kNoInputAngle;
    std::int32_t m_requestedReleased = -1;
    std::int32_t m_requestedLatched = -1;
};

class CVeskModuleInputSync : public CVeskModuleInput {
public:
    void Term() override;
    void Update() override;
    std::int32_t GetAnalogA() const override { return m_source != nullptr ? m_source->GetAnalogA() : 0; }
    std::int32_t GetAnalogB() const override { return m_source != nullptr ? m_source->GetAnalogB() : 0; }
    std::int32_t GetAnalogC() const override { return m_source != nullptr ? m_source->GetAnalogC() : 0; }
    std::int32_t GetAnalogD() const override { return m_source != nullptr ? m_source->GetAnalogD() : 0; }
    void SetSyncSource(CVeskModuleInputBase* source) override { m_source = source; }
    void ClearSyncSource() override { m_source = nullptr; }

private:
    CVeskModuleInputBase* m_source = nullptr;
};

// Counts full turns of the stick through its four quadrants in one sense.
class CVeskFuncInputRotaryInput {
public:
    void Detect(std::int32_t x, std::int32_t y);

    std::uint16_t m_turnCount = 0;
    // Bits 0-3 the quadrants visited in this turn; bit 4 detection enabled.
    std::uint8_t m_rotaryFlags = 0;
    // 0 (or 0xFF before Init) none yet; 1 towards higher quadrants, 2 towards lower.
    std::uint8_t m_rotaryDirection = 0xFF;
};

// Detects a stick flicked out past radius 125 and back within radius 30 in time.
class CVeskFuncInputFlickInput {
public:
    void Detect(std::int32_t x, std::int32_t y, float step);

    float m_flickTime = 0.0f;
    // Bit 0 armed, 1 left, 2 right, 3 forward, 4 completed, 5 enabled, 6 started, 7
    // waiting for the stick to return.
    std::uint8_t m_flickFlags = 0;
};

class CVeskModuleInputPad : public CVeskModuleInput,
                            protected CVeskFuncInputRotaryInput,
                            protected CVeskFuncInputFlickInput {
public:
    void Init() override;
    void Term() override;
    void BeginFrame() override;
    std::int32_t GetAnalogA() const override { return m_moveStick[0]; }
    std::int32_t GetAnalogB() const override { return m_moveStick[1]; }
    std::int32_t GetAnalogC() const override { return m_secondStick[0]; }
    std::int32_t GetAnalogD() const override { return m_secondStick[1]; }
    void EnableRotaryInput() override { m_rotaryFlags |= 0x10; }
    void ResetRotaryInput() override;
    void EnableFlickInput() override { m_flickFlags |= 0x20; }
    void ResetFlickInput() override;
    void RequestVibration(std::uint32_t kind) override;
    void GetSnapshot(S_INPUT_SNAPSHOT* out) const override;
    void ClearButtonBit(std::uint32_t action) override;
    void RequestReleasedAction(std::uint32_t action) override {
        m_requestedReleased = static_cast<std::int32_t>(action);
    }
    void RequestLatchedAction(std::uint32_t action) override { m_requestedLatched = static_cast<std::int32_t>(action); }
    void UpdateButtons() override;
    void UpdateSticks() override;
    bool TestDirection(std::uint32_t action, std::uint32_t type, float facing) const override;

    // 0 while battle flag bit 35 or 51 is set.
    virtual std::uint64_t FilterPadActions(std::uint64_t word) const;
    // Modifiers 4, 15, 9 and 12 held give actions 0, 1, 3, 2 new numbers.
    virtual std::uint64_t ExpandModifierCombos(std::uint64_t word) const;
    // The pad's own stick is not turned: only a view's pad carries it through the view.
    virtual void TransformByView(Vector4* /*out*/, const Vector4* /*in*/) const {}

    std::uint32_t GetPadIndex() const { return m_padIndex; }
    std::uint16_t GetTurnCount() const { return m_turnCount; }
    std::uint8_t GetFlickFlags() const { return m_flickFlags; }
    const std::int16_t* GetFinalStick() const { return m_finalStick; }

protected:
    // Reads the pad while the actor is a player's and battle flags 19 and 20 are clear.
    bool ReadsPad() const;

    std::uint32_t m_padIndex = 2;
    std::int16_t m_finalStick[2] = {0, 0};
    std::int16_t m_moveStick[2] = {0, 0};
    std::int16_t m_secondStick[2] = {0, 0};
};

// The pad class of a player's view: the stick turns with the view's camera.
template <class Pad>
class CVeskModuleInputPadViewTmpl : public Pad {
public:
    // Bound to view 0's state: without a view manager the stick stays as the pad gives it.
    void Init() override {
        Pad::Init();
        m_viewIndex = 0;
        m_view = GetCameraViewState(0);
    }
    void Term() override {
        m_viewIndex = -1;
        m_view = nullptr;
        Pad::Term();
    }
    bool IsViewInput() const override { return true; }
    std::int32_t GetViewIndex() const override { return m_viewIndex; }
    void TransformByView(Vector4* out, const Vector4* in) const override;
    const SCameraViewState* GetView() const { return m_view; }

private:
    std::int32_t m_viewIndex = -1;
    const SCameraViewState* m_view = nullptr;
};

extern template class CVeskModuleInputPadViewTmpl<CVeskModuleInputPad>;
