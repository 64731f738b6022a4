/*
 * Computes two 16-byte digests from one MD5 block function; they differ in how the end of the
 * input is padded. Each public function starts from the same four-word state, feeds whole 64-byte
 * blocks straight from the input, then builds its padded tail in a zeroed local buffer. The block
 * function updates the state in place, so blocks must go through in input order. Nothing is kept
 * between calls.
 */
#include "platform/gpu/ShaderContainerChecksum.h"

#include <cstring>

namespace plat {
namespace {

// Step i adds entry i, so the order of the entries counts as much as their values.
constexpr std::uint32_t kChecksumSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
// Left rotation of each step: four groups of sixteen, each repeating four amounts. They run from 4
// to 23, which keeps both shifts in ChecksumRotate below 32.
constexpr int kChecksumShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// n must lie in 1 to 31, because shifting a 32-bit value by 32 is undefined.
std::uint32_t ChecksumRotate(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Reads exactly 64 bytes from block, so callers pad a short tail first.
void ChecksumBlock(ShaderContainerDigest& state, const std::uint8_t* block) {
    std::uint32_t m[16];
    // Words are assembled byte by byte, low byte first, so the result depends on neither the
    // alignment of block nor the byte order of the machine.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<std::uint32_t>(block[i * 4]) | static_cast<std::uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<std::uint32_t>(block[i * 4 + 2]) << 16 | static_cast<std::uint32_t>(block[i * 4 + 3]) << 24;
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            // g picks the message word. Each group of sixteen steps uses every word once in its
            // own order: steps 16 and 17 take words 1 and 6, steps 32 and 33 words 5 and 8.
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The old d is saved because it becomes the new a, while the sum for b still needs the old
        // a. c must take b before b changes.
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + ChecksumRotate(a + f + kChecksumSine[i] + m[g], kChecksumShift[i]);
        a = next;
    }
    // Adding to the earlier state, rather than replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

constexpr ShaderContainerDigest kChecksumStart = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

void ChecksumPutWord(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

ShaderContainerDigest ShaderContainerChecksum(const std::uint8_t* data, std::size_t size) {
    ShaderContainerDigest state = kChecksumStart;
    // Rounds down to a multiple of 64: for size 100, full is 64 and rest is 36.
    const std::size_t full = size & ~static_cast<std::size_t>(63);
    for (std::size_t at = 0; at < full; at += 64) ChecksumBlock(state, data + at);
    const std::size_t rest = size - full;
    // The container's size field is 32-bit, so is its bit count.
    const std::uint32_t bits = static_cast<std::uint32_t>(size * 8);
    std::uint8_t block[64] = {};
    // A single last block holds 4 bytes of bit count, the rest, the 0x80 byte and a 4-byte marker,
    // so rest can be at most 55. From 56 on, the data and 0x80 fill a block of their own and the
    // count and marker go into another.
    if (rest >= 56) {
        std::memcpy(block, data + full, rest);
        block[rest] = 0x80;
        ChecksumBlock(state, block);
        std::memset(block, 0, sizeof(block));
        ChecksumPutWord(block, bits);
        ChecksumPutWord(block + 60, (bits >> 2) | 1);
        ChecksumBlock(state, block);
    } else {
        // For size 100 the count is 800, the 36 bytes go to offsets 4 to 39, 0x80 to 40, and the
        // marker is 800 / 4 with the low bit set, 201.
        ChecksumPutWord(block, bits);
        if (rest > 0) std::memcpy(block + 4, data + full, rest);
        block[4 + rest] = 0x80;
        ChecksumPutWord(block + 60, (bits >> 2) | 1);
        ChecksumBlock(state, block);
    }
    return state;
}

std::array<std::uint8_t, 16> ShaderContainerMd5(const std::uint8_t* data, std::size_t size) {
    ShaderContainerDigest state = kChecksumStart;
    const std::size_t full = size & ~static_cast<std::size_t>(63);
    for (std::size_t at = 0; at < full; at += 64) ChecksumBlock(state, data + at);
    const std::size_t rest = size - full;
    std::uint8_t block[128] = {};
    if (rest > 0) std::memcpy(block, data + full, rest);
    block[rest] = 0x80;
    // The 0x80 byte and the 8-byte length need 9 bytes after the data. With 55 left over they just
    // fit in 64; with 56 a second block is needed.
    const std::size_t tail = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    // The length takes the last 8 bytes of the tail, low byte first; for size 60 that is offsets
    // 120 to 127.
    for (int i = 0; i < 8; ++i) block[tail - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    ChecksumBlock(state, block);
    if (tail == 128) ChecksumBlock(state, block + 64);
    std::array<std::uint8_t, 16> digest{};
    for (int i = 0; i < 4; ++i) ChecksumPutWord(digest.data() + i * 4, state[static_cast<std::size_t>(i)]);
    return digest;
}

}  // namespace plat
