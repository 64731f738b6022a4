/*
 * Runs the two post-effect packages of each view, the final one in slot 0 and the mid-frame one in
 * slot 1, over the scene texture. The stepping thread's setters fill a pending record per view,
 * and PublishFrame copies it into the frame that the drawing thread reads through DrawRecord. In
 * drawing, BeginView opens the scene target, RunPackage may interrupt it to run a package, and
 * EndView closes it and runs the view's current slot. EndView also collects the measured
 * luminance, which a later BeginView stores as the tone map's exposure. Init must have succeeded
 * before a package can run.
 */
#include "game/render/PfxManager.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "engine/shader/ToneMapAccessory.h"
#include "game/battle/BattleEnv.h"
#include "game/main/DataArchive.h"
#include "game/main/ExhibitionManager.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/PostEffectFunctorSetVP.h"
#include "game/render/RenderManager.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkTexManager.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t kSceneTargetPopFlags = 0x40000001u;
constexpr std::uint32_t kSceneClearColour = 0xFF000000u;
// The work texture that serves both as the target the view draws into and as the input the
// packages read.
constexpr std::uint32_t kSceneInputSlot = 1;
constexpr std::uint32_t kBattleFlagNoMidFrame = 30;
constexpr std::uint32_t kLightShaftTaps = 16;

float ScreenWidth() { return static_cast<float>(GetResolutionWidth()); }
float ScreenHeight() { return static_cast<float>(GetResolutionHeight()); }

// Without a battle environment the flag counts as clear, so SetExposureRange keeps its wider
// maximum.
bool BattleFlag30() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsBattleFlagSet(kBattleFlagNoMidFrame);
}

// The battle environment's no-clear flag has no field yet: the scene target is always
// cleared as a view begins.
bool BattleNoClear() { return false; }

// The result is dropped, so a name that cannot be set in one of the packages passes silently and
// callers can send one list of names to both. The byte count must match the data: 4 for each float
// or integer.
void SetValue(fzgl::CPostEffectParamContainer* instance, const char* name, const void* data, std::uint32_t bytes) {
    if (instance != nullptr) (void)instance->SetValue(name, data, bytes);
}
void SetFloat(fzgl::CPostEffectParamContainer* instance, const char* name, float v) { SetValue(instance, name, &v, 4); }
void SetInt(fzgl::CPostEffectParamContainer* instance, const char* name, std::int32_t v) {
    SetValue(instance, name, &v, 4);
}
// A null texture is still sent, as a null binding, so that the name does not go on holding an
// earlier texture.
void SetTexture(fzgl::CPostEffectParamContainer* instance, const char* name, fzgl::CDX11Texture* texture) {
    if (instance != nullptr) (void)instance->SetTexture(name, texture != nullptr ? &texture->m_binding : nullptr);
}

// This and the two helpers below call the tone-map setter only when the value differs from the
// stored one, and do nothing when there is no record.
void StoreWhite(fzgl::CToneMapParameter* p, float v) {
    if (p != nullptr && p->m_white != v) p->SetWhite(v);
}
void StoreExposure(fzgl::CToneMapParameter* p, float v) {
    if (p != nullptr && p->m_exposure != v) p->SetExposure(v);
}
// The limits are set as a pair, so a change in either one sends both.
void StoreLimits(fzgl::CToneMapParameter* p, float minimum, float maximum) {
    if (p != nullptr && (p->m_minExposure != minimum || p->m_maxExposure != maximum))
        p->SetExposureLimits(minimum, maximum);
}

// "SIMHDR_PARAMS" from the white point and the engine's tone-map type.
void SimHdrParams(float w, std::int32_t t, float out[2]) {
    // The divisions need w above 0. For type 2 the first value is log10(2) / log10(w + 1), which
    // is 1 / log2(w + 1): w = 3 gives 0.5. An unknown type passes w through, as type 0 does.
    switch (t) {
    case 0: out[0] = w; break;
    case 1: out[0] = 1.0f / w; break;
    case 2: out[0] = 0.30103f / std::log10(w + 1.0f); break;
    case 3: out[0] = 1.0f / (w * w); break;
    case 4: out[0] = 1.0f / w; break;
    default: out[0] = w; break;
    }
    // Type 2 gives w + 1, type 3 half the square of w, and the others w itself. With w = 2, type 3
    // therefore returns 0.25 and 2.
    out[1] = t == 2 ? w + 1.0f : t == 3 ? w * w * 0.5f : w;
}

} // namespace

CFZGLPfxManager::~CFZGLPfxManager() { ReleaseResources(); }

// A filmic curve, a ratio of two quadratics less a constant. At x = 0 the ratio is 0.002 / 0.06,
// about 0.0333, which the constant takes off again, so black stays at 0 to within rounding.
// BindInitialValues divides 1 by the curve's value at the white point to get the scale that brings
// white to 1.
float CFZGLPfxManager::ToneCurve(float x) {
    return ((0.22f * x + 0.030000001f) * x + 0.002f) / ((0.22f * x + 0.3f) * x + 0.060000002f) - 0.03333333f;
}

float CFZGLPfxManager::FocalPlane(float fieldOfView) {
    // 540 / d x (d x 0.01 / 200): the plane distance cancels, so it is left out (and a
    // distance of 0 gives the same value rather than 0 / 0).
    return std::tan(fieldOfView * 0.5f) * 540.0f * (0.01f / 200.0f);
}

// Gives the sun a place on screen by putting it at the far distance from the eye, against the
// direction its light travels, and projecting that point. The results are clip coordinates after
// the divide, not pixels or texture coordinates.
void CFZGLPfxManager::LightViewPosition(const fzgl::S_CAMERA& camera, const float direction[3], float out[3]) {
    const float d = camera.farDistance;
    const float p[4] = {camera.eye.x - direction[0] * d, camera.eye.y - direction[1] * d,
                        camera.eye.z - direction[2] * d, 1.0f};
    // The point is a row vector multiplied from the left, so p runs over the matrix rows and the
    // translation comes from row 3.
    float q[4] = {};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) q[c] += p[r] * camera.viewProjection.m[r][c];
    }
    // Written as a negated test so that a w of 0 or a NaN also takes this branch and never reaches
    // the divide.
    if (!(q[3] > 0.0f)) {
        // Behind the camera: no shaft can reach the screen from there.
        out[0] = out[1] = -1000.0f;
        // A depth of 1 goes with the far-off position, so all three outputs are set on this path
        // too.
        out[2] = 1.0f;
        return;
    }
    for (int i = 0; i < 3; ++i) out[i] = q[i] / q[3];
}

// Weights the shaft colour by how nearly the view axis lies along the light's direction.
void CFZGLPfxManager::LightShaftPower(const fzgl::S_CAMERA& camera, const float direction[3], const Vector4& colour,
                                      float out[4]) {
    const float bx = camera.eye.x - camera.target.x, by = camera.eye.y - camera.target.y,
                bz = camera.eye.z - camera.target.z;
    const float length = std::sqrt(bx * bx + by * by + bz * bz);
    // An eye on its target looks nowhere: no shafts.
    const float d = length > 0.0f ? (bx * direction[0] + by * direction[1] + bz * direction[2]) / length : 0.0f;
    // The cube narrows the effect around the light's line, and the absolute value makes both ways
    // along it count alike. With a unit direction, a cosine of 1 keeps the full colour, 0.5 leaves
    // 0.125 of it, and a right angle leaves none.
    const float k = std::fabs(d * d * d);
    // The fourth component is passed on unscaled, so it does not fade with the angle.
    out[0] = colour.x * k, out[1] = colour.y * k, out[2] = colour.z * k, out[3] = colour.w;
}

// Turns a slot argument into an index that is always 0 or 1. Values other than 0 and 1, such as
// -1, mean the view's current slot, and a view out of range gives slot 0.
std::uint32_t CFZGLPfxManager::SlotOf(std::int32_t which, std::uint32_t view) const {
    if (which == 0 || which == 1) return static_cast<std::uint32_t>(which);
    const std::int32_t current = view < kViews ? m_currentSlot[view] : 0;
    return current == 1 ? 1u : 0u;
}

// The setters' "current slot" is the stepping thread's own: the drawing thread moves its
// current slot while a package runs, which the stepping thread must not read.
std::uint32_t CFZGLPfxManager::PendingSlotOf(std::int32_t which, std::uint32_t view) const {
    // The same rule as SlotOf, but read from the pending copy of the current slot.
    if (which == 0 || which == 1) return static_cast<std::uint32_t>(which);
    return view < kViews && m_pendingCurrentSlot[view] == 1 ? 1u : 0u;
}

fzgl::CPostEffectParamContainer* CFZGLPfxManager::Instance(std::uint32_t which, std::uint32_t view) const {
    if (view >= kViews) return nullptr;
    // The cast back to signed lets a caller pass -1 as an unsigned number and still reach the
    // current slot. The result can be null before the packages are loaded.
    return m_instances[view][SlotOf(static_cast<std::int32_t>(which), view)];
}

std::uint32_t CFZGLPfxManager::BlurWeightTextureCount() const {
    return m_blurWeights != nullptr ? m_blurWeights->m_count : 0u;
}

fzgl::CDX11Texture* CFZGLPfxManager::SceneInput() const {
    const WorkTexManager* work = WorkTexManager::Get();
    return work != nullptr ? work->Slot(kSceneInputSlot) : nullptr;
}

// Points the texture creator's entry 0 and each loaded package at the scene texture as it is now.
// It has to run again whenever that work texture is replaced, or the packages keep reading the old
// one; a missing texture is bound as null.
void CFZGLPfxManager::BindSceneInputs() {
    fzgl::CDX11Texture* scene = SceneInput();
    if (m_creator != nullptr) m_creator->SetTexture(scene, 0);
    for (std::uint32_t v = 0; v < kViews; ++v) {
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            if (m_instances[v][s] != nullptr)
                (void)m_instances[v][s]->SetTextureBySemantic("INPUT_SCENE", scene != nullptr ? &scene->m_binding : nullptr);
        }
    }
}

// Takes things down in the reverse of the order they were built: parameter containers before their
// packages, and packages before the texture creator and the system. It also runs at the start of
// InitFromBytes and after a load that stopped half way, so it must cope with entries that are
// still null.
void CFZGLPfxManager::ReleaseResources() {
    for (CPostEffectReadBack& r : m_readBack) r.Release();
    for (std::uint32_t v = 0; v < kViews; ++v) {
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            fzgl::PostEffectDrop(m_instances[v][s]);
            fzgl::PostEffectDrop(m_packages[v][s]);
        }
    }
    if (m_blurWeights != nullptr) fzgl::ReleaseRefLocked(m_blurWeights);
    m_blurWeights = nullptr;
    fzgl::PostEffectDropShared(m_noise);
    fzgl::PostEffectDrop(m_creator);
    fzgl::PostEffectDrop(m_system);
    m_initialised = 0;
}

// Reads the three archive files and hands their bytes to InitFromBytes. A file that is absent or
// unreadable goes in as null with size 0, which fails the start for either package but not for the
// blur weights.
bool CFZGLPfxManager::Init() {
    void* files[3] = {};
    std::uint32_t sizes[3] = {};
    const std::uint32_t ids[3] = {kFinalFile, kMidFrameFile, kBlurWeightFile};
    for (int i = 0; i < 3; ++i) {
        sizes[i] = GetArchiveFileSize(static_cast<std::int32_t>(ids[i]));
        files[i] = sizes[i] != 0 ? ReadArchiveFile(static_cast<std::int32_t>(ids[i]), nullptr, 0, 0, nullptr) : nullptr;
    }
    const SPfxPackageBytes bytes{files[0], files[0] ? sizes[0] : 0, files[1], files[1] ? sizes[1] : 0,
                                 files[2], files[2] ? sizes[2] : 0};
    const bool ok = InitFromBytes(bytes);
    // The file buffers are freed whether or not the start succeeded, so nothing built from them
    // may keep a pointer into them.
    for (void* f : files) {
        if (f != nullptr) SystemHeapFree(f);
    }
    return ok;
}

// Creates a separate package and parameter container for each view, so that the values of one view
// never overwrite another's. On failure it returns at once with the arrays partly filled, and the
// caller releases them.
bool CFZGLPfxManager::LoadPackages(const SPfxPackageBytes& bytes) {
    const void* data[kSlots] = {bytes.finalPackage, bytes.midFramePackage};
    const std::uint32_t size[kSlots] = {bytes.finalSize, bytes.midFrameSize};
    for (std::uint32_t s = 0; s < kSlots; ++s) {
        if (data[s] == nullptr || size[s] == 0) return false;
        for (std::uint32_t v = 0; v < kViews; ++v) {
            // A fresh stream is attached for each view, so every package is read from the first
            // byte of the same data.
            fzgl::CByteArrayInputStream stream;
            if (!stream.Attach(const_cast<void*>(data[s]), 0, size[s])) return false;
            m_packages[v][s] = m_system->CreatePostEffect(&stream, nullptr);
            if (m_packages[v][s] == nullptr) return false;
            m_instances[v][s] = m_packages[v][s]->CreateParamContainer(0);
            if (m_instances[v][s] == nullptr) return false;
        }
    }
    return true;
}

// Builds everything again from memory. It releases what exists first, so it may be called a second
// time, and m_initialised becomes 1 only when it reaches the end. A failed package load releases
// the part that was made.
bool CFZGLPfxManager::InitFromBytes(const SPfxPackageBytes& bytes) {
    ReleaseResources();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CDX11System* engine = fzgl::GetSystem();
    // The manager's own allocator wins; the engine's is used when none was given, and with neither
    // the start fails.
    fzgl::IMemoryAllocator* allocator = m_allocator != nullptr ? m_allocator : engine != nullptr ? engine->m_allocator : nullptr;
    if (allocator == nullptr || device == nullptr) return false;
    m_system = fzgl::CPostEffectSystem::Create(allocator, device);
    if (m_system == nullptr) return false;
    m_creator = fzgl::CPostEffectTextureCreator::Create(allocator, device, 32);
    if (m_creator == nullptr) {
        ReleaseResources();
        return false;
    }
    // The creator with its scene texture, and the viewport functor, are placed on the system
    // before LoadPackages makes any package from it.
    m_creator->SetTexture(SceneInput(), 0);
    m_system->SetTextureCreator(m_creator);
    RegisterPostEffectFunctorSetVP(m_system);
    if (!LoadPackages(bytes)) {
        ReleaseResources();
        return false;
    }
    // The blur weights are optional. If they are missing or cannot be read, m_blurWeights stays
    // null and UpdateViewParameters binds no weight texture.
    if (bytes.blurWeights != nullptr && bytes.blurWeightSize != 0 && device != nullptr) {
        fzgl::CByteArrayInputStream stream;
        if (stream.Attach(const_cast<void*>(bytes.blurWeights), 0, bytes.blurWeightSize))
            m_blurWeights = device->CreateTextureFromStream(&stream);
    }
    BindInitialValues();
    for (std::uint32_t v = 0; v < kViews; ++v) InitialiseAdaptedColour(v);
    SetFloat(Instance(0, 0), "fFlareWeight", m_blocks[0].flareWeight);
    float weights[kLightShaftTaps];
    float sum = 0.0f;
    // Gaussian weights for one side of the blur, tap 0 being the centre. Before the division
    // below, tap 0 weighs 1, tap 5 about 0.61 and tap 10 about 0.14; dividing by the sum makes the
    // sixteen add up to 1, so the blur neither brightens nor darkens.
    for (std::uint32_t i = 0; i < kLightShaftTaps; ++i) sum += weights[i] = std::exp(-0.02f * static_cast<float>(i * i));
    for (float& w : weights) w /= sum;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        for (std::uint32_t s = 0; s < kSlots; ++s) SetValue(m_instances[v][s], "vLightShaftBlurWeights", weights, sizeof weights);
    }
    (void)CreateNoiseTexture();
    // The noise result is dropped above, so a missing noise texture does not fail the start.
    m_initialised = 1;
    return true;
}

// Sends the starting values of every parameter block to both packages of each view. The blocks
// also keep the gamma, bloom, middle grey and exposure range given to the setters, so a later
// rebuild starts from the latest of those values.
void CFZGLPfxManager::BindInitialValues() {
    const float w = m_toneMap != nullptr ? m_toneMap->m_white : 1.0f;
    float simHdr[2];
    SimHdrParams(w, fzgl::GetToneMapType(), simHdr);
    for (std::uint32_t v = 0; v < kViews; ++v) {
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            if (m_instances[v][s] != nullptr) (void)m_instances[v][s]->SetValueBySemantic("SIMHDR_PARAMS", simHdr, 8);
        }
    }
    const float fW = ToneCurve(m_whitePoint[0]);
    const CSystemSettings& settings = GameSettings();
    // The three options are stored in different senses: depth of field is on unless its setting is
    // 2, FXAA is on unless its setting is 1, and the light shafts are on only at 0.
    const std::int32_t dof = settings.Get(SettingId::DOF) != 2 ? 1 : 0;
    const std::int32_t fxaa = settings.Get(SettingId::FXAA) != 1 ? 1 : 0;
    const std::int32_t shafts = settings.Get(SettingId::LightShaft) == 0 ? 1 : 0;
    // Remembers the on and off values that were sent to the packages.
    m_boundOptions[0] = static_cast<std::uint8_t>(dof);
    m_boundOptions[1] = static_cast<std::uint8_t>(fxaa);
    m_boundOptions[2] = static_cast<std::uint8_t>(shafts);
    for (std::uint32_t v = 0; v < kViews; ++v) {
        const SPfxViewBlock& b = m_blocks[v];
        const float T = b.toneMapWhite;
        for (std::uint32_t s = 0; s < kSlots; ++s) {
            fzgl::CPostEffectParamContainer* i = m_instances[v][s];
            SetFloat(i, "fMiddleGray", b.middleGray);
            const float range[2] = {b.exposureMin, b.exposureMax};
            SetValue(i, "vExposureRange", range, 8);
            SetFloat(i, "fAdaptedRate", b.adaptedRate);
            SetFloat(i, "fThreshold", b.bloomThreshold);
            SetFloat(i, "fBloomWeight", b.bloomWeight);
            SetInt(i, "nStarLines", b.starLines);
            SetFloat(i, "fStarLength", b.starLength);
            SetFloat(i, "fAttenuation", b.attenuation);
            SetFloat(i, "fInclination", b.inclination);
            SetFloat(i, "fStarWeight", b.starWeight);
            SetFloat(i, "fGamma", b.gamma);
            // The inverse square of the block's white value: with T = 4 this is 1 / 16, or 0.0625.
            SetFloat(i, "fToneMapParam", 1.0f / (T * T));
            // The curve's value at white goes in both ways up, once as a scale to multiply by and
            // once as its inverse.
            SetFloat(i, "fWhiteTone", 1.0f / fW);
            SetFloat(i, "fWhiteToneInverce", fW);
            // The blur spot starts at the middle of the screen, in pixels here and as a fraction
            // below: (960, 540) and (0.5, 0.5) at 1920 by 1080.
            const float spot[2] = {ScreenWidth() * 0.5f, ScreenHeight() * 0.5f};
            SetValue(i, "vBlurSpotPos", spot, 8);
            const float uv[2] = {0.5f, 0.5f};
            SetValue(i, "vBlurSpotUV", uv, 8);
            SetFloat(i, "fMaxLum", T);
            SetInt(i, "isDOFEnable", dof);
            SetInt(i, "isFXAAEnable", fxaa);
            SetInt(i, "isLightShaftEnable", shafts);
        }
    }
    // The engine's record has no white-tone field: the curve's inverse goes to the
    // packages only.
    StoreWhite(m_toneMap, m_whitePoint[0]);
    // Exposure starts at a neutral 1, with the limits of view 0. BeginView replaces both as views
    // are drawn, the limits only where the view's record carries a range.
    StoreExposure(m_toneMap, 1.0f);
    StoreLimits(m_toneMap, m_blocks[0].exposureMin, m_blocks[0].exposureMax);
}

// Starts a view from slot 0 and technique 0 on both threads' copies, and gives the final package's
// private textures a known content, so that adaptation does not begin from whatever the memory
// held.
void CFZGLPfxManager::InitialiseAdaptedColour(std::uint32_t view) {
    m_currentSlot[view] = 0;
    m_pendingCurrentSlot[view] = 0;
    m_technique[view][0] = m_technique[view][1] = 0;
    m_pending[view].technique[0] = m_pending[view].technique[1] = 0;
    fzgl::CPostEffectParamContainer* instance = m_instances[view][0];
    if (instance == nullptr) return;
    constexpr float kAdapted = 0.1f;
    for (std::uint32_t i = 0; i < instance->PrivateCount(); ++i) {
        fzgl::CDX11Texture* texture = instance->PrivateRecord(i)->texture;
        void* bits = nullptr;
        // A texture that cannot be locked is passed over and the rest are still filled. LockRect
        // answers 0 when it fails.
        if (texture == nullptr || texture->LockRect(&bits, 0, 1) == 0 || bits == nullptr) continue;
        auto* row = static_cast<float*>(bits);
        // Only the first row is written, as one 32-bit float a texel.
        for (std::uint32_t x = 0; x < texture->m_binding.m_width; ++x) row[x] = kAdapted;
        texture->UnlockRect(0);
    }
    SetFloat(instance, "fInitAdaptedColor", kAdapted);
}

// Makes a 4 by 4 texture of random bytes for the final package. If the texture exists but cannot
// be locked the answer is still true, and its content is left as created.
bool CFZGLPfxManager::CreateNoiseTexture() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return false;
    m_noise = device->CreateShaderTexture(4, 4, 1, 0, 0);
    void* bits = nullptr;
    const std::uint32_t pitch = m_noise != nullptr ? m_noise->LockRect(&bits, 0, 1) : 0;
    if (pitch == 0 || bits == nullptr) return m_noise != nullptr;
    for (std::uint32_t y = 0; y < 4; ++y) {
        // Rows are stepped by the pitch, which may be larger than the 16 bytes that four texels of
        // four bytes take up.
        auto* row = static_cast<std::uint8_t*>(bits) + std::uint64_t{pitch} * y;
        for (std::uint32_t x = 0; x < 16; ++x) row[x] = static_cast<std::uint8_t>(RandomFloat(1.0f) * 255.0f);
    }
    m_noise->UnlockRect(0);
    return true;
}

// --- update side ---

void CFZGLPfxManager::SetGamma(float g, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    // Turns a display gamma into a correction relative to 2.2: 2.2 gives 1, and 1.1 gives 2. A
    // negative argument counts as 2.2, which means no correction.
    const float gamma = 2.2f / (g < 0.0f ? 2.2f : g);
    m_blocks[view].gamma = gamma;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    // The setters share this pattern: the value goes into the pending slot together with its bit
    // in the set mask. BindRecord skips a value whose bit is missing, so a new setter needs both.
    v.gamma = gamma;
    v.set |= SPostEffectSlotValues::kGamma;
}

void CFZGLPfxManager::SetColorScale(float r, float g, float b, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    // The colour scale goes only into the pending record, with no copy in the view's block, so a
    // rebuild does not start from it.
    v.colorScale[0] = r, v.colorScale[1] = g, v.colorScale[2] = b;
    v.set |= SPostEffectSlotValues::kColorScale;
}

void CFZGLPfxManager::SetSaturationScale(float r, float g, float b, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    v.saturationScale[0] = r, v.saturationScale[1] = g, v.saturationScale[2] = b;
    v.set |= SPostEffectSlotValues::kSaturationScale;
}

void CFZGLPfxManager::SetBloomThreshold(float t, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    // The threshold is given relative to the white point: 0.5 with a white point of 4 is stored as
    // 2.
    const float threshold = t * m_whitePoint[view];
    m_blocks[view].bloomThreshold = threshold;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    v.bloomThreshold = threshold;
    v.set |= SPostEffectSlotValues::kBloomThreshold;
}

void CFZGLPfxManager::SetBloomWeight(float w, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    m_blocks[view].bloomWeight = w;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    v.bloomWeight = w;
    v.set |= SPostEffectSlotValues::kBloomWeight;
}

void CFZGLPfxManager::SetMiddleGray(float m, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    m_blocks[view].middleGray = m;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    v.middleGray = m;
    v.set |= SPostEffectSlotValues::kMiddleGray;
}

void CFZGLPfxManager::SetExposureRange(float minimum, float maximum, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    // A maximum below 1 is taken as unset and becomes 4, while the battle flag holds it at 1. A
    // minimum outside 0 to 1, or a NaN, becomes 0.1. Arguments of -1 and 0.5 therefore give the
    // range 0.1 to 4, or 0.1 to 1 with the flag.
    if (maximum < 1.0f) maximum = 4.0f;
    if (BattleFlag30()) maximum = 1.0f;
    if (!(minimum >= 0.0f && minimum <= 1.0f)) minimum = 0.1f;
    m_blocks[view].exposureMin = minimum;
    m_blocks[view].exposureMax = maximum;
    SPostEffectViewRecord& record = m_pending[view];
    SPostEffectSlotValues& v = record.slots[PendingSlotOf(which, view)];
    v.exposureRange[0] = minimum, v.exposureRange[1] = maximum;
    v.set |= SPostEffectSlotValues::kExposureRange;
    // The tone-map record is the drawing thread's: it takes the range as the view begins.
    record.exposureMin = minimum;
    record.exposureMax = maximum;
    // Tells BeginView that this view has a range of its own; until then it leaves the tone map's
    // limits as they are.
    record.exposureRangeSet = 1;
}

void CFZGLPfxManager::SetBlurWeight(float w, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    v.blurWeight = w;
    v.set |= SPostEffectSlotValues::kBlurWeight;
}

void CFZGLPfxManager::SetBlurWeightTexture(std::int32_t index, std::int32_t, std::uint32_t view) {
    // The index is stored as given and the slot argument is ignored. UpdateViewParameters checks
    // the range, and a negative index selects no texture.
    if (view < kViews) m_pending[view].blurWeightTexture = index;
}

void CFZGLPfxManager::SetBlurSpot(float x, float y, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    v.blurSpotPos[0] = x, v.blurSpotPos[1] = y;
    const float w = ScreenWidth(), h = ScreenHeight();
    // The pixel position is also stored as a fraction of the screen: x = 480 on a width of 1920
    // gives 0.25. A screen size of 0 gives 0 and avoids the division.
    v.blurSpotUV[0] = w > 0.0f ? x / w : 0.0f;
    v.blurSpotUV[1] = h > 0.0f ? y / h : 0.0f;
    v.set |= SPostEffectSlotValues::kBlurSpot;
}

void CFZGLPfxManager::SetVelocityScale(float x, float y, std::int32_t which, std::uint32_t view) {
    if (view >= kViews) return;
    SPostEffectSlotValues& v = m_pending[view].slots[PendingSlotOf(which, view)];
    // The factor turns the caller's scale into the shader's: 100 becomes 0.5.
    v.velocityScale[0] = x * 0.005f, v.velocityScale[1] = y * 0.005f;
    v.set |= SPostEffectSlotValues::kVelocityScale;
}

void CFZGLPfxManager::SetTechnique(std::uint32_t slot, std::int32_t technique, std::uint32_t view) {
    // The technique number is not checked against the package; RunSlot raises a negative one to 0.
    if (view < kViews && slot < kSlots) m_pending[view].technique[slot] = technique;
}

void CFZGLPfxManager::PublishFrame(SRenderFrameData& frame) const {
    // Copies the whole record of each view, set bits included, and leaves the pending one as it
    // is, so a value set once is published again with later frames until it is replaced.
    for (std::uint32_t v = 0; v < kViews; ++v) frame.postEffects[v] = m_pending[v];
}

// --- draw side ---

const SPostEffectViewRecord& CFZGLPfxManager::DrawRecord(std::uint32_t view) const {
    // The published frame is preferred. Without a frame source or a draw frame the pending record
    // is read directly. The view is not checked here, so callers must have done so.
    const SRenderFrameData* frame = m_frameSource != nullptr ? m_frameSource->GetDrawFrame() : nullptr;
    return frame != nullptr ? frame->postEffects[view] : m_pending[view];
}

// Makes the scene texture the render target, with the back buffer's depth surface beside it. True
// means a target was pushed, and the caller must note that in m_scopeOpen so that it is popped
// exactly once.
bool CFZGLPfxManager::BeginSceneScope(bool clearing) {
    fzgl::CDX11Texture* scene = SceneInput();
    if (scene == nullptr || scene->m_surfaces == nullptr) return false;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    fzgl::CDX11Surface* surface = scene->m_surfaces;
    const bool clear = clearing && !BattleNoClear();
    // A showcase picture starts transparent: only its models cover what it is laid over.
    const std::uint32_t colour = CExhibitionManager::IsDrawing() ? 0u : kSceneClearColour;
    // The clear flags are 0 for a scope that resumes, so what the view has already drawn stays.
    return PushRenderTargets(&surface, device != nullptr ? device->GetBackBufferDepthSurface() : nullptr, 1, clear ? 1 : 0,
                             clear ? 63u : 0u, colour, 1.0f, 0);
}

// Opens a view for drawing. The exposure, the limits and the frame time are set before the scene
// target is begun, so they are in place even when that fails and the function returns false.
bool CFZGLPfxManager::BeginView(std::uint32_t view) {
    if (view >= kViews) return false;
    // The luminance is one that EndView read back earlier. The floor also catches a NaN, because
    // the comparison is then false.
    const float lum = m_luminance[view] > kMinLuminance ? m_luminance[view] : kMinLuminance;
    StoreExposure(m_toneMap, lum);
    const SPostEffectViewRecord& record = DrawRecord(view);
    if (record.exposureRangeSet) StoreLimits(m_toneMap, record.exposureMin, record.exposureMax);
    // A run that draws one step in several adapts by the steps the picture stands for.
    const std::uint32_t span = GetDrawnStepSpan();
    const std::uint32_t step = span != 0 ? span : GetVsyncFrameStep();
    // The value is one over the number of steps: 2 steps give 0.5, and 0 counts as 1 to keep the
    // division valid. The -1 picks the view's current slot.
    SetFloat(Instance(static_cast<std::uint32_t>(-1), view), "fFrameTime", 1.0f / static_cast<float>(step ? step : 1));
    const bool begun = BeginSceneScope(true);
    m_scopeOpen[view] = begun ? 1 : 0;
    // Forgets the shafts of the last frame; RunPackage sets this again if the mid-frame package
    // runs in this view.
    m_shaftsDrawn[view] = 0;
    if (begun && m_frameSource != nullptr) {
        // A width of 0 means the frame carries no viewport for this view, and the device's own is
        // then left alone.
        if (const SRenderFrameData* frame = m_frameSource->GetDrawFrame();
            frame != nullptr && frame->viewports[view].width != 0) {
            if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance())
                device->SetViewport(frame->viewports[view]);
        }
    }
    return begun;
}

// Writes only the values whose bit is set. The rest keep what BindInitialValues or an earlier
// frame left in the container.
void CFZGLPfxManager::BindRecord(fzgl::CPostEffectParamContainer* i, const SPostEffectSlotValues& v) {
    using S = SPostEffectSlotValues;
    if (v.set & S::kGamma) SetFloat(i, "fGamma", v.gamma);
    if (v.set & S::kColorScale) SetValue(i, "vColorScale", v.colorScale, 12);
    if (v.set & S::kSaturationScale) SetValue(i, "vSaturationScale", v.saturationScale, 12);
    if (v.set & S::kBloomThreshold) SetFloat(i, "fBloomThreshold", v.bloomThreshold);
    if (v.set & S::kBloomWeight) SetFloat(i, "fBloomWeight", v.bloomWeight);
    if (v.set & S::kMiddleGray) SetFloat(i, "fMiddleGray", v.middleGray);
    if (v.set & S::kExposureRange) SetValue(i, "vExposureRange", v.exposureRange, 8);
    if (v.set & S::kBlurWeight) SetFloat(i, "fBlurWeight", v.blurWeight);
    if (v.set & S::kBlurSpot) {
        SetValue(i, "vBlurSpotPos", v.blurSpotPos, 8);
        SetValue(i, "vBlurSpotUV", v.blurSpotUV, 8);
    }
    if (v.set & S::kVelocityScale) {
        SetFloat(i, "fVelocityScaleX", v.velocityScale[0]);
        SetFloat(i, "fVelocityScaleY", v.velocityScale[1]);
    }
}

// Fills a package's parameters just before it runs, in the order recorded values, viewport,
// camera, light shafts, textures. RunSlot relies on it for m_technique as well, which is copied
// here from the frame's record.
void CFZGLPfxManager::UpdateViewParameters(std::uint32_t view, std::uint32_t slot) {
    fzgl::CPostEffectParamContainer* i = m_instances[view][slot];
    if (i == nullptr) return;
    const SPostEffectViewRecord& record = DrawRecord(view);
    BindRecord(i, record.slots[slot]);
    // A copy is taken because RunSlot may change the technique for one picture, and the record
    // must stay as it was published.
    m_technique[view][slot] = record.technique[slot];
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const float sw = ScreenWidth(), sh = ScreenHeight();
    if (device != nullptr && sw > 0.0f && sh > 0.0f) {
        fzgl::S_VIEWPORT vp{};
        device->GetViewport(&vp);
        // The viewport as fractions of the screen, offset first and then size. The right half of a
        // 1920 by 1080 screen gives (0.5, 0, 0.5, 1).
        const float uv[4] = {static_cast<float>(vp.x) / sw, static_cast<float>(vp.y) / sh,
                             static_cast<float>(vp.width) / sw, static_cast<float>(vp.height) / sh};
        SetValue(i, "vUVOffset", uv, 16);
    }
    const SRenderFrameData* frame = m_frameSource != nullptr ? m_frameSource->GetDrawFrame() : nullptr;
    // The camera the view's lists were drawn with (the showcase's own for a showcase
    // picture): the view manager's copy in the frame is not the battle's camera.
    const fzgl::CCamera* listCamera = m_frameSource != nullptr ? m_frameSource->GetListCamera(view) : nullptr;
    if (frame != nullptr) {
        // The list camera is used where there is one, and the frame's copy otherwise; the shaft
        // code below makes the same choice so that both agree.
        const fzgl::CCamera& c = listCamera != nullptr ? *listCamera : frame->cameras[view];
        const float t = std::tan(c.fieldOfView * 0.5f);
        const float n = c.nearDistance, f = c.farDistance;
        // The first two are the width and the negated height of the view at distance 1, and the
        // last two hold the depth range. A field of view of 90 degrees with aspect 1, near 1 and
        // far 1001 gives (2, -2, -1.001, 1.001).
        const float info[4] = {2.0f * t * c.aspect, -2.0f * t, f / (n - f), n * f / (f - n)};
        SetValue(i, "vViewInfo", info, 16);
        static const char* const kV2P[4] = {"matV2P_1", "matV2P_2", "matV2P_3", "matV2P_4"};
        static const char* const kV2W[4] = {"matV2W_1", "matV2W_2", "matV2W_3", "matV2W_4"};
        Matrix44 inverse{};
        // The inverse of the view matrix leads from view space back to the world. Both matrices
        // are sent one row at a time, under four names each.
        MatrixInverse4x4(&inverse, &c.view);
        for (int r = 0; r < 4; ++r) {
            SetValue(i, kV2P[r], c.projection.m[r], 16);
            SetValue(i, kV2W[r], inverse.m[r], 16);
        }
        SetFloat(i, "fExposure", m_exposure[view]);
        if (slot == 0) {
            const float dx = c.target.x - c.eye.x, dy = c.target.y - c.eye.y, dz = c.target.z - c.eye.z;
            // The focus distance is that from the eye to its target, so what the camera looks at
            // is in focus.
            SetFloat(i, "fPlaneDist", std::sqrt(dx * dx + dy * dy + dz * dz));
            SetFloat(i, "fFocalPlane", FocalPlane(c.fieldOfView));
            // With these four, x / (d * y - z) turns a depth d into a distance: d = 0 gives the
            // near distance and d = 1 the far one.
            const float range[4] = {-n * f, f - n, f, n};
            SetValue(i, "vCamRange", range, 16);
        }
    } else {
        SetFloat(i, "fExposure", m_exposure[view]);
    }
    // The light shafts stream from the sun's place on screen, strongest when the view
    // looks along the sun's line (toward it or away).
    // The sun is the first directional light the frame published for the view; the
    // colour is the view's environment record's.
    Vector4 sun{};
    const SFrameEnvironmentRecord* look = m_frameSource != nullptr ? m_frameSource->GetFrameEnvironmentRecord(view) : nullptr;
    // Needs the frame, the environment record and a main light together. If one is missing, both
    // shaft parameters keep the values they had.
    if (frame != nullptr && look != nullptr && m_frameSource->FrameMainLight(view, &sun, nullptr)) {
        const fzgl::CCamera& c = listCamera != nullptr ? *listCamera : frame->cameras[view];
        const float direction[3] = {sun.x, sun.y, sun.z};
        float position[3] = {};
        LightViewPosition(c, direction, position);
        SetValue(i, "vLightViewPos", position, 12);
        using R = SFrameEnvironmentRecord;
        const Vector4 colour{look->F(R::kShaftColour), look->F(R::kShaftColour + 4), look->F(R::kShaftColour + 8),
                             look->F(R::kShaftValue)};
        float power[4] = {};
        LightShaftPower(c, direction, colour, power);
        SetValue(i, "vLightShaftPower", power, 16);
    }
    // The shaft texture belongs to the mid-frame package and is looked up there by name, which is
    // how the final package gets to read what the other one drew.
    if (fzgl::CPostEffect* mid = m_packages[view][1]; mid != nullptr && mid->TextureList() != nullptr)
        SetTexture(i, "texLightShaft", mid->TextureList()->FindByName("texLightShaft"));
    SetTexture(i, "texZ", device != nullptr ? device->DepthTexture() : nullptr);
    // The values below go to the final package only.
    if (slot != 0) return;
    const std::int32_t blur = record.blurWeightTexture;
    // The sign is tested before the cast, since a negative index would otherwise turn into a very
    // large one.
    if (m_blurWeights != nullptr && blur >= 0 && static_cast<std::uint32_t>(blur) < m_blurWeights->m_count)
        (void)i->SetTexture("texBlurWeight", m_blurWeights->Slot(static_cast<std::uint32_t>(blur)));
    else
        (void)i->SetTexture("texBlurWeight", nullptr);
    // The shafts count only when the mid-frame package drew them for this view since it
    // began: otherwise its texture holds an older frame's.
    SetFloat(i, "fLightShaftWeight", m_shaftsDrawn[view] != 0 ? 1.0f : 0.0f);
    SetTexture(i, "texGeometry", GetDeferredGBufferTexture(0));
    SetTexture(i, "texNoise", m_noise);
}

// Runs one package over the scene texture. The parameters come first because they also choose the
// technique that is read below; the result is that of the package's render, or false when no
// package is loaded.
bool CFZGLPfxManager::RunSlot(std::uint32_t slot, std::uint32_t view, bool ending) {
    UpdateViewParameters(view, slot);
    // The exhibition's pictures never show the radial blur.
    if (ending && CExhibitionManager::IsDrawing() && m_technique[view][slot] == 1) m_technique[view][slot] = 0;
    fzgl::CPostEffect* package = m_packages[view][slot];
    if (package == nullptr) return false;
    ++m_runs;
    const std::int32_t technique = m_technique[view][slot];
    return package->Render(SceneInput(), static_cast<std::uint32_t>(technique < 0 ? 0 : technique),
                           m_instances[view][slot]);
}

// Runs a package in the middle of a view. The scene target is popped first because the package
// reads that same texture, and Direct3D 11 does not let a texture be read while it is bound for
// writing.
bool CFZGLPfxManager::RunPackage(std::uint32_t slot, std::uint32_t view) {
    if (view >= kViews || slot >= kSlots) return false;
    // Only a scope this manager began is ended: without one the caller's target stays.
    if (m_scopeOpen[view]) PopRenderTargets(kSceneTargetPopFlags);
    const bool ran = RunSlot(slot, view, false);
    // Records whether the mid-frame package has just succeeded, which decides the shaft weight
    // when the final package runs.
    if (slot == 1) m_shaftsDrawn[view] = ran ? 1 : 0;
    // The view goes on drawing into what it drew so far: the scope is begun again
    // without the clear of the view's start, which would erase it.
    const bool begun = m_scopeOpen[view] != 0 && BeginSceneScope(false);
    // If the scope could not be begun again it is marked closed, so EndView does not pop a target
    // that was never pushed.
    m_scopeOpen[view] = begun ? 1 : 0;
    // True needs both a successful run and a resumed scope, so a call made outside an open view
    // returns false even when the package ran.
    return ran && begun;
}

// Closes the view's scope, runs the current slot's package and exchanges luminance with the GPU.
// The answer tells only whether the package ran; the read-back does not affect it.
bool CFZGLPfxManager::EndView(std::uint32_t view) {
    if (view >= kViews) return false;
    if (m_scopeOpen[view]) PopRenderTargets(kSceneTargetPopFlags);
    // Cleared before the package runs, so a second call for the same view pops nothing.
    m_scopeOpen[view] = 0;
    const std::uint32_t slot = SlotOf(-1, view);
    const bool ran = RunSlot(slot, view, true);
    // The luminance an earlier run left, once the GPU has it ready, then a request
    // behind this run.
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    (void)m_readBack[view].Poll(device);
    float measured = 0.0f;
    // When no result is ready, the luminance of an earlier frame stays in use. A measured value of
    // 0 or less is replaced by the floor.
    if (m_readBack[view].Take(&measured)) {
        m_luminance[view] = measured > 0.0f ? measured : kMinLuminance;
        ++m_luminanceReads;
    }
    fzgl::CPostEffectParamContainer* instance = m_instances[view][slot];
    // The luminance is taken from the second private texture, and only from a package that has
    // exactly three of them; with another count nothing is requested.
    if (instance != nullptr && instance->PrivateCount() == 3)
        (void)m_readBack[view].Request(device, instance->PrivateRecord(1)->texture);
    return ran;
}
