#pragma once
// The adventure diary's pieces beside its main menu: the link between the frame and
// that menu, the controls help panel, and the load and delete panels over the slot
// list. They speak through the frame's message and yes/no windows and fill the frame's
// result record; the frame (a higher layer) lends them its parts while it runs.
#include "game/ui/flow/DiaryFrameResult.h"
#include "game/ui/menu/DiaryContinueTypeMenu.h"
#include "game/ui/menu/DiarySlotWnd.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

class CMenuWindow;
class CTalkWindow;
class CUITalkYesNoWnd;

// What the panels reach of the running diary frame; every pointer null between visits.
struct SDiaryFrameParts {
    CTalkWindow* message = nullptr;
    CUITalkYesNoWnd* yesNo = nullptr;
    CMenuWindow* mainMenu = nullptr;
};
void SetDiaryFrameParts(const SDiaryFrameParts* parts);
const SDiaryFrameParts& GetDiaryFrameParts();

// The diary's message rows.
enum : std::uint32_t {
    kDiaryHelpRow = 3055,
    kDiaryDeleteAskRow = 3072,
    kDiaryDeletedRow = 3073,
    kDiaryDeleteListRow = 3075,
    kDiaryStartOverRow1 = 3077,
    kDiaryStartOverRow2 = 3078,
    kDiaryLoadListRow = 3079,
    kDiaryStartOverAskRow = 3125,
    kDiaryDeleteExtraAskRow = 3127,
    kDiaryDeletedExtraRow = 3128,
};

// Row 3072 or 3073 with the slot number + 1 (and for 3072 the hero's name and level):
// grammar tags in the Latin scripts (number slot 1, name slot 2, level slot 3), the
// checked formatter's %d, %s, %d otherwise. The result always ends within capacity.
void FormatDiarySlotMessage(char* out, std::uint32_t capacity, std::uint32_t row, std::int32_t slot, const char* name,
                            std::int32_t level);

// Shows a text in the frame's message window without a speaker; with `wait` the
// window waits for the player's confirmation.
void ShowDiaryMessage(const char* text, bool wait);
// Whether the message's text is fully shown, or the player has confirmed it (true
// without a message window).
bool IsDiaryMessageShown();
bool IsDiaryMessageConfirmed();
// The message's text cleared and its window closing (when opening, shown or closing).
void CloseDiaryMessage();
// The main menu shown under a panel's list without the focus, or closed.
void ShowDiaryMainMenu();
void CloseDiaryMainMenu();
// The yes/no window opened with the focus, its cursor on no (or yes); closed.
void OpenDiaryYesNo(bool cursorOnNo);
void CloseDiaryYesNo();

class CDiaryMenuLink {
public:
    // The menu the link opens; the result pointer stays program-wide until Clear.
    void Reset(CMenuWindow* menu, DiaryFrameResult* result);
    void Clear();
    void Open();
    void Update();
    // The menu's decide and cancel both end here: the value (or none) becomes the
    // menu choice and the menu counts as decided.
    void OnMenuDecide(std::int32_t value);
    void Close(bool closeMenu);
    bool IsDone() const { return m_done != 0; }
    CMenuWindow* GetMenu() const { return m_menu; }

private:
    CMenuWindow* m_menu = nullptr;
    std::uint8_t m_done = 0;
};
// The result record of the open link, or null.
DiaryFrameResult* GetDiaryLinkResult();

class CDiaryHelpPanel {
public:
    static constexpr float kWidth = 960.0f;
    // Latin scripts: measured from text 3055; the others take the 14-row layout at
    // the frame's place.
    void Setup();
    void Place(float x, float y, float width, float height);
    void Draw();

    CPrimStretch9 frame;
    float pos[2] = {480.0f, 212.0f};
    float size[2] = {kWidth, 640.0f};
};

class CDiaryLoadPanel {
public:
    void Begin(DiaryFrameResult* result);
    void Update();
    void Leave();
    void End();
    void OnYesNo(std::int32_t answer);
    // The frame entering its load mode: the panel starts over at its list.
    void Enter();
    bool IsFinished() const { return m_finished != 0; }
    std::int32_t GetState() const { return m_state; }

    static void OnSlotDecided(void* context);
    static void OnContinueTypeDecided(void* context);

    CUIDiarySlotWnd slotWindow;
    CMenuDiaryContinueType continueType;

private:
    void EnterState(std::int32_t state);
    void LeaveState(std::int32_t state, std::int32_t next);
    void StepState();
    void ContinueAdventure();
    void Finish();

    DiaryFrameResult* m_result = nullptr;
    std::int32_t m_chosenSlot = -1;
    std::int32_t m_spare[2] = {-1, -1};
    std::int32_t m_chosenType = -1;
    std::uint8_t m_finished = 0;
    std::uint8_t m_slotDecided = 0;
    std::uint8_t m_typeDecided = 0;
    std::int32_t m_state = -1;
    std::int32_t m_requestedState = -1;
};

class CDiaryDeletePanel {
public:
    void Begin(DiaryFrameResult* result);
    void Update();
    void Leave();
    void End();
    void OnYesNo(std::int32_t answer);
    // The frame entering its delete mode: no slot yet, the list asked for.
    void Enter();
    bool IsDone() const { return m_done != 0; }
    std::int32_t GetState() const { return m_state; }

    static void OnSlotDecided(void* context);

    CUIDiarySlotWnd slotWindow;

private:
    void EnterState(std::int32_t state);
    void StepState();

    DiaryFrameResult* m_result = nullptr;
    std::int32_t m_chosenSlot = -1;
    std::int32_t m_state = -1;
    std::int32_t m_requestedState = -1;
    std::uint32_t m_steps = 0;
    std::int32_t m_slotToDelete = -1;
    std::uint8_t m_extraSlot = 0;
    std::uint8_t m_done = 0;
    std::uint8_t m_slotDecided = 0;
};

// The slot a diary slot window's notification hands over: -1 for a cancel, 10 on the
// extra-slot plate, else the decided row's slot (or -1).
std::int32_t DecidedDiarySlot(const CUIDiarySlotWnd& window);
