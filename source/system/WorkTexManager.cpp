/*
 * Owns the render textures that follow the resolution setting, plus one of fixed size, and hands
 * them out as plain pointers. Create makes the single manager and fills it through Init; Destroy
 * gives every texture back before deleting it. After a resolution change Recreate replaces all but
 * the fixed target, so pointers fetched earlier must be fetched again. A texture that could not be
 * made is simply a null pointer, which callers have to expect.
 */
#include "source/system/WorkTexManager.h"

#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "source/system/GraphicsLock.h"
#include "source/system/Settings.h"

#include <new>

namespace {

constexpr std::uint32_t kFixedWidth = 1920;
constexpr std::uint32_t kFixedHeight = 1080;
constexpr std::uint32_t kTargetCode = 0;
constexpr std::uint32_t kSlotCode = 3;
// Indexes 2 and 3 lead to slots 5 and 6, so GetTexture gives null for them until the on-demand
// slots are made.
constexpr std::uint32_t kSlotTable[5] = {3, 4, 5, 6, 0};
constexpr bool kOnDemand[WorkTexManager::kSlots] = {false, false, false, false, false, true, true, false};

WorkTexManager* g_workTexManager = nullptr;

fzgl::CDX11Texture* WorkTexTarget(std::uint32_t width, std::uint32_t height, std::uint32_t code, std::uint32_t srgb) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return nullptr;
    return device->CreateRenderTexture(width, height, 1, code, 0, srgb);
}

// Takes the pointer by reference and clears it, so releasing an empty or already released slot
// does nothing.
void WorkTexRelease(fzgl::CDX11Texture*& texture) {
    if (texture) fzgl::ReleaseRefLocked(texture);
    texture = nullptr;
}

} // namespace

void WorkTexManager::Create() {
    if (g_workTexManager) return;
    g_workTexManager = new (std::nothrow) WorkTexManager;
    if (g_workTexManager) g_workTexManager->Init();
}

void WorkTexManager::Destroy() {
    WorkTexManager* manager = g_workTexManager;
    if (!manager) return;
    // The class has no destructor of its own: deleting the manager without these releases would
    // lose the pointers while their references were still held.
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) manager->ReleaseSlot(slot);
    WorkTexRelease(manager->m_fixed);
    WorkTexRelease(manager->m_second);
    WorkTexRelease(manager->m_main);
    g_workTexManager = nullptr;
    delete manager;
}

WorkTexManager* WorkTexManager::Get() { return g_workTexManager; }

// Overwrites the three target pointers without releasing them, so it suits only a manager that
// holds no targets yet.
void WorkTexManager::Init() {
    const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
    m_main = WorkTexTarget(width, height, kTargetCode, 1);
    m_second = WorkTexTarget(width, height, kTargetCode, 1);
    m_fixed = WorkTexTarget(kFixedWidth, kFixedHeight, kTargetCode, 1);
    CreateRegularSlots();
}

void WorkTexManager::Recreate() {
    // The old textures are let go before the new ones are requested, so the manager does not hold
    // both sets at once. Slots 5 and 6 are released here too but not made again;
    // CreateOnDemandSlots has to be called for them.
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) ReleaseSlot(slot);
    WorkTexRelease(m_second);
    WorkTexRelease(m_main);
    const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
    m_second = WorkTexTarget(width, height, kTargetCode, 1);
    m_main = WorkTexTarget(width, height, kTargetCode, 1);
    CreateRegularSlots();
}

void WorkTexManager::CreateRegularSlots() {
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        // Only empty slots are filled, so a repeated call keeps existing textures and tries again
        // where creation failed.
        if (!kOnDemand[slot] && !m_slots[slot]) CreateSlotTexture(slot, GetResolutionWidth(), GetResolutionHeight());
    }
}

void WorkTexManager::CreateOnDemandSlots() {
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        if (kOnDemand[slot] && !m_slots[slot]) CreateSlotTexture(slot, GetResolutionWidth(), GetResolutionHeight());
    }
}

void WorkTexManager::ReleaseOnDemandSlots() {
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        if (kOnDemand[slot]) ReleaseSlot(slot);
    }
}

// Stays false after a failed creation until a later CreateOnDemandSlots succeeds.
bool WorkTexManager::AreOnDemandSlotsReady() const {
    for (std::uint32_t slot = 0; slot < kSlots; ++slot) {
        if (kOnDemand[slot] && !m_slots[slot]) return false;
    }
    return true;
}

fzgl::CDX11Texture* WorkTexManager::GetTexture(std::uint32_t index) const {
    return index < 5 ? m_slots[kSlotTable[index]] : nullptr;
}

fzgl::CDX11Surface* WorkTexManager::GetTextureView(std::uint32_t index) const {
    fzgl::CDX11Texture* texture = GetTexture(index);
    return texture ? texture->m_surfaces : nullptr;
}

void WorkTexManager::ReleaseSlot(std::uint32_t slot) { WorkTexRelease(m_slots[slot]); }

bool WorkTexManager::CreateSlotTexture(std::uint32_t slot, std::uint32_t width, std::uint32_t height) {
    ReleaseSlot(slot);
    LockGraphics();
    m_slots[slot] = WorkTexTarget(width, height, kSlotCode, 0);
    UnlockGraphics();
    return m_slots[slot] != nullptr;
}

std::int32_t LetterboxTop(bool windowed, std::uint32_t width, std::uint32_t height, std::uint32_t displayWidth,
                          std::uint32_t displayHeight) {
    double top;
    if (windowed || displayHeight == 0) {
        // 0.5625 is 9 / 16, the height of a 16:9 picture per unit of width. A 1920 x 1200 window
        // holds a picture 1080 high, which leaves (1200 - 1080) / 2 = 60 rows above it. A display
        // height of 0 also comes here, which avoids dividing by it below.
        top = (static_cast<double>(height) - static_cast<double>(width) * 0.5625) * 0.5;
    } else {
        // A 1920 x 1200 desktop has a bar of 60 rows; in a back buffer 720 high that is 60 * 720 /
        // 1200 = 36.
        top = (static_cast<double>(displayHeight) - static_cast<double>(displayWidth) * 0.5625) * 0.5 *
              (static_cast<double>(height) / static_cast<double>(displayHeight));
    }
    // Shapes wider than 16:9 give a negative row: 2560 x 1080 gives -180. Fractions are cut toward
    // zero, so the -0.1875 of 1366 x 768 becomes 0.
    return static_cast<std::int32_t>(top);
}
