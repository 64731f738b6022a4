// Queries that read an attached bank without playing it.
#include "platform/TextCodePage.h"
#include "sound/fzsl/device/FzslResult.h"
#include "sound/fzsl/se/FzslSeEngine.h"

#include <cstring>

namespace fzsl::impl::se {

// Changes only the bank entry. Whether the bank exists is the sole check; any byte is accepted as
// a route.
std::int32_t CSeEngine::SetBankRoute(std::uint32_t slot, std::uint32_t bank, std::uint8_t route) {
    SBankEntry* e = Entry(slot, bank);
    if (!e) return kFzslBadArgument;
    e->route = route;
    return kFzslOk;
}

std::int32_t CSeEngine::GetBankRoute(std::uint32_t slot, std::uint32_t bank, std::uint8_t* route) const {
    const SBankEntry* e = Entry(slot, bank);
    if (!e || !route) return kFzslBadArgument;
    *route = e->route;
    return kFzslOk;
}

// Copies the two pointers and the sizes, not the image bytes, so the result is good only as long
// as the caller keeps those images alive.
std::int32_t CSeEngine::GetBankData(std::uint32_t slot, std::uint32_t bank, SBankImages* out) const {
    const SBankEntry* e = Entry(slot, bank);
    if (!e || !out) return kFzslBadArgument;
    *out = e->images;
    return kFzslOk;
}

std::int32_t CSeEngine::GetBankHeader(std::uint32_t slot, std::uint32_t bank, const std::uint8_t** header) const {
    const SBankEntry* e = Entry(slot, bank);
    if (!e || !header) return kFzslBadArgument;
    *header = e->images.header;
    return kFzslOk;
}

// The length of a sound is that of its longest playable layer, in milliseconds. A sound without a
// playable layer gives 0, which is a success and not an error.
std::int32_t CSeEngine::GetSoundLength(std::uint32_t slot, std::uint32_t bank, std::uint32_t sound) const {
    const SBankEntry* e = Entry(slot, bank);
    const std::uint8_t* record = e ? FindSound(e->images.header, sound) : nullptr;
    if (!record) return kFzslBadArgument;
    const SSoundRecord s = ReadSoundRecord(record);
    std::uint64_t longest = 0;
    for (std::uint32_t i = 0; i < s.layerCount; ++i) {
        const SLayerRecord l = ReadLayerRecord(FindLayer(record, i));
        // A layer that cannot play has no length to speak of (and may have no rate).
        if (!LayerPlayable(e->images, l)) continue;
        // Widened to 64 bits first, since a length above 4294967 times 1000 would overflow 32
        // bits. 66150 at a rate of 44100 gives 1500 ms; fractions are dropped.
        const std::uint64_t ms = std::uint64_t(l.length) * 1000u / l.rate;
        if (ms > longest) longest = ms;
    }
    // The return value doubles as the error channel, with negative meaning failure, so a huge
    // length is capped at the largest positive value instead of wrapping below zero.
    return static_cast<std::int32_t>(longest > 0x7FFFFFFFu ? 0x7FFFFFFFu : longest);
}

namespace {

// The sound's record and name (null when it has none), or false for no such sound;
// the group id goes out with flag 2.
bool SeQuerySound(const SBankEntry* e, std::uint32_t sound, std::uint32_t flags, std::uint8_t* group,
                  const char** name) {
    const std::uint8_t* record = e ? FindSound(e->images.header, sound) : nullptr;
    if (!record) return false;
    if ((flags & 2) && group) *group = ReadSoundRecord(record).groupId;
    *name = FindSoundName(e->images.header, sound);
    return true;
}

} // namespace

// Flag 1 asks for the name and flag 2 for the group id. A null destination is skipped even if its
// flag is set, and a missing name is still a success.
std::int32_t CSeEngine::GetSoundInfo(std::uint32_t slot, std::uint32_t bank, std::uint32_t sound, std::uint32_t flags,
                                     char* name, std::uint8_t* group) const {
    const char* text = nullptr;
    if (!SeQuerySound(Entry(slot, bank), sound, flags, group, &text)) return kFzslBadArgument;
    if ((flags & 1) && name) {
        // Clearing all 256 bytes and copying at most 255 guarantees the terminator, which strncpy
        // alone does not: a name of 300 characters is cut to 255 and stays terminated.
        std::memset(name, 0, 256);
        if (text) std::strncpy(name, text, 255);
    }
    return kFzslOk;
}

std::int32_t CSeEngine::GetSoundInfoW(std::uint32_t slot, std::uint32_t bank, std::uint32_t sound, std::uint32_t flags,
                                      char16_t* name, std::uint8_t* group) const {
    const char* text = nullptr;
    if (!SeQuerySound(Entry(slot, bank), sound, flags, group, &text)) return kFzslBadArgument;
    if ((flags & 1) && name) {
        std::memset(name, 0, 256 * sizeof(char16_t));
        // The stored name is read as text in the process code page, so the same bank bytes can
        // convert differently under another code page.
        if (text) plat::MultiByteToUtf16(plat::GetProcessCodePage(), text, name, 256);
    }
    return kFzslOk;
}

// An unknown sound marks only its own pair with 255 and the loop carries on; just a missing bank,
// or null pairs with a nonzero n, fails the whole call.
std::int32_t CSeEngine::GetLoopFlags(std::uint32_t slot, std::uint32_t bank, SLoopQuery* pairs,
                                     std::uint32_t n) const {
    const SBankEntry* e = Entry(slot, bank);
    if (!e || (n && !pairs)) return kFzslBadArgument;
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint8_t* record = FindSound(e->images.header, pairs[k].sound);
        if (!record) {
            pairs[k].out = 255;
            continue;
        }
        const SSoundRecord s = ReadSoundRecord(record);
        // Both conditions are needed: a sound flagged as looping with a limit of 5000 ms ends by
        // itself and so reports 0.
        pairs[k].out = ((s.flags & kSoundLoop) && s.limitMs == 0) ? 1 : 0;
    }
    return kFzslOk;
}

} // namespace fzsl::impl::se
