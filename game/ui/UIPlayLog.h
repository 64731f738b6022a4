#pragma once
// The play log: what the menus and screens remember across screen changes while the
// program runs (cursors of the system menus and the quest list, the battles the story
// runs next, how the camp is entered, the special fade-in). Never saved: every value
// starts at its reset value with the program.
#include <cstdint>

class CUIPlayLog {
public:
    static constexpr std::uint32_t kMenuCursors = 10;
    // The adventure diary's cursor outlives battle scenes: the diary is left for story
    // mode and met again after it.
    static constexpr std::uint32_t kDiaryMenuCursor = 9;

    static CUIPlayLog* Create(); // the existing one when there is one
    static void Destroy();
    static CUIPlayLog* Get();

    virtual ~CUIPlayLog() = default;

    // What the in-game display forgets when it sets up a battle scene: the system
    // menus' cursors, not the diary's.
    void ResetForBattleScene();

    std::int32_t questCursor = -1;
    std::int32_t nextBattleId = -1;   // 0..499
    std::int32_t followBattleId = -1; // takes nextBattleId's place once battle 68 is taken
    std::uint32_t campEntryMode = 0;  // read once by the camp screen, then cleared
    std::uint32_t campFlag = 0;
    // 0 the pause menu, 1 the system menu, 2 the settings hub, 3 camera, 4 sound, 5 system,
    // 6 graphics, 7 keys, 8 mouse configuration, 9 the adventure diary.
    std::int32_t menuCursor[kMenuCursors] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The next scene fades in with the special fade (a movie ended in white).
    std::uint8_t useSpecialFade = 0;
    // The player ended the game at the church: the scene's end goes back to the title.
    std::uint8_t backToTitle = 0;

private:
    CUIPlayLog() = default;
    template <class T, class... Args>
    friend T* CreateHeapInstance(T*& slot, Args&&... args);
};

// The story's next battle as the story progress manager knows it: false while no
// manager is installed. The manager sits above the UI and installs its answer.
using StoryBattleSource = bool (*)(std::uint32_t* battle, std::uint8_t* flag);
void SetStoryBattleSource(StoryBattleSource source);

// The battle scenario to offer next, or -1: the story's battle 68 always; otherwise
// the first scenario in table order that is not fixed and stands open (state 1).
std::int32_t FindNextBattle();
// The next main story scenario: 68 while it is the current game's scenario, else the
// first scenario in table order that is no side scenario and stands open (state 1);
// -1 for none.
std::int32_t GetNextStoryScenario();
// The first side scenario in table order that stands open (state 1); -1 for none.
// The end of a side scenario's battle offers it beside the next main scenario.
std::int32_t GetPendingSideScenario();
// The story's battle when the story must run it now (a fixed battle while no other is
// offered), else -1.
std::int32_t GetPendingStoryBattle();
// The camp screen's pending request for a battle unit slot, handed over once; -1
// without a camp screen or for slots of 536 or more.
std::int32_t TakeCampUnitRequest(std::uint32_t unitSlot);
