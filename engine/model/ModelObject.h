#pragma once
// A posed instance of one skeleton of a model data: working poses become local joint
// matrices, the hierarchy chains them into world matrices, and the palette builders
// write what the skinning shaders read. Joint references with bit 31 set address the
// external state (the object this one is bound to); every reference is bound-checked
// at use and one that does not resolve answers the state's own fallback matrix.
#include "engine/math/MathTypes.h"
#include "engine/model/ModelRecords.h"
#include "engine/model/MotionData.h"

#include <cstdint>

namespace fzgl {

class CModelInstanceContext;
class MaterialTextureList;

class CModelData;
class CResource;
class CTrackResource;

// Answers attachment queries (a joint's world matrix by id) for effects, weapons and
// cameras.
class IModelAttachment {
public:
    virtual ~IModelAttachment() = default;
    virtual Matrix44* GetBoneMatrix(std::uint32_t jointId, Matrix44* out) = 0;
    virtual void GetBoneMatrixInverse(std::uint32_t jointId, Matrix44* out) = 0;
    virtual void TransformByBone(std::uint32_t jointId, Matrix44* out, const Matrix44* in) = 0;
    virtual void GetAttachPointMatrix(std::uint32_t jointId, Matrix44* out) = 0;
    virtual Matrix44* GetBoneMatrixPointer(std::uint32_t jointId) = 0;
    virtual void ReleaseResources() = 0;
};

struct S_MODEL_OBJECT {
    std::uint32_t skeletonIndex = 0; // the category-0 mesh group posed
    CModelData* modelData = nullptr;
    Matrix44* jointMatrices = nullptr; // posed joint count P of them
    S_MODEL_OBJECT* external = nullptr;
    // What a lookup that finds no joint answers: the object's own storage, since the
    // joint arrays hold exactly P matrices.
    Matrix44 fallback{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // What the mesh draws bind with every material, and the instanced copies' streams.
    CModelInstanceContext* instanceContext = nullptr;
    MaterialTextureList* materialTextures = nullptr;
    std::uint32_t textureIndexBase = 0;

    const S_MODEL_MESH_GROUP* Group() const;
    std::uint32_t PosedCount() const;
    // A joint id (bit 31: the external state's) through the skeleton's id map.
    Matrix44* JointMatrixById(std::uint32_t jointId);
    // A joint index (bit 31: the external state's joints), checked against P.
    Matrix44* JointMatrixByIndex(std::uint32_t jointRef);
};

// A working pose: the object whose skeleton it follows and P joint transforms. The
// rotation-vector operations keep each rotation as axis times angle (w 0) in the
// quaternion's place; a pose is read the way it was last written.
struct CJointPose {
    S_MODEL_OBJECT* skeleton = nullptr;
    S_JOINT_TRANSFORM* joints = nullptr;

    static void Attach(CJointPose* pose, S_MODEL_OBJECT* skeleton, S_JOINT_TRANSFORM* buffer) {
        pose->skeleton = skeleton;
        pose->joints = buffer;
    }

    // A track of a track resource at seconds held within its length: per-joint selector
    // 2 sets the joint, 3 blends it by the weight, others leave it; blended; set.
    void BlendTrackSelected(std::uint16_t track, const std::uint8_t* selectors, const CTrackResource* resource,
                            float seconds, float weight);
    void BlendTrack(std::uint16_t track, const CTrackResource* resource, float seconds, float weight);
    void SampleTrack(std::uint16_t track, const CTrackResource* resource, float seconds);
    // The motion operations of a rotation-vector pose; the reset turns each bind rotation
    // into its vector.
    void BlendMotionRotationVector(const CMotionData2* motion, float seconds, float weight);
    void SampleMotionRotationVector(const CMotionData2* motion, float seconds);
    void ResetToBindPoseRotationVector();
};

struct S_BONE_OPERATION {
    std::uint16_t jointId;
    std::uint8_t kind; // 1-3 translation =, +=, *=; 4-6 scale; 7-9 rotation
    const Vector4* value;
};

// Palette modes and sizes of one entry.
constexpr std::uint8_t kPaletteMatrices = 0;
constexpr std::uint8_t kPaletteDualQuaternions = 1;
constexpr std::uint32_t kPaletteEntryBytes = 48;
constexpr std::uint32_t kScaledPaletteEntryBytes = 96;

class CModelObject : public S_MODEL_OBJECT, public IModelAttachment {
public:
    CModelObject() = default;
    ~CModelObject() override = default;

    Matrix44* GetBoneMatrix(std::uint32_t jointId, Matrix44* out) override;
    void GetBoneMatrixInverse(std::uint32_t jointId, Matrix44* out) override;
    void TransformByBone(std::uint32_t jointId, Matrix44* out, const Matrix44* in) override;
    void GetAttachPointMatrix(std::uint32_t jointId, Matrix44* out) override;
    Matrix44* GetBoneMatrixPointer(std::uint32_t jointId) override;
    void ReleaseResources() override;

    void SetResources(CModelData* modelData, CResource* resource2, CResource* resource3, CResource* resource4);

    void ApplyDefaultMotion(CJointPose* pose) const;
    void ApplyBoneOperationList(CJointPose* pose, const S_BONE_OPERATION* list, std::uint32_t count) const;
    void ApplySkeleton(const CJointPose* pose);
    void ResetToBindPose();
    void CalcHierarchy(const Matrix44* root);
    void CalcHierarchyScaled(const Matrix44* root, const Vector4* scalePalette);
    void CombineJointMatrices(std::uint32_t mode, const Matrix44* matrices);
    // Joint matrices from a pose kept as rotation vectors (as ApplySkeleton otherwise).
    void SetJointsFromRotationVectorPose(const CJointPose* pose);
    // The bone operations' kinds applied to the joint matrices themselves: an axis row's
    // length is its scale, the unit rows its rotation, row 3 the translation.
    void ApplyJointOverrides(std::uint32_t count, const S_BONE_OPERATION* entries);
    void CalcDrawMatrixPalette(void* buffer, std::uint8_t scaledJoints, std::uint8_t mode);
    void CalcDrawBlendingPalette(Vector4* buffer);

    // The motion operations.
    void ApplyMotion(CJointPose* pose, const CMotionData2* motion, float seconds) const;
    void ApplyLinearInterpolateMotion(CJointPose* pose, const CMotionData2* motion, float seconds,
                                      float weight) const;
    void ApplyLinearInterpolateMotionOp(CJointPose* pose, const std::uint8_t* modes, const CMotionData2* motion,
                                        float seconds, float weight) const;
    void SampleMotion(const CMotionData2* motion, float seconds);
    // Two sources straight into the joint matrices, each joint from A (selector 1), from
    // B (2) or from both by the weight (3, 0 giving A), other selectors leaving it; a
    // joint neither chosen source reaches is left too, and one source that misses it
    // gives the bind transform. Tracks are held within their lengths; motions are capped
    // at their frame counts. Without selectors every joint blends.
    void BlendTracksSelected(const CTrackResource* resourceA, std::uint16_t trackA, const CTrackResource* resourceB,
                             std::uint16_t trackB, const std::uint8_t* selectors, float secondsA, float secondsB,
                             float weight);
    void BlendTracks(const CTrackResource* resourceA, std::uint16_t trackA, const CTrackResource* resourceB,
                     std::uint16_t trackB, float secondsA, float secondsB, float weight);
    void BlendMotions(const CMotionData2* motionA, const CMotionData2* motionB, float secondsA, float secondsB,
                      float weight);
    void SampleTrack(std::uint16_t track, const CTrackResource* resource, float seconds);

    // Bytes the skinning palette of the object's group needs in a mode, history included.
    std::uint64_t PaletteBytes(std::uint8_t scaledJoints, std::uint8_t mode) const;

    CResource* m_resources[3] = {};
    void* m_paletteBuffer = nullptr;
    Vector4* m_blendBuffer = nullptr;
    std::uint8_t m_paletteMode = 0;
    std::uint8_t m_scaledJoints = 0;
    std::uint8_t m_paletteHistory = 0;
    // Bit 0: the palette buffer holds last frame's palette behind this frame's.
    std::uint8_t m_paletteReady = 0;
    std::int32_t m_attachJoint = -1;
    const Matrix44* m_rootMatrix = nullptr;

private:
    void Hierarchy(const Matrix44* root, const Vector4* scalePalette);
    void HierarchyScaled(const Matrix44* root, const Vector4* scalePalette);
    Matrix44 SegmentParent(std::uint32_t root, const Matrix44& rootMatrix);
    void BlendSources(const CMotionData2* motionA, std::uint32_t timeA, const CMotionData2* motionB,
                      std::uint32_t timeB, const std::uint8_t* selectors, float weight);
};

// Scale separation for joint chains whose scale must not reach child axes: rows 0-2
// become unit axes with their accumulated scale in w.
void SeparateJointScales(Matrix44* joints, std::uint32_t count, const S_MODEL_JOINT* skeletonJoints,
                         const Matrix44* parent);
void ApplyJointScales(Matrix44* joints, std::uint32_t count);
void ComposeScaledJoint(Matrix44* out, const Matrix44* parent, const Matrix44* local);

} // namespace fzgl
