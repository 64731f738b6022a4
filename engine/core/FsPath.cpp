/*
 * Measures, searches, copies, joins, splits and matches UTF-16 paths, writing into buffers of the
 * caller or returning pointers into its text. FsCharUnits sets the step of the search loops, so a
 * surrogate pair or a letter with its combining marks is passed as one character. A control
 * character ends such a walk just as the terminator does; functions that must refuse it run
 * CheckText or test for it themselves. No state is kept between calls and nothing is allocated.
 */
#include "engine/core/FsPath.h"

#include "engine/core/FsTypes.h"

#include <cwctype>

namespace fzgl {

namespace {

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

bool IsCombining(char16_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Follows the C locale through towlower and folds a single unit, which is why FsMatchWildcard
// compares longer characters exactly.
char16_t Lower(char16_t c) { return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c))); }

// Ends at the terminator; answers false at any other control character.
bool CheckText(const char16_t* text) {
    for (; *text; ++text)
        if (IsControl(*text)) return false;
    return true;
}

} // namespace

// An 'e' followed by 0x0301 gives 2, a surrogate pair with one mark 3, and a high surrogate
// without its partner 1. Null gives 0, which ends the callers' loops at once.
std::int32_t FsCharUnits(const char16_t* text) {
    if (!text || IsControl(text[0])) return 0;
    std::int32_t n = 1;
    if (text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) n = 2;
    while (IsCombining(text[n])) ++n;
    return n;
}

std::int32_t FsPathLength(const char16_t* text) {
    std::int32_t n = 0;
    while (text && !IsControl(text[n])) ++n;
    return n;
}

// Tests the first unit of a character, so a match cannot lie inside one.
const char16_t* FsFindPathChar(const char16_t* text, char16_t c) {
    for (std::int32_t u; (u = FsCharUnits(text)) > 0; text += u)
        if (*text == c) return text;
    return nullptr;
}

const char16_t* FsFindLastPathChar(const char16_t* text, char16_t c) {
    const char16_t* last = nullptr;
    for (std::int32_t u; (u = FsCharUnits(text)) > 0; text += u)
        if (*text == c) last = text;
    return last;
}

// One unit replaces one unit in place, so the length stays the same and no capacity is needed.
void FsReplacePathChar(char16_t* text, char16_t from, char16_t to) {
    for (std::int32_t u; (u = FsCharUnits(text)) > 0; text += u)
        if (*text == from) *text = to;
}

const char16_t* FsPathFileName(const char16_t* text) {
    // Without this check the loop below would stop at a control character and take an earlier
    // element for the file name.
    if (!text || !CheckText(text)) return nullptr;
    const char16_t* name = text;
    for (std::int32_t u; (u = FsCharUnits(text)) > 0; text += u)
        if (FsIsSeparator(*text) || *text == u':') name = text + 1;
    return *name ? name : nullptr;
}

const char16_t* FsPathExtension(const char16_t* text) {
    const char16_t* dot = nullptr;
    for (std::int32_t u; (u = FsCharUnits(text)) > 0; text += u) {
        // A dot in a directory does not count: "a.b/c" gives null.
        if (FsIsSeparator(*text) || *text == u':') dot = nullptr;
        else if (*text == u'.') dot = text;
    }
    return dot;
}

std::int32_t FsCopyPathSeparators(const char16_t* in, char16_t* out, std::uint32_t capacity, char16_t separator) {
    if (!in || !out || capacity == 0) return kFsErrText;
    std::uint32_t o = 0;
    for (; *in; ++in) {
        // Keeps one unit for the terminator, so a capacity of 4 takes 3 units. On failure out is
        // left without a terminator.
        if (IsControl(*in) || o + 1 >= capacity) return kFsErrText;
        out[o++] = FsIsSeparator(*in) ? separator : *in;
    }
    out[o] = 0;
    return kFsOk;
}

std::int32_t FsCopyPathChars(const char16_t* in, std::uint32_t count, char16_t* out, std::uint32_t capacity) {
    if (!in || !out || capacity == 0) return kFsErrArgument;
    std::uint32_t o = 0;
    while (o < count) {
        const std::int32_t u = FsCharUnits(in + o);
        if (u == 0) {
            if (in[o] == 0) break;
            return kFsErrArgument;
        }
        // A character is copied whole even when it runs past count: a count of 1 at 'e' plus
        // 0x0301 copies 2 units.
        if (o + static_cast<std::uint32_t>(u) + 1 > capacity) return kFsErrArgument;
        for (std::int32_t k = 0; k < u; ++k, ++o) out[o] = in[o];
    }
    out[o] = 0;
    return kFsOk;
}

std::int32_t FsJoinPath(const char16_t* base, const char16_t* relative, char16_t* out, std::uint32_t capacity,
                        char16_t separator) {
    if (!base || !relative || !out || capacity == 0) return kFsErrArgument;
    std::int32_t e = FsCopyPathSeparators(base, out, capacity, separator);
    // The copy reports both causes with one code, so base is checked again to tell a control
    // character from lack of room.
    if (e != kFsOk) return CheckText(base) ? e : kFsErrPath;
    if (!CheckText(relative)) return kFsErrPath;
    std::uint32_t len = static_cast<std::uint32_t>(FsPathLength(out));
    const char16_t* p = relative;
    if (*p == 0) return kFsOk;
    while (*p) {
        const char16_t* start = p;
        while (*p && !FsIsSeparator(*p)) ++p;
        const std::uint32_t n = static_cast<std::uint32_t>(p - start);
        const bool last = *p == 0;
        // A leading or doubled separator in relative yields an element of length 0.
        if (n == 0) return kFsErrPath;
        if (n == 2 && start[0] == u'.' && start[1] == u'.') {
            // Cuts the last element together with its separator: base "a/b" with "x/../y" grows to
            // "a/b/x", shrinks to "a/b" and ends as "a/b/y".
            std::uint32_t cut = len;
            while (cut > 0 && out[cut - 1] != separator) --cut;
            if (cut == 0) return kFsErrPath;
            len = cut - 1;
            out[len] = 0;
        } else if (!(n == 1 && start[0] == u'.')) {
            // Counts the separator, the element and the terminator.
            if (len + 1 + n + 1 > capacity) return kFsErrText;
            out[len++] = separator;
            for (std::uint32_t k = 0; k < n; ++k) out[len++] = start[k];
            out[len] = 0;
        }
        if (last) break;
        ++p; // the separator
        if (*p == 0) {
            // A trailing separator stays.
            if (len + 2 > capacity) return kFsErrText;
            out[len++] = separator;
            out[len] = 0;
        }
    }
    return kFsOk;
}

// "C:\dir\a.tar.gz" gives "C:", "\dir\", "a.tar" and ".gz". The four ranges adjoin, so put
// together they give the path again. Parts stored before one that does not fit remain written.
std::int32_t FsSplitPath(const char16_t* path, char16_t* drive, std::uint32_t driveCap, char16_t* dir,
                         std::uint32_t dirCap, char16_t* name, std::uint32_t nameCap, char16_t* ext,
                         std::uint32_t extCap) {
    if (!path) return kFsErrArgument;
    const std::int32_t len = FsPathLength(path);
    const char16_t* colon = FsFindPathChar(path, u':');
    const char16_t* dirStart = colon ? colon + 1 : path;
    const char16_t* nameStart = dirStart;
    for (const char16_t* p = dirStart; p < path + len; ++p)
        if (FsIsSeparator(*p)) nameStart = p + 1;
    const char16_t* dot = FsFindLastPathChar(nameStart, u'.');
    const char16_t* end = path + len;
    const char16_t* extStart = dot ? dot : end;
    struct Part { char16_t* out; std::uint32_t cap; const char16_t* from; const char16_t* to; } parts[4] = {
        {drive, driveCap, path, dirStart}, {dir, dirCap, dirStart, nameStart},
        {name, nameCap, nameStart, extStart}, {ext, extCap, extStart, end}};
    for (const Part& part : parts) {
        if (!part.out) continue;
        const std::uint32_t n = static_cast<std::uint32_t>(part.to - part.from);
        if (n + 1 > part.cap) return kFsErrText;
        for (std::uint32_t k = 0; k < n; ++k) part.out[k] = part.from[k];
        part.out[n] = 0;
    }
    return kFsOk;
}

const char* FsFindLastPathCharMb(const char* text, char c, std::uint32_t codePage) {
    const char* last = nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (p && *p) {
        if (*p == static_cast<unsigned char>(c)) last = reinterpret_cast<const char*>(p);
        std::int32_t step = 1;
        if (codePage == 65001) {
            // The lead byte gives the length, so 0xE3 skips 3 bytes and continuation bytes are not
            // compared with c. Other code pages advance byte by byte.
            if ((*p & 0xE0) == 0xC0) step = 2;
            else if ((*p & 0xF0) == 0xE0) step = 3;
            else if ((*p & 0xF8) == 0xF0) step = 4;
        }
        // Testing for the terminator keeps a character cut off at the end from carrying p past it.
        for (std::int32_t k = 0; k < step && *p; ++k) ++p;
    }
    return last;
}

// "*.txt" matches "A.TXT": the star takes "A" and the rest agrees without case. "a*" does not
// match "a", as nothing is left for the star.
bool FsMatchWildcard(const char16_t* text, const char16_t* pattern) {
    if (!text || !pattern || *text == 0 || *pattern == 0 || !CheckText(pattern)) return false;
    // Iterative: a '*' takes one character, then one more on each later mismatch.
    // The last '*' seen is the only point to go back to, so the work stays bounded
    // by text length times pattern length.
    const char16_t* starP = nullptr;
    const char16_t* starT = nullptr;
    const char16_t* t = text;
    const char16_t* p = pattern;
    for (;;) {
        if (*p == u'*') {
            const std::int32_t u = FsCharUnits(t);
            if (u == 0) return false; // a star needs at least one character
            starP = ++p;
            t += u;
            starT = t;
            continue;
        }
        if (*p == 0 && *t == 0) return true;
        bool ok = false;
        std::int32_t advanceP = 0, advanceT = 0;
        if (*p != 0 && *t != 0) {
            if (*p == u'?') {
                ok = true;
                // A surrogate pair therefore needs two question marks.
                advanceP = advanceT = 1;
            } else {
                const std::int32_t pu = FsCharUnits(p);
                if (pu == 1) {
                    ok = Lower(*p) == Lower(*t);
                    advanceP = advanceT = 1;
                } else {
                    ok = true;
                    for (std::int32_t k = 0; k < pu; ++k)
                        if (p[k] != t[k]) ok = false;
                    advanceP = advanceT = pu;
                }
            }
        }
        if (ok) {
            p += advanceP;
            t += advanceT;
            continue;
        }
        // Without a star there is nothing else to try. With one, the star takes another character
        // and the pattern resumes behind it: "*b" on "abb" first pairs b with the middle letter,
        // finds text left over, then pairs it with the last.
        if (!starP) return false;
        const std::int32_t u = FsCharUnits(starT);
        if (u == 0) return false;
        starT += u;
        t = starT;
        p = starP;
    }
}

} // namespace fzgl
