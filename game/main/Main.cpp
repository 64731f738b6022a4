#include "game/main/Main.h"

#include "platform/Thread.h"
#include "source/system/PlatformHooks.h"
#include "source/system/SystemTick.h"

namespace {

std::atomic<std::uint32_t> g_mainThreadId{0};
std::atomic<bool> g_mainThreadKnown{false};

// Stand-in for the frame limiter until frame pacing exists: about one frame step
// at 60 frames per second.
constexpr std::uint32_t kBlankFrameMs = 16;

} // namespace

CMain* CMain::Instance() {
    static CMain instance;
    return &instance;
}

bool CMain::Init() {
    if (PlatformSystemInit(&CMain::OnSystemMessage) < 0) return false;
    g_mainThreadId.store(plat::GetCurrentThreadId());
    g_mainThreadKnown.store(true);
    return true;
}

void CMain::RunFlows() {
    // No flow exists yet: blank frames keep the window answering until quit.
    while (!GetQuitFlag()) {
        SystemTick(nullptr, nullptr);
        plat::SleepMs(kBlankFrameMs);
    }
}

void CMain::Term() { PlatformSystemTerm(); }

void CMain::OnSystemMessage(unsigned long long code) {
    CMain* main = Instance();
    switch (code) {
    case 257: main->SetQuitFlag(1); break;
    case 305: main->m_pauseFlag.store(1); break;
    case 306: main->m_pauseFlag.store(0); break;
    default: break; // 321 and 322 reach the sound hooks, which do nothing
    }
}

bool IsMainThread() { return g_mainThreadKnown.load() && g_mainThreadId.load() == plat::GetCurrentThreadId(); }
