#include "game/app/StandInHair.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "game/data/ModelResourceFixData.h"
#include "game/main/PackedContainer.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"

namespace {
// The generated character's body model.
constexpr std::int32_t kStandInHairBody = 0;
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
