#include "source/system/DeviceSetup.h"

#include "engine/core/System.h"
#include "engine/shader/BillboardAccessory.h"
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/EnvMapAccessory.h"
#include "engine/shader/FurAccessories.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/HeightFogAccessory.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shader/LightProbeAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/MaterialScalerAccessory.h"
#include "engine/shader/NormalMapAccessory.h"
#include "engine/shader/PatternMapAccessory.h"
#include "engine/shader/PrecomputedPixelLightAccessory.h"
#include "engine/shader/RimLightingAccessory.h"
#include "engine/shader/SSSTransmitAccessory.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/TexAnimationAccessory.h"
#include "platform/Memory.h"
#include "platform/Window.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameWindow.h"
#include "source/system/GpuParticleProbe.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

namespace {

constexpr std::uint64_t kLargeMemoryBytes = 0xC0000000ull;
// The engine's creation record: the game's file-system flags, 10 open files, 64
// mounts, one block-cache unit.
const fzgl::S_SYSTEM_CREATE_PARAM kEngineCreateRecord{{0x220007, 10, 64, 1, 0, 0}, nullptr};

fzgl::CDX11System* g_engineSystem = nullptr;
void (*g_gameShaderAccessoryRegistration)() = nullptr;

} // namespace

// A kind left out here is simply absent. Each registration runs once. "ToneMap" is
// registered by the post effects' set-up; "BlendColor" by nothing.
void RegisterShaderAccessories() {
    fzgl::RegisterVertexProcCreator();
    fzgl::RegisterEnvMapCreator();
    fzgl::RegisterPatternMapCreator();
    fzgl::RegisterBillboardCreator();
    fzgl::RegisterNormalMapBlendCreator();
    fzgl::RegisterSSSTransmitCreator();
    fzgl::RegisterFurDirectionMapCreator();
    fzgl::RegisterGBufferCreator();
    fzgl::RegisterClusterLightListCreator();
    fzgl::RegisterClusterDecalListCreator();
    fzgl::RegisterGlossinessFaderCreator();
    fzgl::RegisterLPVCreator();
    fzgl::RegisterIndexedRimCreator();
    fzgl::RegisterAmbientOcclusionCreator();
    fzgl::RegisterTexAnimationCreators();
    fzgl::RegisterRimLightingCreator();
    fzgl::RegisterLightProbeCreator();
    fzgl::RegisterEmissiveMapCreator();
    fzgl::RegisterMaterialScalerCreator();
    fzgl::RegisterPrecomputedPixelLightCreator();
    fzgl::RegisterHeightFogCreator();
    if (g_gameShaderAccessoryRegistration) g_gameShaderAccessoryRegistration();
}

namespace {

std::uint32_t CountShaderAccessoryKinds() {
    std::uint32_t n = 0;
    for (const fzgl::CShaderAccessoryCreator* c = fzgl::CShaderAccessoryCreator::First(); c; c = c->m_next) ++n;
    return n;
}

} // namespace

bool PrepareDevices() {
    // No capability probe and no separate input interface are needed here: only the
    // memory probe has an effect.
    DetectLargeMemory();
    return true;
}

void DetectLargeMemory() {
    const std::uint64_t bytes = plat::PhysicalMemoryBytes();
    SetLargeMemoryFlag(bytes == 0 || bytes >= kLargeMemoryBytes);
}

void SetGameShaderAccessoryRegistration(void (*registration)()) { g_gameShaderAccessoryRegistration = registration; }

bool InitDevices() {
    LogPrintf(GetLog(), "Init Devices Start\n");
    GameSettings();
    RegisterShaderAccessories();
    // Libraries whose programs are made at once keep their bodies in the sub-heap once
    // the heap has one; until then (and without one) the system allocator serves.
    fzgl::SetShaderBodyAllocatorSource(&SystemHeap::GetSubHeapAllocator);
    LogPrintf(GetLog(), "Shader Accessories : %u kinds\n", CountShaderAccessoryKinds());
    if (!g_engineSystem) {
        g_engineSystem = fzgl::CreateSystemInBlock(GetSystemMemoryBlocks().block1, kEngineBlockSize, &kEngineCreateRecord);
        if (!g_engineSystem) return false;
    }
    LogPrintf(GetLog(), "Init Graphics\n");
    LogPrintf(GetLog(), "Init Graphics Memory\n");
    if (!CreateGameGraphicsDevice()) return false;
    if (!CreateGraphicsLock()) return false;
    LogPrintf(GetLog(), "Init Devices End\n");
    return true;
}

void ReleaseDevices() {
    if (!g_engineSystem) return;
    DestroyGraphicsLock();
    ReleaseGameGraphicsDevice();
    fzgl::SetShaderBodyAllocatorSource(nullptr);
    fzgl::ReleaseRefLocked(g_engineSystem);
    g_engineSystem = nullptr;
}

void ReleaseDirectInput() {}

bool SetupWindowMode() {
    ProbeGpuParticles();
    // The window was made before the settings were applied: a windowed setting must
    // reach it, or the window would be stretched over the screen all the same.
    const bool fullScreen = GameSettings().Get(SettingId::WindowMode) == 0;
    GameWindow().windowed = !fullScreen;
    ApplyDisplayMode();
    if (fullScreen) {
        // The toggle inverts the flag: set it first so full screen is entered.
        GameWindow().windowed = true;
        ToggleFullScreen();
    }
    plat::ShowCursor(false);
    return true;
}
