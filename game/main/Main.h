#pragma once
// The main application object: the hub the whole game reads (the quit flag above
// all), its start-up, its run and its shutdown.
//
// Least slice: start-up runs the platform hook and records the main thread; the run
// steps blank frames until the quit flag is set; shutdown runs the platform hook.
// Devices, subsystems, singletons, flows and frames join as their parts are built.
#include <atomic>
#include <cstdint>

class CMain {
public:
    static CMain* Instance();

    bool Init();
    void RunFlows();
    void Term();

    // Written by the main thread, the window procedure and the save worker; read
    // by every thread. It only ever goes from 0 to 1.
    std::uint8_t GetQuitFlag() const { return m_quitFlag.load(); }
    void SetQuitFlag(std::uint8_t value) { m_quitFlag.store(value); }
    std::uint8_t GetPauseFlag() const { return m_pauseFlag.load(); }

    static void OnSystemMessage(unsigned long long code);

private:
    CMain() = default;

    std::atomic<std::uint8_t> m_quitFlag{0};
    std::atomic<std::uint8_t> m_pauseFlag{0};
};

bool IsMainThread();
