#pragma once
// The 2D side of the camp, the scene without combat in which the leader walks among
// the camp keepers: each frame it decides what the camp is doing (its mode) and turns
// the decide button into a counter visit, a talk, the world map, a bar door or the
// music box. A mode asked for during an update is entered at the start of the next
// one, so the draw of the same frame still shows the old mode.
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/UiNone.h"
#include "game/ui/camp/CampShop.h"
#include "game/ui/query/CampScreens.h"

#include <cstdint>

class CUICampMain {
public:
    static constexpr std::uint32_t kKeepers = 11;
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;
    static constexpr std::int32_t kKeeperCooldown = 600;
    static constexpr std::int32_t kNoticeRefresh = 10;
    enum Mode : std::int32_t {
        kField = 0,
        kShop = 1,
        kMapFadeOut = 2,
        kMapOpening = 3,
        kMapOpen = 4,
        kDeparture = 5,
        kConversation = 6,
        kDeparting = 7,
        kTalkEvent = 8,
        kEnterBar = 9,
        kLeaveBar = 10,
        kMusicBox = 11,
        kBattleResult = 12,
        kBagOverLimit = 13,
    };
    // The keepers' default characters, by keeper index (= shop module index).
    static constexpr std::int32_t kKeeperCharacters[kKeepers] = {39, 40, 41, 17, 42, 43, 44, 45, 46, 33, 92};

    CUICampMain();
    ~CUICampMain();
    CUICampMain(const CUICampMain&) = delete;
    CUICampMain& operator=(const CUICampMain&) = delete;

    void Init();
    void Reset();
    void Term();
    void Update();
    void Draw();

    std::uint32_t GetConversationUnit() const { return m_mode == kConversation ? m_talkUnit : kNoUnit; }
    std::uint32_t GetShopUnit() const { return m_mode == kShop ? m_talkUnit : kNoUnit; }
    // Only in the conversation, for a usable unit that is not the first player's own.
    void SetConversationUnit(std::uint32_t unit);
    // The way to the exit while the departure prompt walks the leader back out.
    bool GetDepartureHeading(float* yaw) const;
    // The party-slot table's defaults: the leader's unit and the keepers' characters.
    void InitPartySlots();

    void RequestMode(std::int32_t mode) { m_requestedMode = mode; }
    std::int32_t GetMode() const { return m_mode; }
    std::int32_t GetRequestedMode() const { return m_requestedMode; }
    std::uint32_t GetTalkUnit() const { return m_talkUnit; }
    std::int32_t GetKeeperCooldown(std::uint32_t keeper) const {
        return keeper < kKeepers ? m_keeperCooldown[keeper] : 0;
    }
    std::int32_t GetPendingCampMusic() const { return m_pendingCampMusic; }
    bool IsSignpostAhead() const { return m_signpostAhead != 0; }
    bool IsEnterDoorAhead() const { return m_enterBar != 0; }
    bool IsLeaveDoorAhead() const { return m_leaveBar != 0; }
    bool IsMusicBoxAhead() const { return m_musicBoxAhead != 0; }
    CUICampShop& GetShop() { return m_shop; }
    CTalkWindow& GetMessageWindow() { return m_messageWindow; }
    CUITalkYesNoWnd& GetYesNoWindow() { return m_yesNo; }
    // The running camp's message and yes/no windows, through which its shop modules,
    // talks and the world map speak; null while no camp screen exists.
    static CTalkWindow* GetCampTalkWindow();
    static CUITalkYesNoWnd* GetCampYesNoWindow();
    CampKeeperTable& GetPartySlots() { return m_record.keepers; }
    // The keeper whose unit the slot holds, or -1.
    std::int32_t FindKeeper(std::uint32_t unit) const;
    std::uint32_t GetKeeperUnit(std::uint32_t keeper) const;

    // The counter rectangles: the leader inside the rectangle of a keeper talks to the
    // keeper instead of shopping. -1 for the keepers that have none.
    static std::int32_t GetCounterRect(std::uint32_t keeper);
    static bool IsInsideCounterRect(std::int32_t rect, float x, float z);
    // A point is ahead within 430 units and 40 degrees of the yaw either way.
    static bool IsPointAhead(float fromX, float fromZ, float yaw, float x, float z);

private:
    void ClearForInit(bool keepTimers);
    void ApplyModeChange();
    void SetButtonGuide();
    void UpdateField();
    void UpdateShopVisit();
    void UpdateWorldMapModes();
    void UpdateDeparture();
    void UpdateConversation();
    void UpdateBarDoor();
    void UpdateMusicBox();
    void UpdateBattleResult();
    void FindTarget();
    void HandleFieldInput();
    bool OpenRequestedChurch();
    bool StartDeparture();
    void DecideWithoutUnit();
    void DecideWithUnit();
    void TurnKeepersHome();
    void LeaveForBattle(std::int32_t scenario);
    void HideTitleCard();
    bool IsUnitUsable(std::uint32_t unit) const;
    void ReleaseTalkUnit();
    void SetTalkState(std::uint32_t unit, std::int32_t value);
    void Publish();

    std::uint32_t m_talkUnit = kNoUnit;
    float m_signpostPoint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t m_signpostAhead = 0;
    float m_doorPoint[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_doorYaw = 0.0f;
    std::uint8_t m_enterBar = 0;
    std::uint8_t m_leaveBar = 0;
    std::uint32_t m_doorTimer = 0;
    std::uint32_t m_mapTimer = 0;
    std::uint8_t m_musicBoxAhead = 0;
    std::int32_t m_noticeTimer = 0;
    std::int32_t m_keeperCooldown[kKeepers] = {};
    std::int32_t m_mode = -1;
    std::int32_t m_requestedMode = -1;
    // The party-slot table lives in the record the menus' queries read.
    CampMainRecord m_record{};
    CUICampShop m_shop;
    CTalkWindow m_messageWindow;
    CUITalkYesNoWnd m_yesNo;
    std::int32_t m_pendingCampMusic = -1;
    float m_turnStep = 0.0f;
};

// The camp main screen while one exists (the shop modules, the conversations and the
// camera reach it through this); null otherwise.
CUICampMain* GetCampMainScreen();
