#include "platform/InputHeadless.h"

#include "platform/InputBackend.h"
#include "platform/InputScript.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace plat {

namespace {

enum class ScriptKind { Key, Motion, MouseButton, Wheel, Focus, PadConnect, Pad };

struct ScriptEvent {
    int frame;
    ScriptKind kind;
    std::int64_t a; // key code, dx, button, steps, focus flag or pad id
    std::int64_t b; // down, dy, connected
    PadState pad;
};

struct HeadlessInput {
    std::mutex lock;
    std::vector<ScriptEvent> events;
    int frame = 0;
    std::string vibration;
    HeadlessFrameHook hook = nullptr;
};

HeadlessInput& HeadlessScript() {
    static HeadlessInput script;
    return script;
}

void AddScriptEvent(const ScriptEvent& event) {
    HeadlessInput& h = HeadlessScript();
    std::lock_guard<std::mutex> guard(h.lock);
    h.events.push_back(event);
}

void LogHeadlessRumble(std::int64_t id, std::uint16_t low, std::uint16_t high) {
    char line[64];
    std::snprintf(line, sizeof(line), "pad %lld %u %u\n", static_cast<long long>(id), low, high);
    HeadlessInput& h = HeadlessScript();
    std::lock_guard<std::mutex> guard(h.lock);
    h.vibration += line;
}

void ApplyScriptEvent(const ScriptEvent& e) {
    switch (e.kind) {
    case ScriptKind::Key: InputKeyEvent(static_cast<std::uint8_t>(e.a), e.b != 0); break;
    case ScriptKind::Motion: InputMouseMotion(static_cast<std::int32_t>(e.a), static_cast<std::int32_t>(e.b)); break;
    case ScriptKind::MouseButton: InputMouseButton(static_cast<int>(e.a), e.b != 0); break;
    case ScriptKind::Wheel: InputMouseWheel(static_cast<std::int32_t>(e.a)); break;
    case ScriptKind::Focus: InputFocus(e.a != 0); break;
    case ScriptKind::PadConnect:
        if (e.b)
            InputPadAdded(e.a);
        else
            InputPadRemoved(e.a);
        break;
    case ScriptKind::Pad: InputPadChanged(e.a, e.pad); break;
    }
}

} // namespace

void HeadlessInputKey(int frame, std::uint8_t code, bool down) {
    AddScriptEvent(ScriptEvent{frame, ScriptKind::Key, code, down, {}});
}
void HeadlessInputMotion(int frame, std::int32_t dx, std::int32_t dy) {
    AddScriptEvent(ScriptEvent{frame, ScriptKind::Motion, dx, dy, {}});
}
void HeadlessInputMouseButton(int frame, int button, bool down) {
    AddScriptEvent(ScriptEvent{frame, ScriptKind::MouseButton, button, down, {}});
}
void HeadlessInputWheel(int frame, std::int32_t steps) { AddScriptEvent(ScriptEvent{frame, ScriptKind::Wheel, steps, 0, {}}); }
void HeadlessInputFocus(int frame, bool focused) { AddScriptEvent(ScriptEvent{frame, ScriptKind::Focus, focused, 0, {}}); }
void HeadlessInputPadConnect(int frame, std::int64_t id, bool connected) {
    AddScriptEvent(ScriptEvent{frame, ScriptKind::PadConnect, id, connected, {}});
}
void HeadlessInputPad(int frame, std::int64_t id, const PadState& state) {
    AddScriptEvent(ScriptEvent{frame, ScriptKind::Pad, id, 0, state});
}

int HeadlessInputFrame() {
    HeadlessInput& h = HeadlessScript();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.frame;
}

void SetHeadlessInputFrameHook(HeadlessFrameHook hook) {
    HeadlessInput& h = HeadlessScript();
    std::lock_guard<std::mutex> guard(h.lock);
    h.hook = hook;
}

std::string HeadlessVibrationLog() {
    HeadlessInput& h = HeadlessScript();
    std::lock_guard<std::mutex> guard(h.lock);
    return h.vibration;
}

void UseHeadlessRumble() { SetRumbleSink(LogHeadlessRumble); }

void RunHeadlessInputScript() {
    std::vector<ScriptEvent> due;
    HeadlessInput& h = HeadlessScript();
    int frame = 0;
    HeadlessFrameHook hook = nullptr;
    {
        std::lock_guard<std::mutex> guard(h.lock);
        frame = ++h.frame;
        hook = h.hook;
    }
    // Outside the lock: the hook queues events of its own.
    if (hook != nullptr) hook(frame);
    StepInputScript(frame);
    {
        std::lock_guard<std::mutex> guard(h.lock);
        // Events of this step are handed over and dropped, earlier ones can never be
        // due again: a long scripted run keeps only what is still ahead.
        std::size_t kept = 0;
        for (const ScriptEvent& e : h.events) {
            if (e.frame == frame) due.push_back(e);
            else if (e.frame > frame) h.events[kept++] = e;
        }
        h.events.resize(kept);
    }
    // Applied outside the script's lock: the input layer takes its own.
    for (const ScriptEvent& e : due) ApplyScriptEvent(e);
}

void ResetHeadlessInputScript() {
    // The player first, outside the events' lock: a script step holds the player's lock
    // while it adds events, so taking them the other way round could deadlock.
    StopInputScript();
    SetInputScriptQuitHandler(nullptr);
    HeadlessInput& h = HeadlessScript();
    std::lock_guard<std::mutex> guard(h.lock);
    h.events.clear();
    h.frame = 0;
    h.vibration.clear();
    h.hook = nullptr;
}

void BeginInputUpdate() {
    if (!HasRumbleSink()) UseHeadlessRumble();
    RunHeadlessInputScript();
}

} // namespace plat
