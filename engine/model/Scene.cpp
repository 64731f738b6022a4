/*
 * Manages the lights, ambient colour, camera and view data that the shader state manager reads for
 * a scene, and links models to the scene's shaders. A CSceneContext keeps its light records in one
 * memory block; a CScene stores pointers to them in its view block and hands that block to the
 * manager. Begin opens a scene on a context of kind 0, SetSceneContext swaps it or lays a context
 * of kind 1 over the base, and End undoes this. Targets are bound separately through
 * BeginForTarget and EndForTarget. Contexts must outlive their use, since the view block points
 * into their memory.
 */
#include "engine/model/Scene.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/model/ModelData.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateManager.h"
#include "platform/Assert.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kSceneAllocTag = 7;
// Equal cone angles would divide by zero; the smallest difference a float cosine near 1
// can still tell apart keeps the falloff finite.
constexpr float kMinConeCosineDifference = 1.1920929e-5f;

// Null comes back only when the caller passes no allocator and there is no system or the system
// has none; both Create methods then fail.
IMemoryAllocator* SceneAllocatorOrSystem(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX11System* system = GetSystem();
    return system ? system->m_allocator : nullptr;
}

// The state manager reads the view block again: lights, ambient, camera and view.
void HandViewBlock(CShaderStateManager* state, S_SCENE_VIEW_BLOCK* block) {
    // FillViewBlock sets all three occlusion pointers or none of them, so the first one decides
    // for the whole block.
    if (block->m_lightOcclusion[0]) {
        state->SetSceneContextWithOcclusion(block);
    } else {
        state->SetSceneContext(block);
    }
}

// The kind must match the record type behind lights, because the pointer is cast without a check.
// Kind 3 takes the default branch. RevertAdditive passes a count of 0 with a null pointer to clear
// a kind.
void SetAdditiveLights(CShaderStateManager* state, std::uint32_t kind, std::uint32_t count, const void* lights) {
    switch (kind) {
    case 0: state->SetExtraDirectionalLights(count, static_cast<const S_DIRECTIONAL_LIGHT*>(lights)); break;
    case 1: state->SetExtraPointLights(count, static_cast<const S_POINT_LIGHT*>(lights)); break;
    case 2: state->SetExtraSpotLights(count, static_cast<const S_SPOT_LIGHT*>(lights)); break;
    default: state->SetExtraHemisphereLights(count, static_cast<const S_HEMISPHERE_LIGHT*>(lights)); break;
    }
}

} // namespace

// --- scene context ---

std::uint64_t CSceneContext::DataSize(std::uint32_t descriptor) {
    // The sum follows the layout that Array, AmbientSlot and ExtraFloats walk: the four light
    // arrays by kind, then 16 bytes of ambient, then the floats. A change to one of these methods
    // has to be made in all of them.
    std::uint64_t size = 0;
    for (std::uint32_t k = 0; k < 4; ++k) size += std::uint64_t{kRecordBytes[k]} * Count(descriptor, k);
    if (descriptor & kAmbientBit) size += 16;
    if (descriptor & kExtraFloatsBit) {
        const std::uint64_t floats = Count(descriptor, 0) + Count(descriptor, 1) + Count(descriptor, 2);
        // One float for each light of kinds 0 to 2, rounded up to 16 bytes: 5 lights need 20 bytes
        // and take 32. Kind 3 has no floats.
        size += (4 * floats + 15) & ~std::uint64_t{15};
    }
    return size;
}

CSceneContext* CSceneContext::Create(std::uint32_t descriptor, IMemoryAllocator* allocator) {
    allocator = SceneAllocatorOrSystem(allocator);
    if (!allocator) return nullptr;
    const std::uint64_t dataSize = DataSize(descriptor);
    // One allocation holds both parts, the data at the front and the context object directly
    // behind it.
    void* block = allocator->AllocAlignedZeroed(dataSize + sizeof(CSceneContext), 16, S_ALLOC_INFO{kSceneAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* data = static_cast<std::uint8_t*>(block);
    auto* context = new (data + dataSize) CSceneContext();
    context->m_refCount = 1;
    context->m_allocator = allocator;
    context->m_data = data;
    context->m_descriptor = descriptor;
    context->m_state = 0;
    // ExtraFloats works from m_data and m_descriptor, so both must be set by now. The block
    // arrives zeroed, and the floats have to start at 1 instead.
    if (float* extra = context->ExtraFloats()) {
        const std::uint32_t n = Count(descriptor, 0) + Count(descriptor, 1) + Count(descriptor, 2);
        for (std::uint32_t i = 0; i < n; ++i) extra[i] = 1.0f;
    }
    return context;
}

void CSceneContext::Release() {
    OVT_ASSERT(m_refCount > 0);
    if (--m_refCount == 0) Destroy();
}

void CSceneContext::Destroy() {
    // The allocator and the block are copied out first because the members are gone after the
    // destructor. The address to free is m_data, the start of the allocation, and not this.
    IMemoryAllocator* allocator = m_allocator;
    void* block = m_data;
    this->~CSceneContext();
    allocator->Free(block);
}

std::uint8_t* CSceneContext::Array(std::uint32_t kind) const {
    std::uint8_t* p = m_data;
    // Offsets are built from capacities, not from current counts, so an array stays in place when
    // SetArray changes how many records are in use.
    for (std::uint32_t k = 0; k < kind; ++k) p += kRecordBytes[k] * Capacity(k);
    return p;
}

// Non-null means only that the context was created with room for an ambient colour; whether one
// has been set is recorded in m_state by SetAmbient.
const Vector4* CSceneContext::AmbientSlot() const {
    if (!(m_descriptor & kAmbientBit)) return nullptr;
    return reinterpret_cast<const Vector4*>(Array(3) + kRecordBytes[3] * Capacity(3));
}

float* CSceneContext::ExtraFloats() const {
    if (!(m_descriptor & kExtraFloatsBit)) return nullptr;
    std::uint8_t* p = Array(3) + kRecordBytes[3] * Capacity(3);
    if (m_descriptor & kAmbientBit) p += 16;
    return reinterpret_cast<float*>(p);
}

void CSceneContext::SetArray(std::uint32_t kind, std::uint32_t count, const void* records) {
    // Records beyond the capacity given at creation are dropped without notice.
    const std::uint32_t n = count < Capacity(kind) ? count : Capacity(kind);
    const std::uint32_t shift = 4 * kind;
    // Each kind's count sits in its own four bits of m_state. For kind 2 with 3 records the shift
    // is 8: the bits 0xF00 are cleared and 0x300 is put in.
    m_state = (m_state & ~(15u << shift)) | (n << shift);
    // With a count of 0 nothing is copied, so records may then be null.
    if (n) std::memcpy(Array(kind), records, std::size_t{n} * kRecordBytes[kind]);
}

void CSceneContext::SetAmbient(const Vector4& color) {
    if (!(m_descriptor & kAmbientBit)) return;
    m_state |= kAmbientBit;
    std::memcpy(const_cast<Vector4*>(AmbientSlot()), &color, sizeof color);
}

void CSceneContext::FillViewBlock(S_SCENE_VIEW_BLOCK* block) const {
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Counts are copied but the lights are only pointed to. A later SetArray therefore changes
        // the records the block sees, but not its counts.
        block->m_lightCounts[k] = LightCount(k);
        block->m_lights[k] = Array(k);
    }
    block->m_ambient = HasAmbient() ? *AmbientSlot() : Vector4{0, 0, 0, 0};
    if (float* extra = ExtraFloats()) {
        block->m_lightOcclusion[0] = extra;
        // The floats are packed by current counts, unlike the light arrays: with 2, 3 and 1
        // lights, the three kinds begin at floats 0, 2 and 5.
        block->m_lightOcclusion[1] = extra + LightCount(0);
        block->m_lightOcclusion[2] = extra + LightCount(0) + LightCount(1);
    } else {
        block->m_lightOcclusion[0] = block->m_lightOcclusion[1] = block->m_lightOcclusion[2] = nullptr;
    }
}

void CSceneContext::SwitchImmediate(S_SCENE_VIEW_BLOCK* block, CShaderStateManager* state,
                                    const CSceneContext* previous) const {
    for (std::uint32_t k = 0; k < 4; ++k) {
        // A kind is rewritten when either context has lights of it. If the previous one had 2
        // point lights and this one has none, the count must still become 0, or the old lights
        // would stay on; a kind that is empty in both needs no change.
        if (!LightCount(k) && !(previous && previous->LightCount(k))) continue;
        block->m_lightCounts[k] = LightCount(k);
        block->m_lights[k] = Array(k);
    }
    if (HasAmbient() || (previous && previous->HasAmbient())) {
        block->m_ambient = HasAmbient() ? *AmbientSlot() : Vector4{0, 0, 0, 0};
    }
    if (state) HandViewBlock(state, block);
}

void CSceneContext::ApplyAdditive(S_SCENE_VIEW_BLOCK* block, CShaderStateManager* state) const {
    if (!state) return;
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Additive lights go to the manager's extra lists and leave the block's own lights alone.
        // Only the ambient colour is mixed into the block, which is why the block is handed over
        // again just for that.
        if (LightCount(k)) SetAdditiveLights(state, k, LightCount(k), Array(k));
    }
    if (HasAmbient()) {
        const Vector4& a = *AmbientSlot();
        Vector4& b = block->m_ambient;
        b = Vector4{b.x + a.x, b.y + a.y, b.z + a.z, b.w + a.w};
        HandViewBlock(state, block);
    }
}

void CSceneContext::RevertAdditive(S_SCENE_VIEW_BLOCK* block, CShaderStateManager* state,
                                   const CSceneContext* base) const {
    if (!state) return;
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (LightCount(k)) SetAdditiveLights(state, k, 0, nullptr);
    }
    if (HasAmbient()) {
        // The base's ambient is copied back instead of subtracting this context's share, so no
        // rounding error builds up over repeated switches.
        block->m_ambient = base && base->HasAmbient() ? *base->AmbientSlot() : Vector4{0, 0, 0, 0};
        HandViewBlock(state, block);
    }
}

// --- scene ---

CScene* CScene::Create(CResource* owner, IMemoryAllocator* allocator) {
    allocator = SceneAllocatorOrSystem(allocator);
    if (!allocator) return nullptr;
    void* block = allocator->AllocAlignedZeroed(sizeof(CScene), 16, S_ALLOC_INFO{kSceneAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* scene = new (block) CScene();
    scene->m_refCount = 1;
    scene->m_allocator = allocator;
    scene->m_owner = owner;
    // The scene holds its own reference to the owner until the end of Destroy.
    if (owner) AddRefLocked(owner);
    scene->m_viewBlock.m_camera = &scene->m_camera;
    return scene;
}

void CScene::AddRef() { AddRefLocked(this); }
void CScene::Release() { ReleaseRefLocked(this); }

void CScene::Destroy() {
    // The scene and the target are closed while everything they use is still held: End notifies
    // the coordinator, and EndForTarget passes m_owner to the target. Releasing the coordinator or
    // the owner earlier would break those calls.
    if (IsOpen()) End();
    EndForTarget();
    // A target bound without an open scene leaves the manager on this block.
    if (CShaderStateManager* state = CShaderStateManager::GetInstance()) {
        if (state->GetSceneContext() == &m_viewBlock) state->SetSceneContext(nullptr);
    }
    SetCoordinator(nullptr);
    for (std::uint32_t i = 0; i < kSlotCount; ++i) {
        if (m_slotObjects[i]) ReleaseRefLocked(m_slotObjects[i]);
        if (m_buffers[i]) ReleaseRefLocked(m_buffers[i]);
    }
    for (CResource*& shader : m_overrideShaders) {
        if (shader) ReleaseRefLocked(shader);
        shader = nullptr;
    }
    if (m_owner) ReleaseRefLocked(m_owner);
    IMemoryAllocator* allocator = m_allocator;
    this->~CScene();
    allocator->Free(this);
}

bool CScene::Begin(const S_CAMERA& camera, const S_VIEW_RECORD* extra, CSceneContext* context) {
    // A scene cannot be opened twice without End, and the first context has to be of kind 0,
    // because contexts of kind 1 are applied relative to a base.
    if (m_baseContext || !context || context->Kind() != 0) return false;
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    if (!state) return false;
    for (std::uint8_t& dirty : state->m_stageDirty) dirty = 1;
    state->AddRef();
    m_stateManager = state;
    // This reference covers the base context until End. Contexts chosen later through
    // SetSceneContext get none, so their owner must keep them alive while they are active.
    context->AddRef();
    m_camera = camera;
    context->FillViewBlock(&m_viewBlock);
    if (extra) {
        m_viewBlock.m_view = *extra;
    } else {
        // Without a view record only the fog mode is reset; the other view fields keep the values
        // of an earlier Begin.
        m_viewBlock.m_view.fogMode = 0;
    }
    m_viewBlock.m_camera = &m_camera;
    m_baseContext = m_activeContext = context;
    HandViewBlock(state, &m_viewBlock);
    m_defaultSurface = 1;
    if (m_viewBlock.m_coordinator) m_viewBlock.m_coordinator->OnSceneBegin();
    return true;
}

void CScene::EndActiveState() {
    if (!m_activeState) return;
    m_activeState->EndState();
    m_activeState = nullptr;
}

// The previous object is ended before the new one begins, even when both are the same. The scene
// takes no reference, so the object must live until its EndState call.
void CScene::SetStateObject(ISceneStateObject* state) {
    EndActiveState();
    m_activeState = state;
    if (state) state->BeginState();
}

void CScene::End() {
    if (!m_baseContext) return;
    EndActiveState();
    // An additive context is taken off before the base is released, because RevertAdditive reads
    // the base's ambient colour.
    if (m_activeContext && m_activeContext->Kind() == 1) {
        m_activeContext->RevertAdditive(&m_viewBlock, m_stateManager, m_baseContext);
    }
    m_baseContext->Release();
    m_baseContext = m_activeContext = nullptr;
    // The manager must not keep reading a block that no open scene fills.
    if (m_stateManager->GetSceneContext() == &m_viewBlock) m_stateManager->SetSceneContext(nullptr);
    m_stateManager->Release();
    m_stateManager = nullptr;
    if (m_viewBlock.m_coordinator) m_viewBlock.m_coordinator->OnSceneEnd();
    m_historyActive = 0;
}

bool CScene::BeginForTarget(ISceneRenderTarget* target, CResource* surface, std::uint32_t argument,
                            std::uint32_t surfaceParameter) {
    if (m_target || !target) return false;
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    // When the manager already reads this scene's block, its camera is kept; otherwise the target
    // supplies the camera.
    if (state && state->GetSceneContext() != &m_viewBlock) {
        m_camera = target->m_camera;
        m_viewBlock.m_camera = &m_camera;
        state->SetSceneContext(&m_viewBlock);
    }
    // Scenes can share a target: the first user starts it and the last one to leave ends it,
    // counted in m_userCount.
    if (target->m_userCount == 0 && !target->BeginTarget(m_owner, argument)) return false;
    ++target->m_userCount;
    target->m_currentScene = this;
    target->AddRef();
    m_target = target;
    if (surface) {
        AddRefLocked(surface);
        m_surface = surface;
        m_defaultSurface = 0;
        // With a surface given, the caller's surfaceParameter is ignored and this fixed value is
        // stored.
        m_surfaceParameter = 256;
    } else {
        m_defaultSurface = 1;
        m_surfaceParameter = surfaceParameter;
    }
    m_historyValue = ~std::uint64_t{0};
    m_historyBytes[0] = m_historyBytes[1] = 1;
    return true;
}

void CScene::EndForTarget() {
    if (!m_target) return;
    EndActiveState();
    if (--m_target->m_userCount == 0) {
        m_target->EndTarget(m_owner);
        m_target->m_currentScene = nullptr;
    }
    m_target->Release();
    m_target = nullptr;
    if (m_surface) {
        m_defaultSurface = 1;
        ReleaseRefLocked(m_surface);
        m_surface = nullptr;
    }
    m_surfaceParameter = 0;
    m_historyValue = 0;
    m_historyBytes[0] = m_historyBytes[1] = 0;
}

void CScene::SetSceneContext(CSceneContext* next) {
    // Ignoring the context that is already active also keeps an additive one from being added to
    // the ambient colour twice.
    if (!next || next == m_activeContext || !m_baseContext) return;
    CSceneContext* active = m_activeContext;
    if (next->Kind() == 0) {
        // The additive context comes off first, which puts the block back on the base. If the base
        // was the one asked for, the work is done; otherwise the switch below starts from the
        // base's lights.
        if (active->Kind() == 1) {
            active->RevertAdditive(&m_viewBlock, m_stateManager, m_baseContext);
            active = m_activeContext = m_baseContext;
            if (m_baseContext == next) return;
        }
        next->SwitchImmediate(&m_viewBlock, m_stateManager, active);
        m_activeContext = next;
    } else if (next->Kind() == 1) {
        // Additive contexts are laid over the base only. With base A and C switched in, choosing
        // additive B first returns the block from C to A and then adds B.
        if (active->Kind() == 0 && active != m_baseContext) {
            m_baseContext->SwitchImmediate(&m_viewBlock, m_stateManager, active);
        } else if (active->Kind() == 1) {
            active->RevertAdditive(&m_viewBlock, m_stateManager, m_baseContext);
        }
        next->ApplyAdditive(&m_viewBlock, m_stateManager);
        m_activeContext = next;
    }
}

void CScene::SetCoordinator(ISceneCoordinator* coordinator) {
    // The new reference is taken before the old one is dropped, so setting the same coordinator
    // again cannot destroy it. The slot setters below use the same order.
    if (coordinator) coordinator->AddRef();
    if (m_viewBlock.m_coordinator) m_viewBlock.m_coordinator->Release();
    m_viewBlock.m_coordinator = coordinator;
}

void CScene::SetSlotObject(std::uint32_t slot, CResource* object) {
    OVT_ASSERT(slot < kSlotCount);
    // The active state object is ended while the old slot object is still in place, so slot
    // objects do not change under a running state.
    EndActiveState();
    if (object) AddRefLocked(object);
    if (m_slotObjects[slot]) ReleaseRefLocked(m_slotObjects[slot]);
    m_slotObjects[slot] = object;
}

void CScene::SetOverrideShader(std::uint32_t slot, CResource* shader) {
    OVT_ASSERT(slot < kOverrideSlotCount);
    if (shader) AddRefLocked(shader);
    if (m_overrideShaders[slot]) ReleaseRefLocked(m_overrideShaders[slot]);
    m_overrideShaders[slot] = shader;
}

void CScene::SetBuffer(std::uint32_t slot, CResource* resource) {
    OVT_ASSERT(slot < kSlotCount);
    if (resource) AddRefLocked(resource);
    if (m_buffers[slot]) ReleaseRefLocked(m_buffers[slot]);
    m_buffers[slot] = resource;
}

void CScene::SetSlotName(std::uint32_t slot, const char* name) {
    OVT_ASSERT(slot < kSlotCount);
    // ResolveModelShaders compares this value with a mesh's nameHash, so both have to come from
    // the same hash.
    m_slotNames[slot] = HashName(name, 33);
}

bool CScene::ResolveModelShaders(CModelData* model) {
    // A missing slot or shader makes the result false but does not stop the loop, so the remaining
    // meshes are still resolved.
    bool result = true;
    for (std::uint32_t category = 0; category < 2; ++category) {
        for (std::uint32_t g = 0; g < model->m_groupCount[category]; ++g) {
            S_MODEL_MESH_GROUP* group = model->Group(category, g);
            for (std::uint32_t m = 0; m < group->MeshCount(); ++m) {
                S_MODEL_MESH* mesh = group->Meshes()[m];
                std::uint32_t slot = 0;
                while (slot < kSlotCount && m_slotNames[slot] != mesh->nameHash) ++slot;
                if (slot == kSlotCount) {
                    // 0xFFFF marks a mesh whose name matches no slot. A matching slot without a
                    // shader keeps its index, although the result is false as well.
                    mesh->shaderIndex = 0xFFFF;
                    result = false;
                    continue;
                }
                mesh->shaderIndex = static_cast<std::uint16_t>(slot);
                // The cast is unchecked, so an object in a slot that a mesh name matches must be a
                // CShader.
                auto* shader = static_cast<CShader*>(m_slotObjects[slot]);
                if (!shader) {
                    result = false;
                    continue;
                }
                if (category != 0) continue;
                for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
                    const std::uint32_t submesh = mesh->Submeshes()[s];
                    if (submesh >= model->m_submeshCount) continue;
                    const std::uint32_t setIndex = model->m_submeshes[submesh].paramSet;
                    if (setIndex >= model->m_paramSetCount) continue;
                    S_MODEL_PARAM_SET& set = model->m_paramSets[setIndex];
                    // The shader resolves its own 32-byte binding entries; the model's
                    // parameter records keep name and slot at other offsets.
                    for (std::uint32_t p = 0; p < set.count; ++p) {
                        S_PARAMETER_BINDING_LIST one{};
                        one.count = 1;
                        // The id starts as 0xFFFF, and that value ends up in bindingSlot if the
                        // shader does not fill one in.
                        one.entries[0].id = 0xFFFF;
                        one.entries[0].name = set.params[p].name;
                        shader->ResolveParameterIds(&one);
                        set.params[p].bindingSlot = one.entries[0].id;
                    }
                }
            }
        }
    }
    return result;
}

// --- light records ---

void SetLight(S_LIGHT_DESC* record, std::uint32_t kind, float value1, float value2, const Vector4& vector) {
    record->head = vector;
    record->kind = kind;
    record->values[0] = value1;
    record->values[1] = value2;
}

void SetSpotLight(S_LIGHT_DESC* record, float value1, float value2, const Vector4& a, const Vector4& b, float wOfA,
                  float wOfB, float value3) {
    record->kind = 4;
    record->values[0] = value1;
    record->values[1] = value2;
    record->values[2] = value3;
    // The two vectors are stored in swapped order, b in first and a in second. Their own w values
    // are dropped in favour of wOfB and wOfA.
    record->first = Vector4{b.x, b.y, b.z, wOfB};
    record->second = Vector4{a.x, a.y, a.z, wOfA};
}

void SetSpotConeAngles(S_LIGHT_DESC* record, float inner, float outer) {
    record->cone[1] = inner;
    record->cone[2] = outer;
    const float co = CosApprox(outer * 0.5f);
    const float ci = CosApprox(inner * 0.5f);
    // Normally the outer angle is the larger one, so its cosine is smaller and the difference is
    // negative. An exact 0 takes the negative limit too, which keeps that sign, and the scale
    // stays within about 83886 either way.
    float difference = co - ci;
    if (difference > -kMinConeCosineDifference && difference < kMinConeCosineDifference) {
        difference = difference > 0.0f ? kMinConeCosineDifference : -kMinConeCosineDifference;
    }
    const float scale = 1.0f / difference;
    record->cone[3] = scale;
    // With these two values, cone[0] - cone[3] * c is 0 at the outer cosine and 1 at the inner
    // one. For cosines 0.707 and 0.866 the scale is about -6.29 and cone[0] about -4.45, so c =
    // 0.866 gives -4.45 + 5.45 = 1.
    record->cone[0] = scale * co;
}

} // namespace fzgl
