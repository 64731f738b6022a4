#pragma once
// The device side of the pad manager: the keyboard and mouse devices, up to two game
// pads, and the player's key map. Every update it gives each of two pad slots a
// device, and merges into a slot's state its pad (through the key map), the
// keyboard and the mouse.
#include <cstdint>
#include <mutex>

class CDX11Keyboard;
class CDX11Mouse;
namespace plat {
struct InputSystem;
}

// A pad in the pad layer's layout plus whether any source was merged.
struct PadDeviceState {
    std::uint16_t buttons;
    std::uint8_t leftTrigger, rightTrigger;
    std::int16_t lx, ly, rx, ry;
    std::uint8_t valid;
};

constexpr std::uint32_t kPadSlots = 2;
constexpr std::uint32_t kPortKeyboard = 2;
constexpr std::uint32_t kPortMouse = 3;
constexpr std::uint32_t kPortNone = 0xFFFFFFFFu;

struct PadSlotInfo {
    std::uint8_t reserved;
    std::uint8_t present[kPadSlots];
    std::uint8_t canVibrate[kPadSlots];
    std::uint32_t port[kPadSlots]; // pad number 0 or 1, kPortKeyboard, kPortMouse or kPortNone
};

// Applies logical input 0..23 with a value to a state; other inputs do nothing.
void ApplyPadInput(PadDeviceState* state, std::uint32_t logical, std::int32_t value);

class CDX11Pad {
public:
    CDX11Pad() = default;
    virtual ~CDX11Pad();
    CDX11Pad(const CDX11Pad&) = delete;
    CDX11Pad& operator=(const CDX11Pad&) = delete;

    // 0 on success, 0 at once for more than 2 slots, -1 when a device or the key map
    // cannot be allocated. Devices that cannot open simply read nothing.
    std::int32_t Initialize(std::uint32_t slotCount);
    std::int32_t Terminate();
    // Reads keyboard and mouse; takes this update's copy of the key map.
    void UpdateDevices();
    std::int32_t EnumeratePads(PadSlotInfo* info);
    static bool IsPadAbsent(std::uint32_t slot, const PadSlotInfo* info);
    static std::uint8_t HasVibration(std::uint32_t slot, const PadSlotInfo* info);
    std::int32_t ReadPadState(std::uint32_t slot, PadDeviceState* out);
    // levels[0] motor 0 on/off, levels[1] motor 1 strength. -1 when the slot holds
    // no pad or the pad refuses.
    std::int32_t SetPadVibration(std::uint32_t slot, const std::uint8_t levels[2]);
    // Copies of the 72 bytes, under the key map's lock (a load may run on a worker).
    bool GetKeyMap(std::uint8_t* buffer) const;
    void SetKeyMap(const std::uint8_t* buffer);
    bool HasKeyMap() const { return m_keyMap != nullptr; }
    bool IsMenuPointerMode() const;
    // The highest pad input, key and mouse button that went down in this update (255
    // each when none). Fixed keys play the cancel sound instead. True when any found.
    bool CaptureKeyForConfig(std::uint32_t slot, std::uint8_t* padOut, std::uint8_t* keyOut,
                             std::uint8_t* mouseOut);

    CDX11Keyboard* Keyboard() const { return m_keyboard; }
    CDX11Mouse* Mouse() const { return m_mouse; }
    const PadSlotInfo& SlotInfo() const { return m_slots; }
    bool MouseMoved() const { return m_mouseMoved != 0; }
    // The keyboard or the mouse gave the right stick its value in this update: a key or
    // button bound to one of its four directions was down, or the mouse moved.
    bool KeyboardOrMouseMovedRightStick() const { return m_deviceRightStick != 0; }

protected:
    // The pad manager's menu mode and confirm mask, read by the merges.
    virtual bool IsManagerMenuMode() const { return false; }
    virtual std::uint32_t ManagerDecideMask() const { return 0x200000u; }

private:
    void MergePad(std::uint32_t port, PadDeviceState* state);
    void MergeKeyboard(PadDeviceState* state);
    void MergeMouse(PadDeviceState* state);
    void SetConfirmCancel(PadDeviceState* state, bool confirm);

    CDX11Keyboard* m_keyboard = nullptr;
    CDX11Mouse* m_mouse = nullptr;
    std::uint8_t* m_keyMap = nullptr;
    PadSlotInfo m_slots{0, {0, 0}, {0, 0}, {kPortNone, kPortNone}};
    std::uint8_t m_mouseMoved = 0;
    std::uint8_t m_deviceRightStick = 0;
    std::uint8_t m_mouseArmed[10] = {};
    plat::InputSystem* m_input = nullptr;
    mutable std::mutex m_keyMapLock;
    // This update's copy of the key map; the merges read only it.
    std::uint8_t m_frameKeyMap[72] = {};
};

// Writes the pad's key map to folder + "inputmap.dat". False without a key map or a
// folder, or when the file cannot be written (then the game is asked to quit).
bool WriteKeyMapFile(const CDX11Pad* pad, const char* folder);
