#pragma once
// Golden images of the UI's GL tests: "RGBZ", width and height (u32, little-endian),
// then the 640 x 360 RGB rows deflated. OVT_UPDATE_GOLDEN=1 writes the shown frame as
// the golden image instead of comparing; look at it before committing it.
#include "tests/game/ui/gl/UiGlFixture.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace uigltest {

inline bool ReadGolden(const std::string& path, std::vector<std::uint8_t>* rgb) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RGBZ", 4) != 0) return false;
    const auto u32 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    if (u32(4) != static_cast<std::uint32_t>(kUiWidth) || u32(8) != static_cast<std::uint32_t>(kUiHeight)) return false;
    rgb->assign(std::size_t{kUiWidth} * kUiHeight * 3, 0);
    uLongf size = static_cast<uLongf>(rgb->size());
    return uncompress(rgb->data(), &size, bytes.data() + 12, static_cast<uLong>(bytes.size() - 12)) == Z_OK &&
           size == rgb->size();
}

inline void WriteGolden(const std::string& path, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(rgb.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), 9) != Z_OK) return;
    std::ofstream out(path, std::ios::binary);
    const std::uint8_t header[12] = {'R', 'G', 'B', 'Z', kUiWidth & 0xFF, kUiWidth >> 8, 0, 0,
                                     kUiHeight & 0xFF, kUiHeight >> 8, 0, 0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
}

// The shown frame as RGB rows.
inline std::vector<std::uint8_t> ShownRgb(const UiGlFixture& f) {
    std::vector<std::uint8_t> rgb(std::size_t{kUiWidth} * kUiHeight * 3);
    for (int y = 0; y < kUiHeight; ++y) {
        for (int x = 0; x < kUiWidth; ++x) {
            const UiRgb c = f.ShownPixel(x, y);
            std::uint8_t* p = &rgb[(std::size_t{static_cast<std::uint32_t>(y)} * kUiWidth + x) * 3];
            p[0] = static_cast<std::uint8_t>(c.r);
            p[1] = static_cast<std::uint8_t>(c.g);
            p[2] = static_cast<std::uint8_t>(c.b);
        }
    }
    return rgb;
}

// Compares the shown frame with golden image `name` in `folder`: pixels beyond the
// tolerance (kUiTolerance per channel) are counted, and at most `allowedDiffering`
// may be; otherwise the frame is written beside the run. Answers the count.
inline std::uint32_t CompareWithGolden(const UiGlFixture& f, const std::string& folder, const char* name,
                                       std::uint32_t allowedDiffering) {
    const std::vector<std::uint8_t> rgb = ShownRgb(f);
    const std::string path = folder + "/" + name + ".rgbz";
    if (const char* update = std::getenv("OVT_UPDATE_GOLDEN"); update && *update == '1') {
        WriteGolden(path, rgb);
        return 0;
    }
    std::vector<std::uint8_t> golden;
    if (!ReadGolden(path, &golden)) {
        ADD_FAILURE() << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
        return ~0u;
    }
    std::uint32_t differing = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            if (std::abs(static_cast<int>(rgb[i + k]) - static_cast<int>(golden[i + k])) > kUiTolerance) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LE(differing, allowedDiffering) << name;
    if (differing > allowedDiffering) f.WriteShownPpm((std::string(name) + ".ppm").c_str());
    return differing;
}

} // namespace uigltest
