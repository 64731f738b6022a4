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

struct GlLimits {
    int uniformBufferBindings = 0;
    int textureUnits = 0;
    std::string renderer;
};

class GlThread {
public:
    // A thread with a current OpenGL 4.5 core context on a surfaceless display, or
    // null with the reason in `why` (no EGL display, no 4.5 context, too few limits).
    static std::unique_ptr<GlThread> Start(std::string* why);
    ~GlThread();
    GlThread(const GlThread&) = delete;
    GlThread& operator=(const GlThread&) = delete;

    void Post(std::function<void()> work);
    // Returns once everything posted before the call has run.
    void Wait();
    // Whether everything posted so far has run.
    bool Idle();
    bool OnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    const GlLimits& Limits() const { return m_limits; }
    // GL errors raised by work so far (each is also written to stderr with the
    // work's position in the queue): a driver refusing what the backend asked.
    std::uint64_t Errors() const { return m_errors.load(); }
    // GL thread: names deleted so far. Work that remembers what it bound compares this
    // to know that a name it remembers may since have been reused.
    void NoteDeletion() { ++m_deletions; }
    std::uint64_t Deletions() const { return m_deletions; }

    // Binding points the fixed binding plan needs: 6 stages x 14 constant buffer slots.
    static constexpr int kNeededUniformBindings = 84;

private:
    GlThread() = default;
    void Run();
    bool MakeContext(std::string* why);
    void DropContext();

    std::thread m_thread;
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
};

} // namespace plat
