/*
 * Routes the battle frame's named calls and questions to handlers held in one installed table, so
 * the callers need no link to the systems behind them. A call with no handler is dropped, while a
 * question with no handler falls back to a fixed neutral answer. The table pointer is the only
 * mutable state, shared by both routes through an atomic. The name lookups read constant arrays
 * and work with or without a table.
 */
#include "game/battle/scene/BattleMainCalls.h"

#include <atomic>
#include <cstddef>

namespace {

// Indexed by the numeric value of EBattleCall, so an entry added, removed or moved in the enum
// needs the same change at the same place here.
constexpr const char* kBattleCallNames[] = {
    "ExhibitionActorRequest",
    "SceneDirectorEvents",
    "SceneDirectorStep",
    "WaitEffectJobs",
    "StagePreRecord",
    "EffectRecordBegin",
    "StageViewBegin",
    "DirectorViewRecord",
    "ShadowDeferredViewSetup",
    "StageViewRecords",
    "ActorViewRecord",
    "EffectViewRecord",
    "DirectorLateRecord",
    "ShadowDeferredViewRecords",
    "EffectRecordEnd",
    "ActorShadowRecord",
    "StageViewLateRecords",
    "StepModelReleases",
    "ShadowPass",
    "ShadowRefreshFirst",
    "StageOpaquePrePass",
    "ShadowRefreshSecond",
    "StageOpaque",
    "StageGBuffer",
    "ActorGBuffer",
    "StageGBufferLate",
    "GBufferEnd",
    "LightingMovieSkipped",
    "Lighting",
    "MovieLayer",
    "Composition",
    "Translucent",
    "ActorLatePasses",
    "EffectPass",
    "DirectorOverlay",
    "ActorOverlay",
    "EffectOverlay",
    "OverlayPop",
    "ScreenEffects",
    "UiRenderState",
    "ExhibitionView",
    "DrawMoviePicture",
    "TownTriggersKind1",
    "TownTriggersKind4",
    "StopLoadingMovie",
    "AllocDeviceResources",
    "ReleaseDeviceResources",
    "SceneBgm",
    "HudOpening",
    "RegisterCampFlags",
    "FrameEndHooks",
    "SoundPause",
    "SoundResume",
    "OpenPauseMenu",
    "ExhibitionUpdate",
    "StopAllVoices",
    "PlayMovie",
    "CloseInfoMenu",
    "PlaceUnitsOnLeave",
    "DecideSound",
    "HaltUnits",
    "RequestBgm",
    "StopBgm",
    "CollectRewards",
    "RemoveItemActors",
    "RemoveSideOneUnits",
    "TownTriggersKind6",
    "ResultSoundHook",
    "VictorySetup",
    "AnnounceVictory",
    "ShowStoryMessage",
    "RecordBattleResult",
    "TakeStartSnapshot",
    "SaveTemporaryOn",
    "SaveTemporaryOff",
    "CreateSystems",
    "DestroySystems",
    "BuildRenderSystems",
    "DestroyRenderSystems",
    "LoadJobBStep",
    "BindSceneRenderers",
    "UnbindSceneRenderers",
    "RetryReset",
    "ReleaseSceneResources",
};
// Compares counts only: a missing name stops the build, but two swapped names still compile and
// would mislabel both slots.
static_assert(sizeof(kBattleCallNames) / sizeof(kBattleCallNames[0]) == static_cast<std::size_t>(EBattleCall::kCount));

// Same index rule as the call names, by EBattleQuery: kCampMainBusy has value 1 and so reads the
// second entry, "CampMainBusy".
constexpr const char* kBattleQueryNames[] = {
    "CampMainActive",
    "CampMainBusy",
    "CampMainOnMainPage",
    "SpecialBgm",
    "SoundBusy",
    "VoicePlaying",
    "BannerBusy",
    "MessagePartBusy",
    "ItemActorsBusy",
    "PlayersInVictoryPose",
    "DirectorEventState4",
    "InfoMenuOpen",
    "SystemMessageShown",
    "GBufferBegins",
    "OverlayPushed",
    "TownTriggerKind2",
    "TownTriggerKind4",
    "StoryMessagesQueued",
    "LoadingMoviePlays",
    "PadNewlyPressed",
    "SideOneActive",
    "ExhibitionTwoViews",
    "EventForbidsPause",
    "TargetBgmIsVictory",
};
static_assert(sizeof(kBattleQueryNames) / sizeof(kBattleQueryNames[0]) == static_cast<std::size_t>(EBattleQuery::kCount));

std::atomic<const SBattleCallTable*> g_battleCallTable{nullptr};

} // namespace

const char* GetBattleCallName(EBattleCall call) {
    const auto i = static_cast<std::size_t>(call);
    // kCount and anything above it give an empty string rather than null, so the result can be
    // printed without a check.
    return i < static_cast<std::size_t>(EBattleCall::kCount) ? kBattleCallNames[i] : "";
}

const char* GetBattleQueryName(EBattleQuery query) {
    const auto i = static_cast<std::size_t>(query);
    return i < static_cast<std::size_t>(EBattleQuery::kCount) ? kBattleQueryNames[i] : "";
}

bool GetNeutralBattleAnswer(EBattleQuery query) {
    // Waits for a part that is idle, finished or agrees end at once; everything else
    // (shown, busy, playing, pressed) is false.
    switch (query) {
    case EBattleQuery::kPlayersInVictoryPose:
    case EBattleQuery::kDirectorEventState4:
    case EBattleQuery::kGBufferBegins:
    case EBattleQuery::kOverlayPushed:
        return true;
    // A newly added question lands here and reads false until it gets a case above.
    default:
        return false;
    }
}

// Only the pointer is stored, so the table must outlive its use. The release store pairs with the
// acquire loads below: a thread that sees the pointer also sees the fields filled in before it was
// installed.
void SetBattleCallTable(const SBattleCallTable* table) { g_battleCallTable.store(table, std::memory_order_release); }

void RunBattleCall(EBattleCall call, const SBattleCallArgs& args) {
    // Loaded once into a local, so the null checks and the call use the same table even if the
    // pointer is exchanged in between.
    const SBattleCallTable* table = g_battleCallTable.load(std::memory_order_acquire);
    if (table != nullptr && table->call != nullptr) table->call(table->context, call, args);
}

bool AskBattleQuery(EBattleQuery query, const SBattleCallArgs& args) {
    const SBattleCallTable* table = g_battleCallTable.load(std::memory_order_acquire);
    // A table may fill just one of its two handlers; without a query handler, its questions are
    // answered as if no table were installed.
    if (table == nullptr || table->query == nullptr) return GetNeutralBattleAnswer(query);
    return table->query(table->context, query, args);
}
