#pragma once
// Golden images of the GL frame tests: "RGBZ", width and height (u32, little-endian),
// then the RGB rows deflated. OVT_UPDATE_GOLDEN=1 writes the frame as the golden image
// instead of comparing; look at it before committing it.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gltest {

struct GoldenImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

inline bool ReadGoldenImage(const std::string& path, GoldenImage* image) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RGBZ", 4) != 0) return false;
    const auto u32 = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    image->width = u32(4);
    image->height = u32(8);
    if (image->width == 0 || image->height == 0 || image->width > 4096 || image->height > 4096) return false;
    image->rgb.assign(std::size_t{image->width} * image->height * 3, 0);
    uLongf size = static_cast<uLongf>(image->rgb.size());
    return uncompress(image->rgb.data(), &size, bytes.data() + 12, static_cast<uLong>(bytes.size() - 12)) == Z_OK &&
           size == image->rgb.size();
}

inline bool WriteGoldenImage(const std::string& path, const GoldenImage& image) {
    std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(image.rgb.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &size, image.rgb.data(), static_cast<uLong>(image.rgb.size()), 9) != Z_OK)
        return false;
    std::uint8_t header[12] = {'R', 'G', 'B', 'Z'};
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = static_cast<std::uint8_t>(image.width >> 8 * i);
        header[8 + i] = static_cast<std::uint8_t>(image.height >> 8 * i);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// RGBA rows (as the back buffer reads back) to RGB rows.
inline GoldenImage GoldenFromRgba(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height) {
    GoldenImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
    for (std::size_t i = 0, o = 0; o < image.rgb.size() && i + 3 < rgba.size(); i += 4, o += 3) {
        image.rgb[o] = rgba[i];
        image.rgb[o + 1] = rgba[i + 1];
        image.rgb[o + 2] = rgba[i + 2];
    }
    return image;
}

inline bool UpdatingGoldenImages() {
    const char* update = std::getenv("OVT_UPDATE_GOLDEN");
    return update != nullptr && *update == '1';
}

// The pixels of `frame` farther than `tolerance` in any channel from the golden image;
// every pixel when the sizes differ.
inline std::uint32_t CountGoldenDifferences(const GoldenImage& frame, const GoldenImage& golden, int tolerance) {
    if (frame.width != golden.width || frame.height != golden.height || frame.rgb.size() != golden.rgb.size())
        return frame.width * frame.height;
    std::uint32_t differing = 0;
    for (std::size_t i = 0; i < frame.rgb.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            if (std::abs(static_cast<int>(frame.rgb[i + k]) - static_cast<int>(golden.rgb[i + k])) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// Where two pictures of one size part, to look at beside them: each channel's difference
// eight times over (a difference of 32 or more is white), so that the rasteriser's odd
// level stays dark and a moved edge or a missing light stands out.
inline GoldenImage GoldenDifference(const GoldenImage& frame, const GoldenImage& golden) {
    GoldenImage difference{frame.width, frame.height, std::vector<std::uint8_t>(frame.rgb.size(), 0)};
    if (golden.rgb.size() != frame.rgb.size()) return difference;
    for (std::size_t i = 0; i < frame.rgb.size(); ++i) {
        const int d = std::abs(static_cast<int>(frame.rgb[i]) - static_cast<int>(golden.rgb[i])) * 8;
        difference.rgb[i] = static_cast<std::uint8_t>(d > 255 ? 255 : d);
    }
    return difference;
}

// A box of a picture, its ends exclusive.
struct GoldenBox {
    std::uint32_t x0, y0, x1, y1;
};

// The same count inside one box of both pictures only (every pixel of the box when the
// sizes differ or the box leaves the picture).
inline std::uint32_t CountGoldenDifferencesIn(const GoldenImage& frame, const GoldenImage& golden, int tolerance,
                                             const GoldenBox& box) {
    const std::uint32_t boxPixels = (box.x1 - box.x0) * (box.y1 - box.y0);
    if (frame.width != golden.width || frame.height != golden.height || frame.rgb.size() != golden.rgb.size() ||
        box.x1 > frame.width || box.y1 > frame.height || box.x0 >= box.x1 || box.y0 >= box.y1)
        return boxPixels;
    std::uint32_t differing = 0;
    for (std::uint32_t y = box.y0; y < box.y1; ++y) {
        for (std::uint32_t x = box.x0; x < box.x1; ++x) {
            const std::size_t i = (std::size_t{y} * frame.width + x) * 3;
            for (int k = 0; k < 3; ++k) {
                if (std::abs(static_cast<int>(frame.rgb[i + k]) - static_cast<int>(golden.rgb[i + k])) > tolerance) {
                    ++differing;
                    break;
                }
            }
        }
    }
    return differing;
}

} // namespace gltest
