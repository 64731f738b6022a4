#pragma once
// The program-wide UI texture handles: twenty-three textures several screens share, each
// one archive file, loaded by whichever screen needs it first and released by the one
// that ends with it. Most live in a plain texture-list pointer beside the sheet's table
// (LoadSharedUiHandle fills it); the two that the loading jobs fill on the reading
// thread while the main thread waits live in a SharedTextureSlot.
#include "game/ui/prim/Prim.h"

#include <atomic>
#include <cstdint>

// The handles by number; the comment is the file each reads.
enum SharedUiHandle : std::uint32_t {
    kHandleAccessoryPictures = 1, // 5651
    kHandleHudGaugeSheet,         // 5631 + language
    kHandleHudSheet,              // 5638 + language
    kHandleMenuPartsSheet,        // 5597 + language
    kHandleLetterSheet,           // 5604 + language
    kHandleStatusIconSheet,       // 184
    kHandleFamilyIconSheet,       // 5646
    kHandlePortraitSheet,         // 5647
    kHandleDiarySheet,            // 177 + language
    kHandleSmallPictures,         // 5653
    kHandleCommendationIconSheet, // 5648
    kHandleMonsterIconSheet,      // 5649
    kHandleAllyIconSheet,         // 5650
    kHandleGuardPictures,         // 5652
    kHandleResultSheet,           // 5670 + language
    kHandleSkillSheet,            // 5612..5616 by Latin-script language, 5611 otherwise
    kHandleStaffRollSheet,        // 5594
    kHandleTheaterSheet,          // 7007
    kHandleTitleSheet,            // 156 + language
    kHandleCommendationSheet,     // 5655 Latin-script, 5654 otherwise
    kHandleSignSheet,             // 5663 + language
    kHandleWorldMapSheet,         // 5617 + language
    kHandleWorldMapBannerSheet,   // 5624 + language
};
constexpr std::uint32_t kSharedUiHandleCount = 23;

// The archive file handle n reads in a text language; 0 for a number outside 1..23.
std::uint32_t SharedUiHandleFileId(std::uint32_t handle, std::uint32_t language);
// Whether the screens ask handle n whether it is loaded (thirteen of them do).
bool SharedUiHandleHasLoadedTest(std::uint32_t handle);
// The text language the handles' files follow: 0 before the program object exists.
std::uint32_t SharedUiLanguage();
// Reads handle n's file into *slot when it holds none; the texture it then holds. A
// missing or damaged file leaves it none.
TextureList* LoadSharedUiHandle(TextureList** slot, std::uint32_t handle, std::uint32_t language = SharedUiLanguage());

class SharedTextureSlot {
public:
    // Reads the handle's file when the slot is empty; true when the slot then holds a
    // texture.
    bool Load(std::uint32_t handle);
    // Takes a texture made elsewhere into an empty slot; false (the texture left to the
    // caller) when the slot already holds one.
    bool Adopt(TextureList* texture);
    // Drops the slot's reference (the texture goes with its last one) and empties it.
    void Release();
    TextureList* Get() const { return m_texture.load(std::memory_order_acquire); }
    bool IsLoaded() const { return Get() != nullptr; }

private:
    std::atomic<TextureList*> m_texture{nullptr};
};
