#pragma once
// The downloadable-content job: runs the platform's registration of the packages on
// a thread of its own during start-up, while the main thread keeps drawing. The main
// thread reads the state to learn when the run has ended and joins the thread at the
// next input step.
#include <atomic>
#include <cstdint>

class IDownloadContentBase;

namespace fzgl {
class CDX11SimpleThread;
}

class CDlcJob {
public:
    enum State : std::uint32_t { kIdle = 0, kRunning = 1, kSucceeded = 2, kFailed = 3 };

    static CDlcJob& Instance();

    // Makes the platform object and initialises the content manager; false when the
    // job already has its object or either step fails.
    static bool Create();
    // Starts a run with the argument; false without an object or a thread. An earlier
    // thread is joined first.
    static bool Start(std::uint32_t argument);
    // Every input step: whether the platform object is busy; joins a finished thread.
    static bool Poll();
    // Joins, takes the manager down and deletes the platform object.
    static bool Terminate();

    State GetState() const { return static_cast<State>(m_state.load(std::memory_order_acquire)); }
    bool HasObject() const { return m_content != nullptr; }

private:
    static std::uint32_t ThreadMain(fzgl::CDX11SimpleThread* thread, void* self);
    void Join();

    IDownloadContentBase* m_content = nullptr;
    // Written by the job's thread, read by the main thread.
    std::atomic<std::uint32_t> m_state{kIdle};
    std::uint32_t m_argument = 0;
    fzgl::CDX11SimpleThread* m_thread = nullptr;
};
