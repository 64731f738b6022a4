#pragma once
// The gimmick manager's creator table: for each of the 66 gimmick types, the class it
// makes, the byte size of that class's object and the constructor that builds it in place.
// Every type that names a class has its named slot from the start; a slot is filled when
// its kind registers (tests install stand-ins the same way). A type without a class, or
// whose class has not registered, makes nothing.
#include "game/stage/GimmickBasic.h"

#include <cstdint>
#include <new>

inline constexpr std::uint32_t kGimmickTypes = 66;

using GimmickSizeFunction = std::uint32_t (*)();
using GimmickCreatorFunction = CGimmickBasic* (*)(void* memory);

struct SGimmickCreator {
    GimmickSizeFunction size = nullptr;
    GimmickCreatorFunction create = nullptr;
};

// The class a type makes; null for types without one (and past the table).
const char* GetGimmickClassName(std::uint32_t type);
// The registered entry; an empty one for types without a class or not yet registered.
SGimmickCreator GetGimmickCreator(std::uint32_t type);
// False (nothing changed) for a type without a class.
bool RegisterGimmickCreator(std::uint32_t type, SGimmickCreator creator);
void ClearGimmickCreators();

template <class T>
bool RegisterGimmickClass(std::uint32_t type) {
    return RegisterGimmickCreator(type, SGimmickCreator{[]() -> std::uint32_t { return sizeof(T); },
                                                        [](void* memory) -> CGimmickBasic* { return new (memory) T; }});
}

// The gates, doors and small devices (gusts, water, aiming traps, intercepts, the
// rolling-stone machine, the environment-map switch).
void RegisterGateAndDeviceGimmicks();
