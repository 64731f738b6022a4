/*
 * Formats a text in two passes over the same conversions. The first pass reads each conversion,
 * lists the argument kinds it takes and compares them with the caller's list; on a mismatch the
 * text is printed through "%s" instead. The second pass cuts the text into short pieces and hands
 * each one to FormatString with just the arguments it takes, adding up the lengths. Both passes
 * read conversions with the same function, so the second can step through the arguments without
 * checking for their end.
 */
#include "source/system/CheckedFormat.h"

#include "source/system/Formatter.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Shared by all calls and never cleared: after the first mismatch, later ones go unlogged,
// whichever text they come from.
std::atomic<bool> g_formatMismatchTold{false};

bool IsFlagChar(char c) { return c == '-' || c == '+' || c == '0' || c == ' ' || c == '#' || c == '='; }

// One conversion of the format from p (just after '%'): the argument kinds it takes,
// in order ('*' widths and precisions first), and where it ends. Answers false at
// "%%" (no conversion) or at a conversion that takes nothing.
struct Conversion {
    // Three is the most one conversion can take: "%*.*f"-style widths and precisions give two
    // ints, the value itself the third.
    FormatArg::Kind kinds[3];
    std::uint32_t count;
    const char* end;
    // False only when the text ends inside the conversion; an unlisted letter leaves it true.
    bool known;
};

Conversion ReadConversion(const char* p) {
    Conversion c{{}, 0, p, true};
    while (IsFlagChar(*p)) ++p;
    if (*p == '*') {
        c.kinds[c.count++] = FormatArg::Kind::kInt;
        ++p;
    } else {
        while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            c.kinds[c.count++] = FormatArg::Kind::kInt;
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') ++p;
        }
    }
    // One size letter is skipped and does not change the kind. In "%lld" the second 'l' falls to
    // the default case, so the conversion ends there and 'd' is read as plain text.
    if (*p == 'F' || *p == 'N' || *p == 'l') ++p;
    switch (*p) {
    case 'd': case 'i': case 'c': c.kinds[c.count++] = FormatArg::Kind::kInt; break;
    case 'u': case 'o': case 'x': case 'X': case 'w': c.kinds[c.count++] = FormatArg::Kind::kUnsigned; break;
    case 's': c.kinds[c.count++] = FormatArg::Kind::kText; break;
    // The end stays on the terminator, so a caller's scan cannot run past it.
    case '\0': c.known = false; c.end = p; return c; // cut short: prints nothing
    default: break; // the formatter prints nothing and takes nothing
    }
    c.end = p + 1;
    return c;
}

bool KindFits(FormatArg::Kind wanted, FormatArg::Kind given) {
    // Numbers of either signedness go to any number conversion; text only to text.
    return (wanted == FormatArg::Kind::kText) == (given == FormatArg::Kind::kText);
}

} // namespace

bool GameTextFormatMatches(const char* format, std::initializer_list<FormatArg> args) {
    if (!format) return true;
    const FormatArg* next = args.begin();
    for (const char* p = format; *p;) {
        if (*p != '%') {
            ++p;
            continue;
        }
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        const Conversion c = ReadConversion(p + 1);
        for (std::uint32_t k = 0; k < c.count; ++k) {
            // Running out of arguments is a mismatch; arguments left over at the end are not.
            if (next == args.end() || !KindFits(c.kinds[k], next->kind)) return false;
            ++next;
        }
        p = c.end;
        if (!c.known) break;
    }
    return true;
}

std::uint32_t FormatGameText(char* buffer, std::uint32_t capacity, const char* format,
                             std::initializer_list<FormatArg> args) {
    if (!buffer) return 0;
    if (!format) format = "";
    buffer[0] = '\0';
    if (!GameTextFormatMatches(format, args)) {
        // The exchange lets a single thread log even when several meet a mismatch at once.
        if (!g_formatMismatchTold.exchange(true))
            LogPrintf(GetLog(), "Game text : conversions do not match their arguments, shown plain: %.40s\n", format);
        return FormatString(buffer, capacity, "%s", format);
    }
    // Each conversion is formatted on its own with its own arguments, the plain text
    // between them copied through the formatter too (so "%%" and the bounds hold).
    std::uint32_t used = 0;
    // Never 0 for a bounded buffer, because 0 stands for no limit here. With capacity 10, used 4
    // gives 6 and used 9 gives 1, room for the terminator alone.
    const auto room = [&]() -> std::uint32_t { return capacity == 0 ? 0 : (used + 1 < capacity ? capacity - used : 1); };
    const FormatArg* next = args.begin();
    char piece[64];
    const char* p = format;
    while (*p && (capacity == 0 || used + 1 < capacity)) {
        const char* start = p;
        // Plain text and "%%" up to the next conversion.
        while (*p && !(p[0] == '%' && p[1] != '%')) p += (p[0] == '%' ? 2 : 1);
        while (start < p) {
            // Leaves a byte for the terminator: a plain run of 100 characters goes out as 63 and
            // then 37.
            const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(p - start, sizeof piece - 1));
            std::memcpy(piece, start, n);
            piece[n] = '\0';
            used += FormatString(buffer + used, room(), piece);
            start += n;
        }
        if (!*p) break;
        const Conversion c = ReadConversion(p + 1);
        const std::size_t length = static_cast<std::size_t>(c.end - p);
        // A conversion cut short, or one of 64 characters or more, ends the output; what was
        // written before it stays.
        if (!c.known || length >= sizeof piece) break;
        std::memcpy(piece, p, length);
        piece[length] = '\0';
        p = c.end;
        const FormatArg* a = next;
        next += c.count;
        switch (c.count) {
        case 0: used += FormatString(buffer + used, room(), piece); break;
        case 1:
            // The argument's own kind picks the field, not the conversion's: Unsigned(5) may meet
            // "%d", and its i field holds 0.
            if (a[0].kind == FormatArg::Kind::kText) used += FormatString(buffer + used, room(), piece, a[0].s);
            else if (a[0].kind == FormatArg::Kind::kInt) used += FormatString(buffer + used, room(), piece, a[0].i);
            else used += FormatString(buffer + used, room(), piece, a[0].u);
            break;
        case 2: {
            // An unsigned argument also passes the check for a '*', so it is turned into the int
            // passed for it.
            const int star = a[0].kind == FormatArg::Kind::kInt ? a[0].i : static_cast<int>(a[0].u);
            if (a[1].kind == FormatArg::Kind::kText) used += FormatString(buffer + used, room(), piece, star, a[1].s);
            else if (a[1].kind == FormatArg::Kind::kInt) used += FormatString(buffer + used, room(), piece, star, a[1].i);
            else used += FormatString(buffer + used, room(), piece, star, a[1].u);
            break;
        }
        // Three arguments: width, precision, then the value, in the order they were read.
        default: {
            const int w = a[0].kind == FormatArg::Kind::kInt ? a[0].i : static_cast<int>(a[0].u);
            const int pr = a[1].kind == FormatArg::Kind::kInt ? a[1].i : static_cast<int>(a[1].u);
            if (a[2].kind == FormatArg::Kind::kText) used += FormatString(buffer + used, room(), piece, w, pr, a[2].s);
            else if (a[2].kind == FormatArg::Kind::kInt) used += FormatString(buffer + used, room(), piece, w, pr, a[2].i);
            else used += FormatString(buffer + used, room(), piece, w, pr, a[2].u);
            break;
        }
        }
    }
    return used;
}
