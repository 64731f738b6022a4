// Code-page text, error numbers and dates of the engine file system.
#include "engine/core/Fs.h"
#include "engine/core/FsInternal.h"
#include "platform/PathText.h"

#include <atomic>

namespace fzgl {

// Set by FsInitialize; one code page for the process.
std::atomic<std::uint32_t> g_fsCodePage{0};

// Relaxed order is enough for reading this single value; it orders no other data.
std::uint32_t FsGetCodePage() { return g_fsCodePage.load(std::memory_order_relaxed); }

// out must have room for kFsPathUnits units, since no capacity is passed.
std::int32_t FsToWide(const char* text, char16_t* out) {
    if (!text) return kFsErrText;
    if (FsGetCodePage() == 65001) return plat::Utf8ToUtf16(text, -1, out, kFsPathUnits) < 0 ? kFsErrText : kFsOk;
    // The ANSI code page here is Latin-1: every byte is one character.
    std::int32_t i = 0;
    for (; text[i]; ++i) {
        // Keeps one unit for the terminator, so the longest text accepted has kFsPathUnits - 1
        // characters.
        if (i + 1 >= kFsPathUnits) return kFsErrText;
        // Without the unsigned cast, byte 0xE9 would become 0xFFE9 where char is signed, instead
        // of 0x00E9.
        out[i] = static_cast<unsigned char>(text[i]);
    }
    out[i] = 0;
    return kFsOk;
}

// capacity counts bytes, terminator included. After kFsErrText, out may hold an unterminated part
// of the text and must not be used.
std::int32_t FsToMultibyte(const char16_t* text, char* out, std::uint32_t capacity) {
    if (!text || !out || capacity == 0) return kFsErrText;
    if (capacity > kFsPathUnits) capacity = kFsPathUnits;
    if (FsGetCodePage() == 65001) return plat::Utf16ToUtf8(text, -1, out, capacity) < 0 ? kFsErrText : kFsOk;
    std::uint32_t i = 0;
    for (; text[i]; ++i) {
        // Units above 0xFF have no Latin-1 byte and fail rather than being replaced. With capacity
        // 4, three characters fit and a fourth fails.
        if (text[i] > 0xFF || i + 1 >= capacity) return kFsErrText;
        out[i] = static_cast<char>(text[i]);
    }
    out[i] = 0;
    return kFsOk;
}

// Any code without its own case becomes kFsErrSystem.
std::int32_t FsMapError(std::uint32_t osError) {
    switch (osError) {
    case 0: return kFsOk;
    case plat::kErrFileNotFound: return kFsErrNotFound;
    case plat::kErrNoMoreFiles: return kFsErrNoMoreEntries;
    case plat::kErrBadArguments: return kFsErrArgument;
    case plat::kErrAlreadyExists: return kFsErrExists;
    default: return kFsErrSystem;
    }
}

// Indexed by device kind in start-flag order: disc, local disk, network. A kind out of range gives
// 0, the same as network.
std::uint32_t FsStorageCode(std::uint32_t deviceKind) {
    static const std::uint32_t kCodes[3] = {4, 2, 0};
    return deviceKind < 3 ? kCodes[deviceKind] : 0;
}

// If the conversion fails, *out stays all zero.
void FsDateFromFileTime(std::uint64_t fileTime, FsDate* out) {
    *out = FsDate{};
    plat::CalendarTime t;
    if (!plat::FileTimeToLocalCalendar(fileTime, &t)) return;
    out->year = t.year;
    out->month = static_cast<std::uint8_t>(t.month);
    out->day = static_cast<std::uint8_t>(t.day);
    out->hour = static_cast<std::uint8_t>(t.hour);
    out->minute = static_cast<std::uint8_t>(t.minute);
    out->second = static_cast<std::uint8_t>(t.second);
}

bool FsDateToFileTime(const FsDate& date, std::uint64_t* out) {
    plat::CalendarTime t{date.year, date.month, 0, date.day, date.hour, date.minute, date.second, 0};
    return plat::LocalCalendarToFileTime(t, out);
}

// Returns 1 if date is later, -1 if earlier, 0 if equal to the second; fractions of a second in
// fileTime are dropped. A fileTime that cannot be converted compares as the all-zero date.
std::int32_t FsCompareDate(const FsDate& date, std::uint64_t fileTime) {
    FsDate other;
    FsDateFromFileTime(fileTime, &other);
    const int a[6] = {date.year, date.month, date.day, date.hour, date.minute, date.second};
    const int b[6] = {other.year, other.month, other.day, other.hour, other.minute, other.second};
    // Fields run from year to second, so the first difference decides: January 31 against February
    // 1 of one year gives -1 at the month.
    for (int i = 0; i < 6; ++i) {
        if (a[i] > b[i]) return 1;
        if (a[i] < b[i]) return -1;
    }
    return 0;
}

} // namespace fzgl
