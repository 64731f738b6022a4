#pragma once
// The application hub over a running archive fixture (engine system object, system
// heap with its lock, temporary working folder), with the draw passes recorded
// instead of reaching a device: every scene begun and every system tick is counted.
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"

#include <atomic>
#include <mutex>
#include <vector>

struct RenderRecord {
    std::mutex lock;
    std::vector<std::uint32_t> sceneClearFlags;
    std::vector<std::uint32_t> sceneColors;
    std::atomic<int> ticks{0};
    // Appended to on every scene begun and tick, for order checks.
    std::vector<const char*>* events = nullptr;

    static RenderRecord& Get() {
        static RenderRecord record;
        return record;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock);
        sceneClearFlags.clear();
        sceneColors.clear();
        ticks = 0;
        events = nullptr;
    }
    void Event(const char* name) {
        if (events) events->push_back(name);
    }
};

inline void RecordTick() {
    RenderRecord& r = RenderRecord::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    ++r.ticks;
    r.Event("tick");
}
inline bool RecordBeginScene(std::uint32_t flags, std::uint32_t color, float, std::uint32_t) {
    RenderRecord& r = RenderRecord::Get();
    std::lock_guard<std::mutex> guard(r.lock);
    r.sceneClearFlags.push_back(flags);
    r.sceneColors.push_back(color);
    r.Event("scene");
    return true;
}
inline void RecordEndScene() {}

class AppFixture : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        RenderRecord::Get().Clear();
        static const FrameRenderHooks hooks{RecordTick, RecordBeginScene, RecordEndScene};
        SetFrameRenderHooks(&hooks);
        CMain* main = CMain::Instance();
        main->SetCurrentFrame(nullptr);
        main->SetRunningFlow(nullptr);
        main->SetFlowNumbers(-1, -1, -1);
    }
    void TearDown() override {
        SetFrameRenderHooks(nullptr);
        // A battle that reached its end made the end controller in the heap that goes.
        CUIBattleEndCtrl::Destroy();
        ArchiveFixture::TearDown();
    }
};

// Frames run one sixtieth a step with a draw list to fill.
class FrameRunFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SetFrameStep(1);
        CPrimDrawList::Create();
    }
    void TearDown() override {
        CPrimDrawList::Destroy();
        AppFixture::TearDown();
    }
};
