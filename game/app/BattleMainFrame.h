#pragma once
// The battle scene as the flows run it: the frame loop's operations handed to the battle
// frame (CBattleMain), which this frame answers as its host and whose slots it fills
// with what lives above the scene: the town's triggers, the showcase, the pause screen, the results written into the save data, the music, the
// story's messages, and the units' models handed to the render manager and drawn from it.
#include "game/app/Frame.h"
#include "game/app/BattleActorDraw.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMain.h"
#include "game/battle/scene/BattleMainCalls.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CHairRenderer;

class CBattleMainFrame final : public CFrame, private IBattleFrameHost {
public:
    // `frameLimit`: the battle steps after which a battle its rules have not decided
    // ends its frame without a result (a headless run's frame count); the program
    // gives none (kNoFrameLimit). The frames after the fight began, those held by a
    // page, the pause or a waiting panel counted too, end it at HeldFrameLimit.
    static constexpr std::uint32_t kNoFrameLimit = 0xFFFFFFFFu;
    static constexpr std::uint32_t HeldFrameLimit(std::uint32_t frameLimit) {
        return frameLimit >= kNoFrameLimit / 2 ? kNoFrameLimit : frameLimit * 2;
    }
    CBattleMainFrame(const S_BATTLE_SCENARIO_SETUP& setup, std::uint32_t frameLimit);
    ~CBattleMainFrame() override;

    void Update() override { m_scene.Update(); }
    void PostUpdate() override;
    // The battle frame queues its 2D layer itself, from its post-update.
    void Draw2D() override {}
    bool IsFinished() override { return m_scene.IsFinished(); }
    void Draw() override { m_scene.Draw(); }
    // Without a "FrameStepLoop" thread (a program or test that never started one) every
    // state steps inline.
    bool StepsInline(bool current) override;
    bool IsThreadedStepDone() override { return m_scene.IsThreadedStepDone(); }
    void OnStepThreadExit() override { m_scene.OnStepThreadExit(); }
    bool DrawsWhileThreaded() override { return m_scene.DrawsWhileThreaded(); }
    bool DrawsInline() override { return m_scene.DrawsInline(); }
    bool HoldsUndrawnStep() override { return m_scene.HoldsUndrawnStep(); }
    void OfferNewestStep() override { m_scene.OfferNewestStep(); }
    void OnAfterDraw() override { m_scene.OnAfterDraw(); }
    void OnFrameEnd(bool drawn) override { m_scene.OnFrameEnd(drawn); }
    void OnEnterInline() override { m_scene.OnEnterInline(); }
    void OnEnterThreaded() override { m_scene.OnEnterThreaded(); }
    bool PresentsWorkTexture() override { return m_scene.PresentsWorkTexture(); }
    void OnBegin() override;
    void OnEnd() override;

    // What the running battle frame's screen shows, as its last step left it (read on
    // any thread: scripted input queues its presses by it).
    enum : std::uint32_t {
        kViewWorldBegun = 1u << 0,
        kViewNoticeShown = 1u << 1,
        kViewPauseOpen = 1u << 2,
        kViewSubMenuOpen = 1u << 3,
        kViewQuestionOpen = 1u << 4, // a retreat or quit question, or the refusal
    };
    static std::uint32_t GetScreenView();

    const CBattleMain& GetScene() const { return m_scene; }
    // The battle state's steps the scene ran.
    std::uint32_t GetWorldSteps() const { return m_worldStepsRun.load(); }
    // The battle's result as the frame ended (the scene's teardown resets the
    // environment's), -1 before then or for a battle without one.
    std::int32_t GetBattleResult() const { return m_battleResult; }
    // The slots this frame fills, as it installs them while it runs.
    const SBattleCallTable& GetCallTable() const { return m_calls; }
    // The battle's units in 3D, through the scene's render manager.
    const CBattleActorDraw& GetBattleDraw() const { return m_draw; }

private:
    std::int32_t GetEndState() const override { return CFrame::GetEndState(); }
    void SetEndState(std::int32_t state) override { CFrame::SetEndState(state); }
    void SetSceneFlag(bool on) override { SetFlags(2, on); }
    void ResetFreeWindows() override { CFrame::ResetFreeWindows(false, false); }
    void QueueFrame2D() override { CFrame::Draw2D(); }

    // A scene without combat (scene type 0): the camp.
    bool IsCamp() const { return m_setup.sceneType == 0; }
    // The end sequence's slots and the scene's music (BattleMainFrameEnd.cpp): the
    // victory's line, the results written into the save data, the story's messages in
    // the scene's message window. False for a call that is not one of them.
    bool OnEndAndSoundCall(EBattleCall call, const SBattleCallArgs& args);
    bool AnswerEndQuery(EBattleQuery query, bool* answer) const;
    void AnnounceVictory();
    void TakeStartSnapshot();
    void RecordBattleResult(std::int32_t outcome);
    void ShowStoryMessage();
    static void OnBattleCall(void* context, EBattleCall call, const SBattleCallArgs& args);
    static bool OnBattleQuery(void* context, EBattleQuery query, const SBattleCallArgs& args);

    S_BATTLE_SCENARIO_SETUP m_setup;
    CBattleMain m_scene;
    CBattleActorDraw m_draw;
    // The units' own hair (each body's model object owns it), stepped on the drawing
    // side from the records the battle's steps capture, and drawn with its shader.
    std::unique_ptr<CHairRenderer> m_hair;
    SBattleCallTable m_calls;
    std::uint32_t m_frameLimit;
    std::atomic<std::uint32_t> m_worldStepsRun{0};
    // The frame loop's steps since the fight began, paused ones counted (by the post-update).
    std::uint32_t m_heldFramesRun = 0;
    std::int32_t m_battleResult = -1;
    // The battle's field was first recorded, or the camp's HUD opened.
    bool m_worldBegun = false;
};
