/*
 * Carries the units' hair from simulation to drawing. Step gathers the hair of the current draw
 * buffer, has the model system simulate it, and publishes a list of hair objects with their
 * tessellation values under m_lock. DrawGBuffer and DrawShadow then walk that list, the first with
 * the shader made here and the second with a shader passed in by the shadow system through a
 * registered callback. The figures are guarded by the same lock. That lock is not recursive, so
 * code holding it must not call the public getters.
 */
#include "game/render/HairRenderer.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/SceneInputs.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/ModelSystem.h"
#include "game/main/PackedContainer.h"
#include "game/render/SceneRenderSystems.h"
#include "source/system/LogFile.h"

#include <algorithm>

namespace {
// The pass shaders' archive file and its tessellated hair row.
constexpr std::uint32_t kPassShaderFile = 173;
constexpr std::uint32_t kHairShaderRow = 32;

// The hair's shader from its library, with its parameter description; null when the
// file, the row or the shader cannot be made.
CTessellatedHairShader* MakeHairShader(fzgl::CDX11GraphicsDevice* device) {
    CPackedContainer container;
    // The row is an index, so the container must hold at least 33 items for row 32 to exist.
    if (!container.LoadFile(0, kPassShaderFile) || container.GetCountHeld() <= kHairShaderRow) return nullptr;
    const std::uint8_t* bytes = container.GetItem(kHairShaderRow);
    if (bytes == nullptr) return nullptr;
    // The stream reads the container's bytes, so the container has to stay in scope until the
    // shader file has been created.
    fzgl::CByteArrayInputStream stream;
    if (!stream.Attach(bytes, 0, container.GetItemSize(kHairShaderRow))) return nullptr;
    fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
    fzgl::CShaderFile* file = fzgl::CShaderFile::CreateFromStream(&stream, heap, heap);
    if (file == nullptr) return nullptr;
    fzgl::S_SHADER_FACTORY_ARGS args;
    args.context = device;
    args.file = file;
    args.table = TessellatedHairConstantTable();
    fzgl::CShader* shader = fzgl::CreateShaderFromFile<CTessellatedHairShader>(args);
    // The shader holds the file.
    file->Release();
    return static_cast<CTessellatedHairShader*>(shader);
}

// The hair casts in the view it is drawn in.
std::uint32_t DrawHairShadow(void* owner, std::uint32_t view, fzgl::CShader* shader) {
    // `owner` is the renderer registered in the constructor. Views other than 0 cast no hair
    // shadow and report no patches.
    return view == 0 ? static_cast<CHairRenderer*>(owner)->DrawShadow(shader) : 0;
}
} // namespace

CHairRenderer::CHairRenderer() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    // Without a device there is no shader and no shadow callback. The draw methods accept that
    // state and return 0.
    if (device == nullptr) return;
    m_shader = MakeHairShader(device);
    LogPrintf(GetLog(), m_shader != nullptr ? "Hair : tessellated hair shader made from pass shader %u\n"
                                            : "Hair : no tessellated hair shader from pass shader %u\n",
              kHairShaderRow);
    // Registered even when the hair shader could not be made, since DrawShadow uses the shader it
    // is given and not m_shader.
    CShadowRenderSystem::SetHairShadowCaster(this, DrawHairShadow);
}

CHairRenderer::~CHairRenderer() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    // The callback holds a bare pointer to this object, so it is withdrawn before anything is torn
    // down.
    CShadowRenderSystem::SetHairShadowCaster(nullptr, nullptr);
    LogPrintf(GetLog(),
              "Hair : %u steps simulated and tessellated, %llu frames drawn with %llu strands in %llu patches, "
              "%llu shadow patches cast\n",
              CountSteps(), static_cast<unsigned long long>(GetDrawnFrames()),
              static_cast<unsigned long long>(GetStrandsDrawn()), static_cast<unsigned long long>(GetPatchesDrawn()),
              static_cast<unsigned long long>(GetShadowPatchesDrawn()));
    LogPrintf(GetLog(), "Hair : at most %u bodies drew hair of their own in one step\n", GetMostBodies());
    {
        // The lock has a scope of its own because CountSteps below takes it again, and locking it
        // twice on one thread is not allowed.
        std::lock_guard<std::mutex> lock(m_lock);
        m_drawCount = 0;
    }
    // Replay reads the hair's buffers from the recorded words: what was recorded is
    // replayed before the bodies' objects release them.
    if (CountSteps() != 0) device->WaitFence(device->InsertFence());
    if (m_shader != nullptr) m_shader->Release();
}

void CHairRenderer::Step(fzgl::CDX11SynergisticGraphicsContext* context, const Vector4& viewer0,
                         const Vector4& viewer1) {
    CVeskModelSystem* models = GetModelSystem();
    if (context == nullptr || models == nullptr) return;
    // The records' hair, taken before the step: the step empties the records.
    fzgl::CHairManager* held[CVeskModelSystem::kHairRecords];
    bool drawn[CVeskModelSystem::kHairRecords];
    std::uint32_t bodies = 0;
    // The draw index is wrapped onto the model buffers, which selects the list captured for the
    // frame now being drawn.
    const std::uint32_t buffer = GetActionWorld().GetRenderDrawIndex() % CVeskMainModelObject::kBuffers;
    for (CVeskHairSimulateModelObject* const* record = models->HairListOf(buffer);
         *record != nullptr && bodies < CVeskModelSystem::kHairRecords; ++record) {
        // Records without hair take no place in the arrays, so `bodies` counts only those with
        // hair. The list ends at a null pointer, and the bound on `bodies` keeps both arrays
        // within their size.
        if ((*record)->m_hair == nullptr) continue;
        drawn[bodies] = (*record)->m_drawn;
        held[bodies++] = (*record)->m_hair;
    }
    // Simulation and the building of the list run without the lock. The results go into a local
    // array first, so readers wait only for the short copy at the end.
    models->SimulateHair(context, viewer0, viewer1);
    SHairDraw draws[kMaxHairs];
    std::uint32_t count = 0, over = 0;
    for (std::uint32_t b = 0; b < bodies; ++b) {
        // A body its view does not show keeps its hair simulated, not drawn.
        if (!drawn[b]) continue;
        fzgl::CHairManager& hair = *held[b];
        for (std::uint32_t h = 0; h < hair.m_hairCount; ++h) {
            // Counting goes on past the limit so that the log can tell how many were left out:
            // three bodies with 12 hair objects each give 36, of which 32 are kept and 4 counted
            // in `over`.
            if (count == kMaxHairs) {
                ++over;
                continue;
            }
            draws[count].hair = hair.m_hairs[h];
            MakeHairTessellation(*hair.m_hairs[h], &draws[count].tessellation);
            ++count;
        }
    }
    // Logged once in the renderer's life, even if later steps go over by more.
    if (over != 0 && !m_overLogged) {
        m_overLogged = true;
        LogPrintf(GetLog(), "Hair : %u hair objects of a step are not drawn: a step draws %u\n", over, kMaxHairs);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // Only a step with at least one body with hair counts, whether or not that body is drawn. The
    // destructor uses this count to decide if it has to wait for the device.
    if (bodies != 0) ++m_steps;
    std::copy(draws, draws + count, m_draws);
    // Set even when it is 0, so hair from the step before is not drawn again.
    m_drawCount = count;
    m_bodies = bodies;
    m_mostBodies = std::max(m_mostBodies, bodies);
}

// Each getter locks for its one value only. Values read by separate calls can therefore come from
// different steps.
std::uint32_t CHairRenderer::CountSteps() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_steps;
}
std::uint32_t CHairRenderer::CountBodies() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bodies;
}
std::uint32_t CHairRenderer::CountHairs() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_drawCount;
}
std::uint32_t CHairRenderer::GetMostBodies() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mostBodies;
}
const fzgl::CHairObject* CHairRenderer::GetHair(std::uint32_t index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    // An index past the list gives null. The lock ends with the return and no reference is added,
    // so the caller depends on the object's owner keeping it alive.
    return index < m_drawCount ? m_draws[index].hair : nullptr;
}

// The lock is held over the whole loop, so a Step on another thread cannot replace the list while
// it is being drawn.
std::uint32_t CHairRenderer::DrawGBuffer(const fzgl::S_CAMERA& camera, fzgl::CShadowMapper* receiver) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_shader == nullptr || m_drawCount == 0) return 0;
    std::uint32_t patches = 0;
    for (std::uint32_t i = 0; i < m_drawCount; ++i) {
        const S_HAIR_TESSELLATION& hair = m_draws[i].tessellation;
        const std::uint32_t drawn = DrawTessellatedHairSeen(m_shader, *m_draws[i].hair, hair, camera, receiver);
        // Hair for which nothing was drawn adds no strands to the totals.
        if (drawn == 0) continue;
        patches += drawn;
        const float hairs = hair.density * static_cast<float>(hair.guideCount);
        // A density of 20 with 150 guides counts as 3000 strands. The range test comes before the
        // conversion because turning a negative, huge or NaN float into an integer is not defined;
        // NaN fails both comparisons and adds 0.
        m_strandsDrawn += hairs >= 0.0f && hairs < 4.0e9f ? static_cast<std::uint64_t>(hairs) : 0;
    }
    m_patchesDrawn += patches;
    // Counts the calls that drew something, which equals frames as long as the G-buffer pass calls
    // this once per frame.
    if (patches != 0) ++m_drawnFrames;
    return patches;
}

std::uint32_t CHairRenderer::DrawShadow(fzgl::CShader* shadowShader) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (shadowShader == nullptr || m_drawCount == 0) return 0;
    std::uint32_t patches = 0;
    for (std::uint32_t i = 0; i < m_drawCount; ++i) {
        // One shader serves all the hair, so each object's parameters must be set before its own
        // draw, or it would use those of the object before it.
        ApplyHairParameterSet(shadowShader, *m_draws[i].hair);
        // No camera is involved here, unlike in DrawGBuffer, so hair outside the picture can still
        // throw its shadow into it.
        patches += DrawTessellatedHair(shadowShader, m_draws[i].tessellation);
    }
    // The total grows with each cascade pass, so the same hair is counted once per cascade it is
    // drawn in.
    m_shadowPatchesDrawn += patches;
    return patches;
}

std::uint64_t CHairRenderer::GetShadowPatchesDrawn() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_shadowPatchesDrawn;
}

std::uint64_t CHairRenderer::GetDrawnFrames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_drawnFrames;
}
std::uint64_t CHairRenderer::GetStrandsDrawn() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strandsDrawn;
}
std::uint64_t CHairRenderer::GetPatchesDrawn() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_patchesDrawn;
}
