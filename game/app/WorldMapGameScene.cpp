#include "game/app/WorldMapGameScene.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/scene/WorldMapEvents.h"
#include "game/main/BackReadScheduler.h"
#include "game/sound/SoundPlay.h"
#include "game/stage/StageManager.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/WorldMapScene.h"
#include "game/ui/camp/WorldMapSheet.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/flow/LocationNameTextures.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/PadManager.h"

namespace {

constexpr std::uint32_t kWorldMapReadPriority = 8;
std::uint32_t g_worldMapLanguage = 0;
std::uint32_t g_worldMapPreviewFile = 0;
TextureList* g_worldMapPreview = nullptr;

// The map picture, then the name plates, on the loading thread.
void ReadWorldMapPictures() {
    LoadWorldMapSheet(g_worldMapLanguage);
    LoadLocationNameTextures();
}

// The location's still, on the loading thread; stored before the request reports done.
void ReadWorldMapPreview() {
    TextureList* picture = LoadTextureById(g_worldMapPreviewFile);
    ReleaseTexture(&g_worldMapPreview);
    g_worldMapPreview = picture;
}

// True once the read has ended (or none is queued); an ended request is removed.
bool TakeFinishedWorldMapRead(CBackReadScheduler::Job job) {
    if (!CBackReadScheduler::HasRequest(job)) return true;
    if (!CBackReadScheduler::IsRequestInState(job, CBackReadScheduler::kFinished) &&
        !CBackReadScheduler::IsRequestInState(job, CBackReadScheduler::kCancelled)) {
        return false;
    }
    CBackReadScheduler::RemoveRequest(job);
    return true;
}

// The start question is the camp's yes/no window, whose answers are texts 2800 and
// 2801: yes starts the battle, no or cancel goes back to the list.
CUITalkYesNoWnd* CampQuestionWindow() {
    CUICampMain* camp = GetCampMainScreen();
    return camp != nullptr ? &camp->GetYesNoWindow() : nullptr;
}

void OnStartQuestionAnswered(void* map) {
    const CUITalkYesNoWnd* question = CampQuestionWindow();
    const bool start = question != nullptr && question->result == 0;
    static_cast<CUIWorldMapShow*>(map)->OnStartAnswered(start ? 0 : 1);
}

class CWorldMapGameScene final : public IWorldMapScene {
public:
    void RequestPreview(std::uint32_t fileId) override {
        g_worldMapPreviewFile = fileId;
        if (CBackReadScheduler::HasThread()) CBackReadScheduler::AddRequest(ReadWorldMapPreview, nullptr, kWorldMapReadPriority);
        else ReadWorldMapPreview();
    }
    bool IsPreviewLoaded() override { return TakeFinishedWorldMapRead(ReadWorldMapPreview); }
    TextureList* GetPreviewPicture() override { return IsPreviewLoaded() ? g_worldMapPreview : nullptr; }
    void RequestMapTextures(std::uint32_t fileId) override {
        g_worldMapLanguage = fileId - kWorldMapSheetFileId;
        if (CBackReadScheduler::HasThread()) CBackReadScheduler::AddRequest(ReadWorldMapPictures, nullptr, kWorldMapReadPriority);
        else ReadWorldMapPictures();
    }
    bool AreMapTexturesLoaded() override { return TakeFinishedWorldMapRead(ReadWorldMapPictures); }
    void ReleaseMapTextures() override {
        ReleaseLocationNameTextures();
        ReleaseWorldMapSheet();
        // A finished read is taken first: its still would otherwise outlive the map.
        if (TakeFinishedWorldMapRead(ReadWorldMapPreview)) ReleaseTexture(&g_worldMapPreview);
    }
    // A read already running finishes; one still queued never starts.
    void CancelReads() override {
        if (CBackReadScheduler::IsRequestInState(ReadWorldMapPictures, CBackReadScheduler::kQueued)) {
            CBackReadScheduler::RemoveRequest(ReadWorldMapPictures);
        }
    }
    SWorldMapPad ReadPad() override {
        SWorldMapPad pad;
        const CPadManager* pads = CPadManager::Instance();
        if (pads == nullptr) return pad;
        pad.held = pads->GetHeld(0);
        pad.pressed = pads->GetPressed(0);
        pad.stickX = static_cast<std::uint8_t>(pads->GetRawStick(0, 0));
        pad.stickY = static_cast<std::uint8_t>(pads->GetRawStick(0, 1));
        pad.decide = pads->IsDecidePressed(0);
        pad.cancel = pads->IsCancelPressed(0);
        return pad;
    }
    void SetRightStickAsDpad(bool on) override {
        CPadManager* pads = CPadManager::Instance();
        if (pads == nullptr) return;
        pads->SetRightStickAsDpad(0, on ? 1 : 0);
        pads->ClearDirectionsAllPads();
    }
    bool CheckEvents(std::uint32_t kind, std::int32_t value) override {
        CWorldMapEventMgr* events = CWorldMapEventMgr::GetInstance();
        if (events == nullptr) return false;
        if (kind == kWorldMapLocationDecided) return events->SetWorldMapDestination(static_cast<std::uint32_t>(value));
        if (kind == kWorldMapBattleChosen) return events->SetWorldMapScenario(static_cast<std::uint32_t>(value));
        if (kind == 2) return events->TriggerWorldMapEventKind(2);
        return events->TriggerWorldMapEvent(kind, static_cast<std::uint8_t>(value));
    }
    bool IsEventRunning() override {
        const CWorldMapEventMgr* events = CWorldMapEventMgr::GetInstance();
        return events != nullptr && (events->GetBatchCount() > 0 || events->IsMorePending());
    }
    void PumpEventTalks() override {
        if (CWorldMapEventMgr* events = CWorldMapEventMgr::GetInstance()) events->PlayNextWorldMapTalks();
    }
    bool TakeStayRequest() override {
        CWorldMapEventMgr* events = CWorldMapEventMgr::GetInstance();
        return events != nullptr && events->TakeStayFlag();
    }
    void PlaySystemSound(std::uint32_t id) override {
        if (id == 1) PlayDecideSE();
        else if (id == 4) PlayCancelSENow();
    }
    void PlaySoundEffect(std::uint32_t id) override { PlaySE(id, 0, nullptr, 1.0f, 0.0f, 0, 1.0f); }
    void RequestBattleFlag(std::uint32_t bit, bool on) override {
        CBattleEnv* env = CBattleEnv::GetInstance();
        if (env == nullptr || bit > 63) return;
        if (on) env->RequestSetFlags(1ull << bit);
        else env->RequestClearFlags(1ull << bit);
    }
    void OpenStartQuestion() override {
        CUITalkYesNoWnd* question = CampQuestionWindow();
        CUIWorldMapShow* map = CUIWorldMapShow::GetInstance();
        if (question == nullptr || map == nullptr) return;
        question->SetNotify(map, OnStartQuestionAnswered);
        question->SelectValue(1);
        if (!question->CUIWindow::IsRegistered()) question->Open(true, false);
        question->CUIWindow::SetInputFocus(true);
    }
    // Only a question the map asked is put away.
    void CloseStartQuestion() override {
        CUITalkYesNoWnd* question = CampQuestionWindow();
        if (question == nullptr || question->notifyCallback != OnStartQuestionAnswered) return;
        question->SetNotify(nullptr, nullptr);
        question->CUIWindow::SetInputFocus(false);
        if (question->CUIWindow::IsRegistered()) question->Open(false, false);
    }
    void SetWorldMapEnvironment(bool on) override {
        if (CStageManager* stage = CStageManager::GetInstance()) stage->SetWorldMapEnvironment(0, on, true);
    }
};

CWorldMapGameScene g_worldMapGameScene;

} // namespace

IWorldMapScene& GetGameWorldMapScene() { return g_worldMapGameScene; }

void ReleaseWorldMapScene() {
    if (CBackReadScheduler::HasRequest(ReadWorldMapPictures) || CBackReadScheduler::HasRequest(ReadWorldMapPreview))
        CBackReadScheduler::CancelAllAndWait();
    ReleaseLocationNameTextures();
    ReleaseWorldMapSheet();
    ReleaseTexture(&g_worldMapPreview);
}
