#include "game/app/StandInHair.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/SceneInputs.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ModelSystem.h"
#include "game/data/ModelResourceFixData.h"
#include "game/main/PackedContainer.h"
#include "game/render/SceneRenderSystems.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <cstring>

namespace {
// The generated character's body model.
constexpr std::int32_t kStandInHairBody = 0;
// The pass shaders' archive file and its tessellated hair row.
constexpr std::uint32_t kPassShaderFile = 173;
constexpr std::uint32_t kHairShaderRow = 32;

// The hair's shader from its library, with its parameter description; null when the
// file, the row or the shader cannot be made.
CTessellatedHairShader* MakeHairShader(fzgl::CDX11GraphicsDevice* device) {
    CPackedContainer container;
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
    return view == 0 ? static_cast<CStandInHair*>(owner)->DrawShadow(shader) : 0;
}
} // namespace

CStandInHair::CStandInHair() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::int32_t package = GetModelPackageFileId(kStandInHairBody);
    CPackedContainer container;
    if (device == nullptr || package < 0 || !container.LoadFile(0, static_cast<std::uint32_t>(package))) return;
    const std::uint8_t* model = container.GetItem(0);
    if (model == nullptr) return;
    fzgl::CByteArrayInputStream stream;
    stream.Attach(model, 0, container.GetItemSize(0));
    m_model = fzgl::CModelData::CreateModelData(&stream, device, nullptr, nullptr);
    if (m_model == nullptr) return;
    m_object = std::make_unique<fzgl::CModelObject>();
    m_object->SetResources(m_model, nullptr, nullptr, nullptr);
    // The joints the hair reads its root from: the body's world pose once one is found.
    m_jointCount = m_object->PosedCount();
    if (m_jointCount != 0) m_joints = std::make_unique<Matrix44[]>(m_jointCount);
    m_hair = fzgl::CHairManager::Create(device, m_object.get(), nullptr, 0, false);
    if (m_hair != nullptr) m_hair->SetLod(1, 200.0f, 500.0f, 0.05f);
    LogPrintf(GetLog(), "Hair : body model %d has %u hair objects\n", kStandInHairBody, CountHairObjects());
    if (m_hair == nullptr) return;
    m_shader = MakeHairShader(device);
    LogPrintf(GetLog(), m_shader != nullptr ? "Hair : tessellated hair shader made from pass shader %u\n"
                                            : "Hair : no tessellated hair shader from pass shader %u\n",
              kHairShaderRow);
    CShadowRenderSystem::SetHairShadowCaster(this, DrawHairShadow);
}

CStandInHair::~CStandInHair() {
    if (m_hair != nullptr) {
        CShadowRenderSystem::SetHairShadowCaster(nullptr, nullptr);
        LogPrintf(GetLog(),
                  "Hair : %u steps simulated and tessellated, %llu frames drawn with %llu strands in %llu patches, "
                  "%llu shadow patches cast\n",
                  m_steps, static_cast<unsigned long long>(GetDrawnFrames()),
                  static_cast<unsigned long long>(GetStrandsDrawn()), static_cast<unsigned long long>(GetPatchesDrawn()),
                  static_cast<unsigned long long>(GetShadowPatchesDrawn()));
        // Replay reads the hair's buffers from the recorded words: what was recorded is
        // replayed before they go.
        fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
        if (device != nullptr && m_steps != 0) device->WaitFence(device->InsertFence());
        m_hair->Release();
    }
    if (m_shader != nullptr) m_shader->Release();
    if (m_object != nullptr) m_object->ReleaseResources();
    if (m_model != nullptr) fzgl::ReleaseRefLocked(m_model);
}

std::uint32_t CStandInHair::CountHairObjects() const { return m_hair != nullptr ? m_hair->m_hairCount : 0; }

bool CStandInHair::FollowBody() {
    const CVeskModelSystem* models = GetModelSystem();
    if (models == nullptr || m_joints == nullptr) return false;
    std::uint32_t count = 0;
    CVeskModuleModelBase* const* modules = models->GetFrameList(&count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const CVeskModuleModelBase* module = modules[i];
        if (module == nullptr || module->m_modelSource != 0 || !module->CanDrawInView(0)) continue;
        const CVeskMainModelObject* body = module->GetMainModelObject();
        // A body of the hair's model: the same hair table and joints.
        if (body == nullptr || body->jointMatrices == nullptr || body->modelData == nullptr ||
            body->modelData->m_hair == nullptr || body->modelData->m_hair->count != m_model->m_hair->count ||
            body->PosedCount() != m_jointCount)
            continue;
        std::memcpy(m_joints.get(), body->jointMatrices, sizeof(Matrix44) * m_jointCount);
        m_object->jointMatrices = m_joints.get();
        return true;
    }
    return false;
}

void CStandInHair::Step(float timeStep) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_hair == nullptr || device == nullptr) return;
    const bool placed = FollowBody();
    // On "FrameStepLoop" the main thread records and presents frames meanwhile: the
    // hair's commands go into the device's stream between them, never inside one.
    LockGraphics();
    m_hair->Simulate(device, timeStep, Vector4{0.0f, 0.0f, 0.0f, 1.0f}, false);
    UnlockGraphics();
    ++m_steps;
    std::lock_guard<std::mutex> lock(m_lock);
    // A hair on no body is not drawn.
    m_drawCount = placed ? std::min(m_hair->m_hairCount, kMaxHairs) : 0;
    for (std::uint32_t i = 0; i < m_drawCount; ++i) MakeHairTessellation(*m_hair->m_hairs[i], &m_draws[i]);
}

std::uint32_t CStandInHair::DrawGBuffer(const fzgl::S_CAMERA& camera, fzgl::CShadowMapper* receiver) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_shader == nullptr || m_drawCount == 0) return 0;
    std::uint32_t patches = 0;
    for (std::uint32_t i = 0; i < m_drawCount; ++i) {
        const S_HAIR_TESSELLATION& hair = m_draws[i];
        const std::uint32_t drawn = DrawTessellatedHairSeen(m_shader, *m_hair->m_hairs[i], hair, camera, receiver);
        if (drawn == 0) continue;
        patches += drawn;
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
        ApplyHairParameterSet(shadowShader, *m_hair->m_hairs[i]);
        patches += DrawTessellatedHair(shadowShader, m_draws[i]);
    }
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
