#pragma once
// The pieces of broken stage models: up to 16 scatterings of up to 32 box bodies each in
// the battle's physics world, each for the lifetime its model record's class gives, then
// queued for removal. Pieces are consecutive models of model group 0 from the broken
// model record's first piece. Spawns come with the gimmicks that break their objects.
#include "engine/math/MathTypes.h"

#include <cstdint>

// The physical values of a stage material kind (0..19; the last row past it) that the
// bodies of its pieces and of rolling stones take: density, then the two body values.
inline constexpr std::uint32_t kStageMaterialKinds = 20;
const float* GetStageMaterialParameters(std::uint32_t kind);

struct StageDebrisRecord {
    static constexpr std::uint32_t kPieces = 32;
    static constexpr std::uint32_t kFree = 0x10000;

    Vector4 centre;
    Vector4 offsets[kPieces];
    std::uint32_t bodies[kPieces];
    const std::uint8_t* modelRecord;
    float radius;
    float lifetime;
    std::uint32_t id;
    std::uint32_t bodyCount;

    void Reset();
    bool IsInUse() const { return id < kFree; }
    std::uint32_t GetPieceCount() const;
    std::uint32_t GetMaterialKind() const;
    // The model group 0 index of piece i.
    std::int32_t GetPieceModelIndex(std::uint32_t i) const;
};

class CStageDebrisPool {
public:
    static constexpr std::uint32_t kRecords = 16;
    static constexpr float kMinHalfExtent = 5.0f;
    static constexpr std::uint32_t kBodyGroup = 2;
    static constexpr std::int32_t kBodyKind = 6;

    CStageDebrisPool() { ResetAll(); }
    // Empties every record without touching bodies (the physics world goes with the stage).
    void ResetAll();
    // The id, or kFree when no record is free, the record names no pieces, a piece's model
    // is missing (the bodies made before it are queued for removal) or no body was made.
    std::uint32_t SpawnFromModelRecord(const std::uint8_t* modelRecord, const Vector4& position,
                                       const Quaternion& rotation, const Vector4& velocity, const Vector4& centre,
                                       float radius);
    void Remove(std::uint32_t id);
    void Update(float seconds);
    StageDebrisRecord* FindFree();
    void Clear(StageDebrisRecord& record);
    const StageDebrisRecord& GetRecord(std::uint32_t i) const { return m_records[i % kRecords]; }
    std::uint32_t CountInUse() const;
    static float LifetimeOfClass(std::int32_t lifetimeClass);

private:
    bool MakeBodies(StageDebrisRecord& record, const Vector4& position, const Quaternion& rotation,
                    const Vector4& velocity);

    StageDebrisRecord m_records[kRecords];
    std::uint32_t m_nextId = 0;
};
