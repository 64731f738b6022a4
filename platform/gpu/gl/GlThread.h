#pragma once
// The one thread that owns the OpenGL context. Everything that touches GL runs on it,
// in the order it was posted; callers never wait for it except where they must see
// what it produced (Wait).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace plat {

// An X11 window the context draws into: the display's name (as XOpenDisplay takes
// it) and the window's id.
struct GlWindowTarget {
    std::string displayName;
    std::uint64_t window = 0;
};

struct GlLimits {
    int uniformBufferBindings = 0;
    int textureUnits = 0;
    std::string renderer;
};

class GlThread;

// How holders of GL names reach the thread: `thread` is null once the thread stopped
// taking work. A name released after that (an object that outlived the device) went
// with the context and is not deleted again.
struct GlThreadLink {
    std::mutex mutex;
    GlThread* thread = nullptr;
};

class GlThread {
public:
    // A thread with a current OpenGL 4.5 core context on a surfaceless display (or on
    // `window`'s display, drawing into it), or null with the reason in `why` (no EGL
    // display, no 4.5 context, too few limits, a window that cannot be drawn into).
    static std::unique_ptr<GlThread> Start(std::string* why, const GlWindowTarget* window = nullptr);
    ~GlThread();
    GlThread(const GlThread&) = delete;
    GlThread& operator=(const GlThread&) = delete;

    // Answers the work's place in the queue (1 for the first), or 0 when it ran at
    // once (posted from the GL thread itself).
    std::uint64_t Post(std::function<void()> work);
    // Returns once everything posted before the call has run.
    void Wait();
    // Returns once the work at queue place `place` (an answer of Post) has run.
    void WaitFor(std::uint64_t place);
    // Whether everything posted so far has run.
    bool Idle();
    // Whether the work at queue place `place` (an answer of Post) has run.
    bool Reached(std::uint64_t place) const { return m_completed.load() >= place; }
    bool OnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    const GlLimits& Limits() const { return m_limits; }
    // GL errors raised by work so far (each is also written to stderr with the
    // work's position in the queue): a driver refusing what the backend asked.
    std::uint64_t Errors() const { return m_errors.load(); }
    // Whether the context draws into a window (GL thread: default framebuffer 0).
    bool HasWindow() const { return m_surface != nullptr; }
    // GL thread: the window's size in pixels now, and showing what framebuffer 0
    // holds, after waiting `interval` vertical blanks where the driver can.
    void WindowSize(int* width, int* height);
    void SwapWindow(int interval);
    // GL thread: names deleted so far. Work that remembers what it bound compares this
    // to know that a name it remembers may since have been reused.
    void NoteDeletion() { ++m_deletions; }
    std::uint64_t Deletions() const { return m_deletions; }
    const std::shared_ptr<GlThreadLink>& Link() const { return m_link; }

    // Binding points the fixed binding plan needs: 6 stages x 14 constant buffer slots.
    static constexpr int kNeededUniformBindings = 84;

private:
    GlThread() = default;
    void Run();
    bool MakeContext(std::string* why, const GlWindowTarget* window);
    bool MakeWindowDisplay(std::string* why, const GlWindowTarget& window);
    bool MakeSurfacelessDisplay(std::string* why);
    void DropContext();

    std::thread m_thread;
    std::shared_ptr<GlThreadLink> m_link = std::make_shared<GlThreadLink>();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_queue;
    std::uint64_t m_posted = 0;
    // Counted by the GL thread without the lock; a waiter registers the count it
    // waits for in m_wakeAt, and only reaching that count wakes anyone, so a queue of
    // small work does not wake the waiting thread once per item.
    std::atomic<std::uint64_t> m_completed{0};
    std::atomic<std::uint64_t> m_wakeAt{~0ull};
    bool m_sleeping = false; // the GL thread waits for work (guarded by m_mutex)
    bool m_stop = false;
    std::uint64_t m_deletions = 0; // GL thread only
    std::atomic<std::uint64_t> m_errors{0};
    GlLimits m_limits;
    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_config = nullptr;
    void* m_surface = nullptr; // the window's surface, when drawing into one
    void* m_x11 = nullptr;     // this thread's own connection to the window's display
    int m_swapInterval = -1;
};

} // namespace plat
