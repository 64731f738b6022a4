#pragma once
// The harbour: a ship-group gimmick that stands still and offers four docking links (its
// objects 1..4). Its state word stays 0; what scripts see of it are its links: request
// s (0..15) acts on link s / 4, joining it at once (s % 4 = 0), freeing it at once (1),
// starting to link (2) or to unlink (3).
#include "game/stage/GimmickShip.h"

#include <cstdint>

class CGimmickHarbor : public CGimmickShipBasic {
public:
    void InitFromData(SStageObjectGroup* data) override;
    void Update(float dt) override;
    // Four link states; linking is saved as joined, unlinking as free.
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    // Where the harbour stands, and the copy kept of it.
    Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion savedRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 savedPosition{0.0f, 0.0f, 0.0f, 1.0f};

private:
    // The link states last logged.
    std::uint32_t m_logged[SShipLinks::kLinks] = {};
    void LogLinks();
};
