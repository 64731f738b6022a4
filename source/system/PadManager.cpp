/*
 * Turns the merged device state of two pad slots into what the game reads: button states, stick
 * positions from 0 to 255 and action bits; it also times the vibration. UpdateInput drives it:
 * Update fills each slot's record, then UpdateGameInput derives the action bits and game sticks
 * from that record, so the order must stay. The getters only read the records, and the clearing
 * methods take input away from later readers until the next update. InitPadManager creates the
 * single manager and TermPadManager destroys it.
 */
#include "source/system/PadManager.h"

#include "source/system/FrameStep.h"
#include "source/system/GameWindow.h"
#include "source/system/PadHooks.h"
#include "source/system/PadKeyMap.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <new>

namespace {

struct GameButton {
    std::uint32_t bit;
    std::uint16_t source; // pad button bit; 0 for the triggers
};

// The row number also indexes the hold counters and the action bytes of the options record. Rows 4
// to 7 are the directions and 8 and 9 the triggers, which ClearDirections and ClearPadTriggers
// rely on.
constexpr GameButton kGameButtonTable[kGameButtons] = {
    {0x1, 0x0020},     {0x2, 0x0040},     {0x4, 0x0080},     {0x8, 0x0010},     {0x10, 0x0001},   {0x20, 0x0008},
    {0x40, 0x0002},    {0x80, 0x0004},    {0x10000, 0},      {0x20000, 0},      {0x40000, 0x0100}, {0x80000, 0x0200},
    {0x100000, 0x8000}, {0x200000, 0x2000}, {0x400000, 0x1000}, {0x800000, 0x4000},
};
constexpr std::uint32_t kLeftTriggerBit = 0x10000, kRightTriggerBit = 0x20000;
constexpr std::uint32_t kPadHoldDelay = 16; // sixtieths before a held button repeats
constexpr std::uint32_t kPadRepeatEvery = 4;
constexpr std::uint32_t kDeadZoneSquared = 64 * 64;
constexpr std::uint32_t kStickMenuLow = 63, kStickMenuHigh = 191;
// Actions 0, 1, 3-8 and 10-12 in both halves: what "all actions off" takes away.
constexpr std::uint64_t kRestrictedActions = 0x00000EFD80001DFBull;
// Actions run from 0 to 30: pressed ones use bits 0 to 30 and held ones 31 to 61, so action 31
// pressed would land on action 0 held.
constexpr std::uint32_t kNoPadAction = 31;

CPadManager* g_padManager = nullptr;

// Maps -32768..32767 to 0..255. Zero is handled apart because the shift would make it 128, one off
// the 127 that the dead zone measures from.
std::uint32_t PadRawX(std::int16_t value) {
    return value == 0 ? kStickCentre : static_cast<std::uint32_t>(value + 32768) >> 8;
}
std::uint32_t PadRawY(std::int16_t value) {
    return value == 0 ? kStickCentre : static_cast<std::uint32_t>(32767 - value) >> 8;
}

// The zone is a circle: 171, 171 is 44 off on both axes, and 3872 is below 4096, so both snap to
// centre; at 191, 127 the sum is exactly 4096 and the stick counts.
void ApplyStickDeadZone(std::uint32_t* x, std::uint32_t* y) {
    const std::int32_t dx = static_cast<std::int32_t>(*x) - 127;
    const std::int32_t dy = static_cast<std::int32_t>(*y) - 127;
    if (static_cast<std::uint32_t>(dx * dx + dy * dy) < kDeadZoneSquared) *x = *y = kStickCentre;
}

// An x of 191 gives nothing, 192 gives right. Low y means up because PadRawY flips the axis.
std::uint32_t StickDirections(std::uint32_t x, std::uint32_t y) {
    std::uint32_t bits = 0;
    if (x < kStickMenuLow) bits |= kButtonLeft;
    if (x > kStickMenuHigh) bits |= kButtonRight;
    if (y < kStickMenuLow) bits |= kButtonUp;
    if (y > kStickMenuHigh) bits |= kButtonDown;
    return bits;
}

bool PadMenuModeForWindow() {
    const CPadManager* manager = CPadManager::Instance();
    return manager && manager->IsMenuMode();
}

} // namespace

CPadManager::CPadManager() {
    // Must come before ClearPad, which carries connected and vibrationEnabled over and would
    // otherwise keep uninitialised values.
    std::memset(m_pads, 0, sizeof(m_pads));
    std::memset(m_deviceStates, 0, sizeof(m_deviceStates));
    for (std::uint32_t p = 0; p < kPadSlots; ++p) ClearPad(p);
}

CPadManager::~CPadManager() = default;

CPadManager* CPadManager::Instance() { return g_padManager; }

void CPadManager::SetDecideCancelMasks(std::uint32_t decide, std::uint32_t cancel) {
    m_decideMask.store(decide, std::memory_order_relaxed);
    m_cancelMask.store(cancel, std::memory_order_relaxed);
}

void CPadManager::SetRightStickAsDpad(std::uint32_t pad, std::uint8_t on) {
    if (pad < kPadSlots) m_rightStickAsDpad[pad].store(on);
}

void CPadManager::SetRightStickAsDpad(std::uint8_t on) {
    for (auto& flag : m_rightStickAsDpad) flag.store(on);
}

void CPadManager::ClearPad(std::uint32_t pad) {
    if (pad >= kPadSlots) return;
    PadRecord& r = m_pads[pad];
    // Kept because clearing the input does not change whether the pad is there; UpdateSlot zeroes
    // them itself before it calls this.
    const std::uint8_t connected = r.connected, vibrationEnabled = r.vibrationEnabled;
    std::memset(&r, 0, sizeof(r));
    r.connected = connected;
    r.vibrationEnabled = vibrationEnabled;
    for (std::uint32_t a = 0; a < 4; ++a) r.gameSticks[a] = r.rawSticks[a] = kStickCentre;
    std::memset(&m_deviceStates[pad], 0, sizeof(m_deviceStates[pad]));
}

// Devices come first, then the slot assignment, then the slots, since UpdateSlot relies on both.
// Vibration runs last, for the slots UpdateSlot has just marked connected.
void CPadManager::Update() {
    UpdateDevices();
    EnumeratePads(nullptr);
    for (std::uint32_t slot = 0; slot < kPadSlots; ++slot) UpdateSlot(slot);
    m_alternativeInput.store(KeyboardOrMouseMovedRightStick() ? 1 : 0);
    for (std::uint32_t slot = 0; slot < kPadSlots; ++slot)
        if (m_pads[slot].connected) UpdateVibration(slot);
}

void CPadManager::UpdateSlot(std::uint32_t slot) {
    PadRecord& r = m_pads[slot];
    if (IsPadAbsent(slot, &SlotInfo())) {
        // Both flags go first because ClearPad would keep them. The rest of the record is wiped
        // too, so a button held when the pad disappears never shows up as released.
        r.connected = 0;
        r.vibrationEnabled = 0;
        ClearPad(slot);
        return;
    }
    PadDeviceState state{};
    ReadPadState(slot, &state);
    m_deviceStates[slot] = state;
    r.connected = 1;

    r.rawSticks[kStickRightX] = PadRawX(state.rx);
    r.rawSticks[kStickRightY] = PadRawY(state.ry);
    r.rawSticks[kStickLeftX] = PadRawX(state.lx);
    r.rawSticks[kStickLeftY] = PadRawY(state.ly);
    // The mouse drives the right stick; its small motions must not vanish.
    if (!MouseMoved()) ApplyStickDeadZone(&r.rawSticks[kStickRightX], &r.rawSticks[kStickRightY]);
    ApplyStickDeadZone(&r.rawSticks[kStickLeftX], &r.rawSticks[kStickLeftY]);

    std::uint32_t now = 0;
    for (const GameButton& b : kGameButtonTable)
        if (b.source & state.buttons) now |= b.bit;
    if (state.leftTrigger) now |= kLeftTriggerBit;
    if (state.rightTrigger) now |= kRightTriggerBit;
    // Stick directions join before the edges are worked out, so they get pressed, released and
    // repeat bits like the direction buttons.
    if (IsMenuMode()) now |= StickDirections(r.rawSticks[kStickLeftX], r.rawSticks[kStickLeftY]);
    if (m_rightStickAsDpad[slot].load())
        now |= StickDirections(r.rawSticks[kStickRightX], r.rawSticks[kStickRightY]);

    const std::uint32_t step = GetFrameStep();
    std::uint32_t repeated = 0;
    for (std::uint32_t i = 0; i < kGameButtons; ++i) {
        const std::uint32_t bit = kGameButtonTable[i].bit;
        if (!(now & bit)) {
            r.holdCounter[i] = 0;
            r.repeatCounter[i] = 0;
            continue;
        }
        // With a step of 1, a button kept down repeats on updates 16, 20, 24 and so on; with a
        // step of 2, on updates 8, 10 and 12.
        if (r.holdCounter[i] < kPadHoldDelay) {
            r.holdCounter[i] += step;
            if (r.holdCounter[i] >= kPadHoldDelay) repeated |= bit;
        } else {
            r.repeatCounter[i] += step;
            if (r.repeatCounter[i] >= kPadRepeatEvery) {
                repeated |= bit;
                r.repeatCounter[i] = 0;
            }
        }
    }
    // Both edges need the old held bits, so held is replaced after them. Going from 0x50 to 0xC0
    // gives pressed 0x80 and released 0x10.
    r.pressed = now & ~r.held;
    r.released = r.held & ~now;
    r.held = now;
    r.repeat = r.pressed | repeated;
    r.actionBits = 0;
    for (std::uint32_t& s : r.gameSticks) s = kStickCentre;
}

void CPadManager::UpdateVibration(std::uint32_t slot) {
    PadRecord& r = m_pads[slot];
    if (HasVibration(slot, &SlotInfo())) {
        // When vibration becomes available, requests left from before are dropped, so an old
        // rumble does not start now.
        if (!r.vibrationEnabled) {
            r.vibrationEnabled = 1;
            StopVibration(slot);
        }
    } else {
        r.vibrationEnabled = 0;
    }
    if (!r.vibrationEnabled) return;
    const std::uint32_t step = GetFrameStep();
    // Zeros are sent too once a duration has run out, which switches the motor off. A duration of
    // 5 with a step of 2 goes 5, 3, 1, 0: three updates with the level, then zeros.
    std::uint8_t out[2] = {0, 0};
    for (int motor = 0; motor < 2; ++motor) {
        std::uint32_t& duration = r.vibrationDuration[motor];
        if (duration == 0) continue;
        out[motor] = r.vibrationLevel[motor];
        duration = duration > step ? duration - step : 0;
    }
    SetPadVibration(slot, out);
}

void CPadManager::UpdateGameInput() {
    // Without the hook or an options record there are no action bits and no inversion, but the
    // game sticks can still follow the raw ones.
    const std::uint8_t* options = CurrentPadGameHooks().optionSettings ? CurrentPadGameHooks().optionSettings()
                                                                        : nullptr;
    for (std::uint32_t slot = 0; slot < kPadSlots; ++slot) {
        PadRecord& r = m_pads[slot];
        r.actionBits = 0;
        for (std::uint32_t& s : r.gameSticks) s = kStickCentre;
        if (!r.connected) continue;
        if (IsActionMapEnabled() && options) {
            for (std::uint32_t i = 0; i < kGameButtons; ++i) {
                const std::uint32_t action = options[kOptionButtonConfig + i];
                if (action >= kNoPadAction) continue;
                const std::uint32_t bit = kGameButtonTable[i].bit;
                // If the option byte for row 12 is 5, pressing that button sets bit 5 for one
                // update, and bit 36 stays set while it is held.
                if (r.pressed & bit) r.actionBits |= 1ull << action;
                if (r.held & bit) r.actionBits |= 1ull << (action + 31);
            }
            if (!IsAllActionsEnabled()) r.actionBits &= ~kRestrictedActions;
        }
        if (m_gameStickEnabled.load()) {
            for (std::uint32_t a = 0; a < 4; ++a) r.gameSticks[a] = r.rawSticks[a];
            if (options) {
                // 254 - v mirrors about the rest value 127; 255 has no mirror and reads 0.
                auto invert = [](std::uint32_t v) { return v >= 255 ? 0u : 254u - v; };
                if (options[kOptionInvertRightY] >= 1) r.gameSticks[kStickRightY] = invert(r.gameSticks[kStickRightY]);
                if (options[kOptionInvertRightX] >= 1) r.gameSticks[kStickRightX] = invert(r.gameSticks[kStickRightX]);
            }
        }
    }
}

bool CPadManager::IsConnected(std::uint32_t pad) const { return pad < kPadSlots && m_pads[pad].connected; }
bool CPadManager::IsVibrationEnabled(std::uint32_t pad) const {
    return pad < kPadSlots && m_pads[pad].vibrationEnabled;
}
std::uint32_t CPadManager::GetHeld(std::uint32_t pad) const { return pad < kPadSlots ? m_pads[pad].held : 0; }
std::uint32_t CPadManager::GetPressed(std::uint32_t pad) const { return pad < kPadSlots ? m_pads[pad].pressed : 0; }
std::uint32_t CPadManager::GetReleased(std::uint32_t pad) const {
    return pad < kPadSlots ? m_pads[pad].released : 0;
}
std::uint32_t CPadManager::GetRepeat(std::uint32_t pad) const { return pad < kPadSlots ? m_pads[pad].repeat : 0; }
std::uint64_t CPadManager::GetActionBits(std::uint32_t pad) const {
    return pad < kPadSlots ? m_pads[pad].actionBits : 0;
}
std::uint32_t CPadManager::GetGameStick(std::uint32_t pad, std::uint32_t axis) const {
    return pad < kPadSlots && axis < 4 ? m_pads[pad].gameSticks[axis] : kStickCentre;
}
std::uint32_t CPadManager::GetRawStick(std::uint32_t pad, std::uint32_t axis) const {
    return pad < kPadSlots && axis < 4 ? m_pads[pad].rawSticks[axis] : kStickCentre;
}
bool CPadManager::IsDecidePressed(std::uint32_t pad) const { return (GetPressed(pad) & GetDecideMask()) != 0; }
bool CPadManager::IsCancelPressed(std::uint32_t pad) const { return (GetPressed(pad) & GetCancelMask()) != 0; }

// Held stays set, so the same press does not show up as pressed again on the next update. The
// action bits go entirely, and UpdateGameInput brings the held half back while the button is down.
void CPadManager::ClearPressed(std::uint32_t pad) {
    if (pad >= kPadSlots) return;
    m_pads[pad].pressed = 0;
    m_pads[pad].actionBits = 0;
}

void CPadManager::ClearPressedAllPads() {
    for (std::uint32_t p = 0; p < kPadSlots; ++p) ClearPressed(p);
}

// Because held is cleared as well, a button that is still down counts as newly pressed on the next
// update, with a fresh hold delay. The counter range is inclusive, must match the table rows of
// the bits and must stay below kGameButtons.
void CPadManager::ClearButtons(std::uint32_t pad, std::uint32_t bits, std::uint32_t firstCounter,
                               std::uint32_t lastCounter) {
    if (pad >= kPadSlots) return;
    PadRecord& r = m_pads[pad];
    r.held &= ~bits;
    r.pressed &= ~bits;
    r.released &= ~bits;
    r.repeat &= ~bits;
    for (std::uint32_t i = firstCounter; i <= lastCounter; ++i) r.holdCounter[i] = r.repeatCounter[i] = 0;
}

void CPadManager::ClearDirections(std::uint32_t pad) { ClearButtons(pad, kButtonDirections, 4, 7); }

void CPadManager::ClearDirectionsAllPads() {
    for (std::uint32_t p = 0; p < kPadSlots; ++p) ClearDirections(p);
}

void CPadManager::ClearPadTriggers() {
    for (std::uint32_t p = 0; p < kPadSlots; ++p)
        ClearButtons(p, kButtonDirections | kLeftTriggerBit | kRightTriggerBit, 4, 9);
}

// A new request replaces a running one. Motor 0 is only on or off, so a level of 7 becomes 1;
// motor 1 takes up to 255.
void CPadManager::SetVibration(std::uint32_t pad, std::uint32_t motor, std::uint32_t duration, std::uint32_t level) {
    if (pad >= kPadSlots || motor > 1) return;
    const std::uint32_t most = motor == 0 ? 1 : 255;
    m_pads[pad].vibrationLevel[motor] = static_cast<std::uint8_t>(level > most ? most : level);
    m_pads[pad].vibrationDuration[motor] = duration;
}

// Here an index outside the slots means all pads. Only the record changes; the motors stop when
// UpdateVibration next sends zeros.
void CPadManager::StopVibration(std::uint32_t pad) {
    for (std::uint32_t p = 0; p < kPadSlots; ++p) {
        if (pad < kPadSlots && p != pad) continue;
        m_pads[p].vibrationDuration[0] = m_pads[p].vibrationDuration[1] = 0;
        m_pads[p].vibrationLevel[0] = m_pads[p].vibrationLevel[1] = 0;
    }
}

std::uint32_t CPadManager::GetButtonBit(std::uint32_t index) {
    return index < kGameButtons ? kGameButtonTable[index].bit : 0;
}

// Read into a buffer of its own and copied in whole, so a frame step merging at the
// same time sees the old map or the new one, never a mix.
bool CPadManager::ReadKeyMapFile(const char* folder) {
    std::uint8_t loaded[kKeyMapSize];
    ::ReadKeyMapFile(loaded, folder, kKeyMapFileName);
    SetKeyMap(loaded);
    return true;
}

bool CPadManager::WriteKeyMapFile(const char* folder) { return ::WriteKeyMapFile(this, folder); }

// A second call keeps the manager but initialises it again, clears both slots and sets the masks
// anew. If the allocation fails, Instance stays null and UpdateInput skips the pads.
void InitPadManager() {
    if (!g_padManager) {
        void* memory = SystemHeapAllocTagged(16, sizeof(CPadManager), "source/system/PadManager", 26);
        if (!memory) return;
        // Built in place on the system heap, so plain delete must not be used; TermPadManager
        // calls the destructor and then frees the block.
        g_padManager = new (memory) CPadManager();
    }
    CPadManager* m = g_padManager;
    m->Initialize(kPadSlots);
    for (std::uint32_t p = 0; p < kPadSlots; ++p) {
        m->m_pads[p].connected = 0;
        m->m_pads[p].vibrationEnabled = 0;
        m->ClearPad(p);
    }
    if (GameSettings().Get(SettingId::PadDecide) == 1)
        m->SetDecideCancelMasks(kButtonFaceRight, kButtonFaceBottom);
    else
        m->SetDecideCancelMasks(kButtonFaceBottom, kButtonFaceRight);
    SetKeyMapStore(m);
    GameWindow().isPadMenuMode = PadMenuModeForWindow;
}

void TermPadManager() {
    CPadManager* m = g_padManager;
    if (!m) return;
    // The key map store and the window give up the manager before it is torn down, so neither is
    // left pointing at freed memory.
    SetKeyMapStore(nullptr);
    if (GameWindow().isPadMenuMode == PadMenuModeForWindow) GameWindow().isPadMenuMode = nullptr;
    m->Terminate();
    g_padManager = nullptr;
    m->~CPadManager();
    SystemHeapFree(m);
}

void UpdateInput() {
    if (void (*poll)() = CurrentPadGameHooks().pollDlcJob) poll();
    if (CPadManager* m = g_padManager) {
        m->Update();
        m->UpdateGameInput();
    }
}

bool CaptureKeyForConfig(std::uint32_t slot, std::uint8_t* padOut, std::uint8_t* keyOut, std::uint8_t* mouseOut) {
    CPadManager* m = CPadManager::Instance();
    if (!m) {
        if (padOut) *padOut = kKeyMapNone;
        if (keyOut) *keyOut = kKeyMapNone;
        if (mouseOut) *mouseOut = kKeyMapNone;
        return false;
    }
    return m->CaptureKeyForConfig(slot, padOut, keyOut, mouseOut);
}
