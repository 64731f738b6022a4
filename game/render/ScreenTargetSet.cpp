// The skin filter's screen targets and shader (SceneRenderSystems.h).
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderFromMemory.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/SubsurfaceFilterShader.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/GraphicsLock.h"
#include "source/system/Settings.h"

namespace {

template <class T>
void ScreenTargetRelease(T*& object) {
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

} // namespace

bool CScreenTargetSet::CreateTargets() {
    ReleaseTargets();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
    if (device == nullptr || width == 0 || height == 0) return false;
    static constexpr std::uint32_t kOrder[kTargets] = {kTargetB, kTargetA, kTargetC};
    LockGraphics();
    bool made = true;
    for (std::uint32_t i : kOrder) {
        m_targets[i] = device->CreateRenderTexture(width, height, 1, kTargetFormat, 0, 0);
        if (m_targets[i] == nullptr) {
            made = false;
            break;
        }
        // The filter reads its neighbours clamped by hand: the sampler's addressing is off.
        m_targets[i]->m_binding.m_samplerWord &= ~static_cast<std::uint64_t>(0x07FF);
    }
    UnlockGraphics();
    if (!made) ReleaseTargets();
    return made;
}

void CScreenTargetSet::ReleaseTargets() {
    for (fzgl::CDX11Texture*& target : m_targets) ScreenTargetRelease(target);
}

void CScreenTargetSet::LoadFilterShader() {
    ReleaseFilterShader();
    // An archive without the filter leaves the skin unfiltered; asking its size first
    // keeps every preview's set-up from logging the same failed read.
    if (GetArchiveFileSize(kFilterFileId) == 0) return;
    CPackedContainer package;
    if (!package.LoadFile(0, kFilterFileId) || package.GetCountHeld() == 0) return;
    m_filter = fzgl::CreateShaderFromMemoryWithTable<CQ7Shader>(package.GetItem(0), package.GetItemSize(0),
                                                                CQ7Shader::ConstantTable(), true, 0, nullptr);
}

void CScreenTargetSet::ReleaseFilterShader() { ScreenTargetRelease(m_filter); }

bool CScreenTargetSet::Initialize() {
    Terminate();
    if (!CreateTargets()) return false;
    LoadFilterShader();
    m_filterWidth = kFilterWidth;
    m_secondFilterValue = 0.0f;
    return true;
}

void CScreenTargetSet::Terminate() {
    ReleaseFilterShader();
    ReleaseTargets();
}

bool CScreenTargetSet::Rebuild() {
    Terminate();
    if (!CreateTargets()) return false;
    LoadFilterShader();
    return true;
}

void CScreenTargetSet::Setup() {
    (void)Initialize();
    m_ready = 1;
    if (this == &GetScreenTargetSet()) SetScreenTargetSetDisplayHook(&RebuildScreenTargetSetForDisplay);
}

void CScreenTargetSet::End() {
    if (this == &GetScreenTargetSet()) SetScreenTargetSetDisplayHook(nullptr);
    Terminate();
    m_ready = 0;
}

void RebuildScreenTargetSetForDisplay() {
    CScreenTargetSet& set = GetScreenTargetSet();
    if (set.IsReady()) (void)set.Rebuild();
}
