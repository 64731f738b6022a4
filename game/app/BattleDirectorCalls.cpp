/*
 * Ties the scene director singleton to a battle's life and to the actors' posts. Two sinks
 * installed in the action world pass events and forgotten actors straight to the director, and the
 * battle's call slots then process those events and record each view's outcome. Creation comes
 * first, the view scenes follow at load step 10, and destruction logs the figures before letting
 * everything go. Each entry point fetches the director afresh and copes with there being none.
 */
#include "game/app/BattleDirectorCalls.h"

#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/model/MotionCartridge.h"
#include "game/battle/BattleActionWorld.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/LogFile.h"

namespace {

// From the actor jobs: the poster's status module is the event's source; its node is the
// data, but for a scene light, whose data is the node's light list.
void PostToDirector(std::int32_t actorId, std::int32_t kind, const CVeskMotionEntry* node) {
    CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    CVeskDataBase* actor = GetActorById(actorId);
    // An actor id that no longer resolves ends the post here, so PostEvent never sees it.
    if (director == nullptr || actor == nullptr) return;
    const void* data = node;
    // A null node is passed on as null, since the address of a member must not be formed from it.
    // Otherwise the pointer leads into the caller's node; nothing is copied here.
    if (kind == CViewSceneDirector::kSceneLight) data = node != nullptr ? &node->sceneLights : nullptr;
    // A moving node's and a talker's node alike hand on their sounds.
    if (kind == CViewSceneDirector::kMotionSounds) data = node != nullptr ? &node->sounds : nullptr;
    director->PostEvent(actor->GetStatusModule(), data, static_cast<std::uint32_t>(kind));
}

// From the actor manager as it frees a unit's actor.
void ForgetDirectorActor(std::int32_t actorId) {
    // The id is tested before the cast: -1 would otherwise turn into 4294967295 and be looked for
    // as an actor.
    if (CViewSceneDirector* director = CViewSceneDirector::GetInstance(); director != nullptr && actorId >= 0)
        director->ForgetActor(static_cast<std::uint32_t>(actorId));
}

// The load step by which the units' resources are in.
constexpr std::int32_t kScenesLoadStep = 10;

// The arguments follow the format string position by position, so a new figure must be added to
// both at the same place. Slot 0 of byKind is printed after slots 1 to 12, as the unknown kinds,
// and the kFinish slot is printed a second time as the number of finishes.
void LogFigures(const CViewSceneDirector& director) {
    const CViewSceneDirector::SFigures& f = director.GetFigures();
    // Variadic arguments are not converted to match the format, so each count is widened to the
    // exact type that %llu reads.
    const auto n = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
    LogPrintf(GetLog(),
              "Scene Director : %llu events posted, %llu dropped, %llu skipped; by kind 1-12: %llu %llu %llu %llu %llu "
              "%llu %llu %llu %llu %llu %llu %llu, %llu unknown; %llu finishes (%llu through the frozen moment, %llu "
              "frames blurred), %llu rumbles, %llu rumble sounds, %llu motion shakes, %llu frames of motion blur; %llu frames of target blur; %llu scene lights (%llu steps lit, %llu fully, "
              "%llu spot lights armed); %llu camera scenes (%llu steps under the motion camera); %llu motion sounds (%llu "
              "voices, %llu stopped at their end, %llu lists kept quiet by a scene)\n",
              n(f.posted), n(f.dropped), n(f.skipped), n(f.byKind[1]), n(f.byKind[2]), n(f.byKind[3]), n(f.byKind[4]),
              n(f.byKind[5]), n(f.byKind[6]), n(f.byKind[7]), n(f.byKind[8]), n(f.byKind[9]), n(f.byKind[10]),
              n(f.byKind[11]), n(f.byKind[12]), n(f.byKind[0]), n(f.byKind[CViewSceneDirector::kFinish]),
              n(f.finishes), n(f.blurredFrames), n(f.rumbleStarts), n(f.rumbleSounds), n(f.effectShakes), n(f.effectBlurFrames), n(f.targetBlurFrames), n(f.sceneLights), n(f.litSteps),
              n(f.fullyLitSteps), n(f.sceneLightsArmed), n(f.cameraScenes), n(f.cameraSceneSteps), n(f.motionSounds),
              n(f.motionVoices), n(f.motionSoundsStopped), n(f.silencedSoundLists));
}

} // namespace

// OnBegin calls this before the scene is set up, so posts made from the set-up onward find their
// sink.
void InstallBattleDirectorEvents() {
    CBattleActionWorld::SetDirectorEventSink(&PostToDirector);
    CBattleActionWorld::SetDirectorForgetSink(&ForgetDirectorActor);
}

// OnEnd calls this after the scene's Finish, so actors freed during that teardown can still be
// forgotten by the director.
void RemoveBattleDirectorEvents() {
    CBattleActionWorld::SetDirectorEventSink(nullptr);
    CBattleActionWorld::SetDirectorForgetSink(nullptr);
}

bool AnswerBattleDirectorQuery(EBattleQuery query, bool* answer) {
    // On false the answer is left unwritten, and OnBattleQuery goes on to its own switch.
    if (query != EBattleQuery::kDirectorEventState4) return false;
    // Without a director nothing is staged: the halt need not wait.
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    *answer = director == nullptr || !director->IsInitialized() || director->IsFinishFrozen(0);
    return true;
}

void RunBattleDirectorCall(EBattleCall call, const SBattleCallArgs& args) {
    CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    if (director == nullptr) return;
    // The number's meaning depends on the call: a system for create and destroy, a step for the
    // load job, a plain index for the retry. This comparison therefore counts only in the first
    // two cases.
    const bool directorSystem = args.number == static_cast<std::int32_t>(EBattleSystem::kSceneDirector);
    switch (call) {
    case EBattleCall::kCreateSystems:
        if (!directorSystem) break;
        director->Initialize();
        // The figures start from zero for each battle, so the closing log covers this one alone.
        director->ClearFigures();
        {
            // The four loads run independently; a failed one is only reported in the log and stops
            // neither the others nor the battle.
            const bool hits = director->LoadHitSets();
            const bool variants = director->LoadEffectVariants();
            const bool cameras = director->LoadCameraTables();
            const bool units = director->LoadUnitTables();
            const CViewSceneTables& t = director->GetTables();
            LogPrintf(GetLog(),
                      "Scene Director : tables loaded (hit sets %s, %u/%u/%u/%u/%u rows; effect variants %s, %u rows; "
                      "camera %s, %u and %u rows; units %s, %u/%u/%u/%u rows)\n",
                      hits ? "yes" : "no", t.GetHitSetRows(0), t.GetHitSetRows(1), t.GetHitSetRows(2),
                      t.GetHitSetRows(3), t.GetHitSetRows(4), variants ? "yes" : "no", t.GetEffectVariantRows(),
                      cameras ? "yes" : "no", t.GetCameraRecord24Rows(), t.GetCameraRecord14Rows(),
                      units ? "yes" : "no", t.GetUnitTableRows(0), t.GetUnitTableRows(1), t.GetUnitTableRows(2),
                      t.GetUnitTableRows(3));
        }
        break;
    case EBattleCall::kDestroySystems:
        if (!directorSystem || !director->IsInitialized()) break;
        // Logged while the director is still initialized; the tables then go in the reverse of
        // their loading order, with Terminate last.
        LogFigures(*director);
        director->UnloadUnitTables();
        director->UnloadCameraTables();
        director->UnloadEffectVariants();
        director->UnloadHitSets();
        director->Terminate();
        break;
    case EBattleCall::kLoadJobBStep:
        // The views' scenes once the units have loaded their motion sets, which ask for
        // the camera motions they name.
        if (args.number != kScenesLoadStep || !director->IsInitialized()) break;
        {
            // View 1 is tried only if view 0 loaded, so "not loaded" can mean either view failed.
            // The counts logged below are view 0's.
            const bool curves = director->LoadViewScenes(0) && director->LoadViewScenes(1);
            LogPrintf(GetLog(), "Scene Director : light curves %s, %u a view; camera motions %u of %u loaded\n",
                      curves ? "loaded" : "not loaded", director->GetLightCurves(0).GetCount(),
                      director->GetLoadedCameraMotionCount(0), director->GetCameraMotionCount(0));
        }
        break;
    case EBattleCall::kSceneDirectorEvents: director->ProcessEvents(); break;
    case EBattleCall::kDirectorViewRecord: director->RecordView(args.view); break;
    case EBattleCall::kRetryReset:
        // Only a retry call numbered 0 resets the director; no tables are loaded or unloaded here.
        if (args.number == 0) director->Reset();
        break;
    default: break;
    }
}
