#include "game/app/BattleMainFrame.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/main/Main.h"
#include "game/render/RenderManager.h"
#include "game/ui/hud/Battle2D.h"
#include "source/system/LogFile.h"

CBattleMainFrame::CBattleMainFrame(const S_BATTLE_SCENARIO_SETUP& setup, std::uint32_t worldSteps)
    : m_setup(setup), m_scene(this), m_worldSteps(worldSteps) {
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
    SetBattleCallTable(&m_calls);
    m_scene.Setup(m_setup);
}

void CBattleMainFrame::OnEnd() {
    const CRenderManager* render = m_scene.GetRenderManager();
    const CBattleEnv* env = CBattleEnv::GetInstance();
    LogPrintf(GetLog(), "Battle Frame : ended in state %d (end state %d) after %u world steps, result %d, %llu render buffers recorded, "
                        "%llu 2D blocks drawn from them\n",
              m_scene.GetState(), CFrame::GetEndState(), m_worldStepsRun.load(), env != nullptr ? env->GetResult() : -1,
              static_cast<unsigned long long>(render != nullptr ? render->GetPublishedFrames() : 0),
              static_cast<unsigned long long>(render != nullptr ? render->GetReplayedDrawListBlocks() : 0));
    m_scene.Finish();
    SetBattleCallTable(nullptr);
}

void CBattleMainFrame::OnBattleCall(void* context, EBattleCall call, const SBattleCallArgs& args) {
    auto* self = static_cast<CBattleMainFrame*>(context);
    switch (call) {
    case EBattleCall::kBattleUpdate: {
        // The stand-in world plays the battle state's steps (its rules do not run in the
        // intro), made at the first of them so its scripted input meets the battle's. Its
        // play ends with player 0 wiping out the field in its last step, so the battle
        // world's own rules decide the outcome and the frame's end sequence plays it out;
        // a battle still undecided then (no player seat) ends the frame at once.
        const CBattleEnv* env = CBattleEnv::GetInstance();
        if (self->m_scene.GetState() != CBattleMain::kBattle || self->m_worldStepsRun.load() >= self->m_worldSteps) break;
        if (env != nullptr && env->HasResult()) break;
        if (!self->m_worldBegun) {
            self->m_worldBegun = true;
            self->m_world.Begin(false);
            self->m_hudDrawable.store(true, std::memory_order_release);
        }
        const bool last = self->m_worldStepsRun.load() + 1 == self->m_worldSteps;
        if (last) {
            if (CPlayerManager* players = CPlayerManager::GetInstance()) players->SetStateBit(0, CBattlePlayer::kWipeOut, true);
        }
        self->m_world.Step();
        self->m_worldStepsRun.fetch_add(1);
        if (last && (env == nullptr || !env->HasResult())) self->CFrame::SetEndState(kFinished);
        break;
    }
    // The HUD queued its world and screen passes in the world's step; the record step
    // hands them to the render buffer, and the draw replays them on the main thread:
    // the world layer inside each view's overlay, the screen layer after the views.
    case EBattleCall::kHud3D:
        if (self->m_hudDrawable.load(std::memory_order_acquire)) CBattle2D::DrawWorldLayer(args.view);
        break;
    case EBattleCall::kUiRenderState:
        if (self->m_hudDrawable.load(std::memory_order_acquire)) CBattle2D::DrawScreenLayer();
        break;
    case EBattleCall::kDestroySystems:
        if (args.number == static_cast<std::int32_t>(EBattleSystem::kBattleWorld) && self->m_worldBegun) {
            self->m_hudDrawable.store(false, std::memory_order_release);
            self->m_world.End();
            self->m_worldBegun = false;
        }
        break;
    default:
        break;
    }
}

bool CBattleMainFrame::OnBattleQuery(void*, EBattleQuery query, const SBattleCallArgs&) {
    return GetNeutralBattleAnswer(query);
}
