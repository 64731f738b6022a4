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

// The unit the leader talks to, at a keeper's counter or in a conversation: the cameras
// frame the two of them.
std::uint32_t CampTalkUnit() {
    if (g_campMainInstance == nullptr) return CUICampMain::kNoUnit;
    const std::uint32_t shop = g_campMainInstance->GetShopUnit();
    return shop < CUICampMain::kNoUnit ? shop : g_campMainInstance->GetConversationUnit();
}

const SCampScreenCalls kCampMainScreenCalls = {CreateCampMainScreen, ResetCampMainScreen, UpdateCampMainScreen,
                                               DrawCampMainScreen, DestroyCampMainScreen};
} // namespace

void InstallCampMainScreen() {
    SetCampMainParts(&GetCampScreenParts());
    SetCampScreenCalls(&kCampMainScreenCalls);
    SCameraCampQueries camera = GetCameraCampQueries();
    camera.selectedUnit = &CampTalkUnit;
    SetCameraCampQueries(camera);
}

void RemoveCampMainScreen() {
    DestroyCampMainScreen();
    SCameraCampQueries camera = GetCameraCampQueries();
    if (camera.selectedUnit == &CampTalkUnit) camera.selectedUnit = nullptr;
    SetCameraCampQueries(camera);
    SetCampScreenCalls(nullptr);
    if (&GetCampMainParts() == &GetCampScreenParts()) SetCampMainParts(nullptr);
}
