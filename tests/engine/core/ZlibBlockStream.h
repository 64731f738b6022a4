#pragma once
// Test data: a zlib block stream over plain bytes. Each block is compressed on its
// own with compress2, its 32-bit length before it, a zero length word at the end;
// the block numbered damaged gets one byte flipped in the middle.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> ZlibBlockStream(const std::vector<std::uint8_t>& plain, std::size_t blockSize,
                                                 int damaged = -1) {
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0, index = 0; at < plain.size(); at += blockSize, ++index) {
        const std::size_t n = std::min(blockSize, plain.size() - at);
        uLongf size = compressBound(n);
        std::vector<std::uint8_t> block(size);
        EXPECT_EQ(compress2(block.data(), &size, plain.data() + at, n, 6), Z_OK);
        if (static_cast<int>(index) == damaged) block[size / 2] ^= 0x55;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        out.insert(out.end(), block.begin(), block.begin() + size);
    }
    out.insert(out.end(), 4, 0);
    return out;
}
