#pragma once
// Scenes bracket the recording of one view: between Begin and End the shader state
// manager reads the scene's view block (camera copy and light set). A scene context is
// a light set of fixed capacities; kind 0 replaces the scene's lights, kind 1 adds its
// lights and ambient on top of the base context and is reverted afterwards. The scene's
// slot table names the shaders that model meshes bind to.
#include "engine/core/Resource.h"
#include "engine/math/Math.h"
#include "engine/shader/SceneInputs.h"

#include <cstdint>

namespace fzgl {

class CModelData;
class CShaderStateManager;
class IMemoryAllocator;

// Walks primitive sets during a scene; told when the scene begins and ends.
class ISceneCoordinator {
public:
    virtual ~ISceneCoordinator() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void OnSceneBegin() = 0;
    virtual void OnSceneEnd() = 0;
};

// A state object a scene's owner makes active for a stretch of drawing; the scene ends
// it before its slot table or its target changes and at its end.
class ISceneStateObject {
public:
    virtual ~ISceneStateObject() = default;
    virtual void BeginState() = 0;
    virtual void EndState() = 0;
};

class CScene;

// A render target object scenes record into: its camera, and a user count shared by the
// scenes bound to it so that the first one begins it and the last one ends it.
class ISceneRenderTarget {
public:
    virtual ~ISceneRenderTarget() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool BeginTarget(CResource* owner, std::uint32_t argument) = 0;
    virtual void EndTarget(CResource* owner) = 0;

    S_CAMERA m_camera{};
    std::uint32_t m_userCount = 0;
    CScene* m_currentScene = nullptr;
};

class CSceneContext final : public CResource {
public:
    // Descriptor and state words share one layout: counts (capacities) of the four light
    // arrays in bits 0-3, 4-7, 8-11, 12-14, the ambient slot in bit 15; the descriptor's
    // bit 24 adds one extra float per light of arrays 0-2; the state's bits 25-31 the kind.
    static constexpr std::uint32_t kAmbientBit = 1u << 15;
    static constexpr std::uint32_t kExtraFloatsBit = 1u << 24;
    static constexpr std::uint32_t kKindShift = 25;
    static constexpr std::uint32_t kRecordBytes[4] = {32, 64, 96, 48};

    static CSceneContext* Create(std::uint32_t descriptor, IMemoryAllocator* allocator);
    void AddRef() { ++m_refCount; }
    void Release();
    void Destroy() override;

    // Counts above the capacity are cut to it.
    void SetLights(std::uint32_t count, const void* records) { SetArray(0, count, records); }
    void SetLights1(std::uint32_t count, const void* records) { SetArray(1, count, records); }
    void SetLights2(std::uint32_t count, const void* records) { SetArray(2, count, records); }
    // Ignored without an ambient slot.
    void SetAmbient(const Vector4& color);
    // 0 immediate, 1 recorded (additive).
    void SetKind(std::uint32_t kind) { m_state = (m_state & ((1u << kKindShift) - 1)) | (kind << kKindShift); }

    std::uint32_t Kind() const { return m_state >> kKindShift; }
    static std::uint32_t Count(std::uint32_t word, std::uint32_t kind) {
        return (word >> (4 * kind)) & (kind == 3 ? 7u : 15u);
    }
    std::uint32_t Capacity(std::uint32_t kind) const { return Count(m_descriptor, kind); }
    std::uint32_t LightCount(std::uint32_t kind) const { return Count(m_state, kind); }
    bool HasAmbient() const { return (m_state & kAmbientBit) != 0; }
    std::uint8_t* Array(std::uint32_t kind) const;
    const Vector4* AmbientSlot() const;
    float* ExtraFloats() const;
    // The one word per directional light the render manager writes behind the records
    // (the same place as the extra floats); null without them or without room for
    // directional lights.
    std::uint32_t* GetLightWordArray() const {
        return Capacity(0) ? reinterpret_cast<std::uint32_t*>(ExtraFloats()) : nullptr;
    }
    static std::uint64_t DataSize(std::uint32_t descriptor);

    void FillViewBlock(S_SCENE_VIEW_BLOCK* block) const;
    void ApplyAdditive(S_SCENE_VIEW_BLOCK* block, CShaderStateManager* state) const;
    void RevertAdditive(S_SCENE_VIEW_BLOCK* block, CShaderStateManager* state, const CSceneContext* base) const;
    void SwitchImmediate(S_SCENE_VIEW_BLOCK* block, CShaderStateManager* state, const CSceneContext* previous) const;

    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_descriptor = 0;
    std::uint32_t m_state = 0;

private:
    CSceneContext() = default;
    ~CSceneContext() override = default;
    void SetArray(std::uint32_t kind, std::uint32_t count, const void* records);
};

class CScene final : public CSafeResource {
public:
    static constexpr std::uint32_t kSlotCount = 256;

    static CScene* Create(CResource* owner, IMemoryAllocator* allocator);
    void AddRef();
    void Release();
    void Destroy() override;

    // Refused while a scene is open, without a context, with a context of a non-zero
    // kind, or when no shader state manager exists.
    bool Begin(const S_CAMERA& camera, const S_VIEW_RECORD* extra, CSceneContext* context);
    void End();
    // Refused while a target is bound or when the target's begin fails (the camera may
    // already be loaded then).
    bool BeginForTarget(ISceneRenderTarget* target, CResource* surface, std::uint32_t argument,
                        std::uint32_t surfaceParameter);
    void EndForTarget();
    void SetStateObject(ISceneStateObject* state);
    void SetSceneContext(CSceneContext* context);
    void SetCoordinator(ISceneCoordinator* coordinator);
    void SetSlotObject(std::uint32_t slot, CResource* object);
    void SetBuffer(std::uint32_t slot, CResource* resource);
    void SetSlotName(std::uint32_t slot, const char* name);
    // The shader that replaces a slot's own for the pass being drawn (the G-buffer or the
    // reflective shadow maps), one reference held; null gives the slot back its own.
    static constexpr std::uint32_t kOverrideSlotCount = 138;
    void SetOverrideShader(std::uint32_t slot, CResource* shader);
    CResource* GetOverrideShader(std::uint32_t slot) const {
        return slot < kOverrideSlotCount ? m_overrideShaders[slot] : nullptr;
    }
    // Binds every mesh of the model to the lowest slot of its name hash and resolves the
    // parameter sets of category-0 meshes against that slot's shader; false when any
    // mesh found no slot or an empty one (all meshes are visited regardless).
    bool ResolveModelShaders(CModelData* model);

    bool IsOpen() const { return m_baseContext != nullptr; }

    IMemoryAllocator* m_allocator = nullptr;
    CResource* m_owner = nullptr;
    std::uint32_t m_slotNames[kSlotCount] = {};
    CResource* m_slotObjects[kSlotCount] = {};
    CResource* m_buffers[kSlotCount] = {};
    CResource* m_overrideShaders[kOverrideSlotCount] = {};
    std::uint32_t m_defaultSurface = 0;
    std::uint32_t m_surfaceParameter = 0;
    S_CAMERA m_camera{};
    CSceneContext* m_baseContext = nullptr;
    S_SCENE_VIEW_BLOCK m_viewBlock{};
    std::uint64_t m_historyValue = 0;
    std::uint8_t m_historyBytes[2] = {};
    std::uint8_t m_historyActive = 0;
    ISceneRenderTarget* m_target = nullptr;
    CResource* m_surface = nullptr;
    ISceneStateObject* m_activeState = nullptr;
    CShaderStateManager* m_stateManager = nullptr;
    CSceneContext* m_activeContext = nullptr;

private:
    CScene() = default;
    ~CScene() override = default;
    void EndActiveState();
};

// Light description records filled for the game's light lists.
struct S_LIGHT_DESC {
    Vector4 head;
    std::uint32_t kind;
    float values[3];
    Vector4 first;
    Vector4 second;
    Vector4 attenuation;
    float cone[4]; // bias, inner angle, outer angle, scale
};

void SetLight(S_LIGHT_DESC* record, std::uint32_t kind, float value1, float value2, const Vector4& vector);
void SetSpotLight(S_LIGHT_DESC* record, float value1, float value2, const Vector4& a, const Vector4& b, float wOfA,
                  float wOfB, float value3);
// Full cone angles in radians; the falloff bias - scale x cos is 0 at the outer edge and
// 1 at the inner one.
void SetSpotConeAngles(S_LIGHT_DESC* record, float inner, float outer);

} // namespace fzgl
