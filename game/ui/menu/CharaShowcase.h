#pragma once
// The model showcase as the character menus drive it: the one exhibition, which the
// application installs over the real manager, and the actor layer's resource loader
// beside it. The menus touch either only while it is free, so a second exhibition
// never starts over a running one. Without an installed showcase every question
// answers "idle" and every call does nothing.
#include <cstdint>

class ICharaShowcase {
public:
    virtual ~ICharaShowcase() = default;
    // -1 none, else 0 (view 0), 1 (views 0 and 1) or 2 (view 1).
    virtual std::int32_t GetMode() const = 0;
    // -1 after a reset, 1 showing, 2 ending, 3 ended.
    virtual std::int32_t GetState() const = 0;
    // An actor spawn is pending or the loader is still reading.
    virtual bool IsBusy() const = 0;
    // Sub-kind 0 a family member (id 0..99), 3 a weapon model (id 0..199).
    virtual void Begin(std::int32_t mode, std::int32_t subKind, std::int32_t id, std::int32_t motion,
                       std::int32_t extra) = 0;
    virtual void End() = 0;
    virtual void Reset() = 0;
    virtual void DrawView(float x, float y, float halfWidth, float halfHeight, std::uint32_t view) = 0;
    // Set by the character menus between their set-up and clear; read by the action layer.
    virtual void SetMenuInUse(bool inUse) = 0;
    // While set the whole action world keeps updating during the showcase.
    virtual void SetFullUpdate(bool full) = 0;
    // The actor layer's resource loader has nothing pending; a step moves its loads on.
    virtual bool IsLoaderIdle() const = 0;
    virtual void StepLoader() = 0;

    // The equipment menu's hand-over of a changed weapon or costume; without them
    // nothing is loaded or released.
    virtual bool IsFullUpdate() const { return false; }
    // A weapon's model asked of the loader (mode 0, kept) and let go again; every
    // request and release is followed by a restart of the loader's queue.
    virtual void RequestWeapon(std::int32_t weaponId, std::int32_t mode, bool keep) {
        (void)weaponId, (void)mode, (void)keep;
    }
    virtual void ReleaseWeapon(std::int32_t weaponId, std::int32_t mode) { (void)weaponId, (void)mode; }
    virtual void CancelLoaderRequests() {}
    // Lets the action layer finish what the loaded resources still need.
    virtual void FinishLoaderWork() {}
    // The showcase actor's model is made again from its (changed) unit type.
    virtual void RefreshSubjectModel() {}
};

// Null takes the showcase out.
void SetCharaShowcase(ICharaShowcase* showcase);
ICharaShowcase* GetCharaShowcase();

// A mode 0..2 runs.
bool IsCharaShowcaseActive();
// No mode runs, or the running one has ended (state 3).
bool IsCharaShowcaseFree();
bool IsCharaShowcaseBusy();
void EndCharaShowcaseIfActive();
