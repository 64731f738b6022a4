#pragma once
// The adventure diary's way into a new adventure: a slot chosen (asking before a diary
// is overwritten), the twin protagonists shown, one of them chosen, both named on the
// name keyboard and checked, the system, action-type and camera settings gone through,
// and the new game data created in the slot, saved, and faded out. The diary frame runs
// it in its new-adventure mode: Begin once, Start each time the mode is entered, then
// Update and Draw every step until IsFinished, and End when the frame ends; the frame
// lends the panel its message window, yes/no window, main menu, loading icon and fade
// through INewDiaryPanelHost and hands the yes/no answer to OnYesNo.
#include "game/ui/flow/NameEntryKeyboard.h"
#include "game/ui/flow/ProtagonistPreview.h"
#include "game/ui/menu/ActionTypeMenu.h"
#include "game/ui/menu/DiarySlotWnd.h"
#include "game/ui/menu/ProtagonistCards.h"
#include "game/ui/settings/CameraConfigMenu.h"
#include "game/ui/settings/SystemConfigMenu.h"

#include <cstdint>

class INewDiaryPanelHost {
public:
    // The frame's message window shows the game text row; waits: the player confirms it.
    virtual void ShowMessage(std::uint32_t textRow, bool waits) = 0;
    virtual void CloseMessage() = 0;
    virtual bool IsMessageFullyShown() const = 0;
    virtual bool IsMessageConfirmed() const = 0;
    // The answer comes back through CNewDiaryPanel::OnYesNo.
    virtual void OpenYesNo(bool cursorOnNo) = 0;
    virtual void SetMainMenuShown(bool shown) = 0;
    // Mode 0 while models load, 1 while saving.
    virtual void ShowLoadingIcon(std::int32_t mode) = 0;
    virtual void CloseLoadingIcon() = 0;
    virtual void StartFadeOut() = 0;
    virtual bool IsFadeOutDone() const = 0;

protected:
    ~INewDiaryPanelHost() = default;
};

// What the panel leaves for the frame: the slot and the flow it asks for (4, story
// mode), both -1 after a cancel.
struct NewDiaryResult {
    std::int32_t slot = -1;
    std::int32_t requestedFlow = -1;
};

class CNewDiaryPanel {
public:
    static constexpr std::int32_t kFinishState = 28;
    static constexpr std::int32_t kStoryFlow = 4;
    // The waiting states give up on models that never load after this many steps.
    static constexpr std::uint32_t kModelWaitSteps = 600;
    static constexpr std::uint32_t kNotSavedRow = 3808;

    CNewDiaryPanel();

    void Begin(INewDiaryPanelHost* host);
    void End();
    // The frame enters the mode; a hand-over (the load panel's start-over) comes with
    // its slot chosen and begins at the protagonists.
    void Start(std::int32_t slot, bool handOver);
    void Leave();
    void Update();
    void Draw();
    // Inside the frame's scene, while the twins are shown (states 3 to 14): their views
    // rendered into the showcase's work textures.
    void DrawShowcase() const;
    void OnYesNo(bool yes);
    bool IsFinished() const { return finished != 0; }
    const NewDiaryResult& Result() const { return result; }
    std::int32_t State() const { return state; }

    CNameEntryKeyboard keyboard;
    CUIDiarySlotWnd slotList;
    CMenuDiaryActionType actionType;
    CMenuCameraConfig cameraConfig{524.0f, 90.0f};
    CMenuSystemConfig systemConfig{524.0f, 120.0f};
    CProtagonistPreview preview;
    CProtagonistCard cards[2];
    CProtagonistNameLabel nameLabels[2];
    CPrimSprt pictures[2];
    // The choice's title bar and the guide bars (Latin: one bar of two texts; Korean and
    // Chinese: the choice's bar and the keyboard's of three texts).
    struct SGuideBar {
        static constexpr std::uint32_t kTexts = 3, kGlyphs = 144;
        CPrimStretch3 bar;
        CPrimSprt glyphs[kTexts][kGlyphs];
        std::uint32_t counts[kTexts] = {};
        float width = 0.0f;
        float x = 0.0f;
    };
    CPrimStretch3 titleBar;
    CPrimSprt titleGlyphs[180];
    std::uint32_t titleCount = 0;
    SGuideBar guideBars[2];

    std::int32_t chosen = 0;
    char names[2][CNameEntryKeyboard::kNameBytes] = {};
    std::uint8_t actionTypeDecided = 0, cameraDecided = 0, systemDecided = 0;
    std::uint8_t protagonistDecided = 0;
    std::uint8_t koreanRefusal = 0;
    std::uint8_t resumeName = 0, keepPictures = 0;
    std::uint8_t handedOver = 0;
    std::int32_t state = -1, requestedState = -1;
    std::uint32_t stepsInState = 0, secondCount = 0;
    std::int32_t chosenSlot = -1;
    std::uint8_t finished = 0;
    NewDiaryResult result;

private:
    void Enter(std::int32_t from);
    void ShowStateMessage();
    void Step();
    void StepChooseSlot();
    void StepChooseProtagonist();
    void StepWaitForModels(std::int32_t next);
    void StepNaming(bool first);
    void StepSettings(CMenuWindow& menu, bool done, std::uint8_t* byte, std::int32_t next, std::int32_t back);
    void StepSave();
    bool RefuseName(const char* name, std::int32_t protagonist);
    // The slot list is shown in its mode before it opens, so its cursor starts on its slot.
    void OpenWithFocus(CMenuWindow& menu, std::int32_t slotMode = -1);
    void CreateAdventure();
    // Once for each time it was shown.
    void CloseLoadingIcon();
    void QueuePicture(std::int32_t k, float x, float y, bool fadeIn);
    void DrawChoiceBars();
    void DrawKeyboardGuide();
    void QueueGuideBar(SGuideBar& bar, const std::uint32_t* rows, const float* textX, std::uint32_t texts);
    // The protagonist the current entry names: the chosen one in 7 and 8, the other after.
    std::int32_t NamedProtagonist() const { return state == 7 || state == 8 ? chosen : 1 - chosen; }

    INewDiaryPanelHost* m_host = nullptr;
    std::uint8_t m_menuClosing = 0;
    std::uint8_t m_menuCancelled = 0;
    std::uint8_t m_loadingShown = 0;
    std::uint8_t m_saveFailureShown = 0;
    std::uint8_t m_modelWaitLogged = 0;
};
