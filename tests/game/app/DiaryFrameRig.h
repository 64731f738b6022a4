#pragma once
// The adventure diary frame stepped as the frame loop steps it (pad read, the frame's
// window and input pass, its update, then its drawing), over a save-data manager whose
// slots a test fills with the fixtures' builder, the play log, the background reads
// and the pad manager fed by the headless input script (keyboard keys and one pad).
#include "tests/source/system/PadFixture.h"

#include "game/app/AdventureDiaryFrame.h"
#include "game/data/SaveDataManager.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/menu/AdventureDiaryMenu.h"
#include "platform/InputHeadless.h"
#include "tools/fixtures/SaveDataBuilder.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>

namespace diaryrig {

enum Key : std::uint8_t { kEscape = 1, kBackspace = 14, kReturn = 28, kUp = 200, kLeft = 203, kRight = 205, kDown = 208 };
constexpr std::int64_t kPadId = 5;

class DiaryFrameRig : public PadManagerTest {
protected:
    void SetUp() override {
        PadManagerTest::SetUp();
        CMain::Instance()->SetQuitFlag(0);
        CUIPlayLog::Create();
        CSaveDataManager::Create();
        saves = CSaveDataManager::GetInstance();
        ASSERT_NE(saves, nullptr);
        saves->Reset();
        ASSERT_TRUE(CBackReadScheduler::Initialize());
    }
    void TearDown() override {
        if (frame != nullptr) EndFrame();
        CBackReadScheduler::Terminate();
        CSaveDataManager::Destroy();
        CUIPlayLog::Destroy();
        CMain::Instance()->SetQuitFlag(0);
        PadManagerTest::TearDown();
    }
    // A diary in a slot: a block from the builder with the hero joined at the level.
    void Saved(std::uint32_t slot, const char* name, std::int16_t level, bool completed = false) {
        fixtures::SaveDataBuilder builder;
        builder.With([&](CGameSaveData& b) {
            b.protagonistChoice = 0;
            b.characters[0].joined = 1;
            b.characters[0].level = level;
            std::strncpy(b.namesOther[0], name, sizeof b.namesOther[0] - 1);
            b.headBytes6196[7] = completed ? 1 : 0;
        });
        ASSERT_TRUE(builder.IsValid());
        saves->GetBlock(slot) = builder.Block();
    }
    bool HoldsDiary(std::uint32_t slot) { return saves->GetBlock(slot).CountJoined() > 0; }

    void BeginFrame() {
        result = DiaryFrameResult{};
        frame = new CAdventureDiaryFrame(&result);
        ASSERT_NE(frame, nullptr);
        CMain::Instance()->SetCurrentFrame(frame);
        frame->Begin();
        // The load runs on the background-read thread, whose pace under a sanitizer on a
        // loaded machine no frame count bounds: the wait is bounded by the wall clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (frame->GetPhase() == CAdventureDiaryFrame::kPhaseLoading && std::chrono::steady_clock::now() < deadline) {
            CBackReadScheduler::Update();
            Frame();
            YieldShort();
        }
        ASSERT_EQ(frame->GetPhase(), CAdventureDiaryFrame::kPhaseRunning);
        // The menu takes input once it has opened.
        Frames(20);
        ASSERT_EQ(frame->GetMode(), CAdventureDiaryFrame::kMenu);
    }
    void EndFrame() {
        frame->End();
        CMain::Instance()->SetCurrentFrame(nullptr);
        delete frame;
        frame = nullptr;
    }
    // One frame step as the loop runs it.
    void Frame() {
        Step();
        CMain::Instance()->UpdateDeltaTime();
        frame->PreUpdate();
        frame->PostUpdate();
        frame->Draw2D();
        ++frames;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A key pressed for one step and let go, then steps until the frame settles.
    void Press(std::uint8_t key, int settle = 30) {
        const int next = plat::HeadlessInputFrame() + 1;
        plat::HeadlessInputKey(next, key, true);
        plat::HeadlessInputKey(next + 1, key, false);
        Frames(settle);
    }
    // The same through the pad's buttons.
    void PressPad(std::uint16_t buttons, int settle = 30) {
        if (!padConnected) {
            plat::HeadlessInputPadConnect(plat::HeadlessInputFrame() + 1, kPadId, true);
            Frames(1);
            padConnected = true;
        }
        const int next = plat::HeadlessInputFrame() + 1;
        plat::HeadlessInputPad(next, kPadId, plat::PadState{buttons, 0, 0, 0, 0, 0, 0});
        plat::HeadlessInputPad(next + 1, kPadId, plat::PadState{0, 0, 0, 0, 0, 0, 0});
        Frames(settle);
    }
    std::int32_t Mode() const { return frame->GetMode(); }
    // Steps until the frame ends (at most n); its end state.
    std::int32_t RunToEnd(int n = 200) {
        for (int i = 0; i < n && !frame->CheckEnd(); ++i) Frame();
        return frame->GetEndState();
    }

    CSaveDataManager* saves = nullptr;
    CAdventureDiaryFrame* frame = nullptr;
    DiaryFrameResult result;
    bool padConnected = false;
    int frames = 0;
};

} // namespace diaryrig
