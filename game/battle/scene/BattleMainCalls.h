#pragma once
// What the battle frame asks of the systems around it that it cannot call itself: the
// systems of later work (stage, renderer, the cameras' view modules, effects, the scene
// director, post effects) and what lives above the scene (the town's triggers, the
// showcase, the flows' results, the music, the frame's windows). Each call and each question is a named
// slot of one table the program fills (tests install a recording one). An empty slot does nothing, and an empty question gives the answer
// that lets the frame go on (nothing busy, every wait over), so no state waits for ever
// on a system that does not exist.
#include <cstdint>

enum class EBattleCall : std::uint8_t {
    // The battle step, in its order.
    kExhibitionActorRequest,
    kSceneDirectorEvents,
    kSceneDirectorStep,
    kWaitEffectJobs,
    kStagePreRecord,
    // The record step.
    kEffectRecordBegin,
    kStageViewBegin,
    kDirectorViewRecord,
    kShadowDeferredViewSetup,
    kStageViewRecords,
    kActorViewRecord,
    kEffectViewRecord,
    kDirectorLateRecord,
    kShadowDeferredViewRecords,
    kEffectRecordEnd,
    kActorShadowRecord,
    kStageViewLateRecords,
    // The 3D draw of one view, in its order.
    kStepModelReleases,
    kShadowPass,
    kShadowRefreshFirst,
    kStageOpaquePrePass,
    kShadowRefreshSecond,
    kStageOpaque,
    kStageGBuffer,
    kActorGBuffer,
    kStageGBufferLate,
    kGBufferEnd,
    kLightingMovieSkipped,
    kLighting,
    kMovieLayer,
    kComposition,
    kTranslucent,
    kActorLatePasses,
    kEffectPass,
    kDirectorOverlay,
    kActorOverlay,
    kEffectOverlay,
    kOverlayPop,
    kScreenEffects,
    kUiRenderState,
    kExhibitionView,
    kDrawMoviePicture,
    // The frame's states.
    kTownTriggersKind1,
    kTownTriggersKind4,
    kStopLoadingMovie,
    kAllocDeviceResources,
    kReleaseDeviceResources,
    kSceneBgm,
    kHudOpening,
    kRegisterCampFlags,
    kFrameEndHooks,
    kSoundPause,
    kSoundResume,
    kOpenPauseMenu,
    kExhibitionUpdate,
    kStopAllVoices,
    kPlayMovie,
    kCloseInfoMenu,
    kPlaceUnitsOnLeave,
    kDecideSound,
    // The end sequence and the results.
    kHaltUnits,
    kRequestBgm,
    kStopBgm,
    kCollectRewards,
    kRemoveItemActors,
    kRemoveSideOneUnits,
    kTownTriggersKind6,
    kResultSoundHook,
    kVictorySetup,
    kAnnounceVictory,
    kShowStoryMessage,
    kRecordBattleResult,
    kTakeStartSnapshot,
    kSaveTemporaryOn,
    kSaveTemporaryOff,
    // The lifecycle: systems made in state 0 and released by the teardown.
    kCreateSystems,
    kDestroySystems,
    kBuildRenderSystems,
    kDestroyRenderSystems,
    kLoadJobBStep,
    kBindSceneRenderers,
    kUnbindSceneRenderers,
    kRetryReset,
    kReleaseSceneResources,
    kCount
};

// The battle-time systems the frame creates in state 0, in their creation order.
enum class EBattleSystem : std::uint8_t {
    kViewManager,
    kPostEffectManager,
    kCollisionWorld,
    kPhysics,
    kStageSystems,
    kActionSystem,
    kCameraManager,
    kBattleSound,
    kUiPrimPool,
    kInfoMenu,
    kBattleHud,
    kStoryProgressReset,
    kBattleWorld,
    kArmySorter,
    kSceneDirector,
    kClusteredShading,
    kGossipEventMgr,
    kTownManager,
    kWorldMapEvents,
    kCount
};

enum class EBattleQuery : std::uint8_t {
    kCampMainActive,
    kCampMainBusy,
    kCampMainOnMainPage,
    kSpecialBgm,
    kSoundBusy,
    kVoicePlaying,
    kBannerBusy,
    kMessagePartBusy,
    kItemActorsBusy,
    kPlayersInVictoryPose,
    kDirectorEventState4,
    kInfoMenuOpen,
    kSystemMessageShown,
    kGBufferBegins,
    kOverlayPushed,
    kTownTriggerKind2,
    kTownTriggerKind4,
    kStoryMessagesQueued,
    kLoadingMoviePlays,
    kPadNewlyPressed,
    kSideOneActive,
    kExhibitionTwoViews,
    kEventForbidsPause,
    kTargetBgmIsVictory,
    kCount
};

// What a call or a question is about: the frame time, a view, a number (a step, a
// movie, a notice, a BGM or a button mask) and the reduced form.
struct SBattleCallArgs {
    float seconds = 0.0f;
    std::uint32_t view = 0;
    std::int32_t number = 0;
    bool reduced = false;
};

struct SBattleCallTable {
    using Call = void (*)(void* context, EBattleCall call, const SBattleCallArgs& args);
    using Query = bool (*)(void* context, EBattleQuery query, const SBattleCallArgs& args);
    void* context = nullptr;
    Call call = nullptr;
    Query query = nullptr;
};

const char* GetBattleCallName(EBattleCall call);
const char* GetBattleQueryName(EBattleQuery query);
// The answer a question gets while no table answers it.
bool GetNeutralBattleAnswer(EBattleQuery query);
// The table stays the caller's; null empties every slot. Installed while no battle
// frame steps.
void SetBattleCallTable(const SBattleCallTable* table);
void RunBattleCall(EBattleCall call, const SBattleCallArgs& args = {});
bool AskBattleQuery(EBattleQuery query, const SBattleCallArgs& args = {});
