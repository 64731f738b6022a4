#include "game/ui/camp/CampMainInstall.h"

#include "game/render/CameraBattle.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/query/CampScreens.h"
#include "game/ui/window/MenuValuePool.h"

namespace {
CUICampMain* g_campMainInstance = nullptr;

// The camp's menus (the counters' lists, the world map's battle and monster lists)
// take their list elements and value records from the camp's own pools while it runs.
// The goods list and the alchemist's product and recipe lists hold 999 rows each.
constexpr std::uint32_t kCampListElements = 4096;
constexpr std::uint32_t kCampMenuValues = 4096;
CListElement g_campListElements[kCampListElements];
bool g_campOwnsValuePool = false;

void CreateCampMainScreen() {
    SetListElementPool(kCampListElements, g_campListElements);
    // A pool another screen made stays its own.
    if (GetMenuValuePoolCapacity() == 0) g_campOwnsValuePool = CreateMenuValuePool(kCampMenuValues);
    // A camp already made (a second init without a term) is set up again.
    if (CUICampMain* camp = CreateHeapInstance(g_campMainInstance)) {
        camp->Init();
        GetCampTownHooks().BindMarkers(&GetCampScreenParts().GetMarkers());
    }
}
// The reset emptied the notices: the town's saved markers are shown again.
void ResetCampMainScreen() {
    if (g_campMainInstance == nullptr) return;
    g_campMainInstance->Reset();
    GetCampTownHooks().BindMarkers(&GetCampScreenParts().GetMarkers());
}
void UpdateCampMainScreen() {
    if (g_campMainInstance != nullptr) g_campMainInstance->Update();
}
void DrawCampMainScreen() {
    if (g_campMainInstance != nullptr) g_campMainInstance->Draw();
}
void DestroyCampMainScreen() {
    if (g_campMainInstance == nullptr) return;
    GetCampTownHooks().BindMarkers(nullptr);
    g_campMainInstance->Term();
    DestroyHeapInstance(g_campMainInstance);
    ClearListElementPool();
    if (g_campOwnsValuePool) DestroyMenuValuePool();
    g_campOwnsValuePool = false;
}

// What the cameras frame: the unit the leader talks with in a conversation (the two of
// them side by side), and the keeper of the counter it visits (the keeper over its
// counter, seen from the leader's side).
std::uint32_t CampConversationUnit() {
    return g_campMainInstance != nullptr ? g_campMainInstance->GetConversationUnit() : CUICampMain::kNoUnit;
}
std::uint32_t CampCounterUnit() {
    return g_campMainInstance != nullptr ? g_campMainInstance->GetShopUnit() : CUICampMain::kNoUnit;
}
// The camp's menu is open while a counter is visited: the cameras then hide the leader at
// once, where the counter's view stands.
bool CampCounterVisited() {
    return g_campMainInstance != nullptr && g_campMainInstance->GetMode() == CUICampMain::kShop;
}

const SCampScreenCalls kCampMainScreenCalls = {CreateCampMainScreen, ResetCampMainScreen, UpdateCampMainScreen,
                                               DrawCampMainScreen, DestroyCampMainScreen};
} // namespace

void InstallCampMainScreen() {
    SetCampMainParts(&GetCampScreenParts());
    SetCampScreenCalls(&kCampMainScreenCalls);
    SCameraCampQueries camera = GetCameraCampQueries();
    camera.selectedUnit = &CampConversationUnit;
    camera.menuUnit = &CampCounterUnit;
    camera.isMenuOpen = &CampCounterVisited;
    SetCameraCampQueries(camera);
}

void RemoveCampMainScreen() {
    DestroyCampMainScreen();
    SCameraCampQueries camera = GetCameraCampQueries();
    if (camera.selectedUnit == &CampConversationUnit) camera.selectedUnit = nullptr;
    if (camera.menuUnit == &CampCounterUnit) camera.menuUnit = nullptr;
    if (camera.isMenuOpen == &CampCounterVisited) camera.isMenuOpen = nullptr;
    SetCameraCampQueries(camera);
    SetCampScreenCalls(nullptr);
    if (&GetCampMainParts() == &GetCampScreenParts()) SetCampMainParts(nullptr);
}
