#pragma once
// The actor tests' stage: the ground of a ready stage manager (a plane or a height grid),
// with upright box walls that bar horizontal moves and box ceilings over the ground, set
// by each test where its actors should meet them.
#include "game/action/core/ActionStage.h"
#include "game/stage/StageManager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

class CActorTestStage final : public IActionStage {
public:
    static constexpr std::uint32_t kMaxBoxes = 8;

    explicit CActorTestStage(const CStageManager& ground) : m_ground(ground) {}

    // An upright box over [minX, maxX] x [minZ, maxZ]; false when the room is full.
    bool AddWall(float minX, float minZ, float maxX, float maxZ) {
        if (m_wallCount >= kMaxBoxes) return false;
        m_walls[m_wallCount++] = {minX, minZ, maxX, maxZ, 0.0f};
        return true;
    }
    // A model's underside at `height` over the box; false when the room is full.
    bool AddCeiling(float minX, float minZ, float maxX, float maxZ, float height) {
        if (m_ceilingCount >= kMaxBoxes) return false;
        m_ceilings[m_ceilingCount++] = {minX, minZ, maxX, maxZ, height};
        return true;
    }

    float GetGroundHeight(const Vector4& p, Vector4* normal, std::int32_t* surfaceKind) const override {
        return m_ground.GetGroundHeight(p, normal, surfaceKind);
    }
    bool IsAreaKind14(const Vector4& p) const override { return m_ground.IsAreaKind14(p); }
    float GetTerrainHeight(const Vector4& p) const override { return m_ground.GetTerrainHeight(p); }
    float GetAreaCellValue(const Vector4& p) const override { return m_ground.GetAreaCellValue(p); }

    // The move ended at the position; inside a wall it slides back onto the face it came
    // through (a start inside the wall stays).
    bool ResolveStageObjectsAt(Vector4* first, Vector4* second, const Vector4& position,
                               const Vector4& displacement) const override {
        const Vector4 start{position.x - displacement.x, position.y - displacement.y, position.z - displacement.z, 1.0f};
        Vector4 end = position;
        for (std::uint32_t i = 0; i < m_wallCount; ++i) {
            const SBox& w = m_walls[i];
            if (end.x <= w.minX || end.x >= w.maxX || end.z <= w.minZ || end.z >= w.maxZ) continue;
            if (start.x <= w.minX) end.x = w.minX;
            else if (start.x >= w.maxX) end.x = w.maxX;
            else if (start.z <= w.minZ) end.z = w.minZ;
            else if (start.z >= w.maxZ) end.z = w.maxZ;
        }
        *first = {end.x - start.x, displacement.y, end.z - start.z, displacement.w};
        *second = *first;
        return true;
    }
    bool ResolveStageObjects(Vector4* first, Vector4* second, const Vector4& position, const Vector4& displacement,
                             std::int32_t /*area*/) const override {
        return ResolveStageObjectsAt(first, second, position, displacement);
    }
    // The sphere's sweep stops where it first meets a wall grown by its radius.
    bool StageCollisionSweep(const Vector4& from, const Vector4& to, float radius, Vector4* hit,
                             Vector4* normal) const override {
        const float d[2] = {to.x - from.x, to.z - from.z};
        const float o[2] = {from.x, from.z};
        float best = 2.0f;
        Vector4 bestNormal{0.0f, 1.0f, 0.0f, 0.0f};
        for (std::uint32_t i = 0; i < m_wallCount; ++i) {
            const SBox& w = m_walls[i];
            const float lo[2] = {w.minX - radius, w.minZ - radius}, hi[2] = {w.maxX + radius, w.maxZ + radius};
            float enter = -1.0f, leave = 1.0f;
            std::int32_t axis = -1;
            bool missed = false;
            for (std::int32_t k = 0; k < 2 && !missed; ++k) {
                if (d[k] == 0.0f) {
                    missed = o[k] <= lo[k] || o[k] >= hi[k];
                    continue;
                }
                float t0 = (lo[k] - o[k]) / d[k], t1 = (hi[k] - o[k]) / d[k];
                if (t0 > t1) std::swap(t0, t1);
                if (t0 > enter) {
                    enter = t0;
                    axis = k;
                }
                leave = std::min(leave, t1);
                missed = enter > leave;
            }
            if (missed || axis < 0 || enter < 0.0f || enter >= best) continue;
            best = enter;
            const float sign = d[axis] > 0.0f ? -1.0f : 1.0f;
            bestNormal = axis == 0 ? Vector4{sign, 0.0f, 0.0f, 0.0f} : Vector4{0.0f, 0.0f, sign, 0.0f};
        }
        if (best > 1.0f) return false;
        *hit = {from.x + d[0] * best, from.y + (to.y - from.y) * best, from.z + d[1] * best, 1.0f};
        *normal = bestNormal;
        return true;
    }
    // The lowest ceiling over the point; 30000 without one.
    float GetGroundHeightWithModels(const Vector4& p) const override {
        float lowest = 30000.0f;
        for (std::uint32_t i = 0; i < m_ceilingCount; ++i) {
            const SBox& c = m_ceilings[i];
            if (p.x >= c.minX && p.x <= c.maxX && p.z >= c.minZ && p.z <= c.maxZ) lowest = std::min(lowest, c.height);
        }
        return lowest;
    }

private:
    struct SBox {
        float minX, minZ, maxX, maxZ, height;
    };
    const CStageManager& m_ground;
    SBox m_walls[kMaxBoxes] = {};
    SBox m_ceilings[kMaxBoxes] = {};
    std::uint32_t m_wallCount = 0, m_ceilingCount = 0;
};
