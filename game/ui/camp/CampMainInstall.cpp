#include "game/ui/camp/CampMainInstall.h"

#include "game/ui/HeapInstance.h"
#include "game/ui/camp/CampMain.h"
#include "game/ui/camp/CampScreenParts.h"
#include "game/ui/query/CampScreens.h"

namespace {
CUICampMain* g_campMainInstance = nullptr;

void CreateCampMainScreen() {
    // A camp already made (a second init without a term) is set up again.
    if (CUICampMain* camp = CreateHeapInstance(g_campMainInstance)) camp->Init();
}
void ResetCampMainScreen() {
    if (g_campMainInstance != nullptr) g_campMainInstance->Reset();
}
void UpdateCampMainScreen() {
    if (g_campMainInstance != nullptr) g_campMainInstance->Update();
}
void DrawCampMainScreen() {
    if (g_campMainInstance != nullptr) g_campMainInstance->Draw();
}
void DestroyCampMainScreen() {
    if (g_campMainInstance == nullptr) return;
    g_campMainInstance->Term();
    DestroyHeapInstance(g_campMainInstance);
}

const SCampScreenCalls kCampMainScreenCalls = {CreateCampMainScreen, ResetCampMainScreen, UpdateCampMainScreen,
                                               DrawCampMainScreen, DestroyCampMainScreen};
} // namespace

void InstallCampMainScreen() {
    SetCampMainParts(&GetCampScreenParts());
    SetCampScreenCalls(&kCampMainScreenCalls);
}

void RemoveCampMainScreen() {
    DestroyCampMainScreen();
    SetCampScreenCalls(nullptr);
    if (&GetCampMainParts() == &GetCampScreenParts()) SetCampMainParts(nullptr);
}
