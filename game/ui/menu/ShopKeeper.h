#pragma once
// The keeper behind the counter being visited, as the shop modules reach it: who
// speaks for the counter, the unit the player talked to, and the keeper's shop notice
// over the camp field. The camp shop, a library above the menus, installs it over its
// keeper table and marker layer; the modules reach it through their base.
#include "game/ui/UiNone.h"

#include <cstdint>

class IShopKeeper {
public:
    static constexpr std::uint32_t kNoUnit = Ui::kNoUnitSlot;

    // The keeper character speaking for the current counter (0-99); -1 for none.
    virtual std::int32_t GetSpeaker() const = 0;
    // The unit slot of the keeper talked to; kNoUnit for none.
    virtual std::uint32_t GetUnit() const = 0;
    // The keeper's shop notice taken off the camp's marker layer; a story notice stays.
    virtual void RemoveShopNotice() = 0;
    // The keeper's actor plays a motion (0..1999); nothing without a unit with an actor.
    virtual void PlayMotion(std::int32_t motion) = 0;

protected:
    ~IShopKeeper() = default;
};

// Null: no keeper (the counters speak without a speaker and remove nothing). An
// installed keeper must outlive its use.
void SetShopKeeper(IShopKeeper* keeper);
IShopKeeper* GetShopKeeper();
