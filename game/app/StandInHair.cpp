/*
 * Simulates and tessellates the hair of view 0's bodies on the step thread and lets the main
 * thread draw the result later. Step fills a local list while it holds the graphics lock, then
 * copies it to the members under m_lock; DrawGBuffer and DrawShadow read that copy under the same
 * lock, so a draw sees one whole step and not a mix of two. The constructor makes the shader and
 * registers the shadow callback. The destructor unregisters it, empties the list and waits for
 * recorded work before it releases the shader.
 */
#include "game/app/StandInHair.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/SceneInputs.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ModelSystem.h"
#include "game/main/PackedContainer.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "source/system/GraphicsLock.h"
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
    // The row is an index, so the container must hold at least 33 items for row 32 to be read.
    if (!container.LoadFile(0, kPassShaderFile) || container.GetCountHeld() <= kHairShaderRow) return nullptr;
    const std::uint8_t* bytes = container.GetItem(kHairShaderRow);
    if (bytes == nullptr) return nullptr;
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
    // The owner is the pointer the constructor registered together with this function, which is
    // what makes the cast back valid. Other views report 0 patches.
    return view == 0 ? static_cast<CStandInHair*>(owner)->DrawShadow(shader) : 0;
}
} // namespace

// Without a device nothing is registered and the shader stays null. With one, the shadow caster is
// registered even when the hair shader could not be made, because DrawShadow draws with the shader
// it is handed and not with m_shader.
CStandInHair::CStandInHair() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    m_shader = MakeHairShader(device);
    LogPrintf(GetLog(), m_shader != nullptr ? "Hair : tessellated hair shader made from pass shader %u\n"
                                            : "Hair : no tessellated hair shader from pass shader %u\n",
              kHairShaderRow);
    CShadowRenderSystem::SetHairShadowCaster(this, DrawHairShadow);
}

CStandInHair::~CStandInHair() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    CShadowRenderSystem::SetHairShadowCaster(nullptr, nullptr);
    LogPrintf(GetLog(),
              "Hair : %u steps simulated and tessellated, %llu frames drawn with %llu strands in %llu patches, "
              "%llu shadow patches cast\n",
              m_steps, static_cast<unsigned long long>(GetDrawnFrames()),
              static_cast<unsigned long long>(GetStrandsDrawn()), static_cast<unsigned long long>(GetPatchesDrawn()),
              static_cast<unsigned long long>(GetShadowPatchesDrawn()));
    LogPrintf(GetLog(), "Hair : at most %u bodies drew hair of their own in one step\n", GetMostBodies());
    {
        // Taking the lock waits for a draw in progress, and a draw that comes after it finds the
        // list empty and returns 0.
        std::lock_guard<std::mutex> lock(m_lock);
        m_drawCount = 0;
    }
    // Replay reads the hair's buffers from the recorded words: what was recorded is
    // replayed before the bodies' objects release them.
    if (m_steps != 0) device->WaitFence(device->InsertFence());
    if (m_shader != nullptr) m_shader->Release();
}

void CStandInHair::Step(float timeStep) {
    const CViewManager* views = CViewManager::Get();
    const CView* view = views != nullptr ? views->GetView(0) : nullptr;
    Step(timeStep, view != nullptr ? Vector4{view->eye.x, view->eye.y, view->eye.z, 1.0f} : Vector4{0, 0, 0, 1});
}

void CStandInHair::Step(float timeStep, const Vector4& viewer) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const CVeskModelSystem* models = GetModelSystem();
    if (device == nullptr || models == nullptr) return;
    // The draws are collected locally so that m_lock is held for the final copy and not for the
    // whole simulation. Step also lets go of the graphics lock before it takes m_lock, so it never
    // holds both at once.
    SHairDraw draws[kMaxHairs];
    std::uint32_t count = 0, bodies = 0, over = 0;
    std::uint32_t listed = 0;
    CVeskModuleModelBase* const* modules = models->GetFrameList(&listed);
    // On "FrameStepLoop" the main thread records and presents frames meanwhile: the
    // hair's commands go into the device's stream between them, never inside one.
    LockGraphics();
    for (std::uint32_t i = 0; i < listed; ++i) {
        const CVeskModuleModelBase* module = modules[i];
        if (module == nullptr || module->m_modelSource != 0 || !module->CanDrawInView(0)) continue;
        const CVeskMainModelObject* body = module->GetMainModelObject();
        // A body not posed yet has no joints to hang its hair from.
        if (body == nullptr || body->m_hair == nullptr || body->jointMatrices == nullptr) continue;
        fzgl::CHairManager& hair = *body->m_hair;
        hair.Simulate(device, timeStep, viewer, false);
        ++bodies;
        for (std::uint32_t h = 0; h < hair.m_hairCount; ++h) {
            // A full list does not end the loop, so the log gets the whole excess: with 35 hair
            // objects, 32 are kept and over ends at 3.
            if (count == kMaxHairs) {
                ++over;
                continue;
            }
            draws[count].hair = hair.m_hairs[h];
            MakeHairTessellation(*hair.m_hairs[h], &draws[count].tessellation);
            ++count;
        }
    }
    UnlockGraphics();
    if (bodies != 0) ++m_steps;
    if (over != 0 && !m_overLogged) {
        m_overLogged = true;
        LogPrintf(GetLog(), "Hair : %u hair objects of a step are not drawn: a step draws %u\n", over, kMaxHairs);
    }
    // The list is replaced even when count is 0, so hair whose body has left view 0 is not drawn
    // again from an older step.
    std::lock_guard<std::mutex> lock(m_lock);
    std::copy(draws, draws + count, m_draws);
    m_drawCount = count;
    m_bodies = bodies;
    m_mostBodies = std::max(m_mostBodies, bodies);
}

std::uint32_t CStandInHair::CountBodies() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bodies;
}
std::uint32_t CStandInHair::CountHairs() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_drawCount;
}
std::uint32_t CStandInHair::GetMostBodies() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mostBodies;
}
// The index is checked under the lock because a step may have shortened the list since the caller
// read CountHairs; an index past the end gives null.
const fzgl::CHairObject* CStandInHair::GetHair(std::uint32_t index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return index < m_drawCount ? m_draws[index].hair : nullptr;
}

// The lock is held for the whole loop, so a step that finishes meanwhile waits before it replaces
// the list. Without a shader or hair the totals stay as they are.
std::uint32_t CStandInHair::DrawGBuffer(const fzgl::S_CAMERA& camera, fzgl::CShadowMapper* receiver) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_shader == nullptr || m_drawCount == 0) return 0;
    std::uint32_t patches = 0;
    for (std::uint32_t i = 0; i < m_drawCount; ++i) {
        const S_HAIR_TESSELLATION& hair = m_draws[i].tessellation;
        const std::uint32_t drawn = DrawTessellatedHairSeen(m_shader, *m_draws[i].hair, hair, camera, receiver);
        if (drawn == 0) continue;
        patches += drawn;
        // Strands are the density times the guide count: a density of 8 over 100 guides adds 800.
        // The range test comes before the conversion because a NaN or a huge float has no defined
        // integer value; such a product, or a negative one, adds 0.
        const float hairs = hair.density * static_cast<float>(hair.guideCount);
        m_strandsDrawn += hairs >= 0.0f && hairs < 4.0e9f ? static_cast<std::uint64_t>(hairs) : 0;
    }
    m_patchesDrawn += patches;
    if (patches != 0) ++m_drawnFrames;
    return patches;
}

std::uint32_t CStandInHair::DrawShadow(fzgl::CShader* shadowShader) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (shadowShader == nullptr || m_drawCount == 0) return 0;
    std::uint32_t patches = 0;
    for (std::uint32_t i = 0; i < m_drawCount; ++i) {
        // All hairs share the one shadow shader, so each hair's parameters must be set just before
        // its own draw.
        ApplyHairParameterSet(shadowShader, *m_draws[i].hair);
        patches += DrawTessellatedHair(shadowShader, m_draws[i].tessellation);
    }
    // This total grows with every call, so a patch cast in three cascade passes counts three
    // times.
    m_shadowPatchesDrawn += patches;
    return patches;
}

std::uint64_t CStandInHair::GetShadowPatchesDrawn() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_shadowPatchesDrawn;
}

std::uint64_t CStandInHair::GetDrawnFrames() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_drawnFrames;
}
std::uint64_t CStandInHair::GetStrandsDrawn() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strandsDrawn;
}
std::uint64_t CStandInHair::GetPatchesDrawn() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_patchesDrawn;
}
