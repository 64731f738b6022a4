/*
 * Turns a shared handle number and a text language into an archive file id and loads that file
 * into a plain pointer or an atomic SharedTextureSlot. Both paths go through SharedUiHandleFileId,
 * whose 0 means no file and stops the load before the archive is asked. The atomic slot goes from
 * empty to full by compare-exchange and back by exchange, so a stored texture is never overwritten
 * and is handed out for release once.
 */
#include "game/ui/prim/SharedTextureSlot.h"

#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/Settings.h"

namespace {

// kPlusLanguage adds the language number to base, so handle 2 in language 3 reads 5631 + 3 = 5634.
// kSkillTable ignores base and uses its own list.
enum class FileRule : std::uint8_t { kFixed, kPlusLanguage, kSkillTable, kLatinChoice };

struct HandleFile {
    std::uint32_t base;
    FileRule rule;
    bool loadedTest;
};

// By handle number - 1.
constexpr HandleFile kHandleFiles[kSharedUiHandleCount] = {
    {5651, FileRule::kFixed, false},       {5631, FileRule::kPlusLanguage, true}, {5638, FileRule::kPlusLanguage, true},
    {5597, FileRule::kPlusLanguage, true}, {5604, FileRule::kPlusLanguage, true}, {184, FileRule::kFixed, true},
    {5646, FileRule::kFixed, true},        {5647, FileRule::kFixed, true},        {177, FileRule::kPlusLanguage, false},
    {5653, FileRule::kFixed, false},       {5648, FileRule::kFixed, false},       {5649, FileRule::kFixed, true},
    {5650, FileRule::kFixed, true},        {5652, FileRule::kFixed, false},       {5670, FileRule::kPlusLanguage, false},
    {5611, FileRule::kSkillTable, true},   {5594, FileRule::kFixed, false},       {7007, FileRule::kFixed, false},
    {156, FileRule::kPlusLanguage, true},  {5654, FileRule::kLatinChoice, false}, {5663, FileRule::kPlusLanguage, false},
    {5617, FileRule::kPlusLanguage, true}, {5624, FileRule::kPlusLanguage, true},
};

} // namespace

std::uint32_t SharedUiHandleFileId(std::uint32_t handle, std::uint32_t language) {
    if (handle < 1 || handle > kSharedUiHandleCount) return 0;
    const HandleFile& f = kHandleFiles[handle - 1];
    switch (f.rule) {
    case FileRule::kFixed: return f.base;
    case FileRule::kPlusLanguage: return f.base + language;
    case FileRule::kSkillTable: {
        // The skill sheets follow the Latin-script languages in their own order: English
        // 5612 to Italian 5615, Spanish 5616; the two-byte languages share 5611.
        static constexpr std::uint32_t kFiles[7] = {5612, 5613, 5614, 5615, 5611, 5616, 5611};
        // A language beyond the list gets the English file instead of reading past the array.
        return language < 7 ? kFiles[language] : kFiles[0];
    }
    case FileRule::kLatinChoice: return IsLatinScriptLanguage(language) ? f.base + 1 : f.base;
    }
    return 0;
}

bool SharedUiHandleHasLoadedTest(std::uint32_t handle) {
    return handle >= 1 && handle <= kSharedUiHandleCount && kHandleFiles[handle - 1].loadedTest;
}

std::uint32_t SharedUiLanguage() { return CMain::Instance() ? GetTextLanguage() : 0; }

// The pointer is tested and filled without synchronisation, so only one thread at a time may work
// on a given slot. After a failed load it stays null and the next call tries again.
TextureList* LoadSharedUiHandle(TextureList** slot, std::uint32_t handle, std::uint32_t language) {
    if (*slot == nullptr) {
        const std::uint32_t fileId = SharedUiHandleFileId(handle, language);
        if (fileId != 0) *slot = LoadTextureById(fileId);
    }
    return *slot;
}

bool SharedTextureSlot::Load(std::uint32_t handle) {
    if (Get() != nullptr) return true;
    const std::uint32_t fileId = SharedUiHandleFileId(handle, SharedUiLanguage());
    TextureList* texture = fileId != 0 ? LoadTextureById(fileId) : nullptr;
    if (texture == nullptr) return false;
    TextureList* expected = nullptr;
    // A load that lost the race gives its copy back.
    if (!m_texture.compare_exchange_strong(expected, texture, std::memory_order_acq_rel)) ReleaseTexture(&texture);
    return true;
}

bool SharedTextureSlot::Adopt(TextureList* texture) {
    // On success the slot takes over the caller's reference, which Release later drops.
    TextureList* expected = nullptr;
    return texture != nullptr && m_texture.compare_exchange_strong(expected, texture, std::memory_order_acq_rel);
}

void SharedTextureSlot::Release() {
    // Swapping in null first keeps two concurrent calls from both getting the pointer and
    // releasing it twice.
    TextureList* texture = m_texture.exchange(nullptr, std::memory_order_acq_rel);
    if (texture != nullptr) ReleaseTexture(&texture);
}
