#include "game/ui/hud/HudText.h"

#include "game/ui/TextDrawer.h"

#include <cstring>

namespace {

// Bytes of the character starting at p: in the drawer's decoding, or UTF-8's lead byte
// without a drawer; at least 1 so a stray byte still moves on.
std::uint32_t CharBytes(const char* p) {
    DecodedChar c{};
    if (const CTextDrawer* drawer = CTextDrawer::Get()) drawer->DecodeChar(p, c);
    else CTextDrawer::DecodeUtf8Char(p, c);
    return c.byteCount > 0 ? c.byteCount : 1;
}

// Appends whole characters of text while they fit before the terminator.
void AppendWhole(char* out, std::uint32_t capacity, std::uint32_t* length, const char* text) {
    if (!text) return;
    for (const char* p = text; *p;) {
        const std::uint32_t n = CharBytes(p);
        // A character cut short by the end of its text is not copied either.
        if (std::memchr(p, '\0', n) != nullptr || *length + n >= capacity) return;
        std::memcpy(out + *length, p, n);
        *length += n;
        p += n;
    }
}

} // namespace

void JoinWholeCharacters(char* out, std::uint32_t capacity, const char* first, const char* second, bool spaced) {
    if (capacity == 0) return;
    std::uint32_t length = 0;
    AppendWhole(out, capacity, &length, first);
    if (spaced) AppendWhole(out, capacity, &length, " ");
    AppendWhole(out, capacity, &length, second);
    out[length] = '\0';
}
