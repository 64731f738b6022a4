#pragma once
// The engine work of the game's post effects: for each of the two views the final
// package (slot 0) and the mid-frame package (slot 1) with one parameter instance each,
// the per-view tone-map and bloom block, the hooks a view's draw calls, and the setters
// through which the stage environment and the scene director change a view's values.
//
// Threads: the setters and the director's technique writes run on the stepping thread
// and only store into the update side's record; the record is copied into the render
// manager's write frame as that frame is published, and the drawing thread binds the
// record of the frame it draws before each package run. The measured luminance is read
// back by the dispatcher after it replayed the run and is used one frame later.
#include "engine/math/MathTypes.h"
#include "game/render/PostEffectFrameRecord.h"
#include "game/render/PostEffectReadBack.h"

#include <cstdint>

class CRenderManager;
struct SRenderFrameData;
namespace fzgl {
class CDX11GraphicsDevice;
class CDX11TexContext;
class CDX11Texture;
class CPostEffect;
class CPostEffectParamContainer;
class CPostEffectSystem;
class CPostEffectTextureCreator;
class CToneMapParameter;
class IMemoryAllocator;
struct S_CAMERA;
} // namespace fzgl

// One view's block of tone-mapping and bloom values, at their initial values.
struct SPfxViewBlock {
    float middleGray = 0.18f;
    float exposureMin = 0.1f;
    float exposureMax = 4.0f;
    float adaptedRate = 0.025f;
    float bloomThreshold = 0.85f;
    float bloomWeight = 1.0f;
    std::int32_t starLines = 4;
    float starLength = 0.7f;
    float attenuation = 0.95f;
    float inclination = 10.0f;
    float starWeight = 1.0f;
    float gamma = 1.0f;
    float flareWeight = 0.15f;
    float toneMapWhite = 4.2f;
};

// The bytes of one package file: 169 the final package, 170 the mid-frame package, 171
// the blur-weight textures (may be empty).
struct SPfxPackageBytes {
    const void* finalPackage = nullptr;
    std::uint32_t finalSize = 0;
    const void* midFramePackage = nullptr;
    std::uint32_t midFrameSize = 0;
    const void* blurWeights = nullptr;
    std::uint32_t blurWeightSize = 0;
};

class CFZGLPfxManager {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kSlots = SPostEffectViewRecord::kSlots;
    static constexpr std::uint32_t kFinalFile = 169;
    static constexpr std::uint32_t kMidFrameFile = 170;
    static constexpr std::uint32_t kBlurWeightFile = 171;
    static constexpr float kWhitePoint = 4.2f;
    static constexpr float kMinLuminance = 0.01f;

    CFZGLPfxManager() = default;
    virtual ~CFZGLPfxManager();
    CFZGLPfxManager(const CFZGLPfxManager&) = delete;
    CFZGLPfxManager& operator=(const CFZGLPfxManager&) = delete;

    // Reads 169, 170 and 171 from the archive and initialises from them.
    bool Init();
    // The same from bytes in memory (the initialised flag ends true only on success).
    bool InitFromBytes(const SPfxPackageBytes& bytes);
    // Waits for read-backs the dispatcher still owes, then drops every resource.
    void ReleaseResources();
    bool IsInitialised() const { return m_initialised != 0; }

    // --- draw side ---
    bool BeginView(std::uint32_t view);
    bool RunPackage(std::uint32_t slot, std::uint32_t view);
    bool EndView(std::uint32_t view);
    float GetMeasuredLuminance(std::uint32_t view) const {
        return view < kViews && m_luminance[view] > kMinLuminance ? m_luminance[view] : kMinLuminance;
    }
    // The frames whose draw binds the draw frame's record; null: the update side's record.
    void SetFrameSource(const CRenderManager* manager) { m_frameSource = manager; }

    // --- update side: each stores into the view's block and the record of slot
    // `which` (0 or 1; any other value the view's current slot) ---
    void SetGamma(float g, std::int32_t which, std::uint32_t view);
    void SetColorScale(float r, float g, float b, std::int32_t which, std::uint32_t view);
    void SetSaturationScale(float r, float g, float b, std::int32_t which, std::uint32_t view);
    void SetBloomThreshold(float t, std::int32_t which, std::uint32_t view);
    void SetBloomWeight(float w, std::int32_t which, std::uint32_t view);
    void SetMiddleGray(float m, std::int32_t which, std::uint32_t view);
    // Max below 1.0 becomes 4.0 (1.0 whatever is passed while battle flag 30 is set);
    // min outside [0, 1] becomes 0.1.
    void SetExposureRange(float minimum, float maximum, std::int32_t which, std::uint32_t view);
    void SetBlurWeight(float w, std::int32_t which, std::uint32_t view);
    void SetBlurWeightTexture(std::int32_t index, std::int32_t which, std::uint32_t view);
    void SetBlurSpot(float x, float y, std::int32_t which, std::uint32_t view);
    void SetVelocityScale(float x, float y, std::int32_t which, std::uint32_t view);
    // The scene director's radial-blur choice: technique 1 of the final package.
    void SetTechnique(std::uint32_t slot, std::int32_t technique, std::uint32_t view);
    // Copies the update side's records into a frame as it is published.
    void PublishFrame(SRenderFrameData& frame) const;

    const SPfxViewBlock& Block(std::uint32_t view) const { return m_blocks[view < kViews ? view : 0]; }
    const SPostEffectViewRecord& PendingRecord(std::uint32_t view) const {
        return m_pending[view < kViews ? view : 0];
    }
    fzgl::CPostEffectParamContainer* Instance(std::uint32_t which, std::uint32_t view) const;
    fzgl::CPostEffect* Package(std::uint32_t slot, std::uint32_t view) const {
        return slot < kSlots && view < kViews ? m_packages[view][slot] : nullptr;
    }
    // The drawing thread's current slot (a package run moves it for its length).
    std::int32_t CurrentSlot(std::uint32_t view) const { return view < kViews ? m_currentSlot[view] : 0; }
    void SetCurrentSlot(std::uint32_t view, std::int32_t slot) {
        if (view < kViews) m_currentSlot[view] = slot;
    }
    // The stepping thread's: the slot its setters mean by `which` -1 (camera view modules
    // put it back to 0).
    void SetPendingCurrentSlot(std::uint32_t view, std::int32_t slot) {
        if (view < kViews) m_pendingCurrentSlot[view] = slot;
    }
    fzgl::CDX11Texture* NoiseTexture() const { return m_noise; }
    std::uint32_t BlurWeightTextureCount() const;
    // The option flags last bound on the packages: depth of field, FXAA, light shafts.
    bool DepthOfFieldBound() const { return m_boundOptions[0] != 0; }
    bool FxaaBound() const { return m_boundOptions[1] != 0; }
    bool LightShaftsBound() const { return m_boundOptions[2] != 0; }
    std::uint64_t PackageRuns() const { return m_runs; }
    std::uint64_t LuminanceReads() const { return m_luminanceReads; }

    // The engine's tone-map record the manager writes (null: none is written).
    void SetToneMapParameter(fzgl::CToneMapParameter* parameter) { m_toneMap = parameter; }
    // The allocator for packages and instances (null: the engine's system allocator).
    void SetAllocator(fzgl::IMemoryAllocator* allocator) { m_allocator = allocator; }
    // The scene colour target the views draw into and the packages read.
    fzgl::CDX11Texture* SceneInput() const;
    // Binds "INPUT_SCENE" on every instance to the scene colour target.
    void BindSceneInputs();

    // "fFocalPlane" for a plane distance d: tan(fov / 2) x 540 / d x (d x 0.01 / 200),
    // whose d cancels (also d = 0).
    static float FocalPlane(float fieldOfView);
    // The point `distance` from the eye against the light's direction, on screen: x, y
    // and depth after the divide by w; a point behind the camera (w at or below 0) is
    // placed far off screen.
    static void LightViewPosition(const fzgl::S_CAMERA& camera, const float direction[3], float out[3]);
    // "vLightShaftPower": the shaft colour's rgb by the cube of the cosine between the
    // view's line (eye from target) and the light's direction, its fourth value as is.
    static void LightShaftPower(const fzgl::S_CAMERA& camera, const float direction[3], const Vector4& colour,
                                float out[4]);
    // 1 / f(W) and f(W) of the tone curve.
    static float ToneCurve(float x);

private:
    std::uint32_t SlotOf(std::int32_t which, std::uint32_t view) const;
    std::uint32_t PendingSlotOf(std::int32_t which, std::uint32_t view) const;
    bool LoadPackages(const SPfxPackageBytes& bytes);
    void BindInitialValues();
    void InitialiseAdaptedColour(std::uint32_t view);
    bool CreateNoiseTexture();
    const SPostEffectViewRecord& DrawRecord(std::uint32_t view) const;
    // The draw frame's values for the slot, then the values of the view and camera.
    void UpdateViewParameters(std::uint32_t view, std::uint32_t slot);
    void BindRecord(fzgl::CPostEffectParamContainer* instance, const SPostEffectSlotValues& values);
    bool BeginSceneScope(bool clearing);
    bool RunSlot(std::uint32_t slot, std::uint32_t view, bool ending);

    fzgl::CPostEffectSystem* m_system = nullptr;
    fzgl::CPostEffectTextureCreator* m_creator = nullptr;
    fzgl::CPostEffect* m_packages[kViews][kSlots] = {};
    fzgl::CPostEffectParamContainer* m_instances[kViews][kSlots] = {};
    fzgl::CDX11TexContext* m_blurWeights = nullptr;
    fzgl::CDX11Texture* m_noise = nullptr;
    fzgl::IMemoryAllocator* m_allocator = nullptr;
    fzgl::CToneMapParameter* m_toneMap = nullptr;
    const CRenderManager* m_frameSource = nullptr;

    SPfxViewBlock m_blocks[kViews];
    float m_exposure[kViews] = {1.0f, 1.0f};
    float m_whitePoint[kViews] = {kWhitePoint, kWhitePoint};
    std::int32_t m_currentSlot[kViews] = {};
    std::int32_t m_technique[kViews][kSlots] = {};
    float m_luminance[kViews] = {kMinLuminance, kMinLuminance};
    // Whether the view's scene target scope is open (BeginView pushed it).
    std::uint8_t m_scopeOpen[kViews] = {};
    // Whether the mid-frame package ran in the view since it began (its shafts are this
    // frame's).
    std::uint8_t m_shaftsDrawn[kViews] = {};
    CPostEffectReadBack m_readBack[kViews];
    // Update side.
    SPostEffectViewRecord m_pending[kViews];
    std::int32_t m_pendingCurrentSlot[kViews] = {};
    std::uint64_t m_runs = 0;
    std::uint64_t m_luminanceReads = 0;
    std::uint8_t m_initialised = 0;
    std::uint8_t m_boundOptions[3] = {};
};
