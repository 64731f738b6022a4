/*
 * Computes shader constants that turn flat geometry toward the viewer or along a shadow
 * projection. A creator reads a record's type, builds the matching accessory in memory it is given
 * and lets it read its options. The accessory then reserves its constants, sets defaults in
 * Initialize and refreshes them in Apply. The matrix forms keep two matrices that the constants
 * refer to directly, while the eye-orient forms send the eye position, axis and scale as separate
 * constants.
 */
#include "engine/shader/BillboardAccessory.h"

#include "engine/math/MathBasis.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"

#include <algorithm>
#include <cmath>

namespace fzgl {

namespace {

// Smallest size of the w component that GetShadowFacingDirection will divide by.
constexpr float kShadowTolerance = 1.1920929e-5f;

// Shared by all accessories and not owned, so the camera must stay valid while it is set. Null
// makes each accessory use the scene's camera.
S_CAMERA* g_alternateCamera = nullptr;

constexpr S_SHADER_CONSTANT_DESC kL2W{"mBbL2W", 1, kShaderFloat4, 3, 0};
constexpr S_SHADER_CONSTANT_DESC kL2P{"mBbL2P", 1, kShaderFloat4, 3, 0};
constexpr S_SHADER_CONSTANT_DESC kRotZ{"BbRotZ", 0, kShaderFloat, 0, 0};
constexpr S_SHADER_CONSTANT_DESC kScl{"BbScl", 1, kShaderFloat4, 0, 0};
constexpr S_SHADER_CONSTANT_DESC kDir{"BbDir", 1, kShaderFloat3, 0, 0};
constexpr S_SHADER_CONSTANT_DESC kStep{"BbStep", 1, kShaderFloat4, 0, 0};
// Fixed names of each layout, then the "Switch" names.
constexpr S_SHADER_CONSTANT_DESC kLayoutNames[5][6] = {
    {kL2W, kL2P, kDir, kStep},
    {kL2W, kL2P, kRotZ, kDir, kStep},
    {{"BbPos", 1, kShaderFloat3, 0, 0}, {"BbAxisY", 1, kShaderFloat3, 0, 0}, {"BbL2WScl", 1, kShaderFloat3, 0, 0}, kDir,
     kStep},
    {kL2W, kL2P, kScl, kDir, kStep},
    {kL2W, kL2P, kScl, kRotZ, kDir, kStep},
};
// Number of names before "BbDir" in each layout, and so also its offset from the first constant.
// It must change whenever a name is added to the table above.
constexpr std::uint32_t kLayoutFixed[5] = {2, 3, 3, 3, 4};

// Layout base count by "Type".
constexpr std::uint32_t kTypeCount[12] = {3, 2, 3, 2, 2, 2, 2, 2, 3, 0, 4, 3};

// Extra constants asked for by "Switch": none for 0, "BbDir" alone for most modes, and "BbDir"
// with "BbStep" for mode 4.
std::uint32_t SwitchTerm(std::int32_t mode) { return mode == 0 ? 0 : mode == 4 ? 2 : 1; }

// The upper limit protects the lookups in the two tables of twelve entries indexed by type.
bool RecordType(const std::uint8_t* record, std::uint32_t* type) {
    return AccessoryKey(record, "Type", type) && *type <= 11;
}

// The draw's inputs.
struct S_BILLBOARD_INPUTS {
    const S_CAMERA* camera;     // projection, view-projection and roll
    Vector4 eye, target;
    const Matrix44* view;
    Vector4 rows[3];           // the object's local-to-world rows
    Vector4 axisX, axisY, axisZ, scale;
    const Matrix44* shadow;
};

// Gathers the inputs afresh for each call. The pointers lead into shader state and cameras, so the
// result is meant to be used within the draw and not kept. The caller must have checked the state
// manager and its data, as Active does.
S_BILLBOARD_INPUTS Inputs(const CShader* shader, bool alternate) {
    S_BILLBOARD_INPUTS in{};
    CShaderStateManager* state = shader->m_stateManager;
    S_SCENE_VIEW_BLOCK* scene = state->GetSceneContext();
    in.camera = scene && scene->m_camera ? scene->m_camera : &state->m_defaultCamera;
    // The alternate camera replaces only the eye, the target and the view. Projection,
    // view-projection and roll still come from the scene's camera.
    const S_CAMERA* eyeCamera = alternate && g_alternateCamera ? g_alternateCamera : in.camera;
    in.eye = eyeCamera->eye;
    in.target = eyeCamera->target;
    in.view = &eyeCamera->rolledView;
    for (int r = 0; r < 3; ++r) in.rows[r] = state->m_data->palette[r];
    // The object's axes are the columns of its rows.
    in.axisX = Vector4{in.rows[0].x, in.rows[1].x, in.rows[2].x, 0};
    in.axisY = Vector4{in.rows[0].y, in.rows[1].y, in.rows[2].y, 0};
    in.axisZ = Vector4{in.rows[0].z, in.rows[1].z, in.rows[2].z, 0};
    // The lengths of the axes give the object's scale, which is put back after its rotation has
    // been replaced.
    in.scale = Vector4{Vector3Length(&in.axisX), Vector3Length(&in.axisY), Vector3Length(&in.axisZ), 0};
    in.shadow = &state->m_data->w2s[0];
    return in;
}

Vector4 Minus(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

void ScaleRows(Matrix44* m, const Vector4& s) {
    const float f[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m->m[r][c] *= f[r];
}

void Roll(Matrix44* m, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Both rows are copied first because each result needs the old value of the other. At 90
    // degrees row 0 becomes the old row 1, and row 1 becomes the negated old row 0.
    const Vector4 r0 = m->Row(0), r1 = m->Row(1);
    m->Row(0) = Vector4{c * r0.x + s * r1.x, c * r0.y + s * r1.y, c * r0.z + s * r1.z, c * r0.w + s * r1.w};
    m->Row(1) = Vector4{c * r1.x - s * r0.x, c * r1.y - s * r0.y, c * r1.z - s * r0.z, c * r1.w - s * r0.w};
}

float OwnX(const CShader* shader, std::uint32_t index) { return SlotFloat4(shader->m_constantSet, index).x; }

// "BbDir" from a horizontal direction, with the fall-back to row 0 x row 2.
void WriteDirection(CShader* shader, const CBillboardLinkedAccessory& a, float x, float z, const Matrix44* fallback) {
    CShaderConstantSet* set = shader->m_constantSet;
    // Without a switch mode no "BbDir" was reserved, and the index computed below would belong to
    // some other constant.
    if (a.m_switchMode <= 0) return;
    const std::uint32_t dir = a.m_constants.First() + a.FixedCount();
    if (!ConstantUsed(set, dir)) return;
    // A vertical direction has no horizontal part, so one is taken from the basis instead.
    if (x == 0.0f && z == 0.0f && fallback) {
        Vector4 c;
        Vector3Cross(&c, &fallback->Row(0), &fallback->Row(2));
        x = c.x;
        z = c.z;
    }
    // "BbStep" exists in mode 4 alone, so the mode is tested before its slot is looked at.
    const bool stepUsed = a.m_switchMode == 4 && ConstantUsed(set, dir + 1);
    const float stepW = stepUsed ? SlotFloat4(set, dir + 1).w : 0.0f;
    float rx = 0, rz = 0;
    QuantizeBillboardDirection(x, z, a.m_switchMode, stepUsed, stepW, &rx, &rz);
    // Both signs of x are sent, so the program has the sine-like term and its negative ready for a
    // rotation.
    const float value[3] = {rx, -rx, rz};
    SetShaderParamFloat3(set, dir, value);
}

// Shared by the matrix forms: nothing when the bound programs read none of the first
// `gate` constants.
bool Active(const CShader* shader, const CBillboardLinkedAccessory& a, std::uint32_t gate) {
    // Also guards the callers, which use the constant set and the state's data without further
    // checks.
    if (!shader->m_constantSet || !shader->m_stateManager || !shader->m_stateManager->m_data) return false;
    for (std::uint32_t i = 0; i < gate; ++i) {
        if (ConstantUsed(shader->m_constantSet, a.m_constants.First() + i)) return true;
    }
    return false;
}

// Writes the third constant, which is "BbScl" in the two layouts used for sprites. The diagonal of
// the projection is multiplied by the object's scale, and the last component is passed on
// unscaled.
void WriteSpriteScale(CShader* shader, const CBillboardLinkedAccessory& a, const S_BILLBOARD_INPUTS& in) {
    const Matrix44& p = in.camera->projection;
    const float v[4] = {p.m[0][0] * in.scale.x, p.m[1][1] * in.scale.y, p.m[2][2] * in.scale.z, p.m[2][3]};
    SetConstantVectorCached(shader->m_constantSet, a.m_constants.First() + 2, v);
}

void ApplySprite(CShader* shader, CBillboardMatrixAccessory& a, bool roll) {
    if (!Active(shader, a, 3)) return;
    const S_BILLBOARD_INPUTS in = Inputs(shader, a.m_useAlternateCamera != 0);
    Matrix44 m;
    // The transpose of a view rotation is its inverse, so the rows become the camera's axes in
    // world space and the sprite lies parallel to the screen.
    Matrix44Transpose(&m, in.view);
    // Taken before roll and scale are applied, so the direction depends on the camera alone. The
    // unscaled copy serves the fall-back for the same reason.
    const float dirX = m.m[2][0], dirZ = m.m[2][2];
    const Matrix44 unscaled = m;
    // "BbRotZ" is the fourth constant of this layout. The camera's roll is subtracted because the
    // view used here already contains it.
    if (roll) Roll(&m, OwnX(shader, a.m_constants.First() + 3) - in.camera->roll);
    Matrix44ScaleColumns(&m, &m, &in.scale);
    a.CommitBillboardMatrices(shader, m, in.camera->viewProjection);
    WriteSpriteScale(shader, a, in);
    if (!roll) WriteDirection(shader, a, dirX, dirZ, &unscaled);
}

void ApplyFacing(CShader* shader, CBillboardMatrixAccessory& a, const Matrix44& w, bool rollRows) {
    const S_BILLBOARD_INPUTS in = Inputs(shader, a.m_useAlternateCamera != 0);
    Matrix44 m;
    // The direction runs from target to eye and ignores the object's position, so objects with the
    // same Y axis all get the same facing.
    BuildFacingBasis(&m, in.axisY, Minus(in.eye, in.target));
    if (rollRows) {
        // In this layout "BbRotZ" is the third constant. Roll comes before scale, so an uneven
        // scale follows the rolled axes.
        Roll(&m, OwnX(shader, a.m_constants.First() + 2));
        ScaleRows(&m, in.scale);
    } else {
        Matrix44ScaleColumns(&m, &m, &in.scale);
    }
    a.CommitBillboardMatrices(shader, m, w);
    // Only type 1 can carry a switch mode among the types that come through here.
    if (a.m_type == 1) WriteDirection(shader, a, m.m[2][0], m.m[2][2], &m);
}

void ApplyShadowLookAt(CShader* shader, CBillboardMatrixAccessory& a, const Vector4& up) {
    const S_BILLBOARD_INPUTS in = Inputs(shader, a.m_useAlternateCamera != 0);
    Matrix44 m;
    // The basis faces along the shadow projection and not toward the viewer, and the same shadow
    // matrix then projects it.
    MakeBasisFromDirections(&m, GetShadowFacingDirection(*in.shadow), up);
    Matrix44ScaleColumns(&m, &m, &in.scale);
    a.CommitBillboardMatrices(shader, m, *in.shadow);
}

void ApplyEyeOrient(CShader* shader, CBillboardLinkedAccessory& a) {
    // Just the position and axis constants decide whether there is work to do; the scale is tested
    // separately below.
    if (!Active(shader, a, 2)) return;
    const S_BILLBOARD_INPUTS in = Inputs(shader, a.m_useAlternateCamera != 0);
    CShaderConstantSet* set = shader->m_constantSet;
    const std::uint32_t first = a.m_constants.First();
    const float pos[3] = {in.eye.x, in.eye.y, in.eye.z};
    SetShaderParamFloat3(set, first, pos);
    const Vector4 y = Vector3NormalizeSafe(&in.axisY);
    const float axis[3] = {y.x, y.y, y.z};
    SetShaderParamFloat3(set, first + 1, axis);
    if (ConstantUsed(set, first + 2)) {
        const float s[3] = {in.scale.x, in.scale.y, in.scale.z};
        SetShaderParamFloat3(set, first + 2, s);
    }
    // The direction is fixed here, as the facing is not computed on this side. In mode 1, (0, 1)
    // turns by 90 degrees into (-1, 0), and "BbDir" receives {-1, 1, 0}.
    if (a.m_type == 2) WriteDirection(shader, a, 0.0f, 1.0f, nullptr);
}

} // namespace

// ---- record and layouts ----------------------------------------------------------------

bool CBillboardAccessory::ReadBillboardRecord(const std::uint8_t* record) {
    std::uint32_t type = 0, value = 0;
    if (!AccessoryKey(record, "Type", &type)) return false;
    m_type = static_cast<std::int32_t>(type);
    if (m_type < 3) {
        // For types 0-2 a missing "Switch" ends the reading with success and "S3D" is not looked
        // at. If "Switch" is present, or the type is 3 or above, "S3D" is required and its absence
        // fails the record.
        if (!AccessoryKey(record, "Switch", &value)) {
            m_switchMode = 0;
            m_useAlternateCamera = 0;
            return true;
        }
        m_switchMode = static_cast<std::int32_t>(value);
    } else {
        m_switchMode = 0;
    }
    if (!AccessoryKey(record, "S3D", &value)) return false;
    m_useAlternateCamera = value != 0;
    return true;
}

std::uint32_t CBillboardLinkedAccessory::FixedCount() const { return kLayoutFixed[m_layout]; }

const CShaderConstantTable* CBillboardLinkedAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    // The count cuts the layout's name list short, so the "Switch" names at its end are linked
    // only if the mode needs them. The mode must therefore be read from the record before this
    // runs.
    return m_constants.Link(chain, kLayoutNames[m_layout], FixedCount() + SwitchTerm(m_switchMode));
}

bool CBillboardLinkedAccessory::Initialize(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    // A shader without constants has nothing to prepare, which counts as success.
    if (!set) return true;
    const std::uint32_t first = m_constants.First();
    if (m_layout == kBbUsePos) {
        const float zero[3] = {0, 0, 0}, up[3] = {0, 1, 0}, one[3] = {1, 1, 1};
        SetShaderParamFloat3(set, first, zero);
        SetShaderParamFloat3(set, first + 1, up);
        SetShaderParamFloat3(set, first + 2, one);
    }
    if (m_layout == kBbUseW2V || m_layout == kBbUseW2VRoll) {
        const float one[4] = {1, 1, 1, 1};
        SetConstantVectorCached(set, first + 2, one);
    }
    // The roll angle starts at zero in both layouts that have one, at offset 2 or 3 depending on
    // whether "BbScl" comes before it.
    if (m_layout == kBbDefaultRoll) SetShaderParamFloat(set, first + 2, 0.0f);
    if (m_layout == kBbUseW2VRoll) SetShaderParamFloat(set, first + 3, 0.0f);
    if (m_switchMode != 0) {
        const float zero[3] = {0, 0, 0};
        SetShaderParamFloat3(set, first + FixedCount(), zero);
    }
    if (m_switchMode == 4) {
        // The value 3 matches none of the steps that QuantizeBillboardDirection tests for, so mode
        // 4 leaves the direction unrotated until another step is set.
        const float three[4] = {3, 3, 3, 3};
        SetConstantVectorCached(set, first + FixedCount() + 1, three);
    }
    return true;
}

bool CBillboardMatrixAccessory::Initialize(CShader* shader) {
    Matrix44Identity(&m_localToWorld);
    Matrix44Identity(&m_localToProjection);
    CShaderConstantSet* set = shader->m_constantSet;
    if (set) {
        // Binds the first three rows of each matrix, matching the three vectors declared for the
        // constants. The constants point at these members, so the accessory must not move or go
        // away while the set uses them.
        set->BindExternalStatic(m_constants.First(), &m_localToWorld, 3 * sizeof(Vector4));
        set->BindExternalStatic(m_constants.First() + 1, &m_localToProjection, 3 * sizeof(Vector4));
    }
    return CBillboardLinkedAccessory::Initialize(shader);
}

// Stores m as local-to-world and its product with w as local-to-projection, then marks both
// constants changed, since writing the bound members does not do that.
void CBillboardMatrixAccessory::CommitBillboardMatrices(CShader* shader, const Matrix44& m, const Matrix44& w) {
    m_localToWorld = m;
    Matrix44Product(&m_localToProjection, &m, &w);
    CShaderConstantSet* set = shader->m_constantSet;
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t index = m_constants.First() + i;
        S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
        // Constants with any other storage do not refer to the member matrices, so there is no
        // range to widen.
        if (slot->storage != kStorageStatic && slot->storage != kStorageExternal) continue;
        set->MarkDirty(index);
        // The range is extended to start at 0 and never shrinks. A pending range of first 2 and
        // count 4 becomes 0 with count 6, and an empty one becomes 0 with count 3.
        const std::uint32_t end = std::max<std::uint32_t>(3, slot->dirtyFirst + slot->dirtyCount);
        slot->dirtyFirst = 0;
        slot->dirtyCount = static_cast<std::uint16_t>(end);
    }
}

// ---- the twelve forms ------------------------------------------------------------------

void CSpriteAccessoryImplement::Apply(CShader* shader) { ApplySprite(shader, *this, false); }
void CSpriteWithRollAccessoryImplement::Apply(CShader* shader) { ApplySprite(shader, *this, true); }

void CBillboardAccessoryImplement::Apply(CShader* shader) {
    if (Active(shader, *this, 2)) {
        // Passing false is harmless to the result, because the view-projection comes from the
        // scene's camera whichever eye is chosen. ApplyFacing gathers its own inputs with the
        // accessory's setting.
        ApplyFacing(shader, *this, Inputs(shader, false).camera->viewProjection, false);
    }
}
void CBillboardWithRollAccessoryImplement::Apply(CShader* shader) {
    if (Active(shader, *this, 2)) ApplyFacing(shader, *this, Inputs(shader, false).camera->viewProjection, true);
}
void CBillboardShadowTypeCAccessoryImplement::Apply(CShader* shader) {
    // Faces the viewer like the plain billboard but is projected by the shadow matrix.
    if (Active(shader, *this, 2)) ApplyFacing(shader, *this, *Inputs(shader, false).shadow, false);
}
void CBillboardShadowAccessoryImplement::Apply(CShader* shader) {
    // The object's own Y axis stays the up direction here, while the sprite form below uses the
    // world's Y axis.
    if (Active(shader, *this, 2)) ApplyShadowLookAt(shader, *this, Inputs(shader, false).axisY);
}
void CSpriteShadowAccessoryImplement::Apply(CShader* shader) {
    if (Active(shader, *this, 2)) ApplyShadowLookAt(shader, *this, Vector4{0, 1, 0, 0});
}
void CSpriteShadowTypeCAccessoryImplement::Apply(CShader* shader) {
    if (!Active(shader, *this, 2)) return;
    const S_BILLBOARD_INPUTS in = Inputs(shader, m_useAlternateCamera != 0);
    Matrix44 l2w, inverse, l2p;
    Matrix44Transpose(&l2w, in.view);
    Matrix44ScaleColumns(&l2w, &l2w, &in.scale);
    Matrix44InverseOrthonormal(&inverse, in.view);
    Matrix44Product(&l2p, &inverse, in.shadow);
    Matrix44ScaleColumns(&l2p, &l2p, &in.scale);
    Matrix44 identity;
    Matrix44Identity(&identity);
    // The identity makes this call store l2w and mark both constants. The projection matrix is
    // then replaced, which works because the constant refers to the member and not to a copy.
    // Leaving out the call would leave the new values unmarked.
    CommitBillboardMatrices(shader, l2w, identity);
    m_localToProjection = l2p;
}
void CEyeOrientBillboardAccessoryImplement::Apply(CShader* shader) { ApplyEyeOrient(shader, *this); }
void CEyeOrientBillboardShadowTypeCAccessoryImplement::Apply(CShader* shader) { ApplyEyeOrient(shader, *this); }

// ---- creators ---------------------------------------------------------------------------

namespace {

// Pairs the size of a form with a function that constructs it in place, so size and class cannot
// drift apart.
struct S_BILLBOARD_KIND {
    std::uint32_t size;
    CBillboardAccessory* (*make)(void* memory);
};
template <class T>
constexpr S_BILLBOARD_KIND BillboardKind() {
    return {sizeof(T), [](void* memory) -> CBillboardAccessory* { return new (memory) T(); }};
}
// Indexed by "Type", so the order is part of the record format. Types 4 and 5 share one class. The
// order must also agree with the base counts in kTypeCount.
constexpr S_BILLBOARD_KIND kBillboardKinds[12] = {
    BillboardKind<CSpriteAccessoryImplement>(),
    BillboardKind<CBillboardAccessoryImplement>(),
    BillboardKind<CEyeOrientBillboardAccessoryImplement>(),
    BillboardKind<CSpriteShadowAccessoryImplement>(),
    BillboardKind<CBillboardShadowAccessoryImplement>(),
    BillboardKind<CBillboardShadowAccessoryImplement>(),
    BillboardKind<CSpriteShadowTypeCAccessoryImplement>(),
    BillboardKind<CBillboardShadowTypeCAccessoryImplement>(),
    BillboardKind<CEyeOrientBillboardShadowTypeCAccessoryImplement>(),
    BillboardKind<CNoRotationBillboardAccessoryImplement>(),
    BillboardKind<CSpriteWithRollAccessoryImplement>(),
    BillboardKind<CBillboardWithRollAccessoryImplement>(),
};

} // namespace

// Gives 0 for a record without a valid type. Type 1 with "Switch" 4 needs 2 + 2 = 4 constants.
std::uint32_t CBillboardAccessoryCreator::GetConstantCount(const std::uint8_t* record) {
    std::uint32_t type = 0, mode = 0;
    if (!RecordType(record, &type)) return 0;
    // Counted for every type, although types 3 and above ignore "Switch".
    const bool hasSwitch = AccessoryKey(record, "Switch", &mode);
    return kTypeCount[type] + (hasSwitch ? SwitchTerm(static_cast<std::int32_t>(mode)) : 0);
}

// The caller needs this size to provide the memory for Construct; 0 means the record cannot be
// built.
std::uint32_t CBillboardAccessoryCreator::GetAccessorySize(const std::uint8_t* record) {
    std::uint32_t type = 0;
    return RecordType(record, &type) ? kBillboardKinds[type].size : 0;
}

CShaderAccessory* CBillboardAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t type = 0;
    if (!RecordType(record, &type)) return nullptr;
    CBillboardAccessory* a = kBillboardKinds[type].make(memory);
    // If the options cannot be read, the finished object is destroyed again but its memory is left
    // to the caller, who provided it.
    if (a->ReadBillboardRecord(record)) return a;
    a->~CBillboardAccessory();
    return nullptr;
}

void RegisterBillboardCreator() { RegisterCreatorOnce<CBillboardAccessoryCreator>(); }
void RegisterBillboardShadowCreator() { RegisterCreatorOnce<CBillboardShadowAccessoryCreator>(); }
void RegisterVertexProcCreator() { RegisterCreatorOnce<CVertexProcAccessoryCreator>(); }

void SetBillboardAlternateCamera(S_CAMERA* camera) { g_alternateCamera = camera; }

// ---- geometry ---------------------------------------------------------------------------

void BuildFacingBasis(Matrix44* out, const Vector4& up, const Vector4& direction) {
    Vector4 x;
    // The up axis is kept exactly and the direction only as far as it is perpendicular to it. Up
    // (0, 1, 0) and direction (0, 1, 1) give the rows (1, 0, 0), (0, 1, 0) and (0, 0, 1).
    Vector3Cross(&x, &up, &direction);
    // A view along the up axis has no facing: zero stays zero rather than NaN.
    const Vector4 r0 = Vector3NormalizeSafe(&x);
    const Vector4 r1 = Vector3NormalizeSafe(&up);
    Vector4 r2;
    Vector3Cross(&r2, &r0, &r1);
    out->Row(0) = Vector4{r0.x, r0.y, r0.z, 0};
    out->Row(1) = Vector4{r1.x, r1.y, r1.z, 0};
    out->Row(2) = Vector4{r2.x, r2.y, r2.z, 0};
    out->Row(3) = Vector4{0, 0, 0, 1};
}

Vector4 GetShadowFacingDirection(const Matrix44& shadow) {
    Matrix44 inverse;
    Vector4 determinant;
    Matrix44Inverse(&inverse, &determinant, &shadow);
    const Vector4 r2 = inverse.Row(2), r3 = inverse.Row(3);
    // Takes the direction from the inverse of the shadow matrix. When its third row has w = 0, as
    // in a parallel projection, k is 0 and the result is simply that row negated. If the last
    // row's w is close to zero the division is left out. The result is not normalized.
    const float k = std::fabs(r3.w) > kShadowTolerance ? r2.w / r3.w : r2.w;
    return Vector4{-(r2.x + k * r3.x), -(r2.y + k * r3.y), -(r2.z + k * r3.z), -(r2.w + k * r3.w)};
}

void QuantizeBillboardDirection(float x, float z, std::int32_t mode, bool stepUsed, float stepW, float* outX,
                                float* outZ) {
    *outX = *outZ = 0.0f;
    // cos and sin of 90, 135 and 157.5 degrees.
    static const float kTurn[3][2] = {{0.0f, 1.0f}, {-0.70710677f, 0.70710677f}, {-0.92387953f, 0.38268343f}};
    // Modes 1-3 fix the rotation, while mode 4 takes it from the w of "BbStep" by exact
    // comparison. An unknown step means no rotation, but an unknown mode returns with both outputs
    // zero.
    std::int32_t turn = -1; // -1: no rotation
    switch (mode) {
    case 1: turn = 0; break;
    case 2: turn = 1; break;
    case 3: turn = 2; break;
    case 4:
        if (stepUsed && stepW == 2.0f) turn = 0;
        else if (stepUsed && stepW == 4.0f) turn = 1;
        else if (stepUsed && stepW == 0.70710677f) turn = 2;
        break;
    default: return;
    }
    const float length = std::sqrt(x * x + z * z);
    // A zero direction cannot be normalized, so the outputs keep the zeros set at the start.
    if (length == 0.0f) return;
    x /= length;
    z /= length;
    if (turn < 0) {
        *outX = x;
        *outZ = z;
        return;
    }
    // Rotates the unit direction. For (3, 4) it is (0.6, 0.8), and mode 1 with c = 0 and s = 1
    // turns it into (-0.8, 0.6).
    const float c = kTurn[turn][0], s = kTurn[turn][1];
    *outX = x * c - z * s;
    *outZ = x * s + z * c;
}

} // namespace fzgl
