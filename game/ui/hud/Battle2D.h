#pragma once
// The in-game scene's head-up display: one object owning every 2D part of a battle, the
// camp and the towns. It loads the sheets those parts share, steps them in a fixed
// order, records the world-anchored ones on draw-list layer 2 and the flat ones on
// layer 4, and hands out each part to the subsystems that post into it (null while no
// HUD exists; every caller tests for it).
//
// The unit target pointer, the two-unit prompt, the main part with its skill palette
// rows, the fade counters and the map's first views are records here: the screen
// commands and the skill shortcuts write them and the passes' choices read them. The
// online panels, never shown on this platform, step and draw nothing of their own; the
// world map is the camp's, which draws its overlay through the query it installs. Each
// slot keeps its place in the order, which the optional trace shows.
#include "game/ui/hud/ArmsOperateDisplay.h"
#include "game/ui/hud/BattleCaption.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/CardLists.h"
#include "game/ui/hud/ClearTimeBanner.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/DefeatPanel.h"
#include "game/ui/hud/DestinationSelect.h"
#include "game/ui/hud/FieldMarkLayer.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/MoneyDisplay.h"
#include "game/ui/hud/ObjectiveAnnouncement.h"
#include "game/ui/hud/OperationGuide.h"
#include "game/ui/hud/PartyCallout.h"
#include "game/ui/hud/RewardLog.h"
#include "game/ui/hud/StatusPopups.h"
#include "game/ui/hud/TargetPointer.h"
#include "game/ui/hud/TitleCard.h"
#include "game/ui/hud/UnitInfoPanel.h"
#include "game/ui/hud/WorldPlateLayer.h"
#include "game/ui/TalkWindow.h"

#include <cstdint>

// The members in construction order, plus the two camp screens the HUD runs.
enum class EHudPart : std::uint8_t {
    MiniMap,
    WorldPlates,
    StatusPopups,
    DamagePopups,
    RewardLog,
    MoneyDisplay,
    FieldMarks,
    MessagePanel,
    UnitInfoPanel,
    MonsterCards,
    CommandCards,
    TitleCard,
    OnlineNotice,
    OnlineMessage,
    ObjectiveAnnouncement,
    PartyCallout,
    DefeatPanel,
    DestinationSelect,
    ArmsOperate,
    TargetPointer,
    OperationGuide,
    ClearTimeBanner,
    NoticePanel,
    HudMessageWindow,
    Caption,
    // Not members: the camp screens, the world map, the map-variant switch, the
    // end-of-battle prompt and the script's own 2D.
    CampMain,
    WorldMap,
    MapVariant,
    EndPrompt,
    Script2D,
    // Variants of a member's drawing within one pass.
    EnemyFeaturedGauge,
    ObjectiveMarker,
    BeaconPointer,
    PromptPointer,
    SpeakerBox,
    GuideTextBar,
    Count
};

// What a step or pass did, in order; filled only while a trace is attached.
struct SHudTrace {
    enum EStep : std::uint8_t { Setup, Update, World, Screen };
    static constexpr std::uint32_t kCapacity = 96;
    struct Entry {
        EStep step;
        EHudPart part;
        std::uint8_t layer; // the default layer while it was recorded (0xFF none)
    };
    Entry entries[kCapacity];
    std::uint32_t count = 0;
    void Clear() { count = 0; }
};

// What the HUD asks of the scene that runs it; the battle scene installs its answers.
class IBattle2DScene {
public:
    virtual ~IBattle2DScene() = default;
    // View 0's camera is the motion camera and asks for the HUD to be hidden.
    virtual bool IsEventView() const = 0;
    // The running event script's 2D flag byte (0 without a script).
    virtual std::uint8_t GetScript2DFlags() const = 0;
    virtual void DrawScript2D() {}
    // Up to `capacity` ids of the battle paragraphs' title list (0) or subtitle list
    // (1), whose pictures the HUD loads with the scenario's; answers how many.
    virtual std::uint32_t GetParagraphPictureIds(std::uint32_t /*list*/, std::int32_t* /*ids*/,
                                                 std::uint32_t /*capacity*/) const {
        return 0;
    }
};

class COnlineNoticePanel {
public:
    std::uint8_t shown = 0; // never set on this platform
    void Reset() { shown = 0; }
    // Follows the title card; the network-off option always reads set here, so the
    // panel never starts.
    void Start() {}
};
class COnlineMessagePanel {
public:
    std::uint8_t shown = 0; // never set on this platform
    void Reset() { shown = 0; }
};

class CBattle2D {
public:
    static constexpr std::uint32_t kNoticeQueue = CBattleNoticePanel::kQueue;
    static constexpr std::uint32_t kStartDelay = 10;
    static constexpr std::uint32_t kWorldLayer = 2;
    static constexpr std::uint32_t kScreenLayer = 4;
    static constexpr std::uint32_t kOverlayLayer = 1;

    // --- lifetime and per-step entry points, over the one instance ---
    static void Create();
    static void Destroy();
    // Answers whether every sheet loaded (the member set-ups run only then).
    static bool Init();
    static bool InitForTalkScreen();
    static void Term();
    static void TermForTalkScreen();
    static void Reset();
    static void Update();
    static void DrawWorld(std::uint32_t view);
    static void DrawScreen();
    static void DrawWorldLayer(std::uint32_t view);
    static void DrawScreenLayer();
    static CBattle2D* GetInstance();

    static void SetScene(IBattle2DScene* scene);
    static void SetTrace(SHudTrace* trace);

    // --- accessors: null without an instance ---
    static CBattleMiniMap* GetMiniMap();
    static CWorldPlateLayer* GetWorldPlateLayer();
    static CStatusPopups* GetStatusPopups();
    static CDamagePopupLayer* GetDamagePopupLayer();
    static CFieldMarkLayer* GetFieldMarkLayer();
    static CTitleCard* GetTitleCard();
    static COnlineNoticePanel* GetOnlineNoticePanel();
    static CObjectiveAnnouncement* GetObjectiveAnnouncement();
    static CDefeatPanel* GetDefeatPanel();
    static CArmsOperateDisplay* GetArmsOperateDisplay();
    static CBattleNoticePanel* GetNoticePanel();
    static CTargetPointer* GetTargetPointer();
    static CBattleCaption* GetCaption();
    static CClearTimeBanner* GetClearTimeBanner();
    static CBattleMessagePanel* GetMessagePanel();
    static CUnitInfoPanel* GetUnitInfoPanel();
    static CPartyCallout* GetPartyCallout();
    static CRewardLog* GetRewardLog();
    static CMoneyDisplay* GetMoneyDisplay();
    static CMonsterCardList* GetMonsterCardList();
    static CCommandCardList* GetCommandCardList();
    static CDestinationSelect* GetDestinationSelect();
    static CTalkWindow* GetHudMessageWindow();

    // --- members ---
    CBattleMiniMap miniMap;
    CWorldPlateLayer worldPlates;
    CStatusPopups statusPopups;
    CDamagePopupLayer damagePopups;
    CFieldMarkLayer fieldMarks;
    CBattleMessagePanel messagePanel;
    CUnitInfoPanel unitInfo;
    CTitleCard titleCard;
    COnlineNoticePanel onlineNotice;
    COnlineMessagePanel onlineMessage;
    CObjectiveAnnouncement objectiveAnnouncement;
    CDefeatPanel defeatPanel;
    CArmsOperateDisplay armsOperate;
    CTargetPointer worldPointer;
    COperationGuide guide;
    CClearTimeBanner clearTimeBanner;
    CPartyCallout partyCallout;
    CRewardLog rewardLog;
    CMoneyDisplay money;
    CMonsterCardList monsterCards;
    CCommandCardList commandCards;
    CDestinationSelect destination;
    // The last built go first: the caption line's glyph buffer, then the notice panel;
    // the mini-map, the marker layer, goes last.
    CBattleNoticePanel noticePanel;
    // Talk shown with the battle HUD: drawn over the full HUD and in the event view.
    CTalkWindow messageWindow;
    CBattleCaption caption;

    // The fields of the unit target pointer and the skill palette that the screen
    // commands write.
    struct TargetPointer {
        std::int32_t unitSlot; // -1 none
        std::int32_t frames;
        float values[4];
    } targetPointer{};
    struct TwoUnitPrompt {
        std::uint32_t unitA, unitB;
        std::int32_t frames;
        std::uint8_t flag, secondFlag, hidden;
    } twoUnitPrompt{};
    struct MainPart {
        std::int32_t gateIndex;
        std::uint32_t gateState;
    } mainPart{};
    std::int32_t partFadeCounters[2]{};
    // The skill palette the shortcuts drive: slots 0..3 are panel rows 0..3.
    struct SkillPalette {
        std::uint8_t selectedColumn[4];
        std::uint8_t rowFlag[4];
        std::uint8_t activeRow; // 4 or more: every row
        std::uint8_t lockByte;
        std::int32_t messageHold;
        std::uint8_t display[4][2]; // held, pressed
        std::uint8_t shown;
        std::uint8_t partShown[2];
        std::int32_t firstPartEntries;
    } skillPalette{};
    struct MarkerView {
        float x, y, z;
        float value;
    } markerViews[4]{};

    // Frames during which the screen pass shows no HUD after an init or reset.
    std::uint32_t startDelay = kStartDelay;
    // The world map was set up by this HUD's init (a scene without combat, scenario 5,
    // the talk screen): its reset sets it up again, its term ends it.
    bool worldMapSetUp = false;

    // The member set-ups of init and reset, in construction order.
    void SetUpMembers();
    void StepMembers();
    void RecordWorld(std::uint32_t view);
    void RecordScreen();
    // The battle hint row's inputs: the usable strips, player 0's gauge, the arms view.
    COperationGuide::SHintState GatherHintState() const;
    bool MessageBoxShown() const;
};

// The published instance the screen commands reach; null unpublishes. Create and
// Destroy publish the HUD they make; tests may publish a record of their own.
void SetBattle2D(CBattle2D* hud);
CBattle2D* GetBattle2D();
