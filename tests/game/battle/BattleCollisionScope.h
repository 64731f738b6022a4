#pragma once
// The battle's collision set-up for a test: a collision context over a heap of its own,
// the battle physics (its engine world and scene) and the battle collision world over
// that world, taken down again in the reverse order.
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"

#include <cstdint>
#include <vector>

class BattleCollisionScope {
public:
    BattleCollisionScope() : m_memory(32u << 20) {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        m_context = fzgl::CCollisionContext::Create(&m_heap, 1, nullptr, 512, true);
        if (m_context != nullptr) CreateBattlePhysics();
        CreateBattleCollisionWorld();
    }
    ~BattleCollisionScope() {
        DestroyBattleCollisionWorld();
        DestroyBattlePhysics();
        if (m_context != nullptr) fzgl::ReleaseRefLocked(m_context);
    }
    BattleCollisionScope(const BattleCollisionScope&) = delete;
    BattleCollisionScope& operator=(const BattleCollisionScope&) = delete;

    bool IsReady() const { return GetBattleCollisionEngineWorld() != nullptr && GetBattlePhysicsScene() != nullptr; }

private:
    std::vector<std::uint8_t> m_memory;
    fzgl::CSafeMemoryAllocator m_heap;
    fzgl::CCollisionContext* m_context = nullptr;
};
