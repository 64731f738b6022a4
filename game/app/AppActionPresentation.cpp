/*
 * Routes the action layer's requests to the scene director and the battle menu through one
 * stateless object. The director is looked up again on each call, so a request without one does
 * nothing or answers false.
 */
#include "game/app/AppActionPresentation.h"

#include "game/action/core/ActionPresentation.h"
#include "game/render/ViewSceneDirector.h"
#include "game/ui/flow/BattleMenu.h"

namespace {

class CAppActionPresentation final : public IActionPresentation {
public:
    bool HasSceneDirector() const override { return CViewSceneDirector::Exists(); }
    void AddCameraMotion(std::uint32_t id, std::uint32_t view) override {
        if (CViewSceneDirector* director = CViewSceneDirector::GetInstance()) director->AddCameraMotion(id, view);
    }
    bool LoadDirectorActorData(std::int32_t directorId) override {
        CViewSceneDirector* director = CViewSceneDirector::GetInstance();
        return director != nullptr && director->LoadActorData(directorId);
    }
    void UnloadDirectorActorData(std::int32_t directorId) override {
        if (CViewSceneDirector* director = CViewSceneDirector::GetInstance()) director->UnloadActorData(directorId);
    }
    // The leading :: picks the global function; without it the method would call itself.
    bool IsBattleMenuOpen() const override { return ::IsBattleMenuOpen(); }
};

CAppActionPresentation g_appActionPresentation;

} // namespace

// The object is handed over last, once both singletons exist.
void InstallAppActionPresentation() {
    CViewSceneDirector::Create();
    CBattleMenu::Create();
    SetActionPresentation(&g_appActionPresentation);
}

// Unhooked first, then destroyed in reverse order of creation, so the action layer loses this
// route before its targets go.
void RemoveAppActionPresentation() {
    SetActionPresentation(nullptr);
    CBattleMenu::Destroy();
    CViewSceneDirector::Destroy();
}
