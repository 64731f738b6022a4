/*
 * Keeps one process-wide input state behind a single mutex: the feeding functions queue key,
 * button and wheel records, add up mouse motion and maintain a table of pads, while the reading
 * functions drain the queues or copy a pad's state. Reads deliver data only while the open count
 * is above zero. Losing focus stops keyboard and mouse collection but leaves the pad table alone.
 * Rumble travels the other way, through a sink that is called with the mutex released.
 */
#include "platform/Input.h"

#include "platform/InputBackend.h"
#include "platform/InputHeadless.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace plat {

namespace {

// Far more than a frame step can bring; a queue that overflows anyway reports its
// device lost once, which clears every key instead of leaving one stuck.
constexpr std::size_t kMaxQueued = 1024;

struct DeviceQueue {
    std::deque<InputRecord> records;
    // Stays set until the next read of this device, which answers -1 and clears it.
    bool overflowed = false;
};

struct PadEntry {
    std::int64_t id;
    PadState state;
};

struct InputState {
    std::mutex lock;
    int openCount = 0;
    bool focused = true;
    DeviceQueue keyboard;
    DeviceQueue mouse;
    // Running totals instead of records, so a burst of motion cannot fill the mouse queue; 64 bits
    // leave room for sums beyond a record's 32-bit value.
    std::int64_t motionX = 0, motionY = 0;
    // Entries 0 to padCount - 1 are in use, in order of connection.
    PadEntry pads[kMaxPads];
    int padCount = 0;
    RumbleSink rumble = nullptr;
};

InputState& InputLayerState() {
    static InputState state;
    return state;
}

void PushInputRecord(InputState& s, DeviceQueue& queue, std::uint32_t offset, std::int32_t data) {
    if (!s.focused) return;
    // With 1024 records waiting, the next one empties the queue and is dropped itself. Records
    // pushed after that are discarded too, by the read that reports the loss.
    if (queue.records.size() >= kMaxQueued) {
        queue.overflowed = true;
        queue.records.clear();
        return;
    }
    queue.records.push_back(InputRecord{offset, data});
}

// Saturates, because a plain cast could flip the direction: a total of 3000000000 becomes
// 2147483647, not a negative count.
std::int32_t ClampMouseMotion(std::int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

int FindInputPad(const InputState& s, std::int64_t id) {
    for (int i = 0; i < s.padCount; ++i)
        if (s.pads[i].id == id) return i;
    return -1;
}

} // namespace

struct InputSystem {};
namespace {
// Only its address matters: every open returns this same object, and close ignores any other
// pointer.
InputSystem g_inputSystem;
}

InputSystem* OpenInputSystem() {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.openCount;
    return &g_inputSystem;
}

void CloseInputSystem(InputSystem* system) {
    if (system != &g_inputSystem) return;
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.openCount > 0) --s.openCount;
}

int ReadInputRecords(InputDevice device, InputRecord* out, int max) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    DeviceQueue& queue = device == InputDevice::Keyboard ? s.keyboard : s.mouse;
    // Missing focus or a closed system answers -1 on every read while it lasts; an overflow does
    // so once, since its flag is cleared here.
    if (s.openCount == 0 || !s.focused || queue.overflowed) {
        queue.overflowed = false;
        queue.records.clear();
        if (device == InputDevice::Mouse) s.motionX = s.motionY = 0;
        return -1;
    }
    int n = 0;
    if (device == InputDevice::Mouse) {
        // A total is zeroed only when its record is written. With max 1 and both axes pending, X
        // goes out now and Y waits for the next call.
        if (s.motionX != 0 && n < max) {
            out[n++] = InputRecord{kMouseOffsetX, ClampMouseMotion(s.motionX)};
            s.motionX = 0;
        }
        if (s.motionY != 0 && n < max) {
            out[n++] = InputRecord{kMouseOffsetY, ClampMouseMotion(s.motionY)};
            s.motionY = 0;
        }
    }
    while (n < max && !queue.records.empty()) {
        out[n++] = queue.records.front();
        queue.records.pop_front();
    }
    return n;
}

bool GetPadState(int index, PadState* out) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.openCount == 0 || index < 0 || index >= s.padCount) return false;
    // A null out merely asks whether the pad is connected.
    if (out) *out = s.pads[index].state;
    return true;
}

bool SetPadRumble(int index, std::uint16_t low, std::uint16_t high) {
    InputState& s = InputLayerState();
    std::int64_t id;
    RumbleSink sink;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.openCount == 0 || index < 0 || index >= s.padCount) return false;
        // Copied as an id because the index may name a different pad once the lock is released.
        id = s.pads[index].id;
        sink = s.rumble;
    }
    // Outside the lock: the backend's own device lock is taken in there.
    if (sink) sink(id, low, high);
    return true;
}

void InputKeyEvent(std::uint8_t code, bool down) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    PushInputRecord(s, s.keyboard, code, down ? 0x80 : 0);
}

void InputMouseMotion(std::int32_t dx, std::int32_t dy) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.focused) return;
    s.motionX += dx;
    s.motionY += dy;
}

void InputMouseButton(int button, bool down) {
    if (button < 0 || button >= kMouseButtonCount) return;
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    PushInputRecord(s, s.mouse, kMouseOffsetButton0 + static_cast<std::uint32_t>(button), down ? 0x80 : 0);
}

void InputMouseWheel(std::int32_t steps) {
    // A record of 0 would read as a step forward.
    if (steps == 0) return;
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    PushInputRecord(s, s.mouse, kMouseOffsetWheel, steps);
}

void InputFocus(bool focused) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.focused = focused;
    if (!focused) {
        s.keyboard.records.clear();
        s.mouse.records.clear();
        s.motionX = s.motionY = 0;
    }
}

bool InputPadAdded(std::int64_t id) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Adding a known id again succeeds and keeps its entry and last state.
    if (FindInputPad(s, id) >= 0) return true;
    if (s.padCount >= kMaxPads) return false;
    s.pads[s.padCount++] = PadEntry{id, PadState{}};
    return true;
}

void InputPadRemoved(std::int64_t id) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    const int at = FindInputPad(s, id);
    if (at < 0) return;
    // Closes the gap while keeping the order: with ids 7, 9, 12, removing 9 moves 12 from index 2
    // to index 1.
    for (int i = at; i + 1 < s.padCount; ++i) s.pads[i] = s.pads[i + 1];
    --s.padCount;
}

void InputPadChanged(std::int64_t id, const PadState& state) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    const int at = FindInputPad(s, id);
    // Changes for an id that was not added, or found no free entry, are ignored.
    if (at >= 0) s.pads[at].state = state;
}

void SetRumbleSink(RumbleSink sink) {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.rumble = sink;
}

bool HasRumbleSink() {
    InputState& s = InputLayerState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.rumble != nullptr;
}

void ResetInputForTest() {
    {
        InputState& s = InputLayerState();
        std::lock_guard<std::mutex> guard(s.lock);
        s.openCount = 0;
        s.focused = true;
        s.keyboard = DeviceQueue{};
        s.mouse = DeviceQueue{};
        s.motionX = s.motionY = 0;
        s.padCount = 0;
        s.rumble = nullptr;
    }
    // These run after the block has released the lock: UseHeadlessRumble calls SetRumbleSink,
    // which takes the same non-recursive mutex and would otherwise deadlock.
    ResetHeadlessInputScript();
    UseHeadlessRumble();
}

} // namespace plat
