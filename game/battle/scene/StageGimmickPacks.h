#pragma once
// The stage's gimmicks as the battle's gimmick packs reach them: a pack names a gimmick
// by its script index in the stage's gimmick data, whose id list gives the gimmick id and
// the request a trigger makes.
#include "game/battle/scene/GimmickPack.h"

class CStageGimmickPacks : public IGimmickPackStage {
public:
    void Activate(std::uint32_t gimmick) override;
    bool IsTriggered(std::uint32_t gimmick) const override;
    Vector4 GetPosition(std::uint32_t gimmick) const override;
    void SetVector(std::uint32_t gimmick, const Vector4& vector) override;
};

// The one the battle scene installs with its packs.
CStageGimmickPacks& GetStageGimmickPacks();
