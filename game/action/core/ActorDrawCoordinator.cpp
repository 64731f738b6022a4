/*
 * Loads the characters' shaders, sorts the frame's models into five draw lists per view and draws
 * those lists pass by pass. LoadShaders and CreateSharedResources prepare the shaders and
 * textures, and InitDrawLists the lists. For a frame, RecordViewDraws fills a view's lists,
 * SubmitViewLists hands them to the render manager and the pass methods have them drawn. Colours
 * and blend values travel beside the lists in tables per buffer: the Add methods write the update
 * buffer and return an index, and the passes read the draw buffer. m_currentPass tells the methods
 * that set constants which pass is running.
 */
#include "game/action/core/ActorDrawCoordinator.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/model/ModelData.h"
#include "engine/shader/EyeShader.h"
#include "engine/shader/FurShader.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ShadowCasters.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ModelSystem.h"
#include "game/action/model/OcShader.h"
#include "game/main/DataArchive.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/PackedContainer.h"
#include "source/system/GraphicsLock.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkTexManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t kDrawListBuckets = 128;
// Colour by source alpha; the alpha channel adds the source's cover to what is there.
constexpr std::uint32_t kShowcaseBlendWord = 0x00854440u;
// Primitive sets and objects of lists 0-4.
constexpr std::uint32_t kListCapacity[CVeskActorDrawCoordinator::kLists][2] = {
    {3200, 800}, {5056, 1264}, {2528, 632}, {3200, 800}, {2528, 632}};

// Wrapped in a struct because a function can't return a plain array, and the table is computed at
// compile time by such a function.
struct SCharacterShaderTable {
    SCharacterShaderRow rows[kCharacterShaderRows];
};

// Each group number n yields four rows with ids n, n+1, n+2 and n+2 again, the last one as type 1.
// The first group, 27, gives ids 27, 28, 29 and 29 in rows 0 to 3. The order of the rows matters:
// LoadShaders pairs row i with item i of the shader container.
constexpr SCharacterShaderTable MakeCharacterShaderTable() {
    SCharacterShaderTable t{};
    constexpr std::uint32_t kGroups[28] = {27, 33, 30, 36, 18, 21, 24, 39, 42, 63, 66, 45, 69, 51,
                                           48, 72, 54, 75, 78, 12, 15, 57, 60, 81, 0,  3,  6,  9};
    for (std::uint32_t g = 0; g < 28; ++g) {
        const std::uint32_t n = kGroups[g];
        // The first 24 groups use type 4 and the last four type 5. The type picks the shader class
        // in CreateCharacterShader.
        const std::uint32_t type = g < 24 ? 4 : 5;
        t.rows[g * 4 + 0] = {n, type, 0, 2};
        t.rows[g * 4 + 1] = {n + 1, type, 0, 66};
        t.rows[g * 4 + 2] = {n + 2, type, 0, 2};
        t.rows[g * 4 + 3] = {n + 2, 1, 0, 4};
    }
    constexpr SCharacterShaderRow kTail[10] = {{84, 9, 0, 2}, {85, 9, 0, 66}, {86, 9, 0, 2}, {86, 9, 0, 2},
                                               {87, 3, 0, 2}, {88, 9, 0, 66}, {88, 9, 0, 2}, {89, 9, 0, 2},
                                               {90, 4, 0, 2}, {94, 4, 0, 2}};
    // The 28 groups fill rows 0 to 111, so the ten single rows follow from 112 to 121.
    for (std::uint32_t i = 0; i < 10; ++i) t.rows[112 + i] = kTail[i];
    return t;
}
constexpr SCharacterShaderTable kCharacterShaders = MakeCharacterShaderTable();

template <class T>
fzgl::CShader* MakeCharacterShader(const std::uint8_t* data, std::uint32_t size) {
    return fzgl::CreateShaderFromMemory<T>(data, size, true, 0, nullptr);
}

// The loader of each material shader type; the dirt type draws as its physically based
// base until its dirt samplers exist. Each class brings its own constant table: the
// physically based materials' ambient constants lie there, and a set built from the
// file's alone would be shorter than the slots they write.
fzgl::CShader* CreateCharacterShader(std::uint32_t type, const std::uint8_t* data, std::uint32_t size) {
    switch (type) {
    case 0:
    case 6:
    case 8: return MakeCharacterShader<fzgl::CStandardShader>(data, size);
    case 1: return MakeCharacterShader<CVeskOcShader>(data, size);
    case 2: return MakeCharacterShader<fzgl::CTwinkleEyeShader>(data, size);
    case 3: return MakeCharacterShader<fzgl::CTwinkleEyeTranslucenceShader>(data, size);
    case 4:
    case 7: return MakeCharacterShader<fzgl::CPhysicallyBasedStandardShader>(data, size);
    case 5: return MakeCharacterShader<fzgl::CPhysicallyBasedAnisotropicShader>(data, size);
    case 10: return MakeCharacterShader<fzgl::CPhysicallyBasedFurShader>(data, size);
    case 11: return MakeCharacterShader<fzgl::CFurUtilShader>(data, size);
    // Type 9 and numbers above 11 have no loader. The entry then keeps a null shader, which the
    // other methods skip.
    default: return nullptr;
    }
}

// Searches the main constant set first and then the four extra ones, and the first hit wins. The
// index doesn't say which set it came from. ApplyOcBlend therefore uses it just to learn that the
// constant exists and sets the value by name.
std::uint32_t FindCharacterHandle(fzgl::CShader* shader, const char* name) {
    fzgl::CShaderConstantSet* sets[5] = {shader->m_constantSet, shader->m_extraConstantSets[0],
                                         shader->m_extraConstantSets[1], shader->m_extraConstantSets[2],
                                         shader->m_extraConstantSets[3]};
    for (fzgl::CShaderConstantSet* set : sets) {
        if (set == nullptr) continue;
        const std::int32_t index = fzgl::FindShaderParameterByName(set, -1, name);
        // Zero is a valid index, so a failed search has to be told by a negative result.
        if (index >= 0) return static_cast<std::uint32_t>(index);
    }
    return CVeskCharacterShaderEntry::kNoHandle;
}

// Work texture 1: the copy of the frame drawn so far that the OC shaders read; null
// without the work textures or the slot.
fzgl::CDX11Texture* FrameCopyTexture() {
    const WorkTexManager* work = WorkTexManager::Get();
    return work != nullptr ? work->GetTexture(1) : nullptr;
}

} // namespace

// A row number out of range answers row 0, so the reference is valid for every argument.
const SCharacterShaderRow& GetCharacterShaderRow(std::uint32_t row) {
    return kCharacterShaders.rows[row < kCharacterShaderRows ? row : 0];
}

// --- shader entries ---

void CVeskCharacterShaderEntry::Create(const std::uint8_t* data, std::uint32_t size, std::uint32_t type,
                                       std::uint32_t id, std::uint32_t technique, std::uint32_t flags) {
    // An empty item leaves the entry exactly as it was, so the caller clears it beforehand.
    if (data == nullptr || size == 0) return;
    m_type = type;
    m_id = id;
    m_flags = flags;
    // Type, id and flags are kept even if no shader can be made. An entry is usable only when
    // m_shader is set.
    if (fzgl::CDX11GraphicsDevice::GetInstance() == nullptr || type > 11) return;
    m_shader = CreateCharacterShader(type, data, size);
    if (m_shader != nullptr) BindParameters(technique);
}

void CVeskCharacterShaderEntry::BindParameters(std::uint32_t technique) {
    m_handleA = m_handleB = kNoHandle;
    if (m_shader == nullptr) return;
    // The flags are tried in this order and the first match decides, so an entry with several of
    // them looks up the constants of just one. Both handles were reset above and stay at kNoHandle
    // when a name is not found.
    if ((m_flags & kOc) != 0) {
        m_handleA = FindCharacterHandle(m_shader, "ParamRimColor");
        m_handleB = FindCharacterHandle(m_shader, "ParamScale");
    } else if ((m_flags & kRim) != 0) {
        m_handleA = FindCharacterHandle(m_shader, "cRim");
    } else if ((m_flags & kDirtRate) != 0) {
        m_handleA = FindCharacterHandle(m_shader, "dirtRate");
    }
    // Technique 0 leaves the shader's own selection in force, and one already selected is not set
    // again.
    if (technique != 0 && technique != m_shader->m_selection[0]) m_shader->SetTechnique(technique);
}

// Binds what the entry's flags and type ask for. It has to run after the shader exists, and
// CreateSharedResources calls it once the white pattern texture has been attempted. Flags select
// the map, pattern and frame copy; the type alone decides on the ambient inputs.
void CVeskCharacterShaderEntry::ApplyViewResources(std::uint32_t view) {
    if (m_shader == nullptr || (m_flags & kNoShader) != 0) return;
    const IActionStage& stage = GetActionStage();
    if ((m_flags & kViewEnvMap) != 0) stage.BindStageEnvMap(view, m_shader);
    // The pattern entries sample the stage's pattern as resource 7, or the action
    // system's white one while the stage has none.
    if ((m_flags & kPattern) != 0) stage.BindStageProjectedTexture(m_shader);
    if ((m_flags & kOc) != 0) BindFrameCopy();
    // The physically based materials light their ambient from the view's map: its third
    // texture as resource 26 and its first as ambient specular map 0. Type 8 is made as
    // the plain standard shader, which has neither input.
    if (m_type != 4 && m_type != 5 && m_type != 7 && m_type != 10) return;
    stage.BindEnvironmentMap(view, m_shader);
    const fzgl::CDX11TexContext* map = stage.GetStageEnvMapEntry(view);
    // Without a map entry for the view the ambient specular slot keeps its earlier binding.
    if (map == nullptr) return;
    // Each cast has to name the class that CreateCharacterShader builds for the type: 5 is the
    // anisotropic shader, 10 the fur shader, and 4 and 7 the standard one. A new physically based
    // type needs a branch in both places.
    if (m_type == 5) {
        fzgl::BindStageEnvMapSpecular(map, static_cast<fzgl::CPhysicallyBasedAnisotropicShader*>(m_shader));
    } else if (m_type == 10) {
        fzgl::BindStageEnvMapSpecular(map, static_cast<fzgl::CPhysicallyBasedFurShader*>(m_shader));
    } else {
        fzgl::BindStageEnvMapSpecular(map, static_cast<fzgl::CPhysicallyBasedStandardShader*>(m_shader));
    }
}

void CVeskCharacterShaderEntry::BindFrameCopy() {
    // Only the OC type's shaders are made as the OC shader.
    if (m_shader == nullptr || m_type != 1) return;
    // A missing copy is passed on as null, which takes the old binding away so the shader doesn't
    // keep a texture that may have been remade.
    fzgl::CDX11Texture* copy = FrameCopyTexture();
    static_cast<CVeskOcShader*>(m_shader)->SetFrameCopyTexture(copy != nullptr ? &copy->m_binding : nullptr);
}

void CVeskCharacterShaderEntry::ClearViewResources() {
    if (m_shader == nullptr || (m_flags & kNoShader) != 0) return;
    // Before the references go: nothing may sample the maps, the pattern or the copy
    // once the stage or the coordinator has let them go.
    if ((m_flags & (kViewEnvMap | kClearMap)) != 0) m_shader->SetResource(kMapResource, nullptr, nullptr);
    if ((m_flags & (kPattern | kClearPattern)) != 0) m_shader->SetResource(kPatternResource, nullptr, nullptr);
    if ((m_flags & kOc) != 0 && m_type == 1) static_cast<CVeskOcShader*>(m_shader)->SetFrameCopyTexture(nullptr);
}

void CVeskCharacterShaderEntry::Clear() {
    // An entry marked kNoShader does not release its pointer. Assigning a fresh entry also wipes
    // the slot number, so whoever still needs to unregister the shader must do it before this
    // call.
    if (m_shader != nullptr && (m_flags & kNoShader) == 0) m_shader->Release();
    *this = CVeskCharacterShaderEntry{};
}

// --- the coordinator ---

namespace {
// A borrowed pointer without a reference count. The coordinator set here must outlive its use or
// be replaced with null first.
const CVeskActorDrawCoordinator* g_patternHolder = nullptr;
} // namespace

void SetActionPatternHolder(const CVeskActorDrawCoordinator* holder) { g_patternHolder = holder; }
const CVeskActorDrawCoordinator* GetActionPatternHolder() { return g_patternHolder; }

// Does nothing until CreateSharedResources has made the white texture. The texture and the switch
// go together: fPtn is set to 1 so that the pattern input counts.
void CVeskActorDrawCoordinator::BindWhitePattern(fzgl::CShader* shader) const {
    if (shader == nullptr || m_whiteTexture == nullptr) return;
    shader->SetResource(CVeskCharacterShaderEntry::kPatternResource, &m_whiteTexture->m_binding, m_whiteTexture);
    const float one = 1.0f;
    (void)shader->SetConstantByName("fPtn", fzgl::kShaderFloat, 1, &one);
}

// A manager set on the coordinator itself takes precedence over the global one. The result can be
// null, and the callers check for that.
IActionRenderManager* CVeskActorDrawCoordinator::RenderManager() const {
    return m_renderManager != nullptr ? m_renderManager : GetActionRenderManager();
}

CVeskActorDrawCoordinator::CVeskActorDrawCoordinator() { TraceActionService("CVeskActorDrawCoordinator"); }

CVeskActorDrawCoordinator::~CVeskActorDrawCoordinator() {
    // A shader the scene still holds must not keep the white texture released below.
    for (CVeskCharacterShaderEntry& entry : m_entries) {
        // ClearViewResources needs the shader pointer, which Clear drops, so the two calls can't
        // be swapped.
        entry.ClearViewResources();
        entry.Clear();
    }
    if (m_overlayTextures != nullptr) fzgl::ReleaseRefLocked(m_overlayTextures);
    if (m_whiteTexture != nullptr) fzgl::ReleaseRefLocked(m_whiteTexture);
    TraceActionService("~CVeskActorDrawCoordinator");
}

void CVeskActorDrawCoordinator::LoadShaders() {
    TraceActionService("CVeskActorDrawCoordinator::LoadShaders");
    // Without a render side nothing could draw with them, and 115 shaders are memory the
    // scene's other set-up needs.
    IActionRenderManager* manager = RenderManager();
    if (manager == nullptr) return;
    CPackedContainer container;
    if (!container.LoadFile(0, kShaderFile)) return;
    const std::uint32_t count = container.GetCountHeld();
    // Stops at the shorter of the two, the container's items or the table's rows, so an item
    // without a row is not loaded.
    for (std::uint32_t i = 0; i < count && i < kCharacterShaderRows; ++i) {
        const SCharacterShaderRow& row = kCharacterShaders.rows[i];
        if (row.type == CVeskCharacterShaderEntry::kTessellatedHairType) continue;
        CVeskCharacterShaderEntry& entry = m_entries[i];
        // Releases the shader of an earlier load. Create would otherwise overwrite the pointer and
        // lose its reference.
        entry.Clear();
        entry.Create(container.GetItem(i), container.GetItemSize(i), row.type, row.id, row.technique, row.flags);
        if (entry.m_shader == nullptr) continue;
        // The slot is the render manager's number for the shader. Numbers of 256 and above don't
        // fit m_shaderTable, and Reset and ApplyFrameParameters treat such an entry as not
        // registered.
        const std::uint32_t slot = manager->RegisterShader(row.id, entry.m_shader);
        entry.m_slot = slot;
        if (slot < 256) m_shaderTable[slot] = entry.m_shader;
    }
}

// Can be called again: textures that already exist are kept, and just the bindings at the end are
// renewed.
void CVeskActorDrawCoordinator::CreateSharedResources() {
    TraceActionService("CVeskActorDrawCoordinator::CreateSharedResources");
    if (m_overlayTextures == nullptr) {
        const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(kOverlayFile));
        // The buffer comes from the system heap and belongs to this function, which frees it once
        // the texture context has been made from it.
        void* file = size != 0 ? ReadArchiveFile(static_cast<std::int32_t>(kOverlayFile), nullptr, 0, 0, nullptr)
                               : nullptr;
        if (file != nullptr) {
            m_overlayTextures = CreateTexContextFromMemory(file, size);
            SystemHeap::Free(file, true);
        }
    }
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // The white texture waits for the overlay textures. If their file could not be read, it is not
    // made either, and BindWhitePattern does nothing.
    if (m_overlayTextures != nullptr && m_whiteTexture == nullptr && device != nullptr) {
        LockGraphics();
        m_whiteTexture = device->CreateShaderTexture(4, 4, 1, 0, 0);
        void* bits = nullptr;
        if (m_whiteTexture != nullptr) m_whiteTexture->LockRect(&bits, 0, 1);
        if (bits != nullptr) {
            // Four by four texels of four bytes each are 64 bytes, all set to 0xFF, which makes
            // every channel full.
            std::memset(bits, 0xFF, 16 * 4);
            m_whiteTexture->UnlockRect(0);
        }
        UnlockGraphics();
    }
    // Comes last so that entries with a pattern can pick up the white texture made above. All of
    // them start with the resources of view 0.
    for (CVeskCharacterShaderEntry& entry : m_entries) entry.ApplyViewResources(0);
}
void CVeskActorDrawCoordinator::CreateParameterBlock() {
    TraceActionService("CVeskActorDrawCoordinator::CreateParameterBlock");
}

void CVeskActorDrawCoordinator::InitDrawLists() {
    TraceActionService("CVeskActorDrawCoordinator::InitDrawLists");
    for (auto& view : m_lists) {
        for (std::uint32_t l = 0; l < kLists; ++l) {
            CSceneCoordinatorCloth& list = view[l];
            // Lists that exist already are skipped, so a second call neither leaks nor empties
            // them.
            if (!list.GetList().IsCreated()) {
                // The capacity depends on the list's number and is the same in each view. It
                // allows four primitive sets per object, such as 3200 for 800.
                list.GetList().Create(kDrawListBuckets, kListCapacity[l][0], kListCapacity[l][1]);
            }
        }
    }
}

void CVeskActorDrawCoordinator::TermDrawLists() {
    TraceActionService("CVeskActorDrawCoordinator::TermDrawLists");
    IActionRenderManager* manager = RenderManager();
    for (std::uint32_t v = 0; v < kViews; ++v) {
        for (std::uint32_t l = 0; l < kLists; ++l) {
            // The manager may still hold the address given by SubmitViewLists, so it is withdrawn
            // before the list's memory goes.
            if (manager != nullptr) manager->SetViewList(v, l, nullptr);
            m_lists[v][l].GetList().Destroy();
        }
    }
}

// Returns the coordinator to its state before loading. The draw lists are not touched;
// TermDrawLists ends those.
void CVeskActorDrawCoordinator::Reset() {
    TraceActionService("CVeskActorDrawCoordinator::Reset");
    IActionRenderManager* manager = RenderManager();
    for (CVeskCharacterShaderEntry& entry : m_entries) {
        // Unregistering comes first because Clear resets m_slot, and the number would be lost.
        if (entry.m_slot < 256) {
            if (manager != nullptr) manager->UnregisterShader(entry.m_slot);
            m_shaderTable[entry.m_slot] = nullptr;
        }
        entry.ClearViewResources();
        entry.Clear();
    }
    if (m_overlayTextures != nullptr) fzgl::ReleaseRefLocked(m_overlayTextures);
    if (m_whiteTexture != nullptr) fzgl::ReleaseRefLocked(m_whiteTexture);
    // The pointers are cleared after their release, so the destructor does not release them a
    // second time and CreateSharedResources makes new ones.
    m_overlayTextures = nullptr;
    m_whiteTexture = nullptr;
    for (std::uint32_t b = 0; b < kBuffers; ++b) {
        m_ocBlendCount[b] = m_scalerCount[b] = m_rgCount[b] = m_scarCount[b] = 0;
        // Rim index 0 is not handed out, so an empty rim table counts 1 while the others count 0.
        m_rimCount[b] = 1;
    }
    m_viewVectors[0] = m_viewVectors[1] = Vector4{};
    // Minus one stands for being outside a pass. ApplyOcBlend and ApplyMaterialScalerOfIndex then
    // refuse to set anything.
    m_currentPass = -1;
    // The scene's light manager empties its pools with the scene: no slot is kept.
    for (SAttachedLight& light : m_attachedLights) light = SAttachedLight{};
}

// Picks the set of tables that recording writes, while DrawBuffer picks the set the passes read.
// Mixing them up would pair an index with values of another frame.
std::uint32_t CVeskActorDrawCoordinator::UpdateBuffer() const {
    return GetActionWorld().GetRenderUpdateIndex() % kBuffers;
}
std::uint32_t CVeskActorDrawCoordinator::DrawBuffer() const { return GetActionWorld().GetRenderDrawIndex() % kBuffers; }

// --- per-buffer tables ---

std::uint8_t CVeskActorDrawCoordinator::AddOcBlend(const Vector4& colour, float a, float b) {
    const std::uint32_t u = UpdateBuffer();
    // A full table stores nothing and answers kFull. Otherwise the result is the entry's place,
    // starting at 0, and holds until ResetBufferCounts runs for this buffer.
    if (m_ocBlendCount[u] >= kOcBlends) return kFull;
    m_ocBlends[u][m_ocBlendCount[u]] = {colour, a, b};
    return static_cast<std::uint8_t>(m_ocBlendCount[u]++);
}

std::uint8_t CVeskActorDrawCoordinator::AddMaterialScaler(const Vector4& scaler) {
    const std::uint32_t u = UpdateBuffer();
    // Equal scalers are not merged as rim colours are: each call uses up a place, so the table
    // fills with the number of calls.
    if (m_scalerCount[u] >= kMaterialScalers) return kFull;
    m_scalers[u][m_scalerCount[u]] = scaler;
    return static_cast<std::uint8_t>(m_scalerCount[u]++);
}

// Shares one entry among nearly equal colours. If (1, 0, 0) was stored as index 1, asking for it
// again returns 1, while (0, 1, 0) gets 2. The fourth component isn't compared, so the first
// caller's value stays.
std::uint8_t CVeskActorDrawCoordinator::AddRimColour(const Vector4& colour) {
    const std::uint32_t u = UpdateBuffer();
    for (std::uint32_t i = 1; i < m_rimCount[u]; ++i) {
        const float dx = m_rims[u][i].x - colour.x, dy = m_rims[u][i].y - colour.y, dz = m_rims[u][i].z - colour.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 1.1920929e-5f) return static_cast<std::uint8_t>(i);
    }
    // Unlike the other tables this one answers its last index when full, so late colours are drawn
    // with the last stored one.
    if (m_rimCount[u] >= kRimColours) return kRimColours - 1;
    m_rims[u][m_rimCount[u]] = colour;
    return static_cast<std::uint8_t>(m_rimCount[u]++);
}

std::uint8_t CVeskActorDrawCoordinator::AddRg(float value) {
    const std::uint32_t u = UpdateBuffer();
    // Same contract as AddOcBlend: kFull without storing when no place is left, otherwise the
    // index of the value just written.
    if (m_rgCount[u] >= kSmallValues) return kFull;
    m_rg[u][m_rgCount[u]] = value;
    return static_cast<std::uint8_t>(m_rgCount[u]++);
}

std::uint8_t CVeskActorDrawCoordinator::AddScarBlend(float value) {
    const std::uint32_t u = UpdateBuffer();
    if (m_scarCount[u] >= kSmallValues) return kFull;
    m_scar[u][m_scarCount[u]] = value;
    return static_cast<std::uint8_t>(m_scarCount[u]++);
}

// Empties the update buffer's tables alone and leaves the others to the draw side. Old entries are
// not erased but lie beyond the count. It has to run before the frame's first Add call, as indices
// handed out earlier lose their meaning.
void CVeskActorDrawCoordinator::ResetBufferCounts() {
    const std::uint32_t u = UpdateBuffer();
    m_ocBlendCount[u] = m_scalerCount[u] = m_rgCount[u] = m_scarCount[u] = 0;
    m_rimCount[u] = 1;
}

// An index beyond the current count answers a default vector. RunPass asks for all slots, and this
// keeps colours left over from earlier frames from being sent.
Vector4 CVeskActorDrawCoordinator::GetRimColour(std::uint32_t buffer, std::uint32_t index) const {
    if (buffer >= kBuffers || index >= m_rimCount[buffer] || index >= kRimColours) return Vector4{};
    return m_rims[buffer][index];
}

void CVeskActorDrawCoordinator::ApplyOcBlend(fzgl::CShader* shader, std::uint8_t index) {
    // Pass 4 is set by DrawFrameCopyPass alone, so the call has no effect in the other passes. The
    // index must come from AddOcBlend for the frame now being drawn.
    if (m_currentPass != 4 || shader == nullptr || index >= kOcBlends) return;
    const SOcBlend& blend = m_ocBlends[DrawBuffer()][index];
    const float values[2] = {blend.a, blend.b};
    // The shader pointer doesn't tell which constants it has. The entries are searched for it, and
    // their handles show whether each name was found.
    for (const CVeskCharacterShaderEntry& entry : m_entries) {
        if ((entry.m_flags & CVeskCharacterShaderEntry::kOc) == 0 || entry.m_shader != shader) continue;
        if (entry.m_handleA != CVeskCharacterShaderEntry::kNoHandle) {
            shader->SetConstantByName("ParamRimColor", fzgl::kShaderFloat4, 1, &blend.colour);
        }
        if (entry.m_handleB != CVeskCharacterShaderEntry::kNoHandle) {
            shader->SetConstantByName("ParamScale", fzgl::kShaderFloat2, 1, values);
        }
    }
}

void CVeskActorDrawCoordinator::ApplyMaterialScalerOfIndex(fzgl::CShader* shader, std::uint8_t index) {
    if (shader == nullptr || index >= kMaterialScalers) return;
    // Passes 0, 2 and 3 take the scaler. Pass 1, used for the cascade and second main pass, and
    // pass 4 leave the shader as it is.
    if (m_currentPass != 0 && m_currentPass != 2 && m_currentPass != 3) return;
    if (IActionRenderManager* manager = RenderManager()) {
        manager->ApplyMaterialScaler(shader, &m_scalers[DrawBuffer()][index].x);
    }
}

// --- view recording ---

std::int32_t CVeskActorDrawCoordinator::ListOfModel(bool transparent, std::int32_t source, bool ocShading) {
    // Transparency outranks everything else and leads to list 1. Otherwise source 0 gives list 0,
    // or 2 with OC shading, and source 3 gives list 3, or 4 with it. A source such as 5 answers
    // -1, and RecordViewDraws leaves the model out.
    if (transparent) return 1;
    if (source == 0 || source == 1) return ocShading ? 2 : 0;
    if (source >= 2 && source <= 4) return ocShading ? 4 : 3;
    return -1;
}

namespace {
// The model's box, three times its data's, around the object's root joint.
void ShadowCasterBounds(const CVeskMainModelObject& object, Vector4* min, Vector4* max) {
    // With box edges at -1 and 1 and the root at 10, the x range becomes 7 to 13. The root's
    // translation is used without its rotation. A model without data shrinks to the point of its
    // root.
    const fzgl::CModelData* data = object.GetModelData();
    const Vector4 lo = data != nullptr ? data->m_boxMin : Vector4{0, 0, 0, 1};
    const Vector4 hi = data != nullptr ? data->m_boxMax : Vector4{0, 0, 0, 1};
    Vector4 at{0, 0, 0, 1};
    // Row 3 of the root matrix holds the translation. Without posed joints the box stays around
    // the origin.
    if (object.jointMatrices != nullptr && object.PosedCount() != 0) {
        const Matrix44& root = object.jointMatrices[0];
        at = Vector4{root.m[3][0], root.m[3][1], root.m[3][2], 1.0f};
    }
    *min = Vector4{at.x + lo.x * 3.0f, at.y + lo.y * 3.0f, at.z + lo.z * 3.0f, 1.0f};
    *max = Vector4{at.x + hi.x * 3.0f, at.y + hi.y * 3.0f, at.z + hi.z * 3.0f, 1.0f};
}
} // namespace

void CVeskActorDrawCoordinator::RecordViewDraws(std::uint32_t view) {
    TraceActionService("CVeskActorDrawCoordinator::RecordViewDraws");
    if (view >= kViews) return;
    // All five lists are begun here and built at the end, even if there is no model system, so a
    // view without models ends with finished lists as well.
    for (CSceneCoordinatorCloth& list : m_lists[view]) list.GetList().Begin();
    if (CVeskModelSystem* models = GetModelSystem()) {
        std::uint32_t count = 0;
        CVeskModuleModelBase* const* modules = models->GetFrameList(&count);
        for (std::uint32_t i = 0; i < count; ++i) {
            CVeskModuleModelBase* module = modules[i];
            if (module == nullptr || !module->CanDrawInView(view)) continue;
            // The module's values for this view are refreshed before its list is chosen and its
            // entry is made, so both are based on the current frame.
            module->UpdateLayerWeight(view);
            module->UpdateOcBlendIndex(view);
            module->UpdateRimIndex(view);
            module->UpdateRgIndex(view);
            module->UpdateScarBlendIndex(view);
            const std::int32_t target = ListOfModel(module->IsTransparent(view), module->m_modelSource,
                                                    module->UsesOcShading());
            if (target < 0) continue;
            CVeskModuleModelBase::SDrawEntry entry;
            // A module can still decline here, and nothing of it is listed then.
            if (!module->AddToDrawList(view, &entry)) continue;
            CVeskMainModelObject* objects[CVeskModuleModelBase::kViewLayerObjects];
            const std::uint32_t n = module->GetViewLayerObjects(entry, objects);
            for (std::uint32_t o = 0; o < n; ++o) {
                // A transparent entry enters all its primitive sets as translucent; otherwise they
                // are split. The choice follows the entry, while the list was chosen from the
                // module.
                m_lists[view][target].GetList().Add(objects[o], entry.layer,
                                                     entry.transparent ? CPrimSetDisplayList::kAllTranslucent
                                                                       : CPrimSetDisplayList::kSplit,
                                                     0, 0, nullptr);
            }
        }
    }
    // Counts down from the last list to list 0. The decrement sits in the condition because an
    // unsigned counter can't fall below zero to end the loop.
    for (std::uint32_t l = kLists; l-- > 0;) m_lists[view][l].GetList().Build(false);
    NoteFrameCopyLists(view);
}

void CVeskActorDrawCoordinator::NoteFrameCopyLists(std::uint32_t view) {
    if (view >= kViews) return;
    // Lists 2 and 4 are those ListOfModel uses for OC shading. The answer is stored per buffer so
    // that DrawFrameCopyPass can skip copying the frame when neither has entries.
    m_frameCopyListed[UpdateBuffer()][view] =
        m_lists[view][2].GetList().HoldsEntries() || m_lists[view][4].GetList().HoldsEntries();
}

void CVeskActorDrawCoordinator::SubmitViewLists(std::uint32_t view) {
    TraceActionService("CVeskActorDrawCoordinator::SubmitViewLists");
    IActionRenderManager* manager = RenderManager();
    if (manager == nullptr || view >= kViews) return;
    // The manager receives addresses, not copies. The lists must stay in place until TermDrawLists
    // withdraws them.
    for (std::uint32_t l = 0; l < kLists; ++l) manager->SetViewList(view, l, &m_lists[view][l]);
}

// Adds the frame's casters of one shadow kind to the manager's record and array. The counts are
// raised and not reset here, so repeated calls add to what is there.
void CVeskActorDrawCoordinator::CollectShadowCasters(std::uint32_t view, std::int32_t kind, std::int32_t cascade) {
    TraceActionService("CVeskActorDrawCoordinator::CollectShadowCasters");
    IActionRenderManager* manager = RenderManager();
    CVeskModelSystem* models = GetModelSystem();
    if (manager == nullptr || models == nullptr || kind < 0 || kind > 1) return;
    // Kind 0 has a single record and ignores the cascade; kind 1 has one for each cascade.
    SShadowCasterRecord* record = manager->GetShadowRecord(kind, kind == 0 ? 0 : cascade);
    SShadowCasterArray* casters = manager->GetShadowCasters(kind);
    if (record == nullptr || casters == nullptr) return;
    std::uint32_t count = 0;
    CVeskModuleModelBase* const* modules = models->GetFrameList(&count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (casters->count + 1 >= SShadowCasterArray::kCapacity) break;
        const CVeskModuleModelBase* module = modules[i];
        if (module == nullptr || !module->IsShadowCaster(view) || module->m_modelSource == 4) continue;
        // Written as a negated comparison so that a distance that is not a number is refused too.
        if (!(module->GetViewDistance(view) <= kShadowCasterDistance)) continue;
        CVeskMainModelObject* object = module->GetMainModelObject();
        // Tested before Take, so no caster is taken for a model that can't be recorded.
        if (object == nullptr || record->objectCount >= SShadowCasterRecord::kCapacity) continue;
        SShadowCaster* caster = casters->Take();
        // A model that is hidden but still casts a shadow gets 2, a visible one 0.
        caster->flag = module->IsVisible() ? 0u : 2u;
        caster->model = module;
        ShadowCasterBounds(*object, &record->boxMin[record->boxCount], &record->boxMax[record->boxCount]);
        ++record->boxCount;
        // Object and caster share one index, so both arrays describe the same model at the same
        // place. The counter moves on after both are written.
        record->objects[record->objectCount] = object;
        record->casters[record->objectCount] = caster;
        ++record->objectCount;
        ++casters->count;
    }
}

// --- passes ---

void CVeskActorDrawCoordinator::SetPassState() {
    // Records a complete base state for a pass, so that nothing left by earlier drawing shows
    // through. RunPass changes single values afterwards and later returns to these.
    IActionRenderManager* manager = RenderManager();
    fzgl::CDX11SynergisticGraphicsContext* c = manager != nullptr ? manager->GetDrawContext() : nullptr;
    if (c == nullptr) return;
    fzgl::RecordBlendEnable(c, 0, true);
    fzgl::RecordAlphaTest(c, true);
    fzgl::RecordColorWrite(c, 0, 7, true);
    fzgl::RecordDepthWrite(c, true);
    fzgl::RecordScissorEnable(c, false);
    fzgl::RecordStencilTest(c, false);
    fzgl::RecordDepthTest(c, true);
    fzgl::RecordDepthFunc(c, 3);
    fzgl::RecordFillMode(c, 3);
    // Target 0 stands for all of them in the test, so the word is recorded for every target only
    // when target 0 differs.
    if (c->m_states.blendWord[0] != 0x00554400u) fzgl::RecordBlendWordAllTargets(c, 0x00554400u);
    // A reference of 100 applies to the ordinary passes; RunPass lowers it to 0 for the blended
    // ones.
    fzgl::RecordAlphaFunc(c, 4, 100);
    fzgl::RecordStencilFunc(c, 7, 0, 0xFF);
    fzgl::RecordStencilOps(c, 0, 0, 0);
    fzgl::RecordStencilWriteMask(c, 0xFF);
    fzgl::RecordCullMode(c, 2);
}

// Sets the constants that are the same for the whole pass. The entries are split by the OC flag:
// the ordinary passes ask for those without it, the frame copy pass for those with it, after
// ComputeViewVectors has filled the first vector.
void CVeskActorDrawCoordinator::ApplyFrameParameters(bool ocEntries) {
    const float pattern = PatternSwitchedOff() ? 0.0f : 1.0f;
    for (const CVeskCharacterShaderEntry& entry : m_entries) {
        if (entry.m_shader == nullptr || entry.m_slot >= 256) continue;
        if ((entry.m_flags & CVeskCharacterShaderEntry::kNoShader) != 0) continue;
        const bool oc = (entry.m_flags & CVeskCharacterShaderEntry::kOc) != 0;
        if (oc != ocEntries) continue;
        if (oc) {
            entry.m_shader->SetConstantByName("ParamVs", fzgl::kShaderFloat4, 1, &m_viewVectors[0]);
            entry.m_shader->SetConstantByName("ParamRimDir", fzgl::kShaderFloat4, 1, &m_viewVectors[1]);
        }
        if ((entry.m_flags & CVeskCharacterShaderEntry::kPattern) != 0) {
            entry.m_shader->SetConstantByName("fPtn", fzgl::kShaderFloat, 1, &pattern);
        }
    }
}

// Bit 30 of the battle environment's flag word switches the characters' pattern off.
bool CVeskActorDrawCoordinator::PatternSwitchedOff() {
    std::uint64_t flags = 0;
    // The world is checked first since the flags come from it; without a world or flags the
    // pattern stays on. The shift binds tighter than the mask, so 0x40000000 shifted by 30 leaves
    // 1.
    return HasActionWorld() && GetActionWorld().GetBattleEnvFlags(&flags) && (flags >> kPatternOffFlagBit & 1u) != 0;
}

void CVeskActorDrawCoordinator::RunPass(std::int32_t pass, std::uint32_t view, std::uint32_t operation,
                                        std::uint32_t first, std::uint32_t second) {
    if (view >= kViews) return;
    // The previous number is kept and put back at the end, so a pass begun inside another does not
    // end the outer one.
    const std::int32_t outer = m_currentPass;
    // Set before anything is drawn, because ApplyOcBlend and ApplyMaterialScalerOfIndex decide by
    // this number whether to act.
    m_currentPass = pass;
    SetPassState();
    ApplyFrameParameters(false);
    // The blended passes draw every texel their alpha test lets through (reference 0);
    // into a showcase picture they blend its alpha so the picture keeps the models'
    // cover. Both put back afterwards.
    IActionRenderManager* const frames = RenderManager();
    fzgl::CDX11SynergisticGraphicsContext* const c = frames != nullptr ? frames->GetDrawContext() : nullptr;
    const bool blendedPass = c != nullptr && (operation == IActionRenderManager::kPass2Stencil ||
                                              operation == IActionRenderManager::kPass3);
    // Saved after SetPassState, so what returns at the end is the base state of this pass and not
    // what was set before it.
    const std::uint32_t savedAlphaFunc = c != nullptr ? c->m_states.alphaFunc : 0;
    const std::uint32_t savedAlphaRef = c != nullptr ? c->m_states.alphaRef : 0;
    const std::uint32_t savedBlendWord = c != nullptr ? c->m_states.blendWord[0] : 0;
    const bool showcaseBlend = blendedPass && operation == IActionRenderManager::kPass2Stencil &&
                               CExhibitionManager::IsDrawing();
    if (blendedPass) fzgl::RecordAlphaFunc(c, 4, 0);
    if (showcaseBlend && savedBlendWord != kShowcaseBlendWord) fzgl::RecordBlendWordAllTargets(c, kShowcaseBlendWord);
    if (IActionRenderManager* manager = frames) {
        // The main pass's forward materials light their rims from the draw buffer's colours.
        if (pass == 0) {
            const std::uint32_t d = DrawBuffer();
            // Starts at 1, as index 0 is not handed out. Unused slots are sent too, which replaces
            // colours the manager still holds from earlier frames.
            for (std::uint32_t i = 1; i < kRimColours; ++i) {
                const Vector4 colour = GetRimColour(d, i);
                manager->SetRimColor(i, &colour.x);
            }
        }
        manager->DrawViewLists(view, static_cast<IActionRenderManager::EListOperation>(operation), first, second);
    }
    // Compared with the current word, because the drawing may have changed it and an equal word
    // needs no new record.
    if (showcaseBlend && c->m_states.blendWord[0] != savedBlendWord) fzgl::RecordBlendWordAllTargets(c, savedBlendWord);
    if (blendedPass) fzgl::RecordAlphaFunc(c, savedAlphaFunc, savedAlphaRef);
    m_currentPass = outer;
}

void CVeskActorDrawCoordinator::DrawMainPass(std::uint32_t view, bool withCascade) {
    TraceActionService(withCascade ? "CVeskActorDrawCoordinator::DrawMainPass(cascade)"
                                   : "CVeskActorDrawCoordinator::DrawMainPass");
    // The cascade variant runs as pass 1, so it sends no rim colours and takes no material
    // scalers. The numbers 0 and 3 are those ListOfModel gives opaque models without OC shading.
    RunPass(withCascade ? 1 : 0, view, IActionRenderManager::kMainFirst, 0, 3);
}
void CVeskActorDrawCoordinator::DrawMainPassB(std::uint32_t view) {
    TraceActionService("CVeskActorDrawCoordinator::DrawMainPassB");
    // Runs as pass 1 whichever way the first half was drawn, so the rim colours are not sent a
    // second time.
    RunPass(1, view, IActionRenderManager::kMainSecond, 0, 3);
}
void CVeskActorDrawCoordinator::DrawPass2(std::uint32_t view) {
    TraceActionService("CVeskActorDrawCoordinator::DrawPass2");
    RunPass(2, view, IActionRenderManager::kPass2, 0, 3);
}
void CVeskActorDrawCoordinator::DrawPass2Stencil(std::uint32_t view) {
    TraceActionService("CVeskActorDrawCoordinator::DrawPass2Stencil");
    // Shares number 2 with DrawPass2, so material scalers work in both. The operation is what
    // makes RunPass lower the alpha reference and, for a showcase picture, change the blend word.
    RunPass(2, view, IActionRenderManager::kPass2Stencil, 0, 3);
}
void CVeskActorDrawCoordinator::DrawPass3(std::uint32_t view) {
    TraceActionService("CVeskActorDrawCoordinator::DrawPass3");
    // Names list 1 twice, the one that takes transparent models.
    RunPass(3, view, IActionRenderManager::kPass3, 1, 1);
}
void CVeskActorDrawCoordinator::DrawScreenOverlays(std::uint32_t) {
    TraceActionService("CVeskActorDrawCoordinator::DrawScreenOverlays");
}

void CVeskActorDrawCoordinator::DrawFrameCopyPass(std::uint32_t view) {
    TraceActionService("CVeskActorDrawCoordinator::DrawFrameCopyPass");
    if (view >= kViews) return;
    // Decided from the flag recorded for the buffer now drawn. Returning here also saves the copy
    // of the frame.
    if (!m_frameCopyListed[DrawBuffer()][view]) return;
    const std::int32_t outer = m_currentPass;
    m_currentPass = 4;
    // The copy is made before the pass draws, so the models sample the picture without themselves.
    // Its result goes into the first view vector, which ApplyFrameParameters then uploads.
    ComputeViewVectors(view, CopyFrameForOc());
    SetPassState();
    ApplyFrameParameters(true);
    if (IActionRenderManager* manager = RenderManager()) {
        manager->DrawViewLists(view, IActionRenderManager::kFrameCopy, 2, 4);
    }
    m_currentPass = outer;
}

// Copies the drawn view into the work texture and answers how much of the texture's height the
// viewport covers: 540 lines in a copy 1080 high give 0.5. If nothing can be copied for lack of a
// device or texture, the answer is 1.
float CVeskActorDrawCoordinator::CopyFrameForOc() {
    IActionRenderManager* manager = RenderManager();
    fzgl::CDX11SynergisticGraphicsContext* device = manager != nullptr ? manager->GetDrawContext() : nullptr;
    fzgl::CDX11Texture* copy = FrameCopyTexture();
    // A display reset makes the work textures anew: the OC shaders read today's.
    for (CVeskCharacterShaderEntry& entry : m_entries)
        if ((entry.m_flags & CVeskCharacterShaderEntry::kOc) != 0 && (entry.m_flags & CVeskCharacterShaderEntry::kNoShader) == 0)
            entry.BindFrameCopy();
    if (device == nullptr || copy == nullptr || copy->m_surfaces == nullptr || copy->m_binding.m_height == 0) return 1.0f;
    fzgl::S_VIEWPORT viewport{};
    device->GetViewport(&viewport);
    const fzgl::CDX11Surface* target = device->GetRenderTarget(0);
    // The viewport's rectangle at the same place in the copy, cut to both surfaces; a view
    // drawn into the copy itself has nothing to copy.
    if (target != nullptr && target != copy->m_surfaces) {
        // A viewport from 100 with a width of 1920 ends at 2020; with a target 1920 wide and a
        // copy 1280 wide the edge is cut to 1280. The bottom edge is found in the same way.
        const std::uint32_t right = std::min({viewport.x + viewport.width, target->m_width, copy->m_surfaces->m_width});
        const std::uint32_t bottom = std::min({viewport.y + viewport.height, target->m_height, copy->m_surfaces->m_height});
        // A viewport that lies wholly outside one of the surfaces leaves no area, and the copy is
        // skipped.
        if (right > viewport.x && bottom > viewport.y) {
            const std::int32_t rect[4] = {static_cast<std::int32_t>(viewport.x), static_cast<std::int32_t>(viewport.y),
                                          static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
            // Source and destination use the same rectangle, so a pixel keeps its position in the
            // copy.
            device->CopySurfaceRect(0, rect, copy->m_surfaces, rect);
        }
    }
    return static_cast<float>(viewport.height) / static_cast<float>(copy->m_binding.m_height);
}

void CVeskActorDrawCoordinator::ComputeViewVectors(std::uint32_t view, float r) {
    // The height ratio scales the second component: 0.5 gives 0.25, the full height 0.5. The last
    // component is 1 for view 0 and 3 for the others.
    m_viewVectors[0] = {0.5f, 0.5f * r, 1.0f, view == 0 ? 1.0f : 3.0f};
    // No camera query answers the view's target yet: the rim direction stays as it was.
}
