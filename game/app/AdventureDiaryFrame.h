#pragma once
// The adventure diary: the save-slot screen between the title and story mode. Its
// main menu switches it into one mode at a time (continue, new adventure, delete, the
// controls help, the graphics, key and mouse settings, quit); the load panel hands a
// chosen slot and story mode back through the flow's result record. A requested mode
// takes effect at the start of the next step, and the change consumes that step.
#include "game/app/Frame.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/flow/DiaryPanels.h"
#include "game/ui/flow/NewDiaryPanel.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/settings/GraphicConfigMenu.h"
#include "game/ui/settings/KeyConfigMenu.h"
#include "game/ui/settings/MouseConfigMenu.h"

#include <cstdint>

class CMenuAdventureDiary;

class CAdventureDiaryFrame : public CFrame, private INewDiaryPanelHost {
public:
    enum Mode : std::int32_t {
        kMenu = 0,
        kLoad = 1,
        kNewDiary = 2,
        kDelete = 3,
        kHelp = 4,
        kGraphics = 5,
        kKeys = 6,
        kMouse = 7,
        kQuit = 8,
        kLeaveReady = 9,
        kLeave = 10,
    };
    enum Phase : std::int32_t { kPhaseDone = -1, kPhaseLoading = 0, kPhaseFinishing = 2, kPhaseRunning = 3 };
    static constexpr std::uint32_t kListElements = 1024;
    static constexpr std::uint32_t kMenuValues = 1024;
    static constexpr std::uint32_t kMusic = 20;
    static constexpr float kMusicVolume = 0.55875f;
    static constexpr float kFadeSeconds = 0.25f;
    // Game button 0x8 (Start) opens and closes the help.
    static constexpr std::uint32_t kHelpButton = 0x8u;
    static constexpr std::uint32_t kPadDirections = 0x10u | 0x20u | 0x40u | 0x80u;
    static constexpr std::uint32_t kHelpBarRow = 4337;

    explicit CAdventureDiaryFrame(DiaryFrameResult* result);
    ~CAdventureDiaryFrame() override;

    void Update() override;
    void PostUpdate() override;
    void Draw2D() override;
    bool IsFinished() override;
    void Draw() override;
    void OnBegin() override;
    void OnEnd() override;

    std::int32_t GetPhase() const { return m_phase; }
    std::int32_t GetMode() const { return m_mode; }
    std::int32_t GetRequestedMode() const { return m_requestedMode; }
    void RequestMode(std::int32_t mode) { m_requestedMode = mode; }
    // The frame's result once it has ended: 1 with a slot, 2 without one.
    std::int32_t ResultOfRecord() const;

    // The main menu's and the yes/no window's answers (the frame that runs now).
    static void OnMainMenuDecide(void* context, std::int32_t value);
    static void OnMainMenuCancel(void* context, std::int32_t value);
    static void OnYesNo(void* context);
    static CAdventureDiaryFrame* GetRunning();

    CTalkWindow messageWindow;
    CUITalkYesNoWnd yesNo;
    CDiaryMenuLink menuLink;
    CDiaryLoadPanel loadPanel;
    CDiaryDeletePanel deletePanel;
    CNewDiaryPanel newPanel;
    CMenuGraphicConfig graphicMenu;
    CMenuKeyConfig keyMenu;
    CMenuMouseConfig mouseMenu;
    bool settingsActive[3] = {false, false, false};
    CDiaryHelpPanel helpPanel;
    CPrimStretch3 helpBar;
    CPrimSprt background;
    CMenuAdventureDiary* mainMenu = nullptr;

private:
    // What the new-adventure panel borrows of the frame.
    void ShowMessage(std::uint32_t textRow, bool waits) override;
    void CloseMessage() override;
    bool IsMessageFullyShown() const override;
    bool IsMessageConfirmed() const override;
    void OpenYesNo(bool cursorOnNo) override;
    void SetMainMenuShown(bool shown) override;
    void ShowLoadingIcon(std::int32_t mode) override { m_loadingIconMode = mode; }
    void CloseLoadingIcon() override { m_loadingIconMode = -1; }
    void StartFadeOut() override;
    bool IsFadeOutDone() const override;

    void ChangeMode();
    void LeaveMode(std::int32_t mode);
    void EnterMode(std::int32_t mode);
    void RunMode();
    void RunSettingsMode();
    void DrawMainScreen();
    CSettingsMenu* SettingsMenuOf(std::int32_t mode);

    CListElement m_listElements[kListElements];
    bool m_ownsValuePool = false;
    DiaryFrameResult* m_result;
    std::int32_t m_phase = kPhaseLoading;
    std::int32_t m_mode = -1;
    std::int32_t m_requestedMode = -1;
    // The panel's loading icon: the mode it asked for, -1 when closed (nothing draws
    // it yet).
    std::int32_t m_loadingIconMode = -1;
};

// Runs the diary for one visit; answers the frame's result (1 a slot chosen, 2 none,
// 3 back to title, 4 quit; -1 when it could not be made).
std::int32_t RunAdventureDiary(DiaryFrameResult& result);
// The diary's back-read job: the frame background and the member pictures when
// missing, then the name checker's lists.
void LoadDiaryResources();
