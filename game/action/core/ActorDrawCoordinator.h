#pragma once
// The actors' draw side: the character shaders of archive file 174 with their slots in
// the scene's shader table, per view five draw lists the visible models are sorted into,
// per render buffer the small tables the model modules fill on the update side and the
// draw side reads by index, and the five character draw passes.
#include "engine/math/MathTypes.h"
#include "game/action/model/SceneCoordinatorCloth.h"

#include <cstdint>

namespace fzgl {
class CShader;
class CDX11TexContext;
class CDX11Texture;
} // namespace fzgl
class CVeskModuleModelBase;
class CVeskDataBase;
class IActionRenderManager;

struct SCharacterShaderRow {
    std::uint32_t id;
    std::uint32_t type;
    std::uint32_t technique;
    std::uint32_t flags;
};
// Row i describes item i of archive file 174.
constexpr std::uint32_t kCharacterShaderRows = 122;
const SCharacterShaderRow& GetCharacterShaderRow(std::uint32_t row);

class CVeskCharacterShaderEntry {
public:
    enum EFlags : std::uint32_t {
        kViewEnvMap = 1u << 0,
        kPattern = 1u << 1,
        kOc = 1u << 2,
        kRim = 1u << 3,
        kDirtRate = 1u << 4,
        kNoShader = 1u << 5,
        // Clear slot 6 or 7 at reset even without bit 0 or 1.
        kClearMap = 1u << 7,
        kClearPattern = 1u << 8,
    };
    // The shader resources the entries bind: the view's stage map and the pattern.
    static constexpr std::uint32_t kMapResource = 6;
    static constexpr std::uint32_t kPatternResource = 7;
    static constexpr std::uint32_t kNoHandle = 0xFFFFFFFFu;
    // The material shader types that make no shader here.
    static constexpr std::uint32_t kTessellatedHairType = 9;

    // Nothing when the data is empty; the type's loader builds the shader from the
    // library bytes, then the parameter handles are looked up.
    void Create(const std::uint8_t* data, std::uint32_t size, std::uint32_t type, std::uint32_t id,
                std::uint32_t technique, std::uint32_t flags);
    void BindParameters(std::uint32_t technique);
    // The view's resources of the entry's kind; nothing for an entry without a shader.
    void ApplyViewResources(std::uint32_t view);
    // An OC entry's shader reads work texture 1 as its frame copy (none without it).
    void BindFrameCopy();
    // What the view's binding left in the shader, cleared before the coordinator's or
    // the stage's references go: slot 6 (bit 0 or 7), slot 7 (bit 1 or 8), the copy.
    void ClearViewResources();
    // Drops the shader's reference (unless the entry holds none) and empties the entry.
    void Clear();

    fzgl::CShader* m_shader = nullptr;
    std::uint32_t m_slot = 0xFFFFFFFFu;
    std::uint32_t m_type = 0;
    std::uint32_t m_id = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_handleA = kNoHandle;
    std::uint32_t m_handleB = kNoHandle;
};

class CVeskActorDrawCoordinator {
public:
    static constexpr std::uint32_t kViews = 2;
    static constexpr std::uint32_t kLists = 5;
    static constexpr std::uint32_t kBuffers = 3;
    static constexpr std::uint32_t kOcBlends = 100;
    static constexpr std::uint32_t kMaterialScalers = 64;
    static constexpr std::uint32_t kRimColours = 64;
    static constexpr std::uint32_t kSmallValues = 10;
    static constexpr std::uint8_t kFull = 255;
    static constexpr std::uint32_t kShaderFile = 174;
    static constexpr std::uint32_t kOverlayFile = 175;
    static constexpr std::uint32_t kAttachedLights = 20;
    // Models farther from the view's camera cast no shadow.
    static constexpr float kShadowCasterDistance = 4000.0f;

    // A short-lived light that follows an actor.
    struct SAttachedLight {
        Vector4 position = {0, 0, 0, 1};
        Vector4 offset = {0, 0, 0, 1};
        std::int32_t colourPreset = -1;
        std::int32_t rangePreset = -1;
        std::int32_t intensityPreset = -1;
        std::int32_t slot = -1;
        float remaining = 0.0f;
        float lifetime = 0.0f;
        std::uint32_t actor = 0xFFFFFFFFu;
    };

    struct SOcBlend {
        Vector4 colour;
        float a;
        float b;
    };

    CVeskActorDrawCoordinator();
    ~CVeskActorDrawCoordinator();
    CVeskActorDrawCoordinator(const CVeskActorDrawCoordinator&) = delete;
    CVeskActorDrawCoordinator& operator=(const CVeskActorDrawCoordinator&) = delete;

    // Set-up and teardown.
    void LoadShaders();
    void CreateSharedResources();
    void CreateParameterBlock();
    void InitDrawLists();
    void TermDrawLists();
    void Reset();
    // File 175's overlay textures and the white texture; null while absent.
    const fzgl::CDX11TexContext* GetOverlayTextures() const { return m_overlayTextures; }
    fzgl::CDX11Texture* GetWhiteTexture() const { return m_whiteTexture; }
    // The action system's own pattern, for a stage without one: the white texture as
    // resource 7 and "fPtn" 1; nothing before the white texture exists.
    void BindWhitePattern(fzgl::CShader* shader) const;

    // Per-buffer tables: the update side writes the render manager's update buffer.
    std::uint8_t AddOcBlend(const Vector4& colour, float a, float b);
    std::uint8_t AddMaterialScaler(const Vector4& scaler);
    std::uint8_t AddRimColour(const Vector4& colour);
    std::uint8_t AddRg(float value);
    std::uint8_t AddScarBlend(float value);
    // The counts of the update buffer: all 0, the rim colours' 1 (entry 0 is reserved).
    void ResetBufferCounts();
    // A light on the actor for one cycle of intensity preset 11; nothing when all run.
    void AttachLight(const CVeskDataBase* actor, const Vector4& position);
    void UpdateAttachedLights();
    const SAttachedLight& GetAttachedLight(std::uint32_t i) const { return m_attachedLights[i]; }
    // The draw side reads the draw buffer; each only in its passes.
    void ApplyOcBlend(fzgl::CShader* shader, std::uint8_t index);
    void ApplyMaterialScalerOfIndex(fzgl::CShader* shader, std::uint8_t index);
    const SOcBlend& GetOcBlend(std::uint32_t buffer, std::uint32_t index) const { return m_ocBlends[buffer][index]; }
    const Vector4& GetMaterialScaler(std::uint32_t buffer, std::uint32_t index) const {
        return m_scalers[buffer][index];
    }
    // Zero at or beyond the count.
    Vector4 GetRimColour(std::uint32_t buffer, std::uint32_t index) const;
    float GetRg(std::uint32_t buffer, std::uint32_t index) const { return m_rg[buffer][index]; }
    float GetScarBlend(std::uint32_t buffer, std::uint32_t index) const { return m_scar[buffer][index]; }

    // View recording: the view's visible models sorted into its five lists.
    void RecordViewDraws(std::uint32_t view);
    // Notes in the recording's buffer whether the view's frame-copy lists (2 and 4) were
    // filled; the end of a view's recording does it, and so must whoever fills them itself.
    void NoteFrameCopyLists(std::uint32_t view);
    void SubmitViewLists(std::uint32_t view);
    void CollectShadowCasters(std::uint32_t view, std::int32_t kind, std::int32_t cascade);

    // The passes.
    void DrawMainPass(std::uint32_t view, bool withCascade);
    void DrawMainPassB(std::uint32_t view);
    void DrawPass2(std::uint32_t view);
    void DrawPass2Stencil(std::uint32_t view);
    void DrawPass3(std::uint32_t view);
    void DrawScreenOverlays(std::uint32_t view);
    void DrawFrameCopyPass(std::uint32_t view);
    void ComputeViewVectors(std::uint32_t view, float r);
    // Pass 4's copy of the current viewport into work texture 1 for the OC shaders; the
    // viewport's height over the copy's (1 without a copy) for the view vectors.
    float CopyFrameForOc();
    void SetPassState();
    std::int32_t GetCurrentPass() const { return m_currentPass; }
    // The entry points' pass bracket (-1 outside the passes).
    void SetCurrentPass(std::int32_t pass) { m_currentPass = pass; }
    std::uint32_t GetRimColourCount(std::uint32_t buffer) const { return m_rimCount[buffer]; }
    std::uint32_t GetOcBlendCount(std::uint32_t buffer) const { return m_ocBlendCount[buffer]; }
    std::uint32_t GetMaterialScalerCount(std::uint32_t buffer) const { return m_scalerCount[buffer]; }

    CSceneCoordinatorCloth& GetList(std::uint32_t view, std::uint32_t list) { return m_lists[view][list]; }
    const CSceneCoordinatorCloth& GetList(std::uint32_t view, std::uint32_t list) const { return m_lists[view][list]; }
    const CVeskCharacterShaderEntry& GetEntry(std::uint32_t i) const { return m_entries[i]; }
    const Vector4& GetViewVector(std::uint32_t i) const { return m_viewVectors[i]; }
    // The list a model goes to (0..4), -1 for none.
    static std::int32_t ListOfModel(bool transparent, std::int32_t source, bool ocShading);
    // The entries' shader table as the list drawer reads it.
    fzgl::CShader* const* GetShaderTable() const { return m_shaderTable; }
    // A coordinator of its own draw (one drawing on another thread than the step's)
    // passes through `manager`; null: the installed render manager.
    void SetRenderManager(IActionRenderManager* manager) { m_renderManager = manager; }
    // The pattern entries' "fPtn" each pass: 1, or 0 while bit 30 of the battle
    // environment's flag word is set (read through the installed action world).
    static constexpr std::uint32_t kPatternOffFlagBit = 30;
    static bool PatternSwitchedOff();

private:
    IActionRenderManager* RenderManager() const;
    void RunPass(std::int32_t pass, std::uint32_t view, std::uint32_t operation, std::uint32_t first,
                 std::uint32_t second);
    void ApplyFrameParameters(bool ocEntries);
    std::uint32_t UpdateBuffer() const;
    std::uint32_t DrawBuffer() const;

    CVeskCharacterShaderEntry m_entries[kCharacterShaderRows];
    fzgl::CDX11TexContext* m_overlayTextures = nullptr;
    fzgl::CDX11Texture* m_whiteTexture = nullptr;
    CSceneCoordinatorCloth m_lists[kViews][kLists];
    fzgl::CShader* m_shaderTable[SPrimSetScene::kShaderEntries] = {};
    std::int32_t m_currentPass = -1;
    IActionRenderManager* m_renderManager = nullptr;
    Vector4 m_viewVectors[2] = {};
    SOcBlend m_ocBlends[kBuffers][kOcBlends] = {};
    Vector4 m_scalers[kBuffers][kMaterialScalers] = {};
    Vector4 m_rims[kBuffers][kRimColours] = {};
    float m_rg[kBuffers][kSmallValues] = {};
    float m_scar[kBuffers][kSmallValues] = {};
    std::uint32_t m_ocBlendCount[kBuffers] = {};
    // Whether a buffer's recording of a view put anything in the frame-copy pass's lists
    // (2 and 4): the drawing thread asks its buffer, never the lists the step thread is
    // filling for the next one.
    bool m_frameCopyListed[kBuffers][kViews] = {};
    std::uint32_t m_scalerCount[kBuffers] = {};
    std::uint32_t m_rimCount[kBuffers] = {1, 1, 1};
    std::uint32_t m_rgCount[kBuffers] = {};
    std::uint32_t m_scarCount[kBuffers] = {};
    SAttachedLight m_attachedLights[kAttachedLights];
};

// The action system's pattern holder: the coordinator whose white pattern the stage binds
// while it has no pattern of its own; null (the default) binds nothing.
void SetActionPatternHolder(const CVeskActorDrawCoordinator* holder);
const CVeskActorDrawCoordinator* GetActionPatternHolder();
