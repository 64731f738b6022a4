// The break pool's pieces into a view's frame: drawn where their bodies lie and cast as
// the model they broke from casts.
#include "engine/math/MathMatrix.h"
#include "engine/model/ModelData.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"

#include <cmath>

namespace {

// Byte offset of the signed shadow class in the model record; only values above 0 cast.
constexpr std::uint32_t kShadowClass = 484;

// The piece's draw matrix: its body's rotation, and its body's centre less the piece's own
// centre (its model's box centre) turned by that rotation.
Matrix44 PieceMatrix(std::uint32_t body, const Vector4& offset) {
    Matrix44 m;
    Matrix44Identity(&m);
    GetObjectMatrix(body, &m);
    // Undoes the shift MakeBodies applied when it placed the body at the box centre. Unrotated, a
    // body at x = 100 with offset 10 puts the model's origin at 90.
    for (int j = 0; j < 3; ++j)
        m.m[3][j] -= offset.x * m.m[0][j] + offset.y * m.m[1][j] + offset.z * m.m[2][j];
    m.m[3][3] = 1.0f;
    return m;
}

// The world box of a model box carried by the matrix.
void WorldBox(const Matrix44& m, const Vector4& lo, const Vector4& hi, Vector4& boxMin, Vector4& boxMax) {
    float mn[3] = {m.m[3][0], m.m[3][1], m.m[3][2]}, mx[3] = {mn[0], mn[1], mn[2]};
    const float a[3] = {lo.x, lo.y, lo.z}, b[3] = {hi.x, hi.y, hi.z};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Adding the smaller and the larger product per axis gives the box without turning
            // eight corners. For a range of 2 to 5 and a matrix entry of -1, the products -2 and
            // -5 add -5 to the minimum and -2 to the maximum.
            const float e = a[i] * m.m[i][j], f = b[i] * m.m[i][j];
            mn[j] += std::fmin(e, f);
            mx[j] += std::fmax(e, f);
        }
    boxMin = Vector4{mn[0], mn[1], mn[2], 1.0f};
    boxMax = Vector4{mx[0], mx[1], mx[2], 1.0f};
}

} // namespace

void CStageObjectManager::RecordDebris(const Vector4& eye, const Matrix44& viewProjection,
                                       SViewDraw* out, std::uint32_t& n, std::uint32_t capacity,
                                       SViewCasters* casters) {
    const CStageResourceManager* resources = GetStageResourceManager();
    if (resources == nullptr) return;
    const float reach = m_distance[13];
    Matrix44 identity;
    Matrix44Identity(&identity);
    for (std::uint32_t r = 0; r < CStageDebrisPool::kRecords; ++r) {
        const StageDebrisRecord& record = m_debris.GetRecord(r);
        if (!record.IsInUse() || record.bodyCount == 0 || record.modelRecord == nullptr) continue;
        const Vector4 lo{record.centre.x - record.radius, record.centre.y - record.radius,
                         record.centre.z - record.radius, 1.0f};
        const Vector4 hi{record.centre.x + record.radius, record.centre.y + record.radius,
                         record.centre.z + record.radius, 1.0f};
        // One test for the whole scattering, on a box around the centre and radius given at the
        // spawn. It does not follow the bodies, so the pieces are drawn or dropped together.
        const bool seen = !IsBoxOutsideClip(viewProjection, identity, lo, hi);
        const std::int8_t shadowClass = static_cast<std::int8_t>(record.modelRecord[kShadowClass]);
        for (std::uint32_t i = 0; i < record.bodyCount && i < StageDebrisRecord::kPieces; ++i) {
            const std::int32_t model = record.GetPieceModelIndex(i);
            const StageModelEntry* entry = resources->GetGroupModel(0, model);
            // A body the world has let go of places nothing.
            if (record.bodies[i] == kBattleCollisionNone || GetBattleCollisionObject(record.bodies[i]) == nullptr ||
                entry == nullptr || entry->model == nullptr)
                continue;
            const Matrix44 world = PieceMatrix(record.bodies[i], record.offsets[i]);
            // Measured from the eye to the piece's model origin, not to its body's centre.
            const float dx = world.m[3][0] - eye.x, dy = world.m[3][1] - eye.y, dz = world.m[3][2] - eye.z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            const SViewDraw draw{world, static_cast<std::int16_t>(model), 0,
                                 static_cast<std::uint8_t>(std::sqrt(d2) >= m_distance[10]), std::sqrt(d2),
                                 kDebrisPiece};
            // Casters are recorded before the visibility test, since a piece out of view can still
            // throw a shadow into it. They have their own capacity and do not count towards
            // m_drawCount.
            if (casters != nullptr && casters->count < SViewCasters::kCapacity && shadowClass > 0 &&
                d2 < reach * reach) {
                WorldBox(world, entry->model->m_boxMin, entry->model->m_boxMax, casters->boxMin[casters->count],
                         casters->boxMax[casters->count]);
                casters->shadowClass[casters->count] = shadowClass;
                // The count moves on last, so the box, the shadow class and the draw of one caster
                // share an index.
                casters->draws[casters->count++] = draw;
            }
            // Skips the piece rather than returning when the draw list is full, so later pieces
            // can still be recorded as casters. The view's capacity and the manager's m_drawCount
            // limit both apply.
            if (!seen || n >= capacity || m_drawCount >= kMaxDraws) continue;
            out[n++] = draw;
            ++m_drawCount;
        }
    }
}
