/*
 * Plays two picture sequences over a movie by its frame number, from a single heap object. Load
 * fills one array from the animation file and one from the logo file of the current language;
 * SetTime sets the frame, and Draw turns it into an index for each array and queues the pictures
 * that are loaded. Item number, array index and frame offset are the same number, so a picture
 * that fails to load leaves a gap and does not shift the later ones.
 */
#include "game/ui/OPLogoCtrl.h"

#include "game/main/PackedContainer.h"
#include "game/ui/HeapInstance.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <cmath>

namespace {

CUIOPLogoCtrl* g_opLogo = nullptr;

// Reads each item of the packed file as a texture file; answers the pictures loaded.
std::uint32_t OPLogoReadPictures(std::int32_t file, CUITextureFile* pictures, std::uint32_t count) {
    // Emptied before the file number is tested, so changing to a language without a logo file does
    // not leave the former logo behind.
    for (std::uint32_t i = 0; i < count; ++i) pictures[i].Release();
    if (file < 0) return 0;
    CPackedContainer container;
    if (!container.LoadFile(0, static_cast<std::uint32_t>(file))) return 0;
    const std::uint32_t items = container.GetCount();
    std::uint32_t loaded = 0;
    // A file with fewer items than count leaves the remaining pictures empty; surplus items are
    // ignored.
    for (std::uint32_t i = 0; i < count && i < items; ++i) {
        const std::uint8_t* item = container.GetItem(i);
        if (item && pictures[i].LoadBytes(item, container.GetItemSize(i))) ++loaded;
    }
    return loaded;
}

} // namespace

CUIOPLogoCtrl* CUIOPLogoCtrl::Create() { return CreateHeapInstance(g_opLogo); }

void CUIOPLogoCtrl::Destroy() { DestroyHeapInstance(g_opLogo); }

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

std::uint32_t CUIOPLogoCtrl::Load() {
    const std::uint32_t animation = OPLogoReadPictures(kAnimationFile, m_animation, kAnimationPictures);
    const std::uint32_t logo = OPLogoReadPictures(LogoFileOf(GetTextLanguage()), m_logo, kLogoPictures);
    if (animation + logo != 0)
        LogPrintf(GetLog(), "Opening Logo : %u animation and %u logo pictures\n", static_cast<unsigned>(animation),
                  static_cast<unsigned>(logo));
    return animation + logo;
}

void CUIOPLogoCtrl::Unload() {
    // The second file's pictures go first, as the destructor lets them go.
    for (CUITextureFile& p : m_logo) p.Release();
    for (CUITextureFile& p : m_animation) p.Release();
    // Nothing counts as shown once the pictures are gone.
    m_shownAnimation = m_shownLogo = -1;
}

namespace {

// A picture of one texture file over the rectangle, fully opaque.
void LogoPictureSprite(CPrimSprt& s, const CUITextureFile& picture, float x, float y, float w, float h) {
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float rect[4] = {x, y, x + w, y + h};
    // The sprite object is reused from frame to frame, so it is reset before the new picture goes
    // in.
    s = CPrimSprt{};
    s.SetPicture(picture.GetTexture(0), rect, uv, 255);
}

} // namespace

void CUIOPLogoCtrl::Draw() {
    m_shownAnimation = m_shownLogo = -1;
    CPrimDrawList* list = CPrimDrawList::Get();
    // The logo is queued before the full-screen picture.
    if (m_frame >= 3543.0f && m_frame <= 3733.0f) {
        // Frame 3543 gives picture 0 and 3733 gives 190, the last of the 191. SetTime halves its
        // count, so 7086 and 7087 both fall on picture 0.
        const auto i = static_cast<std::uint32_t>(std::floor(m_frame - 3543.0f));
        // A missing picture queues nothing and leaves the shown index at -1.
        if (HasLogoPicture(i)) {
            LogoPictureSprite(m_logoSprite, m_logo[i], 310.0f, 602.0f, 2048.0f, 256.0f);
            m_shownLogo = static_cast<std::int32_t>(i);
            if (list) list->Add(m_logoSprite, CPrimDrawList::kNoLayer);
        }
    }
    if (m_frame >= 3542.0f && m_frame <= 3608.0f) {
        // Frame 3542 gives picture 0 and 3608 gives 66, the last of the 67. From 3543 to 3608 both
        // sequences are queued.
        const auto i = static_cast<std::uint32_t>(std::floor(m_frame - 3542.0f));
        if (HasAnimationPicture(i)) {
            LogoPictureSprite(m_fullScreen, m_animation[i], 0.0f, 0.0f, 2048.0f, 2048.0f);
            m_shownAnimation = static_cast<std::int32_t>(i);
            if (list) list->Add(m_fullScreen, CPrimDrawList::kNoLayer);
        }
    }
}
