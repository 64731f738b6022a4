#include "game/app/StandInHair.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "game/render/TessellatedHairShader.h"
#include "game/data/ModelResourceFixData.h"
#include "game/main/PackedContainer.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"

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
    m_hair = fzgl::CHairManager::Create(device, m_object.get(), nullptr, 0, false);
    if (m_hair != nullptr) m_hair->SetLod(1, 200.0f, 500.0f, 0.05f);
    LogPrintf(GetLog(), "Hair : body model %d has %u hair objects\n", kStandInHairBody, CountHairObjects());
    if (m_hair == nullptr) return;
    m_shader = MakeHairShader(device);
    LogPrintf(GetLog(), m_shader != nullptr ? "Hair : tessellated hair shader made from pass shader %u\n"
                                            : "Hair : no tessellated hair shader from pass shader %u\n",
              kHairShaderRow);
}

CStandInHair::~CStandInHair() {
    if (m_hair != nullptr) {
        LogPrintf(GetLog(), "Hair : %u steps simulated and tessellated\n", m_steps);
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

void CStandInHair::Step(float timeStep) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_hair == nullptr || device == nullptr) return;
    // On "FrameStepLoop" the main thread records and presents frames meanwhile: the
    // hair's commands go into the device's stream between them, never inside one.
    LockGraphics();
    m_hair->Simulate(device, timeStep, Vector4{0.0f, 0.0f, 0.0f, 1.0f}, false);
    UnlockGraphics();
    ++m_steps;
}
