/*
 * Draws one mesh of a posed model submesh by submesh: the palette, vertex format, material, tint
 * and parameters go to the shader, the shader is applied, and the draw words are recorded into the
 * context. The rigid, skinned and sheet draws all run through DrawPalettedMesh and differ in the
 * joint value, the palette source and the geometry they give it. A cursor into the precomputed
 * palette moves from submesh to submesh, so their order matters. The cached pointers in the draw
 * state outlive a call and let later submeshes skip bindings that have not changed. The
 * tessellated draw takes a path of its own, without palette or draw words.
 */
#include "engine/model/MeshDraw.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/Math.h"
#include "engine/math/MathColumns.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelObject.h"
#include "engine/shader/BonePalette.h"
#include "engine/shader/MotionBlurShader.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"

#include <cstring>
#include <typeinfo>

namespace fzgl {

namespace {

// Splits the 15-bit index of a joint field between two tables: 9999 is the last index that goes to
// m_nuno1, and 10000 is record 0 of m_nunv.
constexpr std::uint32_t kSecondJointTableBase = 10000;
constexpr std::uint32_t kJointFieldExternal = 0x8000;
// A sheet's draw: one triangle list; palette rows for a mesh base up to one block and
// two blocks past it (a shader binding the previous palette beside).
constexpr std::uint32_t kSheetTriangleList = 3;
// Counts whole matrices, not 16-byte rows: with blocks of 128 it is 384 matrices, or 18432 bytes.
constexpr std::uint32_t kSheetIdentityRows = 3 * kMaxPaletteEntries;
struct SSheetIdentityRows {
    alignas(16) std::uint8_t bytes[kSheetIdentityRows * 48];
    SSheetIdentityRows() {
        std::memset(bytes, 0, sizeof bytes);
        for (std::uint32_t m = 0; m < kSheetIdentityRows; ++m)
            for (std::uint32_t r = 0; r < 3; ++r) {
                // Each matrix is three rows of four floats, so row r has its 1 at byte 20 * r of
                // the matrix. Matrix 1 starts at byte 48 and gets its ones at bytes 48, 68 and 88.
                const float one = 1.0f;
                std::memcpy(bytes + m * 48 + r * 16 + r * 4, &one, 4);
            }
    }
};

const CModelData* ExternalModel(const S_MODEL_OBJECT& object) {
    return object.external ? object.external->modelData : nullptr;
}

// The fourth 32-bit word of a record of a table of `recordBytes` records.
bool TableWord3(const S_MODEL_TABLE* table, std::uint32_t index, std::uint32_t recordBytes, std::uint32_t* out) {
    if (!table || index >= table->count) return false;
    // The records start right behind the table header. Record 2 of a table of 144-byte records has
    // its fourth word 2 * 144 + 12 = 300 bytes past the header.
    const auto* record = reinterpret_cast<const std::uint8_t*>(table + 1) + std::size_t{index} * recordBytes;
    std::memcpy(out, record + 12, 4);
    return true;
}

// The external bit chooses the joint array and the remaining bits index it. A missing array or an
// index past its count gives null, which BindPalette answers with an identity matrix.
const Matrix44* JointMatrixOf(const S_SG_PRIMSET_RECORD& primset, std::uint32_t reference) {
    const std::uint32_t index = reference & ~kExternalBit;
    if (reference & kExternalBit) {
        return primset.externalJoints && index < primset.externalJointCount ? &primset.externalJoints[index] : nullptr;
    }
    return primset.joints && index < primset.jointCount ? &primset.joints[index] : nullptr;
}

} // namespace

// Takes the external model from the object's live link. The draw calls pass ExternalOf() to the
// other overload instead, so that a captured model is respected.
bool MeshJointValue(const S_MODEL_OBJECT& object, std::uint16_t field, std::uint32_t* value) {
    return MeshJointValue(object.modelData, ExternalModel(object), field, value);
}

// Field 10005 reads record 5 of the own model's second table, and 0x8003 reads record 3 of the
// external model's first. When the result is false, *value has not been written.
bool MeshJointValue(const CModelData* own, const CModelData* external, std::uint16_t field, std::uint32_t* value) {
    // The external model's tables are not the ones this mesh was checked against at
    // load: every index is checked here.
    const CModelData* model = (field & kJointFieldExternal) ? external : own;
    if (!model) return false;
    const std::uint32_t index = field & 0x7FFFu;
    if (index < kSecondJointTableBase) return TableWord3(model->m_nuno1, index, sizeof(S_MODEL_NUNO1), value);
    return TableWord3(model->m_nunv, index - kSecondJointTableBase, sizeof(S_MODEL_NUNV), value);
}

// Sizes are in bytes for the binding but in 16-byte registers for the dirty range: 40 matrices are
// 1920 bytes and 120 registers. Nothing is marked dirty when the set is null or refuses the
// memory.
void BindPaletteConstants(CShaderConstantSet* set, std::uint32_t n, const void* memory) {
    if (set && set->BindExternal(kL2W, memory, n * 48)) {
        set->MarkDirty(kL2W);
        set->WidenDirty(kL2W, 0, 3 * n);
    }
}

void BindPreviousPaletteConstants(CShaderConstantSet* set, std::uint32_t n, const void* memory) {
    if (set && set->BindExternal(kL2WPrev, memory, n * 48)) {
        set->MarkDirty(kL2WPrev);
        set->WidenDirty(kL2WPrev, 0, 3 * n);
    }
}

// A captured null is an answer too: it means no external model and does not fall back to the
// object's link.
const CModelData* S_SG_PRIMSET_DRAW_STATE::ExternalOf() const {
    return primset && primset->externalCaptured ? primset->externalModel : ExternalModel(*object);
}

// Has to choose by passMode exactly as BindInstanceStreams does, because the count goes into the
// draw words while the first instance is already in the stream offsets.
std::uint32_t S_SG_PRIMSET_DRAW_STATE::InstanceCount() const {
    if (!object->instanceContext || !primset) return 0;
    return passMode ? primset->instanceCount1 : primset->instanceCount0;
}

bool S_SG_PRIMSET_DRAW_STATE::BindInstanceStreams(CDX11SynergisticGraphicsContext* context) {
    CModelInstanceContext* instances = object->instanceContext;
    if (!instances || !primset) return true;
    // With both counts zero the answer is true and no instance stream is bound. Only a pass that
    // is empty while the other has instances stops the mesh.
    if (primset->instanceCount0 == 0 && primset->instanceCount1 == 0) return true;
    const std::uint32_t count = passMode ? primset->instanceCount1 : primset->instanceCount0;
    const std::uint32_t first = passMode ? primset->firstInstance1 : primset->firstInstance0;
    if (count == 0) return false;
    for (std::uint32_t i = 0; i < instances->m_streamCount; ++i) {
        // The pass's first instance is reached through the stream's byte offset, not through the
        // draw words: first instance 5 at a stride of 48 binds the stream at byte 240.
        const std::uint32_t stride = instances->m_strides[i];
        context->SetVertexStream(instances->m_slots[i], instances->Stream(instances->m_readCopy, i), stride,
                                 first * stride);
    }
    return true;
}

// Gives the mesh's first matrix in the precomputed palette, or null, which makes BindPalette build
// the matrices from the joints. With three rows per matrix and a base of 10 it is byte 480, or
// byte 960 for history kind 2, which stores twice the matrices.
const std::uint8_t* S_SG_PRIMSET_DRAW_STATE::PaletteCursor() const {
    if (!primset || !primset->palette) return nullptr;
    const std::uint64_t h = primset->historyKind == 2 ? 2 : 1;
    return primset->palette + 16ull * primset->rowsPerMatrix * mesh->paletteBase * h;
}

// Gives the shader its matrix count and form, then binds the matrices, either straight from the
// precomputed palette at the cursor or computed from the joints. The cursor is the caller's and is
// moved past the matrices used, so the next palette is found behind this one.
void S_SG_PRIMSET_DRAW_STATE::BindPalette(CShader* shader, const S_MODEL_SUBMESH& submesh, bool rigid,
                                          std::uint32_t jointValue, const std::uint8_t*& cursor) {
    const CModelData* model = object->modelData;
    if (submesh.palette >= model->m_paletteCount) return;
    const S_MODEL_PALETTE* palette = &model->m_palettes[submesh.palette];
    // The shader's palette block holds 128 matrices.
    std::uint32_t n = palette->count < kMaxPaletteEntries ? palette->count : kMaxPaletteEntries;
    std::uint32_t options = 0x20;
    if (primset && primset->precomputed == 1) options = primset->rowsPerMatrix == 3 ? 0x60 : 0xA0;
    // An instanced draw asks for the form that moves each copy by its instance rows.
    if (object->instanceContext != nullptr) options |= kSkinningInstanced;
    // Comes before the cache test because format, flags and joint value belong to the submesh and
    // can change while the palette stays the same.
    shader->SetSkinningMatrixCount(submesh.format, (submesh.flags & kSubmeshNoPalette) ? 0 : n, options,
                                   rigid ? jointValue : 0);
    if (n == 0) return;
    // A hit leaves the cursor where it is, since the matrices of this palette were passed over
    // when it was bound. The shader is part of the test because a different shader may keep its
    // matrices in a block of its own.
    if (primset == cachedPrimset && palette == cachedPalette && shader == cachedShader) return;
    // A library shader's palette is the state manager's (constant 0 of the transform
    // set); a shader of the direct form keeps its own block.
    CShaderStateManager* manager = shader->m_stateManager;
    S_SKINNING_PALETTE& own = shader->GetSkinningPalette();
    CShaderConstantSet* set = manager ? manager->Set(kSetTransform) : own.constants;
    if (cursor) {
        // Kind 2 keeps two matrices per palette entry for a skinned mesh, so 60 entries bind 120
        // matrices and move the cursor by 120.
        if (!rigid && primset->historyKind == 2) n *= 2;
        const std::uint32_t bound = (shader->m_skinningVariant[0] & 0x80u) ? 2 * n : n;
        BindPaletteConstants(set, bound, cursor);
        // A skinned mesh of kind 2 has its second matrices in the range just bound, so only kind 1
        // needs a separate previous palette. A rigid mesh takes one for any kind but 0.
        const bool history = rigid ? primset->historyKind != 0 : primset->historyKind == 1;
        // The distance is in matrices, not bytes: 200 matrices of three rows put the previous
        // palette 9600 bytes past the cursor.
        const std::uint8_t* previous = cursor + 16ull * primset->rowsPerMatrix * primset->historyDistance;
        // Exactly the motion-blur class: a decorated one (with accessories) binds as any shader.
        if (history && typeid(*shader) == typeid(CMotionBlurShader)) {
            // Without bit 0 of the history flags the current matrices are passed as the previous
            // ones too, so the two palettes are equal and show no movement.
            static_cast<CMotionBlurShader*>(shader)->SetPreviousBoneMatrices(
                (primset->historyFlags & 1u) ? previous : cursor, n);
        } else if (history && shader->TestFlag13()) {
            BindPreviousPaletteConstants(set, n, previous);
        }
        cursor += 16ull * primset->rowsPerMatrix * n;
    } else if (primset) {
        Vector4* rows = manager ? manager->PaletteRows() : nullptr;
        if (manager) {
            // The manager's whole row block is bound, but only the 3 * n registers filled below
            // are marked as changed.
            if (set && set->BindExternal(kL2W, rows, kPaletteRegisters * 16)) {
                set->MarkDirty(kL2W);
                set->WidenDirty(kL2W, 0, 3 * n);
            }
        } else {
            CommitBonePalette(own, 0, n);
        }
        const CModelData* external = ExternalOf();
        for (std::uint32_t i = 0; i < n; ++i) {
            const S_MODEL_PALETTE_ENTRY& e = palette->entries[i];
            Matrix44 m;
            // Starting from the identity gives a defined matrix to an entry whose joint or palette
            // matrix does not exist.
            Matrix44Identity(&m);
            const Matrix44* joint = JointMatrixOf(*primset, e.target);
            // Equal source and target mean that the joint matrix is used as it is. Otherwise it is
            // multiplied with a matrix of the own or the external model, whichever the entry's
            // external bit names.
            if (e.source == e.target) {
                if (joint) m = *joint;
            } else {
                const CModelData* owner = (e.matrix & kExternalBit) ? external : model;
                const std::uint32_t a = e.matrix & ~kExternalBit;
                if (joint && owner && a < owner->m_matrixCount) Matrix44Multiply(&m, joint, &owner->m_matrices[a]);
            }
            if (rows) {
                Matrix44StoreColumns3(m, &rows[3 * i]);
            } else {
                SetBonePaletteMatrix(own, i, m);
            }
        }
    }
    // Stored together with the primitive set once the matrices are bound. The shader, the third
    // part of the cache test, is stored by DrawPalettedMesh after the draw.
    cachedPalette = palette;
    cachedPrimset = primset;
}

void S_SG_PRIMSET_DRAW_STATE::BindRigidPalette(CShader* shader, const S_MODEL_SUBMESH& submesh,
                                               std::uint32_t jointValue, const std::uint8_t*& cursor) {
    BindPalette(shader, submesh, true, jointValue, cursor);
}

void S_SG_PRIMSET_DRAW_STATE::BindSkinnedPalette(CShader* shader, const S_MODEL_SUBMESH& submesh,
                                                 const std::uint8_t*& cursor) {
    BindPalette(shader, submesh, false, 0, cursor);
}

void S_SG_PRIMSET_DRAW_STATE::BindMaterial(CShader* shader, const S_MODEL_SUBMESH& submesh) {
    const CModelData* model = object->modelData;
    if (submesh.material >= model->m_materialCount) return;
    const MeshMaterialRecord* material = &model->m_materials[submesh.material];
    // All three have to match, because one material record can be drawn with another object's
    // texture list or with another index base into it.
    if (material == cachedMaterial && object->materialTextures == cachedTextures &&
        object->textureIndexBase == cachedIndexBase) {
        return;
    }
    shader->SetMaterial(material, object->materialTextures, object->textureIndexBase);
    cachedMaterial = material;
    cachedTextures = object->materialTextures;
    cachedIndexBase = object->textureIndexBase;
}

// The first parameter named "vColor" with at least 16 bytes of value wins; smaller ones are passed
// over. Only three floats are taken, so a stored value of (0.2, 0.4, 0.6, 0.5) comes back with
// alpha 1.
Vector4 SubmeshMaterialColour(const CModelData& model, const S_MODEL_SUBMESH& submesh) {
    if (submesh.paramSet < model.m_paramSetCount) {
        const S_MODEL_PARAM_SET& set = model.m_paramSets[submesh.paramSet];
        for (std::uint32_t i = 0; i < set.count; ++i) {
            const S_MODEL_SHADER_PARAM& p = set.params[i];
            if (p.name == nullptr || p.value == nullptr || p.valueSize < 16 || std::strcmp(p.name, "vColor") != 0)
                continue;
            float c[3];
            std::memcpy(c, p.value, sizeof c);
            return Vector4{c[0], c[1], c[2], 1.0f};
        }
    }
    return Vector4{1.0f, 1.0f, 1.0f, 1.0f};
}

void S_SG_PRIMSET_DRAW_STATE::BindMaterialColour(CShader* shader, const S_MODEL_SUBMESH& submesh) {
    if (materialTint == nullptr) return;
    const Vector4 c = SubmeshMaterialColour(*object->modelData, submesh);
    const Vector4& t = *materialTint;
    static const Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    // The tint multiplies the first colour only, component by component: a material red of 0.5
    // under a tint red of 0.8 gives 0.4. The other three colours are white.
    const Vector4 colours[4] = {{c.x * t.x, c.y * t.y, c.z * t.z, c.w * t.w}, kWhite, kWhite, kWhite};
    // Diffuse from the material: the word the list drawer's own colour uses.
    shader->SetMaterialColors(0x0001, colours);
}

// Passes each parameter that has a binding slot to the shader; slot 0xFFFF marks one without. An
// out-of-range set index leaves the shader's constants as they are.
void S_SG_PRIMSET_DRAW_STATE::BindParameterSet(CShader* shader, const S_MODEL_SUBMESH& submesh) {
    const CModelData* model = object->modelData;
    if (submesh.paramSet >= model->m_paramSetCount) return;
    const S_MODEL_PARAM_SET& set = model->m_paramSets[submesh.paramSet];
    for (std::uint32_t i = 0; i < set.count; ++i) {
        const S_MODEL_SHADER_PARAM& p = set.params[i];
        if (p.bindingSlot == 0xFFFF) continue;
        const void* value = p.value;
        switch (p.bindingKind) {
        case 2:
            // The primitive set's override replaces the value only. Type and element count still
            // come from the model's parameter, so the override has to hold data of the same shape.
            if (primset && primset->parameterOverride) value = primset->parameterOverride;
            [[fallthrough]];
        case 0:
            shader->SetConstantById(p.bindingSlot, static_cast<std::int32_t>(p.valueType), p.elementCount, value, p.name);
            break;
        case 1:
            // The resource-parameter slot; the engine base answers false.
            shader->ReservedQuery();
            break;
        default: break;
        }
    }
}

// Binds declaration, indices and vertices and records one draw per range, or a single draw when a
// sheet replaces the geometry. It has to follow the shader's Apply, as DrawPalettedMesh arranges.
void S_SG_PRIMSET_DRAW_STATE::RecordMeshGeometry(CDX11SynergisticGraphicsContext* context,
                                                 const S_MODEL_SUBMESH& submesh) {
    const CModelData* model = object->modelData;
    if (sheet != nullptr) {
        if (submesh.layout >= model->m_layoutCount) return;
        // The sheet borrows the submesh's own declaration, so its vertices have to be laid out as
        // that declaration reads stream 0.
        context->SetVertexDeclaration(model->m_layouts[submesh.layout].declaration);
        context->SetIndexStream(sheet->indices);
        context->SetVertexStream(0, sheet->vertices, sheet->stride, 0);
        if (std::uint32_t* p = context->Reserve(3)) {
            p[0] = GfxWord(kGfxDrawIndexed, kSheetTriangleList);
            p[1] = 0;
            p[2] = sheet->indexCount;
            context->Commit(p + 3);
        }
        context->EndCommand();
        return;
    }
    if (submesh.layout >= model->m_layoutCount || submesh.indexBuffer >= model->m_indexBufferCount) return;
    const S_MODEL_VERTEX_LAYOUT& layout = model->m_layouts[submesh.layout];
    const S_MODEL_INDEX_BUFFER& indices = model->m_indexBuffers[submesh.indexBuffer];
    context->SetVertexDeclaration(layout.declaration);
    context->SetIndexStream(indices.stream);
    for (std::uint32_t k = 0; k < layout.bufferCount; ++k) {
        // A layout entry that names no existing buffer is skipped without shifting the others:
        // buffer k keeps stream slot k.
        if (layout.buffers[k] >= model->m_vertexBufferCount) continue;
        const S_MODEL_VERTEX_BUFFER& buffer = model->m_vertexBuffers[layout.buffers[k]];
        context->SetVertexStream(k, buffer.stream, buffer.stride, buffer.offset);
    }
    const bool instanced = object->instanceContext != nullptr;
    for (std::uint32_t r = 0; r < submesh.rangeCount; ++r) {
        const S_MODEL_DRAW_RANGE& range = submesh.ranges[r];
        // An instanced draw has a fourth word for the instance count. The same number is used for
        // the reservation and the commit, so the two cannot disagree.
        const std::uint32_t words = instanced ? 4 : 3;
        if (std::uint32_t* p = context->Reserve(words)) {
            p[0] = GfxWord(instanced ? kGfxDrawIndexedInstanced : kGfxDrawIndexed,
                           static_cast<std::uint32_t>(range.primitiveKind));
            // Ranges count from the buffer's own start within its stream: a range at 300 in a
            // buffer that starts at 1200 is drawn from index 1500.
            p[1] = static_cast<std::uint32_t>(range.firstIndex) + indices.firstIndex;
            p[2] = static_cast<std::uint32_t>(range.indexCount);
            if (instanced) p[3] = InstanceCount();
            context->Commit(p + words);
        }
        context->EndCommand();
    }
}

// Runs the whole sequence for each submesh of the mesh. Instance streams are bound once, before
// the loop, since they do not depend on the submesh.
void S_SG_PRIMSET_DRAW_STATE::DrawPalettedMesh(CDX11SynergisticGraphicsContext* context, CShader* shader, bool rigid,
                                               std::uint32_t jointValue) {
    if (!BindInstanceStreams(context)) return;
    const CModelData* model = object->modelData;
    const std::uint8_t* cursor = PaletteCursor();
    for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
        const std::uint32_t index = mesh->Submeshes()[s];
        if (index >= model->m_submeshCount) continue;
        const S_MODEL_SUBMESH& submesh = model->m_submeshes[index];
        BindPalette(shader, submesh, rigid, jointValue, cursor);
        // The submesh's format index refers to the own model's table only when its flag says so;
        // otherwise it counts in the external model's table.
        const CModelData* formats = (submesh.flags & kSubmeshOwnFormat) ? model : ExternalOf();
        if (formats && submesh.format < formats->m_formatCount) {
            const S_MODEL_VERTEX_FORMAT* format = &formats->m_formats[submesh.format];
            // The shader is compared as well because the format was handed to the previous shader,
            // and a new one has not received it.
            if (format != cachedFormat || shader != cachedShader) {
                Vector4 block[4];
                std::memcpy(block, format->bytes, sizeof block);
                std::uint32_t word = 0;
                // The word lies inside the 64 bytes copied above: byte 28 is the last component of
                // the block's second vector.
                std::memcpy(&word, format->bytes + 28, 4);
                shader->SetVertexFormat(word, block);
                cachedFormat = format;
            }
        }
        BindMaterial(shader, submesh);
        BindMaterialColour(shader, submesh);
        BindParameterSet(shader, submesh);
        shader->Apply();
        RecordMeshGeometry(context, submesh);
        // Stored last on purpose. The palette and format tests above compare against the shader of
        // the previous draw, and storing it earlier would make a new shader look already bound.
        cachedShader = shader;
    }
}

bool S_SG_PRIMSET_DRAW_STATE::DrawSheetMesh(CDX11SynergisticGraphicsContext* context, CShader* shader,
                                            const S_SG_SHEET_GEOMETRY& geometry) {
    // With blocks of 128 the limit is 384 - 256 = 128, so a mesh whose palette base is 129 is
    // refused.
    if (object->instanceContext != nullptr || mesh->paletteBase > kSheetIdentityRows - 2 * kMaxPaletteEntries) return false;
    // Every palette row the submeshes can bind is the identity: the sheet's vertices
    // are already where the step left them.
    static const SSheetIdentityRows identity;
    // A copy keeps the joints, parameter override and external model of the real record, while the
    // palette fields are replaced for this draw only. With no record, the copy starts zeroed.
    S_SG_PRIMSET_RECORD record = primset != nullptr ? *primset : S_SG_PRIMSET_RECORD{};
    record.palette = identity.bytes;
    record.rowsPerMatrix = 3;
    record.precomputed = 0;
    record.historyKind = 0;
    record.historyFlags = 0;
    const S_SG_PRIMSET_RECORD* saved = primset;
    primset = &record;
    sheet = &geometry;
    DrawPalettedMesh(context, shader, false, 0);
    sheet = nullptr;
    primset = saved;
    // The cache would otherwise hold the address of a local record. A later record at the same
    // address could match it and skip its palette, leaving the identity matrices bound.
    cachedPrimset = nullptr;
    return true;
}

// The mesh's record index serves as the joint field here. If it leads to no record, nothing is
// drawn.
void S_SG_PRIMSET_DRAW_STATE::DrawRigidMesh(CDX11SynergisticGraphicsContext* context, CShader* shader) {
    std::uint32_t jointValue = 0;
    if (!MeshJointValue(object->modelData, ExternalOf(), mesh->recordIndex, &jointValue)) return;
    DrawPalettedMesh(context, shader, true, jointValue);
}

void S_SG_PRIMSET_DRAW_STATE::DrawSkinnedMesh(CDX11SynergisticGraphicsContext* context, CShader* shader) {
    DrawPalettedMesh(context, shader, false, 0);
}

// Here the record index selects a hair record, and the shader itself issues the draws. Two outer
// and three inner passes give up to six patch draws per submesh.
void S_SG_PRIMSET_DRAW_STATE::DrawTessellatedMesh(CDX11SynergisticGraphicsContext*, CShader* shader,
                                                  std::uint32_t outerPasses, std::uint32_t innerPasses) {
    const CModelData* model = object->modelData;
    const S_MODEL_TABLE* table = model->m_hair;
    if (!table || mesh->recordIndex >= table->count) return;
    const S_MODEL_HAIR* record = &table->Records<S_MODEL_HAIR>()[mesh->recordIndex];
    for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
        const std::uint32_t index = mesh->Submeshes()[s];
        if (index >= model->m_submeshCount) continue;
        const S_MODEL_SUBMESH& submesh = model->m_submeshes[index];
        BindMaterial(shader, submesh);
        BindParameterSet(shader, submesh);
        shader->Apply();
        // Begin and End calls pair up at each level: a Begin that answers false skips its level
        // and gets no End.
        if (!shader->BeginTessellation()) continue;
        for (std::uint32_t i = 0; i < outerPasses; ++i) {
            if (!shader->BeginTessellationPass(i)) continue;
            for (std::uint32_t k = 0; k < innerPasses; ++k) {
                if (!shader->BeginTessellationSubPass(k)) continue;
                shader->DrawTessellationPatch(record);
                shader->EndTessellationSubPass();
            }
            shader->EndTessellationPass();
        }
        shader->EndTessellation();
    }
}

} // namespace fzgl
