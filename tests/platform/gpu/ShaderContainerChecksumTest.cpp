#include "platform/gpu/ShaderContainerChecksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string ChecksumTestHex(const std::array<std::uint8_t, 16>& digest) {
    std::string text;
    char two[3];
    for (std::uint8_t b : digest) {
        std::snprintf(two, sizeof(two), "%02x", b);
        text += two;
    }
    return text;
}

// The block function against the published MD5 test vectors: the one-block, the
// two-block and the multi-block paths.
TEST(ShaderContainerChecksum, BlockFunctionMatchesPublishedVectors) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.message.data());
        EXPECT_EQ(ChecksumTestHex(plat::ShaderContainerMd5(bytes, c.message.size())), c.digest) << c.message;
    }
}

// The container's own padding, on both sides of the 56-byte edge where the bit count
// no longer fits in the last block. Expected words from a separate implementation of
// the published container layout.
TEST(ShaderContainerChecksum, ContainerPaddingAroundTheLastBlock) {
    const struct {
        std::size_t size;
        plat::ShaderContainerDigest digest;
    } cases[] = {
        {0, {0xf6600d14, 0xbae275b7, 0xd4be4a4e, 0xa1e9b201}},
        {3, {0x9d037b74, 0x89b3c1e0, 0xb12dd17d, 0xd58bff65}},
        {55, {0x5aef92bb, 0x3c0cb00e, 0xa317871b, 0x63c30925}},
        {56, {0x1e7d1a13, 0x5c1e4912, 0xfa02b304, 0x5e6a877f}},
        {64, {0xfddaed95, 0x1d3d0681, 0xf7c0f983, 0x6e813012}},
        {100, {0xb3ef1ec8, 0x0fa6aea1, 0xbf8aef15, 0xc099d623}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(c.size);
        for (std::size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        EXPECT_EQ(plat::ShaderContainerChecksum(bytes.data(), bytes.size()), c.digest) << c.size << " bytes";
    }
}

}  // namespace
