#include "game/ui/OPLogoCtrl.h"

#include "game/main/PackedContainer.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/PrimDrawList.h"
#include "source/system/Settings.h"

#include <cmath>

namespace {

CUIOPLogoCtrl* g_opLogo = nullptr;

// Marks the pictures whose items hold data.
void OPLogoReadPictures(std::int32_t file, bool* present, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) present[i] = false;
    if (file < 0) return;
    CPackedContainer container;
    if (!container.LoadFile(0, static_cast<std::uint32_t>(file))) return;
    const std::uint32_t items = container.GetCount();
    for (std::uint32_t i = 0; i < count && i < items; ++i)
        present[i] = container.GetItem(i) != nullptr && container.GetItemSize(i) != 0;
}

} // namespace

CUIOPLogoCtrl* CUIOPLogoCtrl::Create() { return CreateHeapInstance(g_opLogo); }

void CUIOPLogoCtrl::Delete() { DestroyHeapInstance(g_opLogo); }

CUIOPLogoCtrl* CUIOPLogoCtrl::Get() { return g_opLogo; }

std::int32_t CUIOPLogoCtrl::LogoFileOf(std::uint32_t language) {
    switch (language) {
    case kLanguageEnglish: return 6993;
    case kLanguageFrench: return 6994;
    case kLanguageGerman: return 6995;
    case kLanguageItalian: return 6996;
    case kLanguageSpanish: return 6997;
    default: return -1;
    }
}

void CUIOPLogoCtrl::Load() {
    OPLogoReadPictures(kAnimationFile, m_animation, kAnimationPictures);
    OPLogoReadPictures(LogoFileOf(GetTextLanguage()), m_logo, kLogoPictures);
}

void CUIOPLogoCtrl::Unload() {
    for (bool& p : m_animation) p = false;
    for (bool& p : m_logo) p = false;
}

void CUIOPLogoCtrl::Draw() {
    m_shownAnimation = m_shownLogo = -1;
    CPrimDrawList* list = CPrimDrawList::Get();
    if (m_frame >= 3543.0f && m_frame <= 3733.0f) {
        const auto i = static_cast<std::uint32_t>(std::floor(m_frame - 3543.0f));
        if (HasLogoPicture(i)) {
            m_logoSprite.SetRect(310.0f, 602.0f, 2048.0f, 256.0f);
            m_logoSprite.SetCell(static_cast<std::int32_t>(i));
            m_logoSprite.SetHidden(false);
            m_shownLogo = static_cast<std::int32_t>(i);
            if (list) list->Add(1, CPrimDrawList::kNoLayer);
        }
    }
    if (m_frame >= 3542.0f && m_frame <= 3608.0f) {
        const auto i = static_cast<std::uint32_t>(std::floor(m_frame - 3542.0f));
        if (HasAnimationPicture(i)) {
            m_fullScreen.SetRect(0.0f, 0.0f, 2048.0f, 2048.0f);
            m_fullScreen.SetCell(static_cast<std::int32_t>(i));
            m_fullScreen.SetHidden(false);
            m_shownAnimation = static_cast<std::int32_t>(i);
            if (list) list->Add(1, CPrimDrawList::kNoLayer);
        }
    }
}
