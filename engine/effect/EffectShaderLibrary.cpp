/*
 * Draws effect entries with a shader loaded from memory, by recording commands into a graphics
 * context that are replayed later. Begin takes the camera, transform and lights of a view and
 * fills two constant sets; BeginPass then looks up the pass plan, chooses the writer kept in
 * m_drawItem, takes a scene copy if the plan asks for one and binds programs, textures and
 * constants. EndPass and End take that state down again. The depth and scene inputs and the colour
 * scale must be set before Begin, since the view constants are derived there. Passes whose
 * programs read no constants are tracked in m_masks, so that repeating them can skip the upload.
 */
#include "engine/effect/EffectShaderLibrary.h"

#include "engine/effect/data/EffectMesh.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/VertexStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathTypes.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Stage masks: bit 0 is the vertex stage, bit 1 the pixel stage, and 3 is both.
constexpr std::uint8_t kVertex = 1, kPixel = 2, kBoth = 3;
// Row order matters: the setters below address these constants by index and not by name.
const S_SHADER_CONSTANT_DESC kOwnNames[CFZGLEffectShader::kOwnConstantCount] = {
    {"mV2W", kPixel, kShaderMatrix, 0, 0},           {"envscale", kPixel, kShaderFloat, 0, 0},
    {"vDDot", kPixel, kShaderFloat4, 0, 0},          {"zbias", kVertex, kShaderFloat, 0, 0},
    {"bZReverse", kVertex, kShaderBool, 0, 0},       {"vDPort", kVertex, kShaderFloat4, 0, 0},
    {"vSPort", kBoth, kShaderFloat4, 0, 0},          {"fxdof", kPixel, kShaderFloat2, 0, 0},
    {"bShadingCorrection", kBoth, kShaderBool, 0, 0}, {"vColorScale", kPixel, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kOwnTable{nullptr, 0, CFZGLEffectShader::kOwnConstantCount, kOwnNames};

// Rows 3 to 9 are the seven light constants that BindEffectLightConstants reaches by number, so a
// row inserted or moved before them would shift the light data onto the wrong names.
const S_SHADER_CONSTANT_DESC kViewNames[CFZGLEffectShader::kViewConstantCount] = {
    {"vLightVector", kPixel, kShaderFloat4, 0, 0},
    {"mLC", kVertex, kShaderMatrix, 0, 0},
    {"vLightReserved", kPixel, kShaderFloat4, 0, 0},
    {"vLightDir", kPixel, kShaderFloat4, 4, 0},
    {"vLightPos", kPixel, kShaderFloat4, 3, 0},
    {"vLightColor", kPixel, kShaderFloat4, 6, 0},
    {"vLightP1", kPixel, kShaderFloat4, 4, 0},
    {"vLightP2", kPixel, kShaderFloat4, 3, 0},
    {"vLightP3", kPixel, kShaderFloat4, 1, 0},
    {"vLightScale", kPixel, kShaderFloat4, 2, 0},
};
const CShaderConstantTable kViewTable{nullptr, 0, CFZGLEffectShader::kViewConstantCount, kViewNames};

// "5300" read as a little-endian word, as the file carries its version.
constexpr std::uint32_t kLeastVersion = 0x30303335u;
constexpr std::uint32_t kAlphaGreaterEqual = 6;
constexpr std::uint32_t kFixedBlend = 0x554400u, kSecondBlend = 0x114400u;

// When Reserve gives no room, the word is dropped without a report to the caller.
void RecordWord(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    if (std::uint32_t* p = context->Reserve(1)) {
        p[0] = word;
        context->Commit(p + 1);
    }
}

// Target 0's mirrored word stands for all targets in the comparison, which relies on the targets
// being set together. The mirror changes only once the command is really recorded, so a failed
// Reserve is tried again by the next call.
void BlendAllTargets(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.blendWord[0] == word) return;
    if (std::uint32_t* p = context->Reserve(2)) {
        p[0] = GfxWord(kGfxSetBlendFunc, 0xFF);
        p[1] = word;
        context->Commit(p + 2);
        s.SetBlendFunc(0xFF, word);
    }
}

// Sets function and reference as one word, then switches the test itself. A reference of 128 gives
// the operand 6 | 128 << 8 = 0x8006.
void AlphaReference(CDX11SynergisticGraphicsContext* context, std::uint32_t reference) {
    S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.alphaFunc != kAlphaGreaterEqual || s.alphaRef != reference) {
        RecordWord(context, GfxWord(kGfxSetAlphaFunc, kAlphaGreaterEqual | (reference << 8)));
        s.SetAlphaFunc(kAlphaGreaterEqual, reference);
    }
    // With reference 0 a greater-or-equal test would pass every pixel, so the test is turned off
    // instead.
    const bool test = reference > 0;
    if ((s.alphaTest != 0) != test) {
        RecordWord(context, GfxWord(kGfxSetAlphaTest, test ? 1 : 0));
        s.SetAlphaTest(test);
    }
}

// A program slot emptied.
void RecordProgram(CDX11SynergisticGraphicsContext* context, std::uint32_t op) {
    // One word for the command and two for the null pointer that empties the slot.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = op;
        GfxPutPointer(p + 1, static_cast<const void*>(nullptr));
        context->Commit(p + 3);
    }
}

// Turns a left, top, right, bottom rectangle into x, y, width, height: {16, 8, 80, 40} becomes
// {16, 8, 64, 32}. Without a rectangle the whole texture is taken, and without a texture a 1 by 1
// region.
void TextureRect(const S_TEXTURE_BINDING* texture, const std::uint32_t rect[4], float out[4]) {
    if (rect) {
        out[0] = static_cast<float>(rect[0]);
        out[1] = static_cast<float>(rect[1]);
        // Both corners become floats before the subtraction, so a right edge left of the left edge
        // gives a negative width and not a wrapped unsigned one.
        out[2] = static_cast<float>(rect[2]) - static_cast<float>(rect[0]);
        out[3] = static_cast<float>(rect[3]) - static_cast<float>(rect[1]);
        return;
    }
    out[0] = out[1] = 0.0f;
    out[2] = texture ? static_cast<float>(texture->m_width) : 1.0f;
    out[3] = texture ? static_cast<float>(texture->m_height) : 1.0f;
}

const S_TEXTURE_BINDING* BindingOf(const CDX11Texture* texture) { return texture ? &texture->m_binding : nullptr; }

template <class T>
void Replace(T*& slot, T* object) {
    // The new object gains its reference before the old one loses its own; setting the same object
    // again would otherwise be able to drop its last reference.
    if (object) AddRefLocked(object);
    if (slot) ReleaseRefLocked(slot);
    slot = object;
}

// A program reads constants when any constant of the sets bound to it has a register in
// it; a program not made yet counts as reading.
bool ProgramReads(void* shader, std::uint32_t stage, std::int32_t program) {
    // The context has to be handed over as a CShader pointer, as UpdateConstantUsageMasks does: a
    // void pointer comes back right only through the type it was given as, and a derived class may
    // sit at another address.
    auto* self = static_cast<CShader*>(shader);
    const CShaderFile* file = self->m_shaderFile;
    const auto s = static_cast<E_SHADER_STAGE>(stage);
    // A negative index becomes a huge unsigned one and fails the range check. Each unknown case
    // answers true, which costs an upload at worst, while a wrong false would leave a program with
    // stale constants.
    if (!file || !self->m_programs[stage] || static_cast<std::uint32_t>(program) >= file->GetProgramCount(s)) return true;
    const S_SHADER_PROGRAM_RECORD* record = self->m_programs[stage][program];
    if (record == nullptr) return true;
    // A binding the program does not reach keeps code 0.
    for (std::uint32_t i = 0; i < record->bindingCount; ++i)
        if (record->Bindings()[i].code != 0) return true;
    return false;
}

} // namespace

// --- the base ---

std::uint32_t CFZGLEffectShaderBase::Release() {
    // The remaining count is worked out before the base call, because the object may be gone after
    // it. A count of 0 stays 0 and does not wrap.
    const std::uint32_t left = m_refCount ? m_refCount - 1 : 0;
    CShader::Release();
    return left;
}

// Acts only on a change of the setting. Switching off empties the free sets, after which Uploads
// answers true for every pass, so nothing is skipped any more.
void CFZGLEffectShaderBase::SetConstantUsageTracking(bool on) {
    if (on && !(m_state & kUsageTracking)) {
        m_state |= kUsageTracking;
        UpdateConstantUsageMasks();
    } else if (!on && (m_state & kUsageTracking)) {
        m_state &= ~kUsageTracking;
        m_masks.free[0].Clear();
        m_masks.free[1].Clear();
    }
}

// The sets are emptied first, so each early return leaves no pass free and every pass uploads its
// constants.
void CFZGLEffectShaderBase::UpdateConstantUsageMasks() {
    m_masks.free[0].Clear();
    m_masks.free[1].Clear();
    if (!(m_state & kUsageTracking) || !m_shaderFile) return;
    const std::uint32_t count = m_shaderFile->GetPassCount();
    // The pass records of the current selection start at m_passRecords; a range running past the
    // end of the file's records is not read at all.
    if (m_passRecords + count > m_shaderFile->GetPassRecordCount()) return;
    std::int16_t programs[128][2];
    // A pass set holds 128 bits. Of 150 passes only 0 to 127 are examined, and the other 22 count
    // as reading constants.
    const std::uint32_t listed = count < 128 ? count : 128;
    for (std::uint32_t p = 0; p < listed; ++p) {
        const S_SHADER_PASS_RECORD record = m_shaderFile->GetPassRecord(m_passRecords + p);
        // The narrowing keeps the sign, and a negative program index means that the stage has no
        // program.
        programs[p][0] = static_cast<std::int16_t>(record.program[kShaderStageVertex]);
        programs[p][1] = static_cast<std::int16_t>(record.program[kShaderStagePixel]);
    }
    BuildEffectFreeMasks(listed, programs, ProgramReads, static_cast<CShader*>(this), &m_masks.free[0],
                         &m_masks.free[1]);
}

bool CFZGLEffectShaderBase::SetTechnique(std::uint32_t index) {
    const bool set = CShader::SetTechnique(index);
    // The free sets are numbered by pass relative to m_passRecords, so they are rebuilt after the
    // base call has made its selection, even when it answers false.
    UpdateConstantUsageMasks();
    return set;
}

bool CFZGLEffectShaderBase::SetVariant5(std::uint32_t index) {
    const bool set = CShader::SetVariant5(index);
    UpdateConstantUsageMasks();
    return set;
}

// Checks the pass against the technique's count and then its absolute record against the whole
// file, before any state changes.
bool CFZGLEffectShaderBase::BeginPass(std::uint32_t pass) {
    if (!m_shaderFile || pass >= m_shaderFile->GetPassCount()) return false;
    if (m_passRecords + pass >= m_shaderFile->GetPassRecordCount()) return false;
    const S_SHADER_PASS_RECORD record = m_shaderFile->GetPassRecord(m_passRecords + pass);
    // Both stages need a program here; a pass lacking either one is refused before the upload
    // masks are touched.
    if (record.program[kShaderStageVertex] < 0 || record.program[kShaderStagePixel] < 0) return false;
    // A pass outside a stage's free set empties what that stage has uploaded.
    (void)m_masks.BeginStage(0, pass);
    (void)m_masks.BeginStage(1, pass);
    return CShader::BeginPass(pass);
}

// --- the effect shader ---

std::uint32_t CFZGLEffectShader::TextureSlotOf(std::uint32_t code) const {
    const std::uint32_t place = SamplerPlace(code);
    // An unknown code answers kShaderTextureSlots, one past the last valid slot. Callers must
    // compare against that limit before binding.
    if (place >= kSamplerBankEntries) return kShaderTextureSlots;
    return m_samplerBlock.banks[0][place].textureSlot;
}

const CShaderConstantTable& CFZGLEffectShader::ConstantTable() { return kOwnTable; }
const CShaderConstantTable& CFZGLEffectShader::ViewConstantTable() { return kViewTable; }

CFZGLEffectShader::~CFZGLEffectShader() {
    // This comes first because it needs the context, the shader file and the program arrays, which
    // belong to the base part and are still whole here.
    UnbindPrograms();
    if (m_depthTexture) ReleaseRefLocked(m_depthTexture);
    if (m_sceneHolder) ReleaseRefLocked(m_sceneHolder);
    // m_sceneTexture is only cleared and not released: it never had a reference of its own, as the
    // counted one is m_sceneHolder.
    m_depthTexture = m_sceneTexture = nullptr;
    m_sceneHolder = nullptr;
    m_sceneBinding = nullptr;
}

// Empties the context's shader slots where they hold a program of this shader, so that neither the
// context nor its replay keeps a pointer to a program about to be destroyed.
void CFZGLEffectShader::UnbindPrograms() {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (!context || !m_shaderFile) return;
    // The replay reads the program it unbinds: the ones about to go are unbound, and
    // that replayed, before they are dropped.
    const std::uint32_t* from = context->m_write;
    for (std::uint32_t s : {0u, 1u}) {
        S_SHADER_PROGRAM_RECORD** array = m_programs[s];
        if (!array) continue;
        const std::uint32_t n = m_shaderFile->GetProgramCount(static_cast<E_SHADER_STAGE>(s));
        for (std::uint32_t i = 0; i < n; ++i) {
            const CDX11ShaderConstTable* program = array[i] ? array[i]->program : nullptr;
            // Skipping empty entries also keeps a null program from matching a slot of the context
            // that is already empty.
            if (!program) continue;
            if (s == 0 && static_cast<const CDX11ShaderConstTable*>(context->m_vertexShader) == program) {
                RecordProgram(context, kGfxSetVertexShader);
                context->m_vertexShader = nullptr;
            }
            if (s == 1 && static_cast<const CDX11ShaderConstTable*>(context->m_pixelShader) == program) {
                RecordProgram(context, kGfxSetPixelShader);
                context->m_pixelShader = nullptr;
            }
        }
    }
    // The costly wait for the dispatcher is paid only when an unbind was recorded, which the moved
    // write position shows.
    if (context->m_write != from) {
        context->Kick(true);
        context->WaitDispatcherIdle();
    }
}

// Refuses a file below the least version before the base set-up runs, then gives the constants
// neutral starting values: environment scale 1 and depth of field {1, 0}.
bool CFZGLEffectShader::Setup() {
    if (!m_shaderFile || m_shaderFile->GetFileVersion() < kLeastVersion) return false;
    if (!CShader::Setup()) return false;
    if (m_constantSet) {
        (void)m_constantSet->BindExternal(kViewToWorld, &m_viewToWorld, sizeof m_viewToWorld);
        const float dof[2] = {1.0f, 0.0f};
        SetShaderParamFloat2(m_constantSet, kDof, dof);
        SetShaderParamFloat(m_constantSet, kEnvScale, 1.0f);
        SetConstantVectorCached(m_constantSet, kColorScale, m_colorScale);
    }
    m_state |= kUsageTracking;
    // Programs that are not made yet count as reading constants, so this first build can mark few
    // passes free; CreateEffectShaderFromMemory builds the sets again later.
    UpdateConstantUsageMasks();
    return true;
}

void CFZGLEffectShader::SetViewConstantSet(CShaderConstantSet* set) {
    // A plain pointer that takes no reference: the set has to be kept alive by other means for as
    // long as the shader uses it.
    m_viewSet = set;
    if (set) (void)set->BindExternal(kViewTransform, &m_viewTransform, sizeof m_viewTransform);
}

// Holds a reference to the texture. The mode, the rectangle and both flags are only stored here
// and take effect when Begin next derives the view constants.
void CFZGLEffectShader::SetDepthTexture(CDX11Texture* texture, std::uint32_t depthMode, const std::uint32_t rect[4],
                                        bool defaultPort, bool remapDepthRange) {
    Replace(m_depthTexture, texture);
    m_depthMode = depthMode;
    TextureRect(BindingOf(texture), rect, m_depthRect);
    m_state = defaultPort ? (m_state | kDepthDefaultPort) : (m_state & ~kDepthDefaultPort);
    m_state = remapDepthRange ? (m_state | kDepthRemapRange) : (m_state & ~kDepthRemapRange);
}

void CFZGLEffectShader::SetSceneTexture(CDX11Texture* texture, std::uint32_t copyMode, const std::uint32_t rect[4],
                                        bool defaultPort) {
    // Here one texture plays all three parts: what the passes sample, what keeps it alive and
    // where the scene is copied to.
    SetSceneInput(BindingOf(texture), texture, texture, copyMode, rect, defaultPort);
}

// Only the holder is counted. The binding and the copy target are plain pointers, so both must
// live at least as long as the holder.
void CFZGLEffectShader::SetSceneInput(const S_TEXTURE_BINDING* binding, CResource* holder, CDX11Texture* copyTarget,
                                      std::uint32_t copyMode, const std::uint32_t rect[4], bool defaultPort) {
    Replace(m_sceneHolder, holder);
    m_sceneTexture = copyTarget;
    m_sceneBinding = binding;
    m_sceneCopyMode = copyMode;
    TextureRect(binding, rect, m_sceneRect);
    m_state = defaultPort ? (m_state | kSceneDefaultPort) : (m_state & ~kSceneDefaultPort);
}

void CFZGLEffectShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    // Resource 6 is the only one this shader takes; other ids are ignored. Without an owner the
    // binding is dropped as well, since nothing would keep it alive.
    if (id != 6) return;
    // The binding is what the scene passes sample, kept alive by its holder, which may be
    // a texture set (the stage's environment map) as well as a texture: nothing copies
    // into it. The render side's scene copy target comes through SetSceneTexture.
    SetSceneInput(owner ? texture : nullptr, owner, nullptr, owner ? m_sceneCopyMode : 0, nullptr,
                  (m_state & kSceneDefaultPort) != 0);
    if (!texture || m_sceneCopyMode == 0 || !m_constantSet) return;
    const std::uint32_t* payload = nullptr;
    std::uint32_t bytes = 0;
    // The scale comes from the texture's user chunk if that has at least 8 bytes and bit 0 of its
    // first word set; the second word is then the float. Otherwise 1.0 is written, so the scale of
    // an earlier texture does not linger.
    float scale = 1.0f;
    if (FindUserChunk(*texture, 0, &payload, &bytes) && bytes >= 8 && (payload[0] & 1u)) std::memcpy(&scale, payload + 1, 4);
    SetShaderParamFloat(m_constantSet, kEnvScale, scale);
}

// Only stored here; SetViewConstants writes it into the constant set at the next Begin.
void CFZGLEffectShader::SetColorScale(const float scale[4]) { std::memcpy(m_colorScale, scale, sizeof m_colorScale); }

// The second value is the screen height times zoom over 2 tan(fov / 2), the first is that divided
// by the distance from eye to target. Height 1080, zoom 1 and a field of view of 90 degrees (in
// radians) give 540; at distance 10 the pair is {54, 540}.
void CFZGLEffectShader::SetDofScale(const S_CAMERA* camera, std::uint32_t screenHeight) {
    if (!camera || !m_constantSet) return;
    const float s = static_cast<float>(screenHeight) * camera->zoom / (2.0f * std::tan(camera->fieldOfView / 2.0f));
    const float dx = camera->target.x - camera->eye.x, dy = camera->target.y - camera->eye.y,
                dz = camera->target.z - camera->eye.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Eye and target at the same point give 0 and not a division by zero.
    const float dof[2] = {d > 0.0f ? s / d : 0.0f, s};
    SetShaderParamFloat2(m_constantSet, kDof, dof);
}

// Gathers four light lists from the entry record, or from the scene when there is no record, or
// leaves them empty when there is neither. All three ways end in the same fill, so the light
// constants of an earlier view are always replaced.
void CFZGLEffectShader::TakeLights(const void* lights) {
    m_lights = S_EFFECT_LIGHTS{};
    m_lights.defaultPosition = {0, 0, 0, 1};
    for (std::uint32_t l = 0; l < 4; ++l) m_lights.lists[l].capacity = kEffectProgramLightSlots[l];
    const S_SCENE_VIEW_BLOCK* scene = m_stateManager ? m_stateManager->GetSceneContext() : nullptr;
    if (lights == nullptr && scene != nullptr) {
        // No record of its own: the scene's lights, whose four lists are laid out as the
        // record's sections.
        for (std::uint32_t l = 0; l < 4; ++l) {
            // A list without a pointer counts as empty whatever its stored count says.
            const std::uint32_t count = scene->m_lights[l] ? scene->m_lightCounts[l] : 0u;
            m_lights.lists[l].records = count ? static_cast<const Vector4*>(scene->m_lights[l]) : nullptr;
            m_lights.lists[l].count = count;
        }
    } else if (lights == nullptr) {
        m_state |= kNoLightState;
    } else {
        const auto* record = static_cast<const S_EFFECT_LIGHT_RECORD*>(lights);
        // Lists A to C have four bits each and D has three. The word 0x2013 means A = 3, B = 1, C
        // = 0 and D = 2.
        const std::uint32_t counts[4] = {record->counts & 0xFu, (record->counts >> 4) & 0xFu,
                                         (record->counts >> 8) & 0xFu, (record->counts >> 12) & 0x7u};
        const auto* at = static_cast<const Vector4*>(record->entries);
        for (std::uint32_t l = 0; l < 4 && at; ++l) {
            m_lights.lists[l].records = counts[l] ? at : nullptr;
            m_lights.lists[l].count = counts[l];
            // The sections lie one after another without gaps, so a list's start depends on all
            // counts before it. With counts 3, 1, 0, 2 list A starts at vector 0, B at 3 * 2 = 6
            // and D at 6 + 4 = 10.
            at += counts[l] * kEffectLightRecordVectors[l];
        }
    }
    // The staging area is a member because the view set is bound to it below and reads it after
    // this method has returned.
    FillEffectLightConstants(m_lights, m_lightStaging, m_lightParts);
    if (m_viewSet) {
        const float neutral[4] = {0, 0, 0, 0};
        SetConstantVectorCached(m_viewSet, kLightVector, neutral);
        BindEffectLightConstants(m_viewSet, m_lightStaging, m_lightParts);
    }
}

// Derives everything that depends on camera, viewport and render target. It needs m_hasCamera and
// m_camera from Begin, and the viewport and target already bound on the context. Values with no
// source, such as the inverse view without a camera, keep what they had.
void CFZGLEffectShader::SetViewConstants(CDX11SynergisticGraphicsContext* context) {
    CShaderConstantSet* own = m_constantSet;
    if (!own) return;
    const S_CAMERA* camera = m_hasCamera ? &m_camera : nullptr;
    if (camera) {
        Matrix44 inverse{};
        inverse.m[3][3] = 1.0f;
        // The view is a rotation and a translation: its inverse is the transpose with the
        // translation turned back.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) inverse.m[r][c] = camera->view.m[c][r];
        // Row 3 of the view holds the translation t, and the inverse gets -t times the transposed
        // rotation. With no rotation and t = (1, 2, 3) the result is (-1, -2, -3). This holds only
        // for a view without scale.
        for (int c = 0; c < 3; ++c) {
            inverse.m[3][c] = -(camera->view.m[3][0] * inverse.m[0][c] + camera->view.m[3][1] * inverse.m[1][c] +
                                camera->view.m[3][2] * inverse.m[2][c]);
        }
        SetConstantMatrixIfChanged(own, kViewToWorld, inverse);
    }
    S_VIEWPORT viewport{};
    context->GetViewport(&viewport);
    const bool swapped = camera && (camera->flags & S_CAMERA::kReversedDepth);
    const float zn = camera ? camera->nearDistance : 0.01f, zf = camera ? camera->farDistance : 1.0f;
    if (m_depthTexture) {
        const Vector4 dot = EffectDepthDotVector(m_depthMode, zn, zf, swapped, (m_state & kDepthRemapRange) != 0,
                                                 viewport.minDepth, viewport.maxDepth);
        SetConstantVectorCached(own, kDepthDot, &dot.x);
    }
    // A reversed camera passes its distances in exchanged order. For near 1, far 101 and a style
    // other than 0 the bias is 101 / 100 = 1.01, and reversed it is 1 / (1 - 101) = -0.01.
    SetShaderParamFloat(own, kZBias, swapped ? EffectZBias(zf, zn, m_projectionStyle) : EffectZBias(zn, zf, m_projectionStyle));
    SetShaderParamBool(own, kZReverse, swapped ? 1u : 0u);
    const CDX11Surface* target = context->GetRenderTarget(0);
    // Writes one screen-to-texture mapping. Without a texture the old value stays; without a
    // colour target the size is passed as 0, and then only the default port yields a value.
    auto port = [&](const S_TEXTURE_BINDING* texture, const float rect[4], bool defaultPort, std::uint32_t index) {
        if (!texture) return;
        S_EFFECT_PORT_INPUT in{};
        in.viewport[0] = static_cast<float>(viewport.x);
        in.viewport[1] = static_cast<float>(viewport.y);
        in.viewport[2] = static_cast<float>(viewport.width);
        in.viewport[3] = static_cast<float>(viewport.height);
        in.targetSize[0] = target ? static_cast<float>(target->m_width) : 0.0f;
        in.targetSize[1] = target ? static_cast<float>(target->m_height) : 0.0f;
        in.defaultPort = defaultPort;
        std::memcpy(in.rect, rect, sizeof in.rect);
        in.textureSize[0] = texture->m_width;
        in.textureSize[1] = texture->m_height;
        Vector4 v{};
        if (EffectPortVector(in, &v)) SetConstantVectorCached(own, index, &v.x);
    };
    port(BindingOf(m_depthTexture), m_depthRect, (m_state & kDepthDefaultPort) != 0, kDepthPort);
    port(m_sceneBinding, m_sceneRect, (m_state & kSceneDefaultPort) != 0, kScenePort);
    SetShaderParamBool(own, kShadingCorrection, m_shadingCorrection ? 1u : 0u);
    SetConstantVectorCached(own, kColorScale, m_colorScale);
}

// Starts a view. The order counts: the camera is copied before SetViewConstants reads it, and the
// flags are cleared before TakeLights may set kNoLightState.
bool CFZGLEffectShader::Begin(const EffectDrawContext& draw, const S_EFFECT_SCENE& scene, const S_EFFECT_FOG&,
                              const void* lights, const void*, std::uint32_t option) {
    CDX11SynergisticGraphicsContext* context = draw.context;
    if (!context || !m_stateManager) return false;
    AlphaReference(context, 0);
    // Forgetting the last copy makes the first pass that wants the scene take a new one.
    m_state &= ~(kSceneCopied | kNoLightState);
    m_sceneCopies = 0;
    m_hasCamera = scene.camera != nullptr;
    if (scene.camera) m_camera = *scene.camera;
    if (!CShader::Begin()) return false;
    (void)GetPassCount();
    m_option = option;
    // The stencil references start at the lowest bit of each run of the option: for option 6 this
    // is (12 ^ 6) & 6 = 2.
    m_stencilRef = FirstEffectStencilReference(option);
    // Borrowed until End clears it, so the draw context has to outlive the whole Begin to End
    // span.
    m_draw = &draw;
    if (m_viewSet) {
        Matrix44 transform;
        std::memcpy(&transform, scene.transform, sizeof transform);
        SetConstantMatrixIfChanged(m_viewSet, kViewTransform, transform);
    }
    SetViewConstants(context);
    TakeLights(lights);
    // The constants have just changed, so even free passes must upload once more.
    m_masks.Reset();
    m_drawItem = DrawNothing;
    return true;
}

// Mode 0 never copies and mode 3 copies for each pass that asks. Other modes copy once and then
// wait for the flag to be cleared, by Begin or, in mode 2, by RenewSceneCopy.
void CFZGLEffectShader::TakeSceneCopy(CDX11SynergisticGraphicsContext* context) {
    if (!m_sceneTexture || !m_sceneTexture->m_surfaces || m_sceneCopyMode == 0) return;
    if ((m_state & kSceneCopied) && m_sceneCopyMode != 3) return;
    S_VIEWPORT v{};
    context->GetViewport(&v);
    const std::int32_t source[4] = {static_cast<std::int32_t>(v.x), static_cast<std::int32_t>(v.y),
                                    static_cast<std::int32_t>(v.x + v.width), static_cast<std::int32_t>(v.y + v.height)};
    // The scene rectangle is stored as x, y, width, height, while the copy takes corners: {16, 8,
    // 64, 32} goes back to {16, 8, 80, 40}.
    const std::int32_t destination[4] = {
        static_cast<std::int32_t>(m_sceneRect[0]), static_cast<std::int32_t>(m_sceneRect[1]),
        static_cast<std::int32_t>(m_sceneRect[0] + m_sceneRect[2]), static_cast<std::int32_t>(m_sceneRect[1] + m_sceneRect[3])};
    context->CopySurfaceRect(0, source, m_sceneTexture->m_surfaces, destination);
    m_state |= kSceneCopied;
    ++m_sceneCopies;
}

bool CFZGLEffectShader::BeginPass(const EffectDrawContext& draw, std::uint32_t pass) {
    // Set before anything can fail, so that after a refused pass entries draw nothing instead of
    // going to the previous pass's writer.
    m_drawItem = DrawNothing;
    m_draw = &draw;
    if (!CFZGLEffectShaderBase::BeginPass(pass)) return false;
    m_plan = EffectPassPlan(pass);
    CDX11SynergisticGraphicsContext* context = draw.context;
    switch (m_plan.writer) {
    case kEffectWriterNone: m_drawItem = DrawNothing; break;
    case kEffectWriterPlain: m_drawItem = DrawPlain; break;
    // An option of 0 has no stencil bits to hand out, so such a pass draws plainly.
    case kEffectWriterStencil: m_drawItem = m_option ? DrawStencil : DrawPlain; break;
    case kEffectWriterInstanced: m_drawItem = DrawInstanced; break;
    }
    if (m_plan.copy) {
        TakeSceneCopy(context);
        BlendAllTargets(context, kFixedBlend);
        // PrepareEntry leaves the alpha reference alone in a plain copy pass, so it is set here
        // once for all entries.
        if (m_plan.writer == kEffectWriterPlain) AlphaReference(context, 0);
    }
    Apply();
    return true;
}

void CFZGLEffectShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    // No material feeds the slots: the writers and the view textures bind them.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    m_flags &= ~kShaderFlagMapSamplers;
    PrepareDrawInputs();
    // With no current pass the index is taken as 0 and not wrapped to a huge unsigned number.
    const std::uint32_t pass = static_cast<std::uint32_t>(m_currentPass < 0 ? 0 : m_currentPass);
    if (m_flags & kShaderFlagRebindPrograms) ApplyPass(pass);
    if (m_context) {
        // The pass's programs name their own texture slots: the library's sampler table
        // gives them by code.
        S_TEXTURE_BINDING* fallback = m_draw ? m_draw->defaultTexture : nullptr;
        const std::uint32_t depthSlot = TextureSlotOf(kDepthCode), sceneSlot = TextureSlotOf(kSceneCode);
        if (PassUsesDepthTexture(pass) && depthSlot < kShaderTextureSlots)
            m_context->BindTextureCached(kGfxPixelStage, depthSlot, m_depthTexture ? &m_depthTexture->m_binding : fallback);
        if (PassUsesSceneTexture(pass) && sceneSlot < kShaderTextureSlots)
            m_context->BindTextureCached(kGfxPixelStage, sceneSlot, m_sceneBinding ? m_sceneBinding : fallback);
    }
    // One upload serves both stages: it is left out only when neither needs it.
    if (m_masks.Uploads(0, pass) || m_masks.Uploads(1, pass)) {
        CShaderStateManager* state = m_stateManager;
        if (state->LightsDirty()) state->BuildLightConstants(m_technique + 1);
        state->Commit();
    }
    // Noted after the upload decision; noted earlier, a free pass would look uploaded before its
    // first upload. If pass 12 is free for both stages, it uploads once and skips when repeated; a
    // pass in between that is not free empties the set through BeginStage, and 12 uploads again.
    m_masks.Applied(pass);
}

// Lets mode 2 take a fresh copy at the next pass that asks; the other modes are unaffected.
void CFZGLEffectShader::RenewSceneCopy() {
    if (m_sceneCopyMode == 2) m_state &= ~kSceneCopied;
}

void CFZGLEffectShader::EndPass(const EffectDrawContext& draw) {
    CDX11SynergisticGraphicsContext* context = draw.context;
    // Only an effect with a stencil option can have changed stencil state here, so other passes
    // record nothing.
    if (m_option && context) {
        S_RENDER_STATE_MIRROR& s = context->m_states;
        if (s.stencilTest) {
            RecordWord(context, kGfxSetStencilTest);
            s.SetStencilTest(false);
        }
        RecordStencilOps(context, 0, 0, 0);
    }
    if (m_currentPass >= 0) ResetPass();
    CShader::EndPass();
    m_drawItem = DrawNothing;
}

void CFZGLEffectShader::End(const EffectDrawContext& draw) {
    CShader::End();
    CDX11SynergisticGraphicsContext* context = draw.context;
    // The instance stream is unbound at the end of the view; DrawInstanced takes whatever is bound
    // at stream 1 as its instances, so none may be left over.
    if (context && context->m_vertexStreams[1] != nullptr) context->SetVertexStream(1, nullptr, 0, 0);
    m_draw = nullptr;
}

// Binds what changes from entry to entry: textures, blend word and alpha reference. With texture
// index 4 and a plan of two textures, slots 4 and 5 of the entry's set are bound, and an empty one
// falls back to the default texture.
void CFZGLEffectShader::PrepareEntry(const EffectDrawContext& draw, const EffectDrawItem& item) {
    CDX11SynergisticGraphicsContext* context = draw.context;
    const std::uint32_t n = item.TextureIndex();
    for (std::uint32_t t = 0; t < m_plan.textures; ++t) {
        const std::uint32_t slot = TextureSlotOf(kEntryTextureCode + t);
        if (slot >= kShaderTextureSlots) continue;
        S_TEXTURE_BINDING* texture = item.textures ? item.textures->Slot(n + t) : nullptr;
        context->BindTextureCached(kGfxPixelStage, slot, texture ? texture : draw.defaultTexture);
    }
    if (!m_plan.fixedBlend) {
        // The plan says which three bits hold the blend index: the word 0x2A gives 2 from bits 0-2
        // and 5 from bits 3-5.
        const std::uint32_t index = m_plan.blendFromLowBits ? (item.word & 7u) : item.BlendIndex();
        BlendAllTargets(context, m_plan.blendRow ? draw.blendWords1[index] : draw.blendWords[index]);
    }
    // A copy pass keeps the reference it began with, unless it draws instances, which bring their
    // own.
    if (!m_plan.copy || m_plan.writer == kEffectWriterInstanced) AlphaReference(context, item.alphaReference);
}

void CFZGLEffectShader::DrawPlain(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item) {
    auto* self = static_cast<CFZGLEffectShader*>(shader);
    self->PrepareEntry(draw, item);
    DrawEffectItem(item, draw.context);
    if (self->m_plan.twice) {
        BlendAllTargets(draw.context, kSecondBlend);
        DrawEffectItem(item, draw.context);
        // The fixed word is put back because PrepareEntry records no blend for a fixed-blend plan;
        // the next entry's first draw would otherwise use the second word.
        BlendAllTargets(draw.context, kFixedBlend);
    }
}

void CFZGLEffectShader::DrawStencil(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item) {
    auto* self = static_cast<CFZGLEffectShader*>(shader);
    self->PrepareEntry(draw, item);
    // The reference returned carries over to the next entry, and on into later passes, until Begin
    // sets it anew.
    self->m_stencilRef = DrawEffectItemStencil(item, draw.context, self->m_stencilRef, self->m_option);
}

void CFZGLEffectShader::DrawInstanced(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item) {
    auto* self = static_cast<CFZGLEffectShader*>(shader);
    self->PrepareEntry(draw, item);
    // The draw context binds the frame's instance records at stream 1; an entry without
    // its mesh has nothing to draw.
    const auto* part = static_cast<const S_EFFECT_MESH_PART*>(item.vertices);
    CDX11SynergisticGraphicsContext* context = draw.context;
    CDX11VertexStream* instances = context->m_vertexStreams[1];
    if (part == nullptr || part->geometry == nullptr || instances == nullptr) return;
    const S_EFFECT_MESH_GEOMETRY& g = *part->geometry;
    // Bit 3 of the entry word: the instances write depth.
    const bool depthWrite = (item.word & 8u) != 0;
    if ((context->m_states.depthWrite != 0) != depthWrite) RecordDepthWrite(context, depthWrite);
    // Declaration, indices and vertices are recorded only where they differ from what the context
    // holds, so entries sharing a mesh add little more than their draw.
    if (context->m_vertexDeclaration != g.declaration) context->SetVertexDeclaration(g.declaration);
    if (context->m_indexStream != g.indices) context->SetIndexStream(g.indices);
    if (context->m_vertexStreams[0] != g.vertices || context->m_strides[0] != g.stride || context->m_offsets[0] != g.vertexOffset)
        context->SetVertexStream(0, g.vertices, g.stride, g.vertexOffset);
    // The entry's instance record: 32-byte units into the frame's stream.
    const std::uint32_t offset = 32u * item.word1;
    // Only the offset moves between entries: a word1 of 5 starts at byte 160 of the same stream.
    if (context->m_offsets[1] != offset) context->SetVertexStream(1, instances, kEffectMeshInstanceStride, offset);
    if (std::uint32_t* p = context->Reserve(4)) {
        p[0] = GfxWord(kGfxDrawIndexedInstanced, part->topology);
        // The part's first index counts from the start of its mesh: mesh start 300 and part start
        // 36 give 336.
        p[1] = g.indexStart + part->firstIndex;
        p[2] = part->indexCount;
        // One instance per entry, picked by the stream offset set above.
        p[3] = 1;
        context->Commit(p + 4);
    }
    context->EndCommand();
}

// Makes the view constant set first, because the shader takes it as an extra set while being
// created. Returns null when either one cannot be made.
CFZGLEffectShader* CreateEffectShaderFromMemory(const void* data, std::uint64_t size) {
    CShaderConstantSet* view = CShaderConstantSet::Create(nullptr, &kViewTable, 0);
    if (!view) return nullptr;
    CShaderConstantSet* extras[1] = {view};
    CFZGLEffectShader* shader = CreateShaderFromMemory<CFZGLEffectShader>(data, size, true, 1, extras);
    if (shader) {
        shader->SetViewConstantSet(view);
        // The programs are made after the set-up: the free sets are built again over them.
        shader->UpdateConstantUsageMasks();
    }
    // The set is made with our one reference; the shader holds its own.
    view->Release();
    return shader;
}

} // namespace fzgl
