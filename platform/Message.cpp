/*
 * Carries window messages in two ways: posted ones wait in a mutex-guarded ring until PeekOne
 * takes them and DispatchMessage hands them on, while sent ones run the window's procedure at
 * once. DefaultWindowProc supplies the standard reactions and may itself send or destroy.
 */
#include "platform/Message.h"

#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "platform/WindowBackend.h"

#include <mutex>

namespace plat {

namespace {

// Other threads may post (a worker asking the window to close); reading and
// dispatching happen on the thread that owns the windows.
std::mutex g_queueMutex;
Message g_queue[kMessageQueueCapacity];
// The oldest message is at g_head and g_count follow it, wrapping at the end. Both change only
// under g_queueMutex.
int g_head = 0;
int g_count = 0;

} // namespace

bool PostMessage(Window* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::lock_guard<std::mutex> guard(g_queueMutex);
    if (g_count == kMessageQueueCapacity) return false;
    // With head 250 and 10 queued, the new message goes to slot 260 % 256 = 4.
    g_queue[(g_head + g_count) % kMessageQueueCapacity] = Message{window, message, wParam, lParam};
    ++g_count;
    return true;
}

void PostQuitMessage(std::int32_t exitCode) {
    // Going through 32 bits first keeps a negative code from being sign-extended: -1 is stored as
    // 0xFFFFFFFF.
    PostMessage(nullptr, kMsgQuit, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(exitCode)), 0);
}

std::intptr_t SendMessage(Window* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    WindowProc procedure = ProcedureOf(window);
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

bool PeekOne(Message* out) {
    if (TakeRaiseRequest()) ServiceRaiseRequest();
    // Polled before the lock is taken: a backend that posts from Poll would otherwise block on the
    // same mutex.
    ActiveWindowBackend()->Poll();
    std::lock_guard<std::mutex> guard(g_queueMutex);
    if (g_count == 0) return false;
    const Message m = g_queue[g_head];
    g_head = (g_head + 1) % kMessageQueueCapacity;
    --g_count;
    // A null out still removes the message.
    if (out) *out = m;
    return true;
}

std::intptr_t DispatchMessage(const Message& message) {
    // The window may have been destroyed while its message was queued.
    if (!IsWindow(message.window)) return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

std::intptr_t DefaultWindowProc(Window* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
    if (!IsWindow(window)) return 0;
    switch (message) {
    case kMsgClose: DestroyWindow(window); return 0;
    case kMsgSysCommand:
        // The low four bits of a system command are the system's own.
        switch (wParam & 0xFFF0u) {
        case kSysCommandMinimize: ShowWindow(window, ShowCommand::Minimize); return 0;
        case kSysCommandRestore: ShowWindow(window, ShowCommand::Restore); return 0;
        // Sent rather than destroyed directly, so the window's own procedure sees the close and
        // can refuse it.
        case kSysCommandClose: SendMessage(window, kMsgClose, 0, 0); return 0;
        case kSysCommandScreenSave: ActiveWindowBackend()->StartScreenSaver(); return 0;
        default: return 0;
        }
    case kMsgSetCursor: SetCursorVisibleShape(true); return 0;
    default: return 0;
    }
}

void ClearMessageQueue() {
    std::lock_guard<std::mutex> guard(g_queueMutex);
    g_head = 0;
    g_count = 0;
}

} // namespace plat
