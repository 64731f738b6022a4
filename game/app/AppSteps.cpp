#include "game/app/AppSteps.h"

#include "game/app/AppActionPresentation.h"
#include "game/app/AppOnline.h"
#include "game/app/AppPadHooks.h"
#include "game/battle/scene/BattleSoundWorld.h"
#include "game/app/TrophyCheckers.h"
#include "game/app/WorldMapGameScene.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/app/exhibition/ExhibitionServices.h"
#include "game/app/exhibition/ProtagonistPreviewWorld.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/app/town/CampTalkTown.h"
#include "game/app/town/TownBarHooks.h"
#include "game/app/town/TownCampHooks.h"
#include "game/app/town/TownManager.h"
#include "game/action/core/ActionSystem.h"
#include "game/app/Frame.h"
#include "game/effect/ActionEffectManager.h"
#include "game/effect/EffectFileTrial.h"
#include "game/effect/EffectSystem.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/BattlePhysics.h"
#include "game/battle/BattlePhysicsTrial.h"
#include "game/battle/scene/BattleScene.h"
#include "game/app/StageDisplayLists.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptGameServices.h"
#include "game/app/movie/MovieCallers.h"
#include "game/battle/BattleSceneType.h"
#include "game/data/AppData.h"
#include "game/data/DlcJob.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataManager.h"
#include "game/data/SystemText.h"
#include "game/main/DataArchive.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/FileCacheManager.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "game/main/TrophyManager.h"
#include "game/render/GameShaderAccessories.h"
#include "game/sound/SEManager.h"
#include "game/sound/SituVoiceManager.h"
#include "game/ui/flow/BattleResultCtrl.h"
#include "game/sound/VoiceManager.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/FreeWin.h"
#include "game/ui/camp/CampMainInstall.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/flow/BattleEndCtrl.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "source/system/DepthTexManager.h"
#include "source/system/DeviceSetup.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/FailureExit.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"
#include "source/system/PlatformHooks.h"
#include "source/system/RealTimeUpdater.h"
#include "source/system/SystemHeap.h"
#include "source/system/SoundDeviceSetup.h"
#include "source/system/SystemMemoryBlocks.h"
#include "source/system/WorkerThreadMgr.h"
#include "source/system/WorkTexManager.h"

#include <atomic>
#include <vector>

namespace {

// The button that decides in the system panels.
constexpr std::uint32_t kSystemPanelDecideButton = 0;
constexpr std::uint64_t kFrameStepStackBytes = 0x20000;
constexpr std::uint32_t kFrameStepPriority = 4;

// A step whose function has no failure to report (or one start-up goes on after).
template <auto Function>
bool Always() {
    Function();
    return true;
}

// --- CMain::Init ---
bool StepPlatformSystemInit() { return PlatformSystemInit(&CMain::OnSystemMessage) >= 0; }
bool StepInitSubsystems() { return CMain::Instance()->InitSubsystems(); }
bool StepCreateSingletons() { return CMain::Instance()->CreateSingletons(); }
// Frames switch the mapping of pad buttons to game actions on when they need it.
bool StepActionMapOff() {
    if (CPadManager* pads = CPadManager::Instance()) pads->SetActionMapEnabled(0);
    return true;
}
bool StepStartFrameStepThread() {
    CMain* main = CMain::Instance();
    const bool started = main->StepThread().Start(&CMain::FrameStepLoop, "FrameStepLoop", 0, kFrameStepPriority,
                                                 kFrameStepStackBytes);
    main->SetThreadedStepping(false);
    return started;
}

// --- CMain::InitSubsystems ---
bool StepInitSubHeap() { return SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2); }
bool StepCreateFileCache() {
    CreateFileCacheManager();
    return true;
}
bool ReadDepthProgramFile(std::int32_t fileId, std::vector<std::uint8_t>* bytes) {
    const std::uint32_t size = GetArchiveFileSize(fileId);
    if (size == 0) return false;
    bytes->resize(size);
    return ReadArchiveFile(fileId, bytes->data(), 0, 0, nullptr) != nullptr;
}
void CreateDepthTexManager() { DepthTexManager::Create(ReadDepthProgramFile); }

bool StepCreateWorkers() {
    // A worker that could not start refuses its posts; start-up goes on.
    CreateWorkerThreadMgr();
    return true;
}
// The names' glyphs are decoded once the text tables and the save data are in; the
// first protagonist leads until a slot says otherwise.
bool StepTextDrawerLanguage() {
    if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->SetProtagonistNames(0);
    return true;
}
bool StepResetSystemPanels() {
    for (std::uint32_t i = 0; i < 2; ++i) {
        SystemFreeWin(i).Reset();
        SystemFreeWin(i).SetDecideButton(kSystemPanelDecideButton);
    }
    return true;
}

// The save image is the save-data manager's; the job only moves it.
static_assert(CSaveDataManager::kImageSize <= kSaveImageBytes);
bool WriteAppSaveImage(std::uint8_t* buffer, std::uint32_t size) {
    CSaveDataManager* manager = CSaveDataManager::GetInstance();
    return manager && manager->WriteSaveImage(buffer, size);
}
bool ReadAppSaveImage(const std::uint8_t* buffer, std::uint32_t size, std::uint32_t mode) {
    CSaveDataManager* manager = CSaveDataManager::GetInstance();
    return manager && manager->ReadSaveImage(buffer, size, mode);
}
const SaveImageHooks kAppSaveImageHooks{WriteAppSaveImage, ReadAppSaveImage};
bool StepCreateSaveDataJob() {
    SetSaveImageHooks(&kAppSaveImageHooks);
    CSaveDataJob::Create();
    return true;
}
bool StepDestroySaveDataJob() {
    CSaveDataJob::Destroy();
    SetSaveImageHooks(nullptr);
    return true;
}

// --- CMain::CreateSingletons ---
bool StepCreateRealTimeUpdater() {
    if (!CRealTimeUpdater::GetInstance()) CreateRealTimeUpdater();
    // Timers of the battle-time kinds stop while the battle's flags say so.
    BindRealTimeUpdaterToBattleSetting();
    return true;
}
bool StepResetTimerBase() {
    CMain::Instance()->ResetTimerBase();
    return true;
}
bool StepCreatePrimPool() {
    CUIPrimPool::Create(CUIPrimPool::kDefaultSprites);
    return true;
}
// The event scripts' movies through the program's full-screen player.
void PlayScriptMovie(std::uint32_t movie) { (void)PlayEventMovie(movie); }
const SEventScriptMovieHooks kAppEventScriptMovieHooks{PlayScriptMovie, ApplyEventMovieAftermath};
bool StepInitAppData() {
    // The save manager's reset joins this step once save data exists.
    if (CAppData* data = CAppData::GetInstance()) data->Initialize();
    RegisterBattleSceneTypeQuery();
    SetTownManagerExistsQuery([] { return CTownManager::Exists(); });
    InstallTownBarHooks();
    InstallCampTalkTown();
    InstallTownCampHooks();
    InstallCampMainScreen();
    SetEventScriptMovieHooks(&kAppEventScriptMovieHooks);
    return true;
}

bool StepCreateTrophyManager() {
    SetTrophyWorld(&GameTrophyWorld());
    CTrophyManager::Create();
    return true;
}

bool StepCreateModelResourceManagers() {
    // Without them the actors show no models; start-up goes on.
    CreateFamilyModelResources();
    CreateModelTextureRscInfo();
    return true;
}
bool StepCreateCollisionContext() {
    // Without it no battle has a collision world and no stage its collision objects;
    // start-up goes on.
    CreateBattleCollisionContext();
    return true;
}
bool StepCreateBattlePhysics() {
    // Without it battles have no rigid bodies; start-up goes on. A short trial in the
    // scene shows a broken set-up at once.
    if (CreateBattlePhysics()) RunBattlePhysicsTrial();
    return true;
}
// The battle scene's frame carries flag 2 for its lifetime: while it runs outside the
// effect update, effect operations wait in the effect system's queues.
bool IsBattleFrameCurrent() { return TestCurrentFrameFlags(2, true); }

bool StepCreateEffectSystem() {
    Effect::CreateActionEffectManager();
    Effect::CEffectSystem::SetBattleFrameQuery(&IsBattleFrameCurrent);
    // The effect files are proven once: a damaged one shows in the log at start-up.
    Effect::RunEffectFileTrial();
    // The battle's effects: the engine system with the device, then the effect tables.
    Effect::CreateEffectSystem();
    Effect::InitializeEffectSystem();
    SetEffectDisplayHooks(&Effect::RefreshEffectScreenTargets, &Effect::RebuildEffectScreenTargets);
    return true;
}
void DestroyEffectSystems() {
    Effect::CEffectSystem::SetBattleFrameQuery(nullptr);
    SetEffectDisplayHooks(nullptr, nullptr);
    Effect::TerminateEffectSystem();
    Effect::DestroyEffectSystem();
    Effect::DestroyActionEffectManager();
}
bool StepCreateActionSystem() {
    CreateActionSystem();
    InstallAppActionPresentation();
    // The exhibition reaches the loader, the unit types and the action frames.
    SetExhibitionServices(&GetAppExhibitionServices());
    InstallExhibitionCameraQueries(true);
    // The new adventure's twins are shown on the action system.
    CProtagonistPreview::SetWorld(&GetAppProtagonistPreviewWorld());
    // The render managers' stage categories.
    InstallStageDisplayLists();
    return true;
}

// --- teardown: every step tests what it tears down ---
// The action system, then the model-resource managers that outlive every scene.
bool StepDestroyActionSystem() {
    RemoveStageDisplayLists();
    CProtagonistPreview::SetWorld(nullptr);
    InstallExhibitionCameraQueries(false);
    SetExhibitionServices(nullptr);
    DestroyActionSystem();
    RemoveAppActionPresentation();
    DestroyModelTextureRscInfo();
    if (HasFamilyModelResources()) DestroyFamilyModelResources();
    return true;
}
bool StepStopFrameStepThread() {
    CMain* main = CMain::Instance();
    main->SetThreadedStepping(false);
    main->StepThread().Stop();
    return true;
}
bool StepDestroySingletons() {
    CMain::Instance()->DestroySingletons();
    return true;
}
bool StepTermSubsystems() {
    CMain::Instance()->TermSubsystems();
    return true;
}
bool StepShutdownSystemPanels() { return true; }
// The option volumes are in force once the data is loaded.
bool StepLoadSoundData() {
    LoadSoundData();
    ApplySoundVolumeSettings();
    if (CSEManager* effects = GetSEManager()) {
        std::uint32_t held = 0;
        for (std::uint32_t slot = 0; slot < CSEManager::kSlots; ++slot)
            for (std::uint32_t bank = 0; bank < CSEManager::kBanksPerSlot; ++bank)
                held += effects->GetSlotBlock(slot, bank) < CSEManager::kEmptyBlock;
        OpenLogFile();
        LogPrintf(GetLog(), "Sound Managers : %u effect banks held\n", held);
    }
    if (CVoiceManager* voices = GetVoiceManager()) {
        OpenLogFile();
        LogPrintf(GetLog(), "Sound Managers : %u streamed voices\n", voices->GetVoiceCount(0));
    }
    CheckBattleSound();
    return true;
}

// The battle environment lives for the whole run, and so do the battle's reward
// hooks that quests and the post office roll and commit through, and the world map
// the camp opens.
bool StepCreateBattleEnv() {
    CBattleEnv::Create();
    RegisterBattleRewardHooks();
    CUIWorldMapShow::Create();
    if (CUIWorldMapShow* map = CUIWorldMapShow::GetInstance()) map->SetScene(&GetGameWorldMapScene());
    return true;
}
void DestroyBattleEnv() {
    CUIWorldMapShow::Destroy();
    ReleaseWorldMapScene();
    UnregisterBattleRewardHooks();
    CBattleEnv::Destroy();
}

// The device set-up registers the game's accessory kinds with the engine's.
bool StepInitDevices() {
    SetGameShaderAccessoryRegistration(&RegisterGameShaderAccessories);
    return InitDevices();
}

const AppStep kInitSteps[] = {
    {"PrepareDevices", PrepareDevices, false},
    {"PlatformSystemInit", StepPlatformSystemInit, false},
    {"RecordMainThread", Always<RegisterMainThread>, false},
    // The process blocks and the heap over them: without them nothing else can be
    // allocated, so a failure ends start-up here.
    {"SystemMemoryBlocks", SystemMemoryBlocks, false},
    {"SystemHeap::Initialize", SystemHeap::Initialize, false},
    {"InitDevices", StepInitDevices, false},
    {"CreateSoundDevice", CreateSoundDevice, false},
    {"InitSubsystems", StepInitSubsystems, false},
    {"CreateSingletons", StepCreateSingletons, false},
    {"CPadManager::SetActionMapEnabled", StepActionMapOff, false},
    {"StartFrameStepThread", StepStartFrameStepThread, false},
};

const AppStep kInitSubsystemsSteps[] = {
    {"SystemHeap::InitSubHeap", StepInitSubHeap, false},
    {"PadGameHooks", Always<InstallAppPadHooks>, false},
    {"InitPadManager", Always<InitPadManager>, false},
    {"WorkTexManager", Always<WorkTexManager::Create>, false},
    {"OpenDataArchive", OpenDataArchive, false},
    {"CFileCacheManager", StepCreateFileCache, false},
    {"DepthTexManager", Always<CreateDepthTexManager>, false},
    {"CreateWorkerThreadMgr", StepCreateWorkers, false},
    {"LoadGameTextSet", Always<LoadGameTextSet>, true},
    {"CPrimDrawList", Always<CPrimDrawList::Create>, true},
    {"CScreenFade", Always<CScreenFade::Create>, true},
    {"LanguageTextTexture", Always<InitCommonUIResources>, true},
    {"SystemFreeWin", StepResetSystemPanels, true},
    {"CTextDrawer", Always<CTextDrawer::Create>, true},
    {"CSaveDataJob", StepCreateSaveDataJob, false},
    {"CDlcJob::Create", CDlcJob::Create, false},
    {"SoundManagersFirst", InitSoundManagers, false},
};

const AppStep kCreateSingletonsSteps[] = {
    {"SetupWindowMode", SetupWindowMode, false},
    {"CAppData", Always<CAppData::Create>, false},
    {"CRealTimeUpdater", StepCreateRealTimeUpdater, false},
    {"ResetTimerBase", StepResetTimerBase, false},
    {"CUIPrimPool", StepCreatePrimPool, false},
    {"CUIPlayLog", Always<CUIPlayLog::Create>, false},
    {"GameParameterBlocks::Create", Always<GameParameterBlocks::Create>, false},
    {"CBattleEnv", StepCreateBattleEnv, false},
    {"CollisionContext", StepCreateCollisionContext, false},
    {"BattlePhysics", StepCreateBattlePhysics, false},
    {"COnlineManager::Create", CreateOnlineLayer, false},
    {"CSituVoiceManager", Always<CSituVoiceManager::Create>, false},
    {"CExhibitionManager", Always<CExhibitionManager::Create>, false},
    {"InitAppData", StepInitAppData, false},
    {"CTrophyManager::Create", StepCreateTrophyManager, false},
    {"SoundManagersSecond", StepLoadSoundData, false},
    {"ModelResourceManagers", StepCreateModelResourceManagers, false},
    {"ActionSystem", StepCreateActionSystem, false},
    {"EffectSystem", StepCreateEffectSystem, false},
    {"CStoryAdvanceMgr", Always<CStoryAdvanceMgr::CreateAndRegister>, false},
    {"CTownManager", Always<CTownManager::Create>, false},
    {"LoadAllyMonsterText", Always<LoadAllyMonsterText>, false},
    {"TextDrawerLanguage", StepTextDrawerLanguage, false},
};

const AppStep kTermSteps[] = {
    {"StopFrameStepThread", StepStopFrameStepThread, false},
    {"DestroySingletons", StepDestroySingletons, false},
    {"TermSubsystems", StepTermSubsystems, false},
    {"ReleaseSoundDevice", Always<ReleaseSoundDevice>, false},
    {"ReleaseDevices", Always<ReleaseDevices>, false},
    {"SystemHeap::Reset", Always<SystemHeap::Reset>, false},
    {"FreeSystemMemoryBlocks", Always<FreeSystemMemoryBlocks>, false},
    {"PlatformSystemTerm", Always<PlatformSystemTerm>, false},
    {"ReleaseDirectInput", Always<ReleaseDirectInput>, false},
};

const AppStep kDestroySingletonsSteps[] = {
    // Its windows ask the running screen as they go: before the UI singletons.
    {"CUIBattleEndCtrl", Always<CUIBattleEndCtrl::Destroy>, false},
    {"CStoryAdvanceMgr", Always<CStoryAdvanceMgr::UnregisterAndDestroy>, false},
    {"CTownManager", Always<CTownManager::Destroy>, false},
    {"EffectSystem", Always<DestroyEffectSystems>, false},
    {"ActionSystem", StepDestroyActionSystem, false},
    {"CTrophyManager::Destroy", Always<CTrophyManager::Destroy>, false},
    {"OnlineStorageHolder", Always<ReleaseBattleSceneHolders>, false},
    {"COnlineManager::Destroy", Always<DestroyOnlineLayer>, false},
    {"BattlePhysics", Always<DestroyBattlePhysics>, false},
    {"CollisionContext", Always<ReleaseBattleCollisionContext>, false},
    {"CBattleEnv", Always<DestroyBattleEnv>, false},
    {"CExhibitionManager", Always<CExhibitionManager::Destroy>, false},
    {"CSituVoiceManager", Always<CSituVoiceManager::Destroy>, false},
    {"CRealTimeUpdater", Always<DestroyRealTimeUpdater>, false},
    {"GameParameterBlocks::Destroy", Always<GameParameterBlocks::Destroy>, false},
    // Its window asks the program object for the running screen as it goes.
    {"CUIBattleResultCtrl", Always<CUIBattleResultCtrl::Destroy>, false},
    {"CUIPlayLog", Always<CUIPlayLog::Destroy>, false},
    {"CUIPrimPool", Always<CUIPrimPool::Destroy>, false},
    {"CAppData", Always<CAppData::Destroy>, false},
};

const AppStep kTermSubsystemsSteps[] = {
    {"SoundManagers", Always<TermSoundManagers>, false},
    {"CDlcJob::Terminate", CDlcJob::Terminate, false},
    {"CSaveDataJob", StepDestroySaveDataJob, false},
    {"CTextDrawer", Always<CTextDrawer::Destroy>, false},
    {"SystemFreeWin", StepShutdownSystemPanels, false},
    {"LanguageTextTexture", Always<TermCommonUIResources>, false},
    {"CScreenFade", Always<CScreenFade::Destroy>, false},
    {"CPrimDrawList", Always<CPrimDrawList::Destroy>, false},
    {"UnloadGameTextSet", Always<UnloadGameTextSet>, false},
    {"ShutdownWorkerThreadMgr", Always<ShutdownWorkerThreadMgr>, false},
    {"DepthTexManager::Destroy", Always<DepthTexManager::Destroy>, false},
    {"CFileCacheManager::Terminate", Always<DestroyFileCacheManager>, false},
    {"CloseDataArchive", Always<CloseDataArchive>, false},
    {"WorkTexManager::Destroy", Always<WorkTexManager::Destroy>, false},
    {"TermPadManager", Always<TermPadManager>, false},
    {"PadGameHooks", Always<RemoveAppPadHooks>, false},
    {"UnloadSystemTextTables", Always<UnloadSystemTextTables>, false},
    {"SystemHeap::Terminate", Always<SystemHeap::Terminate>, false},
};

template <std::uint32_t N>
constexpr AppStepList ListOf(const AppStep (&steps)[N]) {
    return AppStepList{steps, N};
}

const AppStepList kDefaultAppSteps[] = {
    ListOf(kInitSteps),      ListOf(kInitSubsystemsSteps),    ListOf(kCreateSingletonsSteps),
    ListOf(kTermSteps),      ListOf(kDestroySingletonsSteps), ListOf(kTermSubsystemsSteps),
};
static_assert(sizeof kDefaultAppSteps / sizeof kDefaultAppSteps[0] == static_cast<std::uint32_t>(AppStepListId::Count));

std::atomic<const AppStepList*> g_appSteps[static_cast<std::uint32_t>(AppStepListId::Count)] = {};

} // namespace

const AppStepList& DefaultAppSteps(AppStepListId id) { return kDefaultAppSteps[static_cast<std::uint32_t>(id)]; }

const AppStepList& CurrentAppSteps(AppStepListId id) {
    const AppStepList* installed = g_appSteps[static_cast<std::uint32_t>(id)].load();
    return installed ? *installed : DefaultAppSteps(id);
}

void SetAppSteps(AppStepListId id, const AppStepList* list) { g_appSteps[static_cast<std::uint32_t>(id)].store(list); }

bool RunAppSteps(AppStepListId id) {
    const AppStepList& list = CurrentAppSteps(id);
    CMain* main = CMain::Instance();
    for (std::uint32_t i = 0; i < list.count; ++i) {
        const AppStep& step = list.steps[i];
        if (step.run && !step.run()) {
            // Start-up cannot go on: the step's own report, if it made one, came first.
            if (id == AppStepListId::Init || id == AppStepListId::InitSubsystems ||
                id == AppStepListId::CreateSingletons)
                ReportFailureExit("start-up step %s failed", step.name);
            return false;
        }
        if (step.testsQuit && main->GetQuitFlag()) return false;
    }
    return true;
}

bool CMain::Init() { return RunAppSteps(AppStepListId::Init); }
bool CMain::InitSubsystems() {
    OnInitSubsystems();
    return RunAppSteps(AppStepListId::InitSubsystems);
}
bool CMain::CreateSingletons() { return RunAppSteps(AppStepListId::CreateSingletons); }
void CMain::Term() { RunAppSteps(AppStepListId::Term); }
void CMain::DestroySingletons() { RunAppSteps(AppStepListId::DestroySingletons); }
void CMain::TermSubsystems() { RunAppSteps(AppStepListId::TermSubsystems); }
