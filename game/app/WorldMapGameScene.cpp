#include "game/app/WorldMapGameScene.h"

#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorSpawning.h"
#include "game/action/core/FieldSpawning.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/TalkQueue.h"
#include "game/battle/scene/WorldMapEvents.h"
#include "game/data/GameParameterBlocks.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/NormalEffectObject.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/render/CameraManager.h"
#include "game/sound/SoundPlay.h"
#include "game/stage/StageManager.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/WorldMapMessage.h"
#include "game/ui/camp/WorldMapScene.h"
#include "game/ui/camp/WorldMapSheet.h"
#include "game/ui/camp/WorldMapShow.h"
#include "game/ui/flow/LocationNameTextures.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"

#include <cmath>

namespace {

constexpr std::uint32_t kWorldMapReadPriority = 8;
std::uint32_t g_worldMapLanguage = 0;
std::uint32_t g_worldMapPreviewFile = 0;
TextureList* g_worldMapPreview = nullptr;

// The map picture, then the name plates, on the loading thread.
void ReadWorldMapPictures() {
    LoadWorldMapSheet(g_worldMapLanguage);
    LoadWorldMapBannerSheet(g_worldMapLanguage);
    LoadLocationNameTextures();
}

// The location's still, on the loading thread; stored before the request reports done.
void ReadWorldMapPreview() {
    TextureList* picture = LoadTextureById(g_worldMapPreviewFile);
    ReleaseTexture(&g_worldMapPreview);
    g_worldMapPreview = picture;
}

// A read goes to the loading thread, or is made at once where no thread would run it.
// A run that counts a fixed step a frame reads at once too: the map waits over its steps
// for the pictures (its opening for the map, the preview and its banner's clock for the
// still), and a read on the loading thread takes as many of them as the machine's load
// makes it, which would move everything the map shows after it.
void RequestWorldMapRead(CBackReadScheduler::Job job) {
    (void)CBackReadScheduler::AddRequestOrRun(job, kWorldMapReadPriority, CMain::RunsByFixedStep());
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
CUITalkYesNoWnd* CampQuestionWindow() { return CUICampMain::GetCampYesNoWindow(); }

// The map's messages show in the camp's message window, which the camp steps and
// draws; the texts outlive the call, as the window types them out over frames.
CTalkWindow* CampMessageWindow() { return CUICampMain::GetCampTalkWindow(); }
char g_worldMapMessageText[kWorldMapMessageBytes];
char g_worldMapConversationText[kWorldMapMessageBytes];
// The message window's line is as wide as the camp's own talks.
constexpr float kWorldMapMessageWidthUnits = 31.0f;
// The party-rule message speaks through the conversation box with this speaker alone.
constexpr std::int32_t kWorldMapConversationSpeaker = 15;

void OnStartQuestionAnswered(void* map) {
    const CUITalkYesNoWnd* question = CampQuestionWindow();
    const bool start = question != nullptr && question->result == 0;
    LogPrintf(GetLog(), "World Map : the start question answered %d\n", question != nullptr ? question->result : -1);
    static_cast<CUIWorldMapShow*>(map)->OnStartAnswered(start ? 0 : 1);
}

// The map's effects stand on the map's plane, turned about the vertical and scaled
// with the map's zoom.
Matrix44 MapEffectPlacement(const float position[3], float angle, float scale) {
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    return Matrix44{{{c, 0.0f, -s, 0.0f}, {0.0f, scale, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f},
                     {position[0], position[1], position[2], 1.0f}}};
}

// The marker's parameters are the cursor actor's block.
constexpr std::uint32_t kMarkerParameterBlock = 2;

class CWorldMapGameScene final : public IWorldMapScene {
public:
    // View 0's camera; without a camera manager the map neither waits for one nor
    // leaves for the lack of one.
    void RequestWorldMapCamera() override {
        if (CCameraManager* camera = CCameraManager::Get()) camera->RequestWorldMapView(0, 1);
    }
    bool IsWorldMapCameraActive() override {
        const CCameraManager* camera = CCameraManager::Get();
        return camera == nullptr || camera->IsWorldMapView(0);
    }
    bool IsCameraMoving() override {
        const CCameraManager* camera = CCameraManager::Get();
        return camera != nullptr && camera->IsViewModuleFlagged(0);
    }
    void FocusLocation(std::int32_t location) override {
        if (CCameraManager* camera = CCameraManager::Get()) camera->StartWorldMapMove(0, location);
    }
    void ReleaseLocationFocus() override {
        if (CCameraManager* camera = CCameraManager::Get()) camera->EndWorldMapMove(0);
    }
    void RestoreNormalCamera() override {
        if (CCameraManager* camera = CCameraManager::Get()) camera->RequestNormalView(0, 0);
    }
    bool ProjectScreenToPlane(float x, float y, float height, float out[3]) override {
        const float screen[4] = {x, y, 0.0f, 1.0f};
        float world[4];
        if (!ScreenToGround(screen, height, world)) return false;
        for (int i = 0; i < 3; ++i) out[i] = world[i];
        return true;
    }

    // Pooled effects (the reveal's) are played and forgotten: their handle is 0. The
    // others are kept by their handle's word.
    std::uint32_t PlayEffect(std::uint32_t effectId, const float position[3], float angle, float scale) override {
        const auto id = static_cast<std::int32_t>(effectId);
        if (Effect::IsPooledEffect(id)) {
            Effect::PlayPooledEffectAt(id, Vector4{position[0], position[1], position[2], 1.0f}, nullptr, 1, 0);
            return 0;
        }
        return Effect::HandleWord(Effect::PlayEffectWithMatrix(id, MapEffectPlacement(position, angle, scale), 1.0f, 0));
    }
    // A word acts on its own instance only.
    void MoveEffect(std::uint32_t handle, const float position[3], float angle, float scale) override {
        Effect::SetEffectMatrix(Effect::FindOwnEffect(handle), MapEffectPlacement(position, angle, scale));
    }
    // Faded out.
    void StopEffect(std::uint32_t handle) override {
        if (const Effect::CNormalEffectObject* instance = Effect::FindOwnEffect(handle))
            Effect::StopEffect(instance->GetHandle(), true);
    }

    void SpawnMarker(const float position[3]) override {
        SpawnCursorActor(Vector4{position[0], position[1], position[2], 1.0f}, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
    }
    void RemoveMarker() override { RemoveCursorActor(); }
    // Hidden, the marker keeps its place; shown, it glides to the pose.
    void PoseMarker(const SWorldMapMarkerPose& pose) override {
        SetMapMarkerHidden(pose.hidden);
        if (pose.hidden) {
            if (pose.leaving) SetMapMarkerLeaving();
            return;
        }
        SetCursorVectorA(Vector4{pose.position[0], pose.position[1], pose.position[2], 1.0f});
        SetCursorVectorB(Vector4{pose.facing[0], pose.facing[1], pose.facing[2], 1.0f});
        SetCursorValueA(pose.scale);
        SetMapMarkerAlpha(pose.alpha);
        if (pose.headingSet) SetCursorValueB(pose.heading);
        else ClearCursorFlag();
        if (pose.leaving) SetMapMarkerLeaving();
        else ClearMapMarkerLeaving();
    }
    std::int32_t GetCommonParameter(std::uint32_t index) override {
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        if (blocks == nullptr || index >= GameParameterBlocks::GetBlockSize(kMarkerParameterBlock))
            return IWorldMapScene::GetCommonParameter(index);
        return blocks->Get(kMarkerParameterBlock, index);
    }

    void RequestPreview(std::uint32_t fileId) override {
        g_worldMapPreviewFile = fileId;
        RequestWorldMapRead(ReadWorldMapPreview);
    }
    bool IsPreviewLoaded() override { return TakeFinishedWorldMapRead(ReadWorldMapPreview); }
    TextureList* GetPreviewPicture() override { return IsPreviewLoaded() ? g_worldMapPreview : nullptr; }
    void RequestMapTextures(std::uint32_t fileId) override {
        g_worldMapLanguage = fileId - kWorldMapSheetFileId;
        RequestWorldMapRead(ReadWorldMapPictures);
    }
    bool AreMapTexturesLoaded() override { return TakeFinishedWorldMapRead(ReadWorldMapPictures); }
    void ReleaseMapTextures() override {
        ReleaseLocationNameTextures();
        ReleaseWorldMapSheet();
        ReleaseWorldMapBannerSheet();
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
        else if (id == 4) PlayCancelSE();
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
    bool IsScreenFadeShown() override {
        const CScreenFade* fade = GetScreenFade();
        return fade != nullptr && fade->IsActiveA() && fade->GetDirectionA() == CScreenFade::kFadeOut;
    }
    void Fade(bool fadeIn, float seconds, std::int32_t preset) override {
        if (CScreenFade* fade = GetScreenFade())
            fade->StartFade(fadeIn ? CScreenFade::kFadeIn : CScreenFade::kFadeOut, seconds, preset);
    }
    // The talks go to the paragraphs' queue, which the battle frame steps: the map's own
    // talks and its events' talks in one line.
    void QueueTalk(std::uint32_t table, std::uint32_t talk) override {
        if (CParagraphManager* paragraphs = CParagraphManager::GetInstance())
            (void)QueueTalkChain(paragraphs->GetTalks(), static_cast<std::int32_t>(table), static_cast<std::int32_t>(talk));
    }
    bool AreTalksFinished() override {
        CParagraphManager* paragraphs = CParagraphManager::GetInstance();
        return paragraphs == nullptr || paragraphs->GetTalks().IsEmpty();
    }
    // No speaker; the question's text waits for its window, every other text for the
    // player's press.
    void ShowMessage(const SWorldMapMessage& message) override {
        CTalkWindow* window = CampMessageWindow();
        if (window == nullptr) return;
        FormatWorldMapMessage(message, g_worldMapMessageText, sizeof g_worldMapMessageText);
        const std::uint8_t interactive = message.textRow == kWorldMapStartQuestionRow ? 0 : 1;
        window->ShowMessage(-1, g_worldMapMessageText, interactive, 1, 0, 0, 0, 0, 1.0f, 0, kWorldMapMessageWidthUnits,
                            0, 0);
    }
    void CloseMessage() override {
        if (CTalkWindow* window = CampMessageWindow()) window->ClearAndClose();
    }
    // Shown once its page has typed out; closed once the player pressed past it (or no
    // window is there to wait on).
    bool IsMessageShown() override {
        const CTalkWindow* window = CampMessageWindow();
        return window == nullptr || (window->state == CTalkWindow::kShown && window->textBox.pageDone != 0);
    }
    bool IsMessageClosed() override {
        const CTalkWindow* window = CampMessageWindow();
        return window == nullptr || window->state == CTalkWindow::kIdle ||
               (window->textBox.pageDone != 0 && window->textBox.advanced != 0);
    }
    void ShowConversation(const SWorldMapMessage& message) override {
        CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
        if (panel == nullptr) return;
        FormatWorldMapMessage(message, g_worldMapConversationText, sizeof g_worldMapConversationText);
        panel->ShowConversation(kWorldMapConversationSpeaker, -1, 0, g_worldMapConversationText, false, false, -1);
    }
    bool IsConversationHidden() override {
        const CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
        return panel == nullptr || panel->conversation.state == 0;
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
    ReleaseWorldMapBannerSheet();
    ReleaseTexture(&g_worldMapPreview);
}
