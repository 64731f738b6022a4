#include "game/app/BattleMainFrame.h"

#include "game/app/BattleDeferredCalls.h"
#include "game/app/BattleDirectorCalls.h"
#include "game/app/BattleShadowCalls.h"
#include "engine/graphics/GraphicsDevice.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/app/town/TownSceneTriggers.h"

#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/Main.h"
#include "game/render/HairRenderer.h"
#include "game/render/CameraManager.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "game/effect/EffectSystem.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/SceneRender.h"
#include "source/system/LogFile.h"
#include "platform/InputScript.h"

namespace {
std::atomic<std::uint32_t> g_screenView{0};
} // namespace

std::uint32_t CBattleMainFrame::GetScreenView() { return g_screenView.load(std::memory_order_acquire); }

void CBattleMainFrame::PostUpdate() {
    m_scene.PostUpdate();
    // A limited battle also ends after its frames, paused ones counted: a help page, the
    // pause or a panel waiting for a press stops the world steps, and nothing would end
    // a run whose input never comes.
    if (m_worldBegun && !IsCamp() && m_frameLimit != kNoFrameLimit && ++m_heldFramesRun == HeldFrameLimit(m_frameLimit)) {
        LogPrintf(GetLog(), "Battle Frame : frame limit reached after %u frames, %u of them world steps\n", m_heldFramesRun,
                  m_worldStepsRun.load());
        CFrame::SetEndState(kFinished);
    }
    std::uint32_t view = m_worldBegun ? kViewWorldBegun : 0u;
    // Load job A sets the HUD's panels up on the loading thread: they are read here only
    // once the scene has moved past the state that waits for it.
    const bool hudLoaded = m_scene.GetState() >= CBattleMain::kWaitScripts;
    if (const CBattleNoticePanel* notices = CBattle2D::GetNoticePanel(); hudLoaded && notices != nullptr && notices->shown != 0)
        view |= kViewNoticeShown;
    if (CInfoMenuWin::IsOpen()) view |= kViewPauseOpen;
    if (const CInfoMenuWin* menu = CInfoMenuWin::GetInstance()) {
        if (menu->GetCurrentSubMenu() != nullptr) view |= kViewSubMenuOpen;
        if (menu->GetDialogState() != CInfoMenuWin::kNoDialog) view |= kViewQuestionOpen;
    }
    g_screenView.store(view, std::memory_order_release);
}

CBattleMainFrame::CBattleMainFrame(const S_BATTLE_SCENARIO_SETUP& setup, std::uint32_t frameLimit)
    : m_setup(setup), m_scene(this), m_frameLimit(frameLimit) {
    m_calls.context = this;
    m_calls.call = &CBattleMainFrame::OnBattleCall;
    m_calls.query = &CBattleMainFrame::OnBattleQuery;
}

CBattleMainFrame::~CBattleMainFrame() = default;

bool CBattleMainFrame::StepsInline(bool current) {
    if (!CMain::Instance()->StepThread().HasThread()) return true;
    return m_scene.StepsInline(current);
}

void CBattleMainFrame::OnBegin() {
    // The battle scene's frame: game logic outside the effect update defers its effects.
    SetFlags(2, true);
    SetBattleCallTable(&m_calls);
    CBattleActionWorld::SetViewShownQuery(&CViewManager::IsViewEnabled);
    CBattleActionWorld::SetViewActorQueries(&IsActorCulledByCamera, &IsActorHiddenByCamera, &GetActorFadeByCamera);
    InstallBattleDirectorEvents();
    m_scene.Setup(m_setup);
}

void CBattleMainFrame::OnEnd() {
    // The pause screen leaves the frame's slots before the frame ends.
    CInfoMenuWin::Detach(this);
    CInfoMenuWin::Destroy();
    g_screenView.store(0, std::memory_order_release);
    std::uint32_t windows = 0;
    for (std::uint32_t slot = 0; slot < kWindowSlots; ++slot) windows += GetWindow(slot) != nullptr ? 1u : 0u;
    LogPrintf(GetLog(), "Battle Frame : %u windows left registered\n", windows);
    const CRenderManager* render = m_scene.GetRenderManager();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    m_battleResult = env != nullptr ? env->GetResult() : -1;
    LogPrintf(GetLog(), "Battle Frame : ended in state %d (end state %d) after %u world steps, result %d, %llu render buffers recorded, "
                        "%llu drawn, %llu draws with nothing new, %llu 2D blocks drawn from them\n",
              m_scene.GetState(), CFrame::GetEndState(), m_worldStepsRun.load(), env != nullptr ? env->GetResult() : -1,
              static_cast<unsigned long long>(render != nullptr ? render->GetPublishedFrames() : 0),
              static_cast<unsigned long long>(render != nullptr ? render->GetDrawnFrames() : 0),
              static_cast<unsigned long long>(render != nullptr ? render->GetSkippedDraws() : 0),
              static_cast<unsigned long long>(render != nullptr ? render->GetReplayedDrawListBlocks() : 0));
    LogPrintf(GetLog(), "Battle Frame : field drawn %llu times, %u models in the last (world step %llu)\n",
              static_cast<unsigned long long>(m_draw.GetDrawnFrames()), m_draw.GetDrawnModels(),
              static_cast<unsigned long long>(m_draw.GetDrawnSerial()));
    LogPrintf(GetLog(), "Battle Frame : %llu cloth sheets drawn from their particles\n",
              static_cast<unsigned long long>(m_draw.GetSheetsDrawn()));
    m_scene.Finish();
    plat::SetInputScriptDrawnStep(-1);
    m_draw.SetHair(nullptr);
    m_draw.Release();
    CBattleActionWorld::SetViewShownQuery(nullptr);
    CBattleActionWorld::SetViewActorQueries(nullptr, nullptr, nullptr);
    RemoveBattleDirectorEvents();
    SetBattleCallTable(nullptr);
    SetFlags(2, false);
}

void CBattleMainFrame::OnBattleCall(void* context, EBattleCall call, const SBattleCallArgs& args) {
    auto* self = static_cast<CBattleMainFrame*>(context);
    if (self->OnEndAndSoundCall(call, args)) return;
    // The hair hangs from the draw buffer's poses before the sun's cascades take it.
    if (call == EBattleCall::kShadowPass) self->m_draw.StepHair(self->m_scene.GetRenderManager(), args.view);
    RunBattleShadowCall(self->m_scene.GetRenderManager(), call, args);
    RunBattleDeferredCall(call, args);
    RunBattleDirectorCall(call, args);
    switch (call) {
    // The camp's keepers: the town's area rules place them before the scene opens.
    case EBattleCall::kTownTriggersKind1:
        if (self->IsCamp()) FireSceneAreaTriggers(static_cast<std::uint8_t>(args.number));
        break;
    // The units' models (the camp's people too), recorded with the actors' view record
    // and drawn with the stage's opaque pass. A battle its rules have not decided ends its frame at the
    // frame limit, without a result.
    case EBattleCall::kActorViewRecord: {
        // Only the battle state records the people: the event-movie state the camp's world
        // map runs in also plays the story's events, which take units down while a record
        // of them would still be drawn.
        const bool fighting = self->m_scene.GetState() == CBattleMain::kBattle;
        // Once the fight has begun its units stand on the field through the finish and
        // the end's pictures until the world goes: those records list them as they stand
        // (the lists are handed to the manager only by a record, so without one they
        // would vanish), without counting a world step.
        const bool standing = !fighting && self->m_worldBegun && !self->IsCamp();
        if (args.view != 0 || (!fighting && !standing)) {
            if (args.view == 0) self->m_draw.RecordWorldStep(self->m_scene.GetRenderManager(), 0);
            break;
        }
        if (CRenderManager* manager = self->m_scene.GetRenderManager()) self->m_draw.Record(*manager, args.view, fighting);
        if (!fighting) break;
        // The camp's people are drawn as the battle's units are; its frame ends with
        // its own steps.
        if (self->IsCamp()) break;
        self->m_worldBegun = true;
        if (self->m_hair == nullptr) {
            self->m_hair = std::make_unique<CHairRenderer>();
            self->m_draw.SetHair(self->m_hair.get());
        }
        if (self->m_worldStepsRun.fetch_add(1) + 1 == self->m_frameLimit) {
            const CBattleEnv* env = CBattleEnv::GetInstance();
            if (env == nullptr || !env->HasResult()) self->CFrame::SetEndState(kFinished);
        }
        break;
    }
    // The showcase (the models the pause screen's menus and the camp's counters show) is
    // stepped by the pause state and the camp's step, and its in-scene work by the
    // battle step: a menu leaving through the showcase's end waits for these. Its draw
    // hook runs in the pause's and the camp's draw: the stage set-up and the resource
    // work it applies there are what its loading and its end wait for.
    case EBattleCall::kExhibitionUpdate:
        if (CExhibitionManager* showcase = CExhibitionManager::GetInstance()) {
            showcase->Update();
            // Nothing else records the showcase's views while the scene is paused.
            showcase->RecordViews();
            // A subject the scene runs (the party picture, the counters' pieces) is the
            // scene's to record, on the thread that steps it.
            if (showcase->GetMode() == 2) RecordExhibitionSceneView(1, showcase->IsShowing());
        }
        break;
    case EBattleCall::kExhibitionActorRequest:
        // Asked once in each of the camp's full steps, after its showcase's update.
        if (self->IsCamp()) self->m_worldStepsRun.fetch_add(1);
        if (CExhibitionManager* showcase = CExhibitionManager::GetInstance()) showcase->StepInScene();
        break;
    case EBattleCall::kExhibitionView:
        if (CExhibitionManager* showcase = CExhibitionManager::GetInstance()) showcase->Draw();
        break;
    case EBattleCall::kHudOpening:
        if (self->IsCamp()) self->m_worldBegun = true;
        break;
    case EBattleCall::kStageOpaque:
        self->m_draw.Draw(self->m_scene.GetRenderManager(), args.view);
        break;
    // With the deferred renderer the bodies are drawn into its G-buffer, and its shading
    // lights the G-buffer by the stage's sun.
    case EBattleCall::kActorGBuffer:
        self->m_draw.DrawGBuffer(self->m_scene.GetRenderManager(), args.view);
        break;
    case EBattleCall::kActorLatePasses:
        self->m_draw.DrawLatePass(self->m_scene.GetRenderManager(), args.view, args.number);
        break;
    case EBattleCall::kActorOverlay:
        self->m_draw.DrawOverlay(self->m_scene.GetRenderManager(), args.view);
        break;
    // The overlay's set goes with its depth copied into the readable texture.
    case EBattleCall::kOverlayPop:
        PopRenderTargets(0x40000001u);
        break;
    // The effects: the action effect manager's requests become running effects after
    // the action jobs, each view's are recorded on the step thread and drawn on the
    // main thread after the translucent passes, over the units and under the HUD.
    case EBattleCall::kWaitEffectJobs:
        Effect::WaitForEffectJobs();
        break;
    case EBattleCall::kEffectRecordBegin:
        CBattleActorDraw::BeginRecord(self->m_scene.GetRenderManager());
        Effect::UpdateEffects();
        break;
    case EBattleCall::kEffectViewRecord:
        Effect::RecordEffectPasses(args.view);
        break;
    // Not called by the start-up states' record steps: nothing is given up while the
    // battle starts.
    case EBattleCall::kEffectRecordEnd:
        Effect::TickEffectReleases();
        break;
    // While battle flag 30 stands the picture that stands in for the field (the world
    // map's) lies in the view before the effects, which play over it.
    case EBattleCall::kMovieLayer:
        if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(CPrimDrawList::kMovieLayer);
        break;
    case EBattleCall::kEffectPass:
        Effect::DrawEffectsWithoutScreenEffect(args.view);
        break;
    // Group 1's effects at the view's overlay, over the units' overlay pass.
    case EBattleCall::kEffectOverlay:
        Effect::DrawSecondaryEffectPass(args.view);
        break;
    case EBattleCall::kScreenEffects:
        Effect::DrawEffectsWithScreenEffect(args.view);
        break;
    case EBattleCall::kReleaseSceneResources:
        // After the effect jobs are waited for: the scene's effects go with it.
        if (args.number == 1) {
            if (Effect::CEffectSystem* effects = Effect::GetEffectSystem()) {
                effects->ReleaseEffects(false);
                effects->LogReport();
            }
        }
        break;
    // The pause screen: made with the scene's systems, attached and opened by the pause
    // state, and closed at once when a battle flag of its mask rises.
    case EBattleCall::kOpenPauseMenu:
        if (CInfoMenuWin::Attach(self)) CInfoMenuWin::OpenMenu();
        break;
    case EBattleCall::kCloseInfoMenu:
        CInfoMenuWin::TickBattle();
        break;
    case EBattleCall::kDestroySystems:
        if (args.number == static_cast<std::int32_t>(EBattleSystem::kBattleWorld) && self->m_worldBegun) {
            self->m_draw.Clear(self->m_scene.GetRenderManager());
            self->m_draw.SetHair(nullptr);
            self->m_hair.reset();
            self->m_worldBegun = false;
        }
        // No showcase view keeps a model of an actor about to go: the camp's counters and
        // the battle's pause both show theirs from the scene's action system, and a
        // battle may end under an open status page.
        if (args.number == static_cast<std::int32_t>(EBattleSystem::kActionSystem)) ClearExhibitionFrames();
        break;
    default:
        break;
    }
}

bool CBattleMainFrame::OnBattleQuery(void* context, EBattleQuery query, const SBattleCallArgs& args) {
    if (bool answer = false; static_cast<const CBattleMainFrame*>(context)->AnswerEndQuery(query, &answer)) return answer;
    if (bool answer = false; AnswerBattleDeferredQuery(query, args, &answer)) return answer;
    if (bool answer = false; AnswerBattleDirectorQuery(query, &answer)) return answer;
    switch (query) {
    // The overlay draws over the view's finished picture into the main target, pushed
    // whole-surface without a clear; the view's own rectangle is set again for it. No depth
    // named keeps the view's: the plates of units behind a wall stay hidden by it.
    case EBattleQuery::kOverlayPushed: {
        if (!PushRenderTargets(nullptr, nullptr, 1, 0, 0, 0xFF000000u, 1.0f, 0)) return false;
        const auto* self = static_cast<const CBattleMainFrame*>(context);
        if (const CRenderManager* manager = self->m_scene.GetRenderManager()) manager->ApplyFrameViewport(args.view);
        return true;
    }
    case EBattleQuery::kInfoMenuOpen:
        return CInfoMenuWin::IsOpen();
    // The pause request and the camera pause's end read pad 0's newly pressed buttons.
    case EBattleQuery::kPadNewlyPressed:
        if (const CPadManager* pads = CPadManager::Instance())
            return (pads->GetPressed(0) & static_cast<std::uint32_t>(args.number)) != 0;
        break;
    default:
        break;
    }
    return GetNeutralBattleAnswer(query);
}
