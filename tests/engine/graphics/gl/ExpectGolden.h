#pragma once
// A GL frame against its golden image, with the tolerance rasterisers' rounding needs:
// within 2 per channel on 99.9 % of the pixels and within 16 on the rest. A frame that
// differs is written beside the test's temporary files for a look; OVT_UPDATE_GOLDEN=1
// writes the golden instead of comparing.
#include "tests/engine/graphics/gl/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gltest {

inline void ExpectFrameMatchesGolden(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                                     const std::string& folder, const std::string& name) {
    const GoldenImage frame = GoldenFromRgba(rgba, width, height);
    const std::string path = folder + "/" + name + ".rgbz";
    if (UpdatingGoldenImages()) {
        ASSERT_TRUE(WriteGoldenImage(path, frame));
        return;
    }
    GoldenImage golden;
    ASSERT_TRUE(ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t near = CountGoldenDifferences(frame, golden, 2);
    const std::uint32_t far = CountGoldenDifferences(frame, golden, 16);
    const bool same = std::uint64_t{near} * 1000 <= std::uint64_t{width} * height && far == 0;
    if (!same) (void)WriteGoldenImage(::testing::TempDir() + name + ".rgbz", frame);
    EXPECT_TRUE(same) << name << ": " << near << " pixels off by more than 2, " << far << " by more than 16";
}

// The project's rule for whole frames: at most `allowed` pixels beyond `tolerance` in a
// channel. `path` is the golden file; a frame that differs is written as `name` beside the
// test's temporary files.
inline void ExpectFrameWithinGolden(const GoldenImage& frame, const std::string& path, const std::string& name,
                                    int tolerance = 2, std::uint32_t allowed = 64) {
    if (UpdatingGoldenImages()) {
        ASSERT_TRUE(WriteGoldenImage(path, frame));
        return;
    }
    GoldenImage golden;
    ASSERT_TRUE(ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t differing = CountGoldenDifferences(frame, golden, tolerance);
    if (differing > allowed) (void)WriteGoldenImage(::testing::TempDir() + name, frame);
    EXPECT_LE(differing, allowed) << "pixels off " << name << " by more than " << tolerance
                                  << " (the frame was written to the temporary folder)";
}

} // namespace gltest
