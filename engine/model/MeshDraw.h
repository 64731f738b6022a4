#pragma once
// Mesh draws of posed models: per sub-mesh the bone palette, vertex format, material and
// shader parameters are bound (each guarded by a pointer-equality cache), the shader
// applied and the geometry and draw command words recorded.
#include "engine/math/MathTypes.h"
#include "engine/model/ModelRecords.h"

#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CModelData;
class CShader;
class CShaderConstantSet;
class MaterialTextureList;
struct S_MODEL_OBJECT;

// What the scene coordinator keeps per primitive set.
struct S_SG_PRIMSET_RECORD {
    const Matrix44* joints;
    std::uint32_t jointCount;
    const Matrix44* externalJoints;
    std::uint32_t externalJointCount;
    const std::uint8_t* palette; // precomputed palette matrices, or null
    const void* parameterOverride;
    std::uint16_t instanceCount0, firstInstance0;
    std::uint16_t instanceCount1, firstInstance1;
    std::uint8_t rowsPerMatrix;
    std::uint8_t precomputed;
    std::uint8_t historyKind; // 0 none, 1 previous palette beside, 2 twice the matrices
    std::uint8_t historyFlags;
    std::uint32_t historyDistance;
    // Set: the external skeleton's model as the list captured it (null: none), read in
    // place of the object's link, which the update side may be changing while the list
    // is drawn on another thread. Unset: the object's link is read at draw time.
    std::uint8_t externalCaptured;
    const CModelData* externalModel;
};

// The joint value of a rigid mesh's joint field: below 10000 the fourth word of a
// 144-byte joint record, from 10000 on of a 136-byte record of the second table; bit 15
// the external skeleton's tables. False when the record does not exist.
bool MeshJointValue(const S_MODEL_OBJECT& object, std::uint16_t field, std::uint32_t* value);
// The same over the object's model and the external model given.
bool MeshJointValue(const CModelData* model, const CModelData* external, std::uint16_t field, std::uint32_t* value);

// Binds n matrices (48 bytes each) of caller memory as constant 0 (4 for the previous
// palette) of the set.
void BindPaletteConstants(CShaderConstantSet* set, std::uint32_t n, const void* memory);
void BindPreviousPaletteConstants(CShaderConstantSet* set, std::uint32_t n, const void* memory);

// Geometry drawn in place of a mesh's own: a vertex stream in the form of the mesh
// layout's single stream, already in world space (an identity palette), and its own
// triangle list.
struct S_SG_SHEET_GEOMETRY {
    CDX11VertexStream* vertices = nullptr;
    std::uint32_t stride = 0;
    CDX11IndexStream* indices = nullptr;
    std::uint32_t indexCount = 0;
};

// A submesh's material colour: the "vColor" value of its shader-parameter set (a model
// keeps its materials' colours there), white without one; alpha 1.
Vector4 SubmeshMaterialColour(const CModelData& model, const S_MODEL_SUBMESH& submesh);

struct S_SG_PRIMSET_DRAW_STATE {
    const S_MODEL_MESH* mesh = nullptr;
    S_MODEL_OBJECT* object = nullptr;
    const S_SG_PRIMSET_RECORD* primset = nullptr;
    const S_SG_PRIMSET_RECORD* cachedPrimset = nullptr;
    const S_MODEL_PALETTE* cachedPalette = nullptr;
    const S_MODEL_VERTEX_FORMAT* cachedFormat = nullptr;
    const MeshMaterialRecord* cachedMaterial = nullptr;
    MaterialTextureList* cachedTextures = nullptr;
    std::uint32_t cachedIndexBase = 0;
    CShader* cachedShader = nullptr;
    std::uint32_t passMode = 0;
    const S_SG_SHEET_GEOMETRY* sheet = nullptr;
    // Set by a list drawer that hands materials their colours: before each submesh's
    // Apply the shader's diffuse material colour becomes the submesh's material colour
    // times this tint (the drawn object's colour). Null: the colours are left as they are
    // (a pass that keeps the colour fixed).
    const Vector4* materialTint = nullptr;

    // The mesh's submeshes' materials over `geometry` with every palette matrix the
    // identity; false (nothing drawn) for an instanced object or a palette past the
    // identity rows.
    bool DrawSheetMesh(CDX11SynergisticGraphicsContext* context, CShader* shader, const S_SG_SHEET_GEOMETRY& geometry);
    void DrawRigidMesh(CDX11SynergisticGraphicsContext* context, CShader* shader);
    void DrawSkinnedMesh(CDX11SynergisticGraphicsContext* context, CShader* shader);
    void DrawTessellatedMesh(CDX11SynergisticGraphicsContext* context, CShader* shader, std::uint32_t outerPasses,
                             std::uint32_t innerPasses);

    // False when the current pass has no instances while the other has: nothing drawn.
    bool BindInstanceStreams(CDX11SynergisticGraphicsContext* context);
    void BindRigidPalette(CShader* shader, const S_MODEL_SUBMESH& submesh, std::uint32_t jointValue,
                          const std::uint8_t*& cursor);
    void BindSkinnedPalette(CShader* shader, const S_MODEL_SUBMESH& submesh, const std::uint8_t*& cursor);
    void BindParameterSet(CShader* shader, const S_MODEL_SUBMESH& submesh);
    void RecordMeshGeometry(CDX11SynergisticGraphicsContext* context, const S_MODEL_SUBMESH& submesh);
    // The instances of the current pass mode; 0 without an instance context.
    std::uint32_t InstanceCount() const;
    // The external skeleton's model the draw reads: the record's capture when it has one.
    const CModelData* ExternalOf() const;

private:
    void DrawPalettedMesh(CDX11SynergisticGraphicsContext* context, CShader* shader, bool rigid,
                          std::uint32_t jointValue);
    void BindPalette(CShader* shader, const S_MODEL_SUBMESH& submesh, bool rigid, std::uint32_t jointValue,
                     const std::uint8_t*& cursor);
    void BindMaterial(CShader* shader, const S_MODEL_SUBMESH& submesh);
    void BindMaterialColour(CShader* shader, const S_MODEL_SUBMESH& submesh);
    const std::uint8_t* PaletteCursor() const;
};

} // namespace fzgl
