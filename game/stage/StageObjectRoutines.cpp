// The routines a stage object and its group share with the gimmicks: the effects placed
// on an object, the group's attachment point and the swap of a group's models for those
// of another object type.
#include "game/stage/StageEffects.h"
#include "game/stage/StageFileBytes.h"
#include "game/stage/StageObjectManager.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"

namespace {

// Model record: the attachment entries (48 bytes each: Euler angles, position, kind, id).
constexpr std::uint32_t kAttachmentsAt = 80, kAttachmentSize = 48, kAttachmentPosition = 16, kAttachmentId = 34,
                        kSwapModelIndices = 464;
// Object type record.
constexpr std::uint32_t kTypeAttachAngles = 0, kTypeAttachPoint = 16, kTypeAttachKind = 32, kTypeAlternate = 48, kSwapFirstModel = 50,
                        kSwapModelCount = 52, kTypeModelSet = 56;
// AttachToGroup accepts a type record only when its kind field holds exactly this value.
constexpr std::uint16_t kAttachPointValid = 3;
// Exclusive upper bound: StartEffect plays ids 0 to 511 and refuses the rest.
constexpr std::int32_t kEffectIds = 512;

// The record holds three floats, and the caller picks w: 1 for a point, so that a matrix moves it,
// 0 for angles.
Vector4 ReadRecordVector(const std::uint8_t* p, float w) {
    return Vector4{StageObjectF32(p), StageObjectF32(p + 4), StageObjectF32(p + 8), w};
}

// The Euler angles of rotation `outer` after the rotation of the angles `inner`.
Vector4 ComposeEuler(const Quaternion& outer, const Vector4& inner) {
    // Euler angles cannot simply be added, so both rotations are combined as quaternions and the
    // angles are read back from the resulting matrix.
    const float angles[3] = {inner.x, inner.y, inner.z};
    Quaternion local, world;
    QuaternionFromEuler(&local, angles);
    QuaternionMultiply(&world, &outer, &local);
    Matrix44 m;
    Matrix44FromQuaternion(&m, &world);
    float out[3];
    MatrixToEuler(out, &m);
    return Vector4{out[0], out[1], out[2], 0.0f};
}

} // namespace

// Bounds every effect point index used below. A missing table or model record gives 0, so callers
// that compare against it need no null checks of their own.
std::uint32_t SStageObject::EffectPointCount() const {
    if (partTable == nullptr || definition == nullptr) return 0;
    const std::uint32_t first = partTable[0], count = partTable[1];
    // The points live in the model's eight attachment entries, one handle each.
    if (first >= CStageObjectData::kAttachments) return 0;
    // The check above keeps first below the limit, so this subtraction cannot wrap. With eight
    // entries, first 6 and count 5 leave room for 2, and 2 is returned.
    const std::uint32_t room = CStageObjectData::kAttachments - first;
    return count < room ? count : room;
}

// Each output may be null, and a false return leaves all of them untouched. With local set, the
// values come back in the object's own space, otherwise in world space.
bool SStageObject::GetEffectPoint(std::uint32_t point, std::int32_t* idOut, Vector4* positionOut, Vector4* eulerOut,
                                  bool local) const {
    if (point >= EffectPointCount()) return false;
    // The point counts from the object's first entry: with partTable[0] at 2, point 1 is entry 3,
    // at byte 80 + 48 * 3 = 224 of the record.
    const std::uint8_t* record = definition + kAttachmentsAt + kAttachmentSize * (partTable[0] + point);
    if (idOut != nullptr) *idOut = StageObjectI16(record + kAttachmentId);
    const Vector4 position = ReadRecordVector(record + kAttachmentPosition, 1.0f);
    const Vector4 euler = ReadRecordVector(record, 0.0f);
    if (local) {
        if (positionOut != nullptr) *positionOut = position;
        if (eulerOut != nullptr) *eulerOut = euler;
    } else {
        LocalToWorld(positionOut, eulerOut, position, euler);
    }
    return true;
}

void SStageObject::LocalToWorld(Vector4* positionOut, Vector4* eulerOut, const Vector4& localPosition,
                                const Vector4& localEuler) const {
    if (positionOut != nullptr) {
        Vector3TransformPoint(positionOut, &worldMatrix, &localPosition);
        positionOut->w = 1.0f;
    }
    // The angles are turned by the object's rotation rather than by worldMatrix, so a scale in the
    // matrix cannot distort them.
    if (eulerOut != nullptr) *eulerOut = ComposeEuler(rotation, localEuler);
}

// Returns true only if a new effect was started and its handle stored. The overrides are used as
// given, without conversion, so they must be in the space that attached selects: the object's own
// when true, the world when false.
bool SStageObject::StartEffect(std::uint32_t point, bool attached, const Vector4* positionOverride,
                               const Vector4* rotationOverride) {
    // A point holds a single handle. Starting over a playing effect would overwrite it, and
    // StopEffects could no longer reach the first effect.
    if (point >= EffectPointCount() || IsEffectPlaying(point)) return false;
    std::int32_t id = -1;
    Vector4 position{}, euler{};
    (void)GetEffectPoint(point, &id, &position, &euler, attached);
    if (positionOverride != nullptr) position = *positionOverride;
    if (rotationOverride != nullptr) euler = *rotationOverride;
    if (id < 0 || id >= kEffectIds) return false;
    IStageEffects* effects = GetStageEffects();
    if (effects == nullptr) return false;
    // An attached effect gets local values plus the object's index; a free one gets world values
    // and -1 for no object.
    const std::int32_t handle = effects->PlayObjectEffect(id, position, euler, attached ? index : -1);
    // A handle the byte cannot hold is one the stage could never stop: none.
    if (handle < 0 || handle >= kNoEffect) return false;
    effectHandles[point] = static_cast<std::uint8_t>(handle);
    return true;
}

// Points already playing are skipped, so repeated calls are harmless. The result is true if at
// least one effect started in this call.
bool SStageObject::StartEffects(bool attached) {
    bool started = false;
    for (std::uint32_t i = 0; i < EffectPointCount(); ++i)
        if (!IsEffectPlaying(i)) started |= StartEffect(i, attached);
    return started;
}

// Every slot is emptied even when there is no effects interface, so the points count as free
// afterwards and a second call does nothing.
void SStageObject::StopEffects() {
    IStageEffects* effects = GetStageEffects();
    for (std::uint8_t& handle : effectHandles) {
        if (handle == kNoEffect) continue;
        if (effects != nullptr) effects->StopObjectEffect(handle);
        handle = kNoEffect;
    }
}

std::int32_t SStageObject::GetOwnGroundKind() const {
    constexpr std::uint32_t kMaterialKindByte = 494;
    constexpr std::uint8_t kCellGroundKinds = 16;
    // Values 0 to 15 are returned as they are; 16 and above, or no model record, give -1.
    if (definition == nullptr || definition[kMaterialKindByte] >= kCellGroundKinds) return -1;
    return definition[kMaterialKindByte];
}

bool SStageObject::HasAttachRecord() const { return partTable != nullptr && partTable[5] != 0; }

// All outputs are optional and are written only on success. The first anchor may be entry 6 at
// most, since entry 7 must then hold the second.
bool SStageObject::GetAttachSegment(Vector4* lowerOut, Vector4* upperOut, Vector4* upOut) const {
    // The segment runs from the run's first anchor to the one after it: both must lie
    // among the model's attachment entries.
    if (!HasAttachRecord() || definition == nullptr || partTable[4] + 1u >= CStageObjectData::kAttachments) return false;
    const std::uint8_t* record = definition + kAttachmentsAt + kAttachmentSize * partTable[4];
    const Vector4 lower = ReadRecordVector(record + kAttachmentPosition, 1.0f);
    const Vector4 upper = ReadRecordVector(record + kAttachmentSize + kAttachmentPosition, 1.0f);
    if (lowerOut != nullptr) Vector3TransformPoint(lowerOut, &worldMatrix, &lower);
    if (upperOut != nullptr) Vector3TransformPoint(upperOut, &worldMatrix, &upper);
    if (upOut != nullptr) {
        const Vector4 euler = ReadRecordVector(record, 0.0f);
        const float angles[3] = {euler.x, euler.y, euler.z};
        Quaternion q;
        QuaternionFromEuler(&q, angles);
        Matrix44 m;
        Matrix44FromQuaternion(&m, &q);
        // Row 1 of the matrix is the anchor's rotated y axis. Its w of 0 keeps the world matrix's
        // translation out of the direction; the result is not normalised, so any scale in that
        // matrix remains in its length.
        const Vector4 axis{m.m[1][0], m.m[1][1], m.m[1][2], 0.0f};
        Vector4Transform(upOut, &worldMatrix, &axis);
        upOut->w = 0.0f;
    }
    return true;
}

void StopGroupEffects(SStageObjectGroup& group) {
    for (std::uint32_t i = 0; i < group.objectCount && group.firstObject != nullptr; ++i) group.firstObject[i].StopEffects();
}

// Gives the group's attachment point and angles in world space. False means the type has no valid
// point, and neither output is written.
bool AttachToGroup(const SStageObjectGroup& group, Vector4* pointOut, Vector4* eulerOut) {
    if (group.definition == nullptr || StageObjectU16(group.definition + kTypeAttachKind) != kAttachPointValid) return false;
    if (pointOut != nullptr) {
        const Vector4 local = ReadRecordVector(group.definition + kTypeAttachPoint, 1.0f);
        Vector3TransformPoint(pointOut, &group.world, &local);
        pointOut->w = 1.0f;
    }
    if (eulerOut != nullptr) *eulerOut = ComposeEuler(group.rotation, ReadRecordVector(group.definition + kTypeAttachAngles, 0.0f));
    return true;
}

// Gives each object the model indices of another type; a null definition selects the alternate
// named by the group's own type. All checks come before the first write, so a false return leaves
// every object unchanged. group.definition is not replaced, so a later null call resolves to the
// same alternate.
bool CStageObjectManager::ApplyDefinitionModels(SStageObjectGroup& group, const std::uint8_t* definition, bool force) {
    if (group.definition == nullptr || group.firstObject == nullptr) return false;
    if (definition == nullptr) {
        // A negative or out-of-range alternate leaves definition null, which the next check
        // rejects.
        const std::int16_t alternate = StageObjectI16(group.definition + kTypeAlternate);
        definition = alternate >= 0 && static_cast<std::uint32_t>(alternate) < m_data.GetObjectTypeCount()
                         ? m_data.GetObjectType(static_cast<std::uint32_t>(alternate))
                         : nullptr;
    }
    // Objects and models are paired one to one, so the counts must match, and both types must name
    // the same model set.
    if (!force || definition == nullptr || StageObjectU16(definition + kSwapModelCount) != group.objectCount ||
        definition[kTypeModelSet] != group.definition[kTypeModelSet])
        return false;
    const std::int32_t first = StageObjectI16(definition + kSwapFirstModel);
    // The load checked only the placed types' model ranges: the other type's is checked here.
    if (first < 0 || static_cast<std::uint64_t>(first) + group.objectCount > m_data.GetModelCount()) return false;
    for (std::uint32_t i = 0; i < group.objectCount; ++i) {
        // Object i takes model first + i: with first 40 and three objects, models 40, 41 and 42
        // are read, which needs a model count of at least 43.
        const std::uint8_t* model = m_data.GetModel(static_cast<std::uint32_t>(first) + i);
        SStageObject& object = group.firstObject[i];
        bool none = true;
        for (int k = 0; k < 4; ++k) {
            object.modelIndices[k] = StageObjectI16(model + kSwapModelIndices + 2 * k);
            // A negative index means no model in that slot. Only four negatives set the flag: -1,
            // 12, -1, -1 clears it, so an object hidden by an earlier swap can return.
            none &= object.modelIndices[k] < 0;
        }
        if (none) object.flags |= SStageObject::kNoModel;
        else object.flags &= ~SStageObject::kNoModel;
    }
    return true;
}
