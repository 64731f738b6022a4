/*
 * Runs a fixed array of debris records whose id alone decides whether a slot is free. A spawn
 * takes the first free slot, gives it an id, and has one box body registered per piece; Update
 * counts each lifetime down, and Clear queues the bodies and frees the slot. The model record
 * passed to a spawn is kept by pointer and read again later, so it has to outlive the scattering.
 */
#include "game/stage/StageDebrisPool.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"
#include "engine/model/ModelData.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageResourceManager.h"

#include <cmath>
#include <cstring>

namespace {

// Byte offsets into the raw model record: first piece as a signed 16-bit number, piece count as an
// unsigned one, then two signed bytes for lifetime class and material kind.
constexpr std::uint32_t kFirstPiece = 474, kPieceCount = 476, kLifetimeClass = 483, kMaterialKind = 494;
Vector4 DebrisPoint(const Matrix44& m, const Vector4& p) {
    Vector4 out;
    Vector3TransformPoint(&out, &m, &p);
    return out;
}

} // namespace

// Density, then the two body values, by material kind; rows 16-19 are zero.
const float* GetStageMaterialParameters(std::uint32_t kind) {
    static constexpr float kMaterialTable[kStageMaterialKinds][3] = {
        {0.001f, 0.9f, 0.0f},  {0.003f, 0.9f, 0.05f}, {0.003f, 0.9f, 0.0f},   {0.003f, 0.8f, 0.0f},
        {0.003f, 0.9f, 0.1f},  {0.0006f, 0.9f, 0.0f}, {0.0006f, 0.9f, 0.0f},  {0.0004f, 0.9f, 0.0f},
        {0.0015f, 0.9f, 0.0f}, {0.0006f, 0.9f, 0.0f}, {0.0009f, 0.9f, 0.1f},  {0.0007f, 0.9f, 0.2f},
        {0.0008f, 0.9f, 0.2f}, {0.003f, 0.9f, 0.05f}, {0.003f, 0.9f, 0.05f},  {0.001f, 0.9f, 0.05f},
        {0.0f, 0.0f, 0.0f},    {0.0f, 0.0f, 0.0f},    {0.0f, 0.0f, 0.0f},     {0.0f, 0.0f, 0.0f}};
    // Kinds past the table clamp to row 19, so 25 yields three zeros. GetMaterialKind differs: it
    // sends such kinds to row 0 before they get here.
    return kMaterialTable[kind < kStageMaterialKinds ? kind : kStageMaterialKinds - 1];
}

void StageDebrisRecord::Reset() {
    // Zeros alone would leave the record in use with id 0, and its body slots naming body 0, so
    // both are overwritten with their "none" values below.
    std::memset(this, 0, sizeof *this);
    centre = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    for (std::uint32_t& b : bodies) b = kBattleCollisionNone;
    id = kFree;
}

std::uint32_t StageDebrisRecord::GetPieceCount() const {
    return modelRecord != nullptr ? StageObjectU16(modelRecord + kPieceCount) : 0u;
}

std::uint32_t StageDebrisRecord::GetMaterialKind() const {
    // A kind from the file outside the table reads row 0.
    const std::int32_t kind = modelRecord != nullptr ? static_cast<std::int8_t>(modelRecord[kMaterialKind]) : 0;
    // The byte is read as signed, so 0xFF becomes -1 and falls back to row 0, as does 20 or more.
    return kind >= 0 && kind < static_cast<std::int32_t>(kStageMaterialKinds) ? static_cast<std::uint32_t>(kind) : 0u;
}

std::int32_t StageDebrisRecord::GetPieceModelIndex(std::uint32_t i) const {
    const std::uint32_t count = GetPieceCount();
    // Besides giving -1 for "no model", this keeps the modulo below from dividing by zero. An
    // index past the count wraps: with 5 pieces, i = 7 names the third one.
    if (modelRecord == nullptr || count == 0) return -1;
    return StageObjectI16(modelRecord + kFirstPiece) + static_cast<std::int32_t>(i % count);
}

float CStageDebrisPool::LifetimeOfClass(std::int32_t lifetimeClass) {
    // Classes 4, 5 and 7 last 0 seconds: their pieces go at the next Update.
    static constexpr float kLifetimes[8] = {1.0f, 2.0f, 3.0f, 2.9333334f, 0.0f, 0.0f, 0.5f, 0.0f};
    // A class from the file outside 0..7 lives as class 0.
    return lifetimeClass >= 0 && lifetimeClass < 8 ? kLifetimes[lifetimeClass] : kLifetimes[0];
}

void CStageDebrisPool::ResetAll() {
    // The constructor comes through here while the ids are still unset, so the records are written
    // without being read; Clear would test the id first.
    for (StageDebrisRecord& r : m_records) r.Reset();
    m_nextId = 0;
}

StageDebrisRecord* CStageDebrisPool::FindFree() {
    for (StageDebrisRecord& r : m_records)
        if (!r.IsInUse()) return &r;
    return nullptr;
}

void CStageDebrisPool::Clear(StageDebrisRecord& record) {
    if (!record.IsInUse()) return;
    CBattleCollisionWorld* world = GetBattleCollisionWorld();
    // Walks all slots rather than bodyCount, since unused ones hold kBattleCollisionNone. Reset
    // has to come last because it wipes the body ids.
    for (std::uint32_t i = 0; i < StageDebrisRecord::kPieces; ++i)
        if (record.bodies[i] != kBattleCollisionNone && world != nullptr) world->QueueObject(record.bodies[i]);
    record.Reset();
}

void CStageDebrisPool::Remove(std::uint32_t id) {
    for (StageDebrisRecord& r : m_records)
        if (r.IsInUse() && r.id == id) Clear(r);
}

void CStageDebrisPool::Update(float seconds) {
    for (StageDebrisRecord& r : m_records) {
        if (!r.IsInUse()) continue;
        r.lifetime -= seconds;
        // Written as a negated comparison so that a NaN lifetime also ends the scattering instead
        // of keeping its slot forever.
        if (!(r.lifetime > 0.0f)) Clear(r);
    }
}

std::uint32_t CStageDebrisPool::CountInUse() const {
    std::uint32_t n = 0;
    for (const StageDebrisRecord& r : m_records) n += r.IsInUse() ? 1u : 0u;
    return n;
}

std::uint32_t CStageDebrisPool::SpawnFromModelRecord(const std::uint8_t* modelRecord, const Vector4& position,
                                                     const Quaternion& rotation, const Vector4& velocity,
                                                     const Vector4& centre, float radius) {
    if (modelRecord == nullptr || StageObjectU16(modelRecord + kPieceCount) == 0) return StageDebrisRecord::kFree;
    StageDebrisRecord* record = FindFree();
    if (record == nullptr) return StageDebrisRecord::kFree;
    record->centre = centre;
    record->modelRecord = modelRecord;
    // The id is set before the bodies are made: it marks the record in use, and Clear ignores a
    // record that is not, so a failed spawn could not queue its bodies otherwise.
    record->id = m_nextId;
    record->radius = radius;
    record->lifetime = LifetimeOfClass(static_cast<std::int8_t>(modelRecord[kLifetimeClass]));
    record->bodyCount = 0;
    // Wraps from 65535 to 0, which keeps every id below kFree (65536). A spawn that fails in
    // MakeBodies still uses up its number.
    m_nextId = (m_nextId + 1) & 0xFFFFu;
    if (!MakeBodies(*record, position, rotation, velocity)) {
        // The bodies made before the failing piece go too, not only the record.
        Clear(*record);
        return StageDebrisRecord::kFree;
    }
    return record->id;
}

bool CStageDebrisPool::MakeBodies(StageDebrisRecord& record, const Vector4& position, const Quaternion& rotation,
                                  const Vector4& velocity) {
    const CStageResourceManager* resources = GetStageResourceManager();
    const float* material = GetStageMaterialParameters(record.GetMaterialKind());
    Matrix44 spawn;
    Matrix44FromQuaternion(&spawn, &rotation);
    spawn.m[3][0] = position.x, spawn.m[3][1] = position.y, spawn.m[3][2] = position.z;
    const std::uint32_t count = record.GetPieceCount();
    // A model record naming 40 pieces gets bodies for the first 32.
    for (std::uint32_t i = 0; i < StageDebrisRecord::kPieces && i < count; ++i) {
        const StageModelEntry* entry = resources != nullptr ? resources->GetGroupModel(0, record.GetPieceModelIndex(i)) : nullptr;
        if (entry == nullptr || entry->model == nullptr) return false;
        const Vector4& lo = entry->model->m_boxMin;
        const Vector4& hi = entry->model->m_boxMax;
        // The body sits at the box centre, not at the model's origin. A box from -10 to 30 on x
        // gives centre 10 and half extent 20; one 4 thick gives 2, raised to 5.
        const Vector4 local{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, lo.w};
        const Vector4 half{std::fmax((hi.x - lo.x) * 0.5f, kMinHalfExtent), std::fmax((hi.y - lo.y) * 0.5f, kMinHalfExtent),
                           std::fmax((hi.z - lo.z) * 0.5f, kMinHalfExtent), 0.0f};
        // The stage's group models keep their root at the identity: the piece's world is
        // the spawn's.
        const std::uint32_t id = RegisterOrientedBoxFromRotation(DebrisPoint(spawn, local), rotation, half, kBodyGroup,
                                                                 kBattleCollisionDynamic);
        // A refused body ends the loop but keeps the earlier ones: if the fourth of six is
        // refused, three remain and the spawn succeeds. A missing model above fails the whole
        // spawn instead.
        if (id == kBattleCollisionNone) break;
        if (CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->SetObjectMask(id, GetStageObjectMask(kBodyKind));
        SetBodyMaterial(id, material[0], material[1], material[2]);
        if (velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f || velocity.w != 0.0f) {
            Vector4 perSecond;
            PerFrameToPerSecond(&perSecond, velocity, 1.0f);
            // The point passed is the spawn position, the same for each piece, not the piece's own
            // centre.
            AddBodyVelocityAtPoint(id, perSecond, position);
        }
        // No piece is skipped without leaving the loop, so bodies 0 to bodyCount - 1 are filled
        // without gaps and slot i matches piece i. Drawing relies on both, and on the offset to
        // get from body centre back to model origin.
        record.bodies[i] = id;
        record.offsets[i] = local;
        ++record.bodyCount;
    }
    return record.bodyCount > 0;
}
