/*
 * Merges game pads, the keyboard and the mouse into one logical pad state per slot, through a
 * replaceable key map. Initialize creates the devices and the default map, and Terminate releases
 * them. Each round UpdateDevices must run first, since it reads the devices and copies the key map
 * for the frame; EnumeratePads then assigns ports to slots, and ReadPadState merges the sources
 * for a slot in the order pad, keyboard, mouse. The live map is shared under a lock, while the
 * merges take their bindings from the frame copy.
 */
#include "source/system/PadDevice.h"

#include "platform/Input.h"
#include "sound/SoundEffects.h"
#include "source/system/GameWindow.h"
#include "source/system/Keyboard.h"
#include "source/system/Mouse.h"
#include "source/system/PadHooks.h"
#include "source/system/PadKeyMap.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <new>

namespace {

constexpr std::int32_t kFullDeflection = 32767;
constexpr std::uint32_t kDecideFaceRight = 0x200000u;

// Button bits of logical inputs 0-13.
constexpr std::uint16_t kInputButtonBits[14] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040,
                                                0x0080, 0x0100, 0x0200, 0x1000, 0x2000, 0x4000, 0x8000};

// Inputs 16 to 23 are four axes with two directions each: 19 gives (19 - 16) / 2 = 1, the ly axis.
std::int16_t PadAxisOf(const plat::PadState& s, std::uint32_t physical) {
    switch ((physical - 16) / 2) {
    case 0: return s.lx;
    case 1: return s.ly;
    case 2: return s.rx;
    default: return s.ry;
    }
}

// No dead zone here: any deflection of an axis counts toward its direction.
bool IsPhysicalPadInputActive(const plat::PadState& s, std::uint32_t physical) {
    if (physical < 14) return (s.buttons & kInputButtonBits[physical]) != 0;
    if (physical == 14) return s.leftTrigger != 0;
    if (physical == 15) return s.rightTrigger != 0;
    if (physical < 24) {
        const std::int16_t axis = PadAxisOf(s, physical);
        return (physical % 2 == 0) ? axis > 0 : axis < 0;
    }
    return false;
}

// The magnitude of -32768 does not fit a positive deflection.
std::int32_t PhysicalPadInputValue(const plat::PadState& s, std::uint32_t physical) {
    // Buttons and triggers have no magnitude here, so one mapped to a stick direction pushes it
    // fully.
    if (physical < 16) return kFullDeflection;
    const std::int32_t axis = PadAxisOf(s, physical);
    const std::int32_t magnitude = axis < 0 ? -axis : axis;
    return magnitude > kFullDeflection ? kFullDeflection : magnitude;
}

bool IsRightStickInput(std::uint32_t logical) {
    return logical >= kPadInputRightStickRight && logical <= kPadInputRightStickDown;
}

template <typename T>
T* NewOnSystemHeap() {
    // Storage and object are separate steps: T is built in place, so DeleteOnSystemHeap must run
    // the destructor itself before freeing.
    void* memory = SystemHeapAllocAligned(16, sizeof(T));
    return memory ? new (memory) T() : nullptr;
}

template <typename T>
void DeleteOnSystemHeap(T*& object) {
    if (!object) return;
    object->~T();
    SystemHeapFree(object);
    object = nullptr;
}

} // namespace

// Button bits accumulate, but a stick write replaces the axis, so the last source applied wins.
// Logical numbers from 24 up change nothing.
void ApplyPadInput(PadDeviceState* state, std::uint32_t logical, std::int32_t value) {
    if (logical < 14) {
        state->buttons |= kInputButtonBits[logical];
        return;
    }
    const std::int16_t v = static_cast<std::int16_t>(value);
    // The value is expected to be a magnitude of 0 to 32767, whose negation fits: 8000 on input 17
    // stores -8000 in lx.
    const std::int16_t negated = static_cast<std::int16_t>(-value);
    switch (logical) {
    case 14: state->leftTrigger = 1; break;
    case 15: state->rightTrigger = 1; break;
    case 16: state->lx = v; break;
    case 17: state->lx = negated; break;
    case 18: state->ly = v; break;
    case 19: state->ly = negated; break;
    case 20: state->rx = v; break;
    case 21: state->rx = negated; break;
    case 22: state->ry = v; break;
    case 23: state->ry = negated; break;
    default: break;
    }
}

CDX11Pad::~CDX11Pad() = default;

std::int32_t CDX11Pad::Initialize(std::uint32_t slotCount) {
    if (slotCount > kPadSlots) return 0;
    m_input = plat::OpenInputSystem();
    m_keyboard = NewOnSystemHeap<CDX11Keyboard>();
    // A failure leaves the parts already made in place; Terminate checks each pointer and so can
    // clean up a partial start.
    if (!m_keyboard) return -1;
    m_keyboard->Open(m_input);
    m_mouse = NewOnSystemHeap<CDX11Mouse>();
    if (!m_mouse) return -1;
    m_mouse->Open(m_input);
    std::uint8_t* map = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, kKeyMapSize));
    // The map is filled before it is published under the lock, so GetKeyMap cannot copy a
    // half-written one.
    if (map) DefaultKeyMap(map);
    {
        std::lock_guard<std::mutex> guard(m_keyMapLock);
        m_keyMap = map;
    }
    return map ? 0 : -1;
}

std::int32_t CDX11Pad::Terminate() {
    {
        std::lock_guard<std::mutex> guard(m_keyMapLock);
        if (m_keyMap) SystemHeapFree(m_keyMap);
        m_keyMap = nullptr;
    }
    // The devices go before the input system they were opened on, because the mouse keeps a
    // pointer to it.
    if (m_mouse) m_mouse->Close();
    DeleteOnSystemHeap(m_mouse);
    if (m_keyboard) m_keyboard->Close();
    DeleteOnSystemHeap(m_keyboard);
    if (m_input) plat::CloseInputSystem(m_input);
    m_input = nullptr;
    return 0;
}

void CDX11Pad::UpdateDevices() {
    plat::BeginInputUpdate();
    if (m_keyboard) m_keyboard->Update();
    // These two flags describe one update; the merges set them again when a device drives the
    // right stick.
    m_mouseMoved = 0;
    m_deviceRightStick = 0;
    if (m_mouse) m_mouse->Update();
    std::lock_guard<std::mutex> guard(m_keyMapLock);
    // A SetKeyMap call takes effect at the next copy, so the merges in between see one unchanging
    // map.
    if (m_keyMap) std::memcpy(m_frameKeyMap, m_keyMap, kKeyMapSize);
}

std::int32_t CDX11Pad::EnumeratePads(PadSlotInfo* info) {
    PadSlotInfo slots{0, {0, 0}, {0, 0}, {kPortNone, kPortNone}};
    std::uint32_t next = 0;
    for (std::uint32_t slot = 0; slot < kPadSlots; ++slot) {
        // next counts pads, not slots, and moves on only when one answers. With only pad 0
        // connected, slot 0 gets port 0 and slot 1 falls through to the keyboard, or to the mouse
        // if the keyboard has no reading.
        if (plat::GetPadState(static_cast<int>(next), nullptr)) {
            slots.present[slot] = 1;
            slots.canVibrate[slot] = 1;
            slots.port[slot] = next++;
        } else if (m_keyboard && m_keyboard->HasRead()) {
            slots.present[slot] = 1;
            slots.port[slot] = kPortKeyboard;
        } else if (m_mouse && m_mouse->HasRead()) {
            slots.present[slot] = 1;
            slots.port[slot] = kPortMouse;
        }
    }
    m_slots = slots;
    if (info) *info = slots;
    return 0;
}

bool CDX11Pad::IsPadAbsent(std::uint32_t slot, const PadSlotInfo* info) {
    return slot >= kPadSlots || !info || !info->present[slot];
}

std::uint8_t CDX11Pad::HasVibration(std::uint32_t slot, const PadSlotInfo* info) {
    return slot >= kPadSlots || !info ? 1 : info->canVibrate[slot];
}

std::int32_t CDX11Pad::ReadPadState(std::uint32_t slot, PadDeviceState* out) {
    if (slot >= kPadSlots || !out) return 0;
    // Only valid is cleared. Buttons are OR-ed in and untouched axes keep their values, so the
    // caller should hand in a cleared state.
    out->valid = 0;
    const std::uint32_t port = m_slots.port[slot];
    if (port < kPortKeyboard) MergePad(port, out);
    MergeKeyboard(out);
    MergeMouse(out);
    return 0;
}

void CDX11Pad::MergePad(std::uint32_t port, PadDeviceState* state) {
    // Pads are ignored while the window is inactive, so this source then leaves valid at 0.
    if (!GameWindow().active) return;
    plat::PadState pad;
    if (!plat::GetPadState(static_cast<int>(port), &pad)) return;
    const bool mapped = m_keyMap != nullptr;
    for (std::uint32_t p = 0; p < kKeyMapInputs; ++p) {
        if (!IsPhysicalPadInputActive(pad, p)) continue;
        // Here the map goes from physical to logical input. Without a map each input stands for
        // itself.
        const std::uint32_t logical = mapped ? m_frameKeyMap[kKeyMapPadOffset + p] : p;
        ApplyPadInput(state, logical, PhysicalPadInputValue(pad, p));
    }
    state->valid = 1;
}

void CDX11Pad::SetConfirmCancel(PadDeviceState* state, bool confirm) {
    // One setting decides both roles: when B confirms, A cancels, and the other way round.
    const bool bConfirms = ManagerDecideMask() == kDecideFaceRight;
    const bool useB = confirm ? bConfirms : !bConfirms;
    ApplyPadInput(state, useB ? kPadInputB : kPadInputA, kFullDeflection);
}

void CDX11Pad::MergeKeyboard(PadDeviceState* state) {
    if (!m_keyMap || !m_keyboard || !m_keyboard->HasRead()) return;
    for (std::uint32_t n = 0; n < kKeyMapInputs; ++n) {
        // This section runs the other way from the pad's: the index is the logical input and the
        // entry is the key, so one key can drive several inputs.
        const std::uint8_t key = m_frameKeyMap[kKeyMapKeyboardOffset + n];
        if (key == kKeyMapNone || !m_keyboard->IsDown(key)) continue;
        ApplyPadInput(state, n, kFullDeflection);
        if (IsRightStickInput(n)) m_deviceRightStick = 1;
    }
    if (m_keyboard->IsDown(kKeyReturn)) SetConfirmCancel(state, true);
    if (m_keyboard->IsDown(kKeyBackspace)) SetConfirmCancel(state, false);
    if (m_keyboard->IsDown(kKeyArrowUp)) ApplyPadInput(state, kPadInputUp, kFullDeflection);
    if (m_keyboard->IsDown(kKeyArrowDown)) ApplyPadInput(state, kPadInputDown, kFullDeflection);
    if (m_keyboard->IsDown(kKeyArrowLeft)) ApplyPadInput(state, kPadInputLeft, kFullDeflection);
    if (m_keyboard->IsDown(kKeyArrowRight)) ApplyPadInput(state, kPadInputRight, kFullDeflection);
    if (m_keyboard->IsDown(kKeyEscape)) ApplyPadInput(state, kPadInputStart, kFullDeflection);
    state->valid = 1;
}

void CDX11Pad::MergeMouse(PadDeviceState* state) {
    if (!m_keyMap || !m_mouse || !m_mouse->HasRead()) return;
    const bool menu = IsMenuPointerMode();
    // A button pressed in a menu stays disarmed in gameplay until released once, so the
    // click that closed a menu does not also attack.
    for (std::uint32_t b = 0; b < kMouseButtons; ++b) {
        if (!m_mouse->IsDown(b))
            m_mouseArmed[b] = 1;
        else if (menu)
            m_mouseArmed[b] = 0;
    }
    // Buttons and wheel count only with the cursor inside the window, while the arming above and
    // the movement below go on regardless.
    if (IsCursorInClientArea(GameWindow())) {
        if (menu) {
            if (m_mouse->IsDown(0)) SetConfirmCancel(state, true);
            if (m_mouse->IsDown(1)) SetConfirmCancel(state, false);
            if (m_mouse->IsDown(kMouseWheelUp)) ApplyPadInput(state, kPadInputUp, kFullDeflection);
            if (m_mouse->IsDown(kMouseWheelDown)) ApplyPadInput(state, kPadInputDown, kFullDeflection);
        } else {
            for (std::uint32_t n = 0; n < kKeyMapInputs; ++n) {
                const std::uint8_t b = m_frameKeyMap[kKeyMapMouseOffset + n];
                // The range test must come first, as b then indexes m_mouseArmed; it also skips
                // entries that name no mouse button.
                if (b >= kMouseButtons || !m_mouseArmed[b] || !m_mouse->IsDown(b)) continue;
                ApplyPadInput(state, n, kFullDeflection);
                if (IsRightStickInput(n)) m_deviceRightStick = 1;
            }
        }
    }
    state->valid = 1;
    // The mouse's Y grows downward, the stick's upward.
    const std::int32_t rx = static_cast<std::int32_t>(m_mouse->NormalizedX() * 32767.0f);
    const std::int32_t ry = static_cast<std::int32_t>(m_mouse->NormalizedY() * -32767.0f);
    // A resting mouse leaves the stick from pad or keyboard alone, while movement replaces that
    // axis. A deflection of 0.4 gives 13106.
    if (rx != 0) {
        state->rx = static_cast<std::int16_t>(rx);
        m_mouseMoved = m_deviceRightStick = 1;
    }
    if (ry != 0) {
        state->ry = static_cast<std::int16_t>(ry);
        m_mouseMoved = m_deviceRightStick = 1;
    }
}

std::int32_t CDX11Pad::SetPadVibration(std::uint32_t slot, const std::uint8_t levels[2]) {
    if (slot >= kPadSlots || m_slots.port[slot] >= kPortKeyboard) return -1;
    // levels[1] scales, 255 becoming 65535, while levels[0] is on or off: any nonzero value gives
    // 0xFFFF.
    const std::uint16_t low = static_cast<std::uint16_t>(levels[1] / 255.0 * 65535.0);
    const std::uint16_t high = levels[0] ? 0xFFFF : 0;
    return plat::SetPadRumble(static_cast<int>(m_slots.port[slot]), low, high) ? 0 : -1;
}

bool CDX11Pad::GetKeyMap(std::uint8_t* buffer) const {
    std::lock_guard<std::mutex> guard(m_keyMapLock);
    if (!m_keyMap || !buffer) return false;
    std::memcpy(buffer, m_keyMap, kKeyMapSize);
    return true;
}

void CDX11Pad::SetKeyMap(const std::uint8_t* buffer) {
    std::lock_guard<std::mutex> guard(m_keyMapLock);
    // Overwrites the existing map in place; with none allocated the new bindings are dropped.
    if (m_keyMap && buffer) std::memcpy(m_keyMap, buffer, kKeyMapSize);
}

bool CDX11Pad::IsMenuPointerMode() const {
    if (IsManagerMenuMode()) return true;
    const PadGameHooks& hooks = CurrentPadGameHooks();
    return hooks.isNonCombatScene && hooks.isNonCombatScene();
}

bool CDX11Pad::CaptureKeyForConfig(std::uint32_t slot, std::uint8_t* padOut, std::uint8_t* keyOut,
                                   std::uint8_t* mouseOut) {
    std::uint8_t pad = kKeyMapNone, key = kKeyMapNone, button = kKeyMapNone;
    plat::PadState state;
    if (slot < kPadSlots && m_slots.port[slot] < kPortKeyboard &&
        plat::GetPadState(static_cast<int>(m_slots.port[slot]), &state)) {
        // Any deflection counts and later inputs overwrite earlier ones: button 0 held with input
        // 17 reports 17. The pad is tested for held inputs, the keyboard and mouse below for fresh
        // presses.
        for (std::uint32_t p = 0; p < kKeyMapInputs; ++p)
            if (IsPhysicalPadInputActive(state, p)) pad = static_cast<std::uint8_t>(p);
    }
    if (m_keyboard && m_keyboard->AnyPressed()) {
        for (std::uint32_t k = 0; k < 256; ++k) {
            if (!m_keyboard->IsPressed(k)) continue;
            // A key that cannot be bound is not captured, so key keeps an earlier find or
            // kKeyMapNone.
            if (IsBindableKey(k)) {
                key = static_cast<std::uint8_t>(k);
            } else {
                StopAllSE(0);
                RequestCancelSE();
            }
        }
    }
    if (m_mouse && m_mouse->AnyPressed()) {
        for (std::uint32_t b = 0; b < kMouseButtons; ++b)
            if (m_mouse->IsPressed(b)) button = static_cast<std::uint8_t>(b);
    }
    if (padOut) *padOut = pad;
    if (keyOut) *keyOut = key;
    if (mouseOut) *mouseOut = button;
    return pad != kKeyMapNone || key != kKeyMapNone || button != kKeyMapNone;
}

bool WriteKeyMapFile(const CDX11Pad* pad, const char* folder) {
    std::uint8_t snapshot[kKeyMapSize];
    // Taking a snapshot lets the file be written with the map lock released.
    if (!pad || !folder || !*folder || !pad->GetKeyMap(snapshot)) return false;
    return WriteKeyMapBytes(snapshot, folder);
}
