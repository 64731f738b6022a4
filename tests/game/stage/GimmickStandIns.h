#pragma once
// A stand-in gimmick kind for the tests of the manager and of the rules that reach it:
// it takes any request at its next update (as a plain kind would), a tower reaches the
// level asked for at once, and its state record is one word. Installed in the creator
// table for the types a test needs; the table is emptied again at the end.
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickManager.h"

#include <cstring>
#include <initializer_list>

class CStandInGimmick : public CGimmickBasic {
public:
    std::int32_t requestedState = -1;
    std::uint32_t updates = 0;
    std::uint32_t starts = 0;
    std::int32_t clears = 0;
    float lastStep = 0.0f;

    void Start() override { ++starts; }
    bool RequestState(std::int32_t request) override {
        requestedState = request;
        return true;
    }
    bool IsInState(std::int32_t request) const override { return state == request; }
    bool SetState(std::int32_t s) override {
        state = s;
        requestedState = -1;
        return true;
    }
    void Update(float step) override {
        ++updates;
        lastStep = step;
        if (requestedState >= 0) (void)SetState(requestedState);
        if (IsTower() && towerRequest >= 0) towerLevel = towerRequest;
    }
    bool SaveState(std::uint8_t* record) override {
        std::memcpy(record, &state, 4);
        return true;
    }
    bool LoadState(const std::uint8_t* record) override {
        std::memcpy(&state, record, 4);
        return true;
    }
};

// Registers the stand-in for the types (every type with a class when empty) and empties
// the creator table when it goes.
struct SStandInGimmicks {
    explicit SStandInGimmicks(std::initializer_list<std::uint32_t> types = {}) {
        if (types.size() == 0)
            for (std::uint32_t t = 0; t < kGimmickTypes; ++t) (void)RegisterGimmickClass<CStandInGimmick>(t);
        for (std::uint32_t t : types) (void)RegisterGimmickClass<CStandInGimmick>(t);
    }
    ~SStandInGimmicks() { ClearGimmickCreators(); }
    SStandInGimmicks(const SStandInGimmicks&) = delete;
    SStandInGimmicks& operator=(const SStandInGimmicks&) = delete;
};

// A manager made and initialised for a test, destroyed after it.
inline CGimmickManager& MakeGimmickManager() {
    if (CGimmickManager::Instance() == nullptr) (void)CGimmickManager::Create();
    (void)CGimmickManager::Instance()->Initialize();
    return *CGimmickManager::Instance();
}

inline CStandInGimmick& StandIn(CGimmickBasic* g) { return *static_cast<CStandInGimmick*>(g); }
