#pragma once
// The world map the camp opens to choose the next battle: a state machine of 45 states
// that loads its picture, hands the scene to the world-map events, opens and reveals
// the locations that now offer battles, announces new ones, lets the player move a
// cursor over the map (zoom, edge scroll, D-pad jumps), shows the chosen location's
// preview with its battle list, checks the party and asks for confirmation. The camp
// starts it, steps and draws it until state 44 and reads the result battle.
#include "game/main/Singleton.h"
#include "game/ui/TalkTextBox.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/camp/WorldMapBattleList.h"
#include "game/ui/camp/WorldMapScene.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/query/WorldMapShow.h"

#include <cstdint>

class CUIWorldMapShow : public ISingleton<CUIWorldMapShow> {
public:
    static constexpr std::int32_t kNone = -1;
    static constexpr std::uint32_t kStopped = 0xFFFFFFFFu;
    static constexpr std::uint32_t kFinished = 44;
    static constexpr std::uint32_t kQueue = 50;
    static constexpr std::uint32_t kSelectBit = 1u << 0;
    static constexpr std::uint32_t kUpBit = 1u << 4, kRightBit = 1u << 5, kDownBit = 1u << 6, kLeftBit = 1u << 7;

    CUIWorldMapShow();
    ~CUIWorldMapShow();
    CUIWorldMapShow(const CUIWorldMapShow&) = delete;
    CUIWorldMapShow& operator=(const CUIWorldMapShow&) = delete;

    // The scene the map asks; null gives the neutral one.
    void SetScene(IWorldMapScene* scene);

    void Init();
    void Term();
    void Start();
    void Stop();
    void Update();
    // The map picture and its zoom burst go on `pictureLayer` (no layer: the list's
    // default one, with the rest of the map).
    void Draw(std::uint32_t pictureLayer = CPrimDrawList::kNoLayer);
    std::int32_t GetResultBattle() const { return m_resultBattle; }
    void ClearResultBattle() { m_resultBattle = kNone; }
    std::uint32_t GetState() const { return m_state; }
    std::uint32_t GetNextState() const { return m_nextState; }

    void QueueRevealedLocation(std::int32_t location);
    void DrawMapOverlay();
    bool IsPreviewShowing() const;
    bool HasLocationPreview(std::int32_t location) const;
    std::uint32_t GetLocationPreviewFileId(std::int32_t location, bool variantA, bool variantB) const;
    void OnBattleChosen(std::int32_t battle);
    void OnBattleListCancelled();
    // item 0 the first answer (start), 1 the second (back to the list).
    void OnStartAnswered(std::int32_t item);

    // Read by the camp, the tests and the drawing.
    struct SView {
        float cursor[2];
        float scroll[2];
        float zoom, targetZoom;
        std::int32_t selected, nearest;
        float autoTarget[2];
        float heading;
    };
    SView GetView() const;
    // Screen position of a location's icon at the current zoom and scroll; false for a
    // location without an icon point.
    bool GetLocationScreenPosition(std::int32_t location, float out[2]) const;
    float GetMaxScrollX() const;
    float GetMaxScrollY() const;
    std::uint32_t GetQueuedCount() const { return m_queueCount; }
    std::int32_t GetRevealedLocation() const { return m_revealedLocation; }
    CMenuWMapBattle& GetBattleList() { return m_battleList; }
    const SWorldMapQueryState& GetQueryState() const { return m_query; }
    std::uint32_t GetRequiredMemberCount() const { return m_requiredCount; }
    std::int32_t GetRequiredMember(std::uint32_t i) const { return i < 2 ? m_required[i] : kNone; }
    bool PartyHoldsOthers() const { return m_partyHoldsOthers; }
    float GetPreviewAlpha() const { return m_previewAlpha; }
    // Copies of the map picture the last Draw queued for the zoom burst.
    std::uint32_t GetBurstCopies() const { return m_burstCopies; }
    // The guide box's text as it types out.
    const CTalkTextBox& GetGuideText() const { return m_guideText; }

    // The selection frame's parts, public so the tests can drive them one at a time.
    // Zooming in, the scroll first follows the corner of the zoom anchor's quadrant.
    void ClampScroll(bool zoomingIn = false);
    void StepZoom(const SWorldMapPad& pad);
    void MoveCursor(const SWorldMapPad& pad, bool jumped);
    bool JumpByDpad(const SWorldMapPad& pad);
    void FindNearestLocation();
    void SetCursor(float x, float y) {
        m_cursor[0] = x;
        m_cursor[1] = y;
    }
    void SetScroll(float x, float y) {
        m_scroll[0] = x;
        m_scroll[1] = y;
    }
    void SetZoom(float zoom) { m_zoom = m_targetZoom = zoom; }
    void SetAutoTarget(float x, float y) {
        m_autoTarget[0] = x;
        m_autoTarget[1] = y;
    }
    void SetStickMoved(bool moved) { m_stickMoved = moved; }
    bool IsZoomAllowed() const;
    bool IsZooming() const { return m_zoom != m_targetZoom; }

    // Progress questions over the current game data.
    static bool IsLocationOpened(std::int32_t location);
    static bool OffersBattle(std::int32_t location, bool includeCleared);
    bool IsSelectable(std::int32_t location) const;
    bool IsBattlePending() const;

private:
    void ChangeState();
    void EnterState(std::uint32_t state);
    void ShowStateMessage(std::uint32_t state);
    void RunState();
    void RunSelection(const SWorldMapPad& pad);
    void ScrollAtEdges();
    std::int32_t FindLocationInDirection(std::int32_t direction) const;
    void UpdateGuideBox();
    void UpdateMarker();
    void UpdatePreviewAlpha();
    void PlaceCursorOnCurrentLocation();
    void OpenLocations(bool eventPass);
    void OpenAnyLocation();
    std::int32_t RevealNextLocation();
    bool ScrollTowardsTarget();
    void ClampScrollTarget(const float point[2], float out[2]) const;
    void PrepareBattleNotice();
    void PrepareNoticeItemText(std::int32_t location, std::int32_t battle);
    void CollectLocationMarkers();
    std::uint32_t CheckBattleStart();
    void ReleaseSceneResources();
    void PlaceMapEffects();
    void UpdateMapEffects();
    void StopMapEffects();
    void OpenBattleList();
    void CloseBattleList(bool immediate);
    bool FocusNoticeLocation();
    void SetNextState(std::uint32_t state) { m_nextState = state; }
    bool ElapsedAtLeast(std::uint32_t frames) const { return m_framesInState >= frames; }

    IWorldMapScene* m_scene;
    SWorldMapQueryState m_query;
    std::int32_t m_selected;
    std::int32_t m_nearest;
    std::int32_t m_guideLocation;
    std::int32_t m_guideTalk; // the events' guide talk the box shows with no location, -1 none
    std::int32_t m_chosenBattle;
    float m_cursor[2];
    float m_autoTarget[2];
    float m_scroll[2];
    float m_zoom, m_targetZoom;
    float m_zoomAnchor[2];
    float m_heading;
    std::uint32_t m_framesInState;
    std::int32_t m_stateTimer;
    std::uint32_t m_state, m_nextState;
    std::int32_t m_resultBattle;
    CMenuWMapBattle m_battleList;
    bool m_listShown, m_decisionMade;
    float m_previewAlpha;
    bool m_previewActive;
    std::uint32_t m_lastPreviewFile;
    bool m_previewStarted;
    std::uint32_t m_guideState;
    std::uint32_t m_hoverTimer;
    std::int32_t m_previousSelected;
    std::int32_t m_queue[kQueue];
    std::uint32_t m_queueCount;
    std::uint8_t m_revealedThisVisit[kQueue];
    std::uint32_t m_effects[36];
    bool m_effectsPlaced;
    std::uint8_t m_eventFired, m_tutorialAllowed, m_location12Opened;
    std::uint32_t m_eventWait;
    std::uint8_t m_markerFlags[kQueue][4];
    float m_kind1Position[2];
    std::int32_t m_noticeLocation, m_noticeBattle, m_noticeTimer, m_noticeTarget;
    std::int32_t m_noticeText[kQueue];
    std::int32_t m_noticeItem[kQueue];
    float m_scrollTarget[2];
    float m_scrollDestination[2];
    std::int32_t m_revealedLocation;
    bool m_stickMoved;
    std::int32_t m_required[2];
    std::uint32_t m_requiredCount;
    bool m_partyHoldsOthers;
    std::uint32_t m_fadeOut;
    std::int32_t m_revealTimer;
    bool m_questionOpen;
    bool m_continue;
    bool m_conversationWait;
    bool m_markerSpawned;
    bool m_overlayOn;
    float m_markerBlend;
    float m_markerPosition[3];
    std::uint32_t m_previousButtons;

    // Drawing: every primitive preallocated, filled each frame.
    void LayOutMapPicture(std::uint8_t alpha);
    void QueuePictureSprites(CPrimSprt* first, std::uint32_t n);
    void LayOutNamePlates(std::uint8_t alpha);
    void LayOutIcons();
    void LayOutArrows();
    void LayOutFrame(std::uint8_t alpha);
    void LayOutPreview();
    void LayOutKind1Arrow();
    static constexpr std::uint32_t kBurstCopies = 16;
    std::uint32_t m_pictureLayer = CPrimDrawList::kNoLayer;
    CPrimSprt m_burst[kBurstCopies][4];
    std::uint32_t m_burstCopies = 0;
    CPrimSprt m_preview;
    CPrimSprt m_banner;
    CPrimSprt m_previewName;
    CPrimSprt m_noticeHighlight;
    CPrimQuad m_kind1Arrow;
    CPrimSprt m_kind1Icon;
    CPrimSprt m_tiles[4];
    CPrimSprt m_plates[kQueue];
    CPrimSprt m_icons[32];
    CPrimSprt m_highlight;
    CPrimSprt m_badges[kQueue][3];
    CPrimQuad m_cursorSprite;
    CPrimQuad m_arrows[4];
    // The zoom hint's bar: its two ends keep their size, its middle stretches.
    CPrimStretch3 m_hintBar;
    // The guide box wears the talk box's frame.
    CTalkBoxFrame m_guideFrame;
    // The guide's face above the box's left end and its name on a plate below it.
    static constexpr std::uint32_t kGuideNameGlyphs = 24;
    CPrimSprt m_guidePortrait;
    CPrimStretch3 m_guidePlate;
    CPrimSprt m_guideName[kGuideNameGlyphs];
    // The guide's words type out in the box's text body from the update after the box
    // shows; the speaker is the one who tells them.
    CTalkTextBox m_guideText;
    std::int32_t m_guideSpeaker;
    void SetGuideText();
    void LayOutGuideSpeaker(std::int32_t speaker);
    void LayOutHintBar();
    CPrimSprt m_frame[8];
};
