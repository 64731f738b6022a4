#pragma once
// The pad manager: two pad slots turned, once per frame step, into sixteen game
// buttons (held, pressed, released, repeating), four sticks in 0..255 (127 at rest;
// X grows right, Y down), game action bits through the options' button
// configuration, and timed vibration. Menus read buttons and the confirm and cancel
// masks; gameplay reads action bits and game sticks.
//
// Pad numbers outside 0..1 read neutral values (no buttons, centred sticks) and
// writes to them are ignored.
#include "source/system/KeyMapStore.h"
#include "source/system/PadDevice.h"

#include <atomic>
#include <cstdint>

constexpr std::uint32_t kGameButtons = 16;
constexpr std::uint32_t kStickRightX = 0, kStickRightY = 1, kStickLeftX = 2, kStickLeftY = 3;
constexpr std::uint32_t kStickCentre = 127;
constexpr std::uint32_t kButtonUp = 0x10, kButtonRight = 0x20, kButtonDown = 0x40, kButtonLeft = 0x80;
constexpr std::uint32_t kButtonDirections = 0xF0;
constexpr std::uint32_t kButtonFaceRight = 0x200000, kButtonFaceBottom = 0x400000;

struct PadRecord {
    std::uint64_t actionBits; // bit a: action a newly pressed; bit a + 31: held
    std::uint32_t gameSticks[4];
    std::uint32_t held, pressed, released, repeat;
    std::uint32_t holdCounter[kGameButtons];   // sixtieths
    std::uint32_t repeatCounter[kGameButtons]; // sixtieths
    std::uint32_t rawSticks[4];
    std::uint32_t vibrationDuration[2]; // sixtieths
    std::uint8_t vibrationLevel[2];     // motor 0 on/off, motor 1 0..255
    std::uint8_t connected;
    std::uint8_t vibrationEnabled;
};

class CPadManager final : public CDX11Pad, public IKeyMapStore {
public:
    CPadManager();
    ~CPadManager() override;

    static CPadManager* Instance();

    void Update();
    void UpdateGameInput();
    void ClearPad(std::uint32_t pad);

    std::uint32_t GetDecideMask() const { return m_decideMask.load(std::memory_order_relaxed); }
    std::uint32_t GetCancelMask() const { return m_cancelMask.load(std::memory_order_relaxed); }
    void SetDecideCancelMasks(std::uint32_t decide, std::uint32_t cancel);
    std::uint8_t IsPadLocked() const { return m_padLocked.load(); }
    void SetPadLocked(std::uint8_t on) { m_padLocked.store(on); }
    std::uint8_t IsActionMapEnabled() const { return m_actionMapEnabled.load(); }
    void SetActionMapEnabled(std::uint8_t on) { m_actionMapEnabled.store(on); }
    std::uint8_t IsAllActionsEnabled() const { return m_allActionsEnabled.load(); }
    void SetAllActionsEnabled(std::uint8_t on) { m_allActionsEnabled.store(on); }
    void SetGameStickEnabled(std::uint8_t on) { m_gameStickEnabled.store(on); }
    std::uint8_t IsMenuMode() const { return m_menuMode.load(); }
    void SetMenuMode(std::uint8_t on) { m_menuMode.store(on); }
    // The alternative input: in the last update the right stick's value came from the
    // keyboard or the mouse, not a pad. The camera then turns with no stick dead zone
    // (a slow mouse gives small deflections) and at the keyboard and mouse speeds.
    std::uint8_t IsAlternativeInput() const { return m_alternativeInput.load(); }
    void SetAlternativeInput(std::uint8_t on) { m_alternativeInput.store(on); }
    // While set, the pad's right stick also gives the direction buttons, at the
    // thresholds the left stick uses in menu mode.
    void SetRightStickAsDpad(std::uint32_t pad, std::uint8_t on);
    void SetRightStickAsDpad(std::uint8_t on);

    bool IsConnected(std::uint32_t pad) const;
    bool IsVibrationEnabled(std::uint32_t pad) const;
    std::uint32_t GetHeld(std::uint32_t pad) const;
    std::uint32_t GetPressed(std::uint32_t pad) const;
    std::uint32_t GetReleased(std::uint32_t pad) const;
    std::uint32_t GetRepeat(std::uint32_t pad) const;
    std::uint64_t GetActionBits(std::uint32_t pad) const;
    std::uint32_t GetGameStick(std::uint32_t pad, std::uint32_t axis) const;
    std::uint32_t GetRawStick(std::uint32_t pad, std::uint32_t axis) const;
    bool IsDecidePressed(std::uint32_t pad) const;
    bool IsCancelPressed(std::uint32_t pad) const;
    void ClearPressed(std::uint32_t pad);
    void ClearPressedAllPads();
    // Direction bits and their counters, so a held direction starts its delay anew.
    void ClearDirections(std::uint32_t pad);
    void ClearDirectionsAllPads();
    // Directions and triggers (0xF0, 0x30000) of both pads, with the counters of
    // game buttons 4-9.
    void ClearPadTriggers();
    void SetVibration(std::uint32_t pad, std::uint32_t motor, std::uint32_t duration, std::uint32_t level);
    // A pad number of 2 or more stops both pads.
    void StopVibration(std::uint32_t pad);
    static std::uint32_t GetButtonBit(std::uint32_t index);

    const PadRecord* Record(std::uint32_t pad) const { return pad < kPadSlots ? &m_pads[pad] : nullptr; }
    const PadDeviceState* DeviceState(std::uint32_t pad) const {
        return pad < kPadSlots ? &m_deviceStates[pad] : nullptr;
    }

    // The save-file worker's way to the key map file.
    bool ReadKeyMapFile(const char* folder) override;
    bool WriteKeyMapFile(const char* folder) override;

protected:
    bool IsManagerMenuMode() const override { return m_menuMode.load() != 0; }
    std::uint32_t ManagerDecideMask() const override { return GetDecideMask(); }

private:
    friend void InitPadManager();
    void UpdateSlot(std::uint32_t slot);
    void UpdateVibration(std::uint32_t slot);
    void ClearButtons(std::uint32_t pad, std::uint32_t bits, std::uint32_t firstCounter, std::uint32_t lastCounter);

    PadRecord m_pads[kPadSlots];
    PadDeviceState m_deviceStates[kPadSlots];
    std::atomic<std::uint32_t> m_decideMask{kButtonFaceRight};
    std::atomic<std::uint32_t> m_cancelMask{kButtonFaceBottom};
    std::atomic<std::uint8_t> m_padLocked{0};
    std::atomic<std::uint8_t> m_actionMapEnabled{0};
    std::atomic<std::uint8_t> m_allActionsEnabled{1};
    std::atomic<std::uint8_t> m_gameStickEnabled{1};
    std::atomic<std::uint8_t> m_menuMode{1};
    std::atomic<std::uint8_t> m_alternativeInput{0};
    std::atomic<std::uint8_t> m_rightStickAsDpad[kPadSlots] = {0, 0};
};

// Start-up and shutdown of the one pad manager, and its step at the end of every
// frame step.
void InitPadManager();
void TermPadManager();
void UpdateInput();

// The key-configuration menus' capture through the one pad manager; false without it.
bool CaptureKeyForConfig(std::uint32_t slot, std::uint8_t* padOut, std::uint8_t* keyOut, std::uint8_t* mouseOut);
