/*
 * Lets code that knows only ICharaShowcase drive the exhibition manager and the resource loaders.
 * The adapter keeps no state of its own: each call looks up the manager or the staged loader it
 * needs, and when that is absent, commands to it do nothing and queries give a neutral answer.
 * InstallCharaExhibition publishes the one instance or withdraws it.
 */
#include "game/app/exhibition/CharaExhibition.h"

#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/model/RscLoader.h"
#include "game/main/ExhibitionManager.h"
#include "game/ui/menu/CharaShowcase.h"

namespace {

class CCharaExhibition final : public ICharaShowcase {
public:
    std::int32_t GetMode() const override {
        // -1 stands both for no manager and for a mode above 2, so a caller cannot tell the two
        // apart.
        const CExhibitionManager* m = CExhibitionManager::GetInstance();
        return m != nullptr && m->GetMode() <= 2 ? static_cast<std::int32_t>(m->GetMode()) : -1;
    }
    std::int32_t GetState() const override {
        const CExhibitionManager* m = CExhibitionManager::GetInstance();
        return m != nullptr ? m->GetState() : -1;
    }
    bool IsBusy() const override {
        const CExhibitionManager* m = CExhibitionManager::GetInstance();
        // Without a manager nothing counts as loading, so a wait on this ends at once.
        return m != nullptr && m->IsLoading();
    }
    void Begin(std::int32_t mode, std::int32_t subKind, std::int32_t id, std::int32_t motion, std::int32_t extra) override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->Begin(mode, subKind, id, motion, extra);
    }
    void End() override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->End();
    }
    void Reset() override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->Reset();
    }
    void DrawView(float x, float y, float halfWidth, float halfHeight, std::uint32_t view) override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->DrawView(x, y, halfWidth, halfHeight, view);
    }
    void SetMenuInUse(bool inUse) override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->SetMenuInUse(inUse ? 1 : 0);
    }
    void SetFullUpdate(bool full) override {
        if (CExhibitionManager* m = CExhibitionManager::GetInstance()) m->SetFullUpdate(full ? 1 : 0);
    }
    // The staged loader too: a weapon's read runs there, and the menus wait for it.
    bool IsLoaderIdle() const override {
        const CVeskRscLoader* loader = GetRscLoader();
        // Both loaders must be idle; a staged loader that does not exist counts as idle, or the
        // wait would never end.
        return IsResourceLoaderIdle() && (loader == nullptr || loader->IsIdle());
    }
    void StepLoader() override { UpdateActionBackground(); }
    bool IsFullUpdate() const override {
        const CExhibitionManager* m = CExhibitionManager::GetInstance();
        return m != nullptr && m->IsFullUpdate() != 0;
    }
    void RequestWeapon(std::int32_t weaponId, std::int32_t mode, bool keep) override {
        // A negative mode is dropped before the cast, which would turn -1 into 4294967295.
        if (CVeskRscLoader* loader = GetRscLoader(); loader != nullptr && mode >= 0)
            loader->RequestWeapon(weaponId, static_cast<std::uint32_t>(mode), keep);
    }
    void ReleaseWeapon(std::int32_t weaponId, std::int32_t mode) override {
        // The same guard as in RequestWeapon, so a mode refused there is refused here too.
        if (CVeskRscLoader* loader = GetRscLoader(); loader != nullptr && mode >= 0)
            loader->ReleaseWeapon(weaponId, static_cast<std::uint32_t>(mode));
    }
    // The loader's cycle starts over on what was just asked: the queued read runs in the
    // next job, whatever the cycle was waiting for (the pause holds it in a battle).
    void CancelLoaderRequests() override {
        // Runs even without a staged loader; only the flush depends on one.
        CancelAllResourceRequests();
        if (CVeskRscLoader* loader = GetRscLoader()) loader->FlushQueuedOperations();
    }
    // The answer is dropped, so a caller asks IsLoaderIdle whether work is left.
    void FinishLoaderWork() override { (void)IsActionResourceWorkDone(); }
    // The subject's actor number is a constant of the manager's class, so this needs no manager
    // instance.
    void RefreshSubjectModel() override { RefreshActorModel(static_cast<std::int32_t>(CExhibitionManager::kSubjectActor)); }
};
CCharaExhibition g_charaExhibition;

} // namespace

// Withdrawing sets the showcase to null, while the static instance itself lives on and can be
// installed again.
void InstallCharaExhibition(bool install) { SetCharaShowcase(install ? &g_charaExhibition : nullptr); }
