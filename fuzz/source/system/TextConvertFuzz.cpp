// Every text converter over arbitrary bytes: the input is an exact-size copy (no
// terminator past its end), the output capacity comes from the first byte. None may
// read past either buffer, and each must terminate its output.
#include "fuzz/FuzzTarget.h"
#include "source/system/SysUtilText.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint32_t capacity = data[0] % 64 + 1;
    ++data;
    --size;
    std::unique_ptr<char[]> in(new char[size ? size : 1]);
    if (size) std::memcpy(in.get(), data, size);
    const auto count = static_cast<std::uint32_t>(size);

    std::unique_ptr<char16_t[]> wide(new char16_t[capacity]);
    std::unique_ptr<char[]> narrow(new char[capacity]);
    std::uint32_t outCount = capacity;
    if (ShiftJisToUtf16Checked(in.get(), count, wide.get(), &outCount) == kTextOk) Check(wide[outCount - 1] == 0);
    outCount = capacity;
    if (Utf8ToUtf16(in.get(), count, wide.get(), &outCount) == kTextOk) Check(wide[outCount - 1] == 0);
    outCount = capacity;
    if (ShiftJisToUtf8(in.get(), count, narrow.get(), &outCount) == kTextOk) Check(narrow[outCount - 1] == 0);

    // The UTF-16 form reads the same bytes as little-endian units.
    std::unique_ptr<char16_t[]> units(new char16_t[size / 2 + 1]);
    for (std::size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    outCount = capacity;
    if (Utf16ToUtf8(units.get(), count / 2, narrow.get(), &outCount) == kTextOk) Check(narrow[outCount - 1] == 0);

    // The terminated forms get a terminated copy.
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::int32_t a = ShiftJisToUtf16(wide.get(), static_cast<std::int32_t>(capacity), text.c_str());
    Check(a == -1 || (a >= 1 && wide[a - 1] == 0));
    const std::int32_t b = Utf8ToSjisAscii(narrow.get(), static_cast<std::int32_t>(capacity), text.c_str());
    Check(b == -1 || (b >= 1 && narrow[b - 1] == 0));
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const char* samples[] = {
        "\x20plain text",
        "\x08\x82\xA0\x82\xA2\x5C\x7E\x88\x9F",
        "\x10\xE3\x81\x82\xF0\x9F\x98\x80\xC3\xA9",
        "\x03\x82",
        "\x05\xF0\x9F",
    };
    for (const char* s : samples) seeds.emplace_back(s, s + std::strlen(s));
}
