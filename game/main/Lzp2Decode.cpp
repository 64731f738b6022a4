/*
 * Checks a block's header, then expands its item stream into the caller's buffer. Lzp2Decode
 * settles magic, size and destination before DecodeStream writes anything. DecodeStream tests each
 * item before copying it, so a failure midway leaves the earlier items' bytes in the destination.
 */
#include "game/main/Lzp2.h"

#include <cstring>

namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Decodes the stream after the header; false on any item that leaves the block, passes
// the decoded size or reaches before the output's start, and on a missing end byte.
bool DecodeStream(const std::uint8_t* block, std::size_t length, std::uint8_t* out, std::uint32_t size) {
    std::size_t in = kLzp2HeaderSize;
    std::uint32_t produced = 0;
    for (;;) {
        if (in >= length) return false;
        const std::uint32_t c = block[in++];
        if (c == 0) break;
        if (c < 64) {
            // Neither subtraction can wrap: in never passes length and produced never passes size.
            if (length - in < c || size - produced < c) return false;
            std::memcpy(out + produced, block + in, c);
            in += c;
            produced += c;
        } else if (c < 128) {
            if (length - in < 2) return false;
            // Control 0x41 followed by 0x02 gives (1 << 8 | 2) + 4 = 262 copies of the byte after
            // them.
            const std::uint32_t run = ((c & 63u) << 8 | block[in]) + 4;
            if (size - produced < run) return false;
            std::memset(out + produced, block[in + 1], run);
            in += 2;
            produced += run;
        } else {
            if (length - in < 1) return false;
            // Controls 0x8A, 0x05 give count 1 + 3 = 4 and distance (2 << 8 | 5) + 1 = 518.
            const std::uint32_t count = ((c >> 3) & 15u) + 3;
            const std::uint32_t distance = ((c & 7u) << 8 | block[in]) + 1;
            in += 1;
            if (distance > produced || size - produced < count) return false;
            // One byte at a time: a reference may overlap the bytes it produces.
            std::uint8_t* dst = out + produced;
            const std::uint8_t* src = dst - distance;
            // With distance 1 after an 'A', each step reads the 'A' just written, so count 4 gives
            // "AAAA".
            for (std::uint32_t i = 0; i < count; ++i) dst[i] = src[i];
            produced += count;
        }
    }
    // An end byte after 90 of 100 bytes fails here; block bytes behind the end byte are ignored.
    return produced == size;
}

} // namespace

bool Lzp2IsCompressed(const std::uint8_t* block, std::size_t length) {
    return block && length >= 4 && ReadU32(block) == kLzp2Magic;
}

std::uint32_t Lzp2Decode(const std::uint8_t* block, std::size_t length, std::uint8_t* destination,
                         std::size_t capacity, Lzp2Header* headerOut) {
    // Too short for a header: damaged if the magic is there, wrong magic otherwise, null included.
    if (!block || length < kLzp2HeaderSize) return Lzp2IsCompressed(block, length) ? kLzp2Damaged : kLzp2WrongMagic;
    Lzp2Header header;
    header.magic = ReadU32(block);
    header.version = ReadU32(block + 4);
    header.decodedSize = ReadU32(block + 8);
    header.compressedSize = ReadU32(block + 12);
    if (headerOut) *headerOut = header;
    if (header.magic != kLzp2Magic) return kLzp2WrongMagic;
    if (header.decodedSize > kLzp2MaxDecodedSize) return kLzp2TooLarge;
    if (header.decodedSize == 0 || !destination || capacity < header.decodedSize) return kLzp2Damaged;
    return DecodeStream(block, length, destination, header.decodedSize) ? 0 : kLzp2Damaged;
}

std::uint32_t Lzp2DecodeChecked(const std::uint8_t* block, std::size_t length, std::uint8_t* destination,
                                std::size_t capacity) {
    Lzp2Header header;
    // 0 can stand for failure because Lzp2Decode refuses a decoded size of 0.
    return Lzp2Decode(block, length, destination, capacity, &header) == 0 ? header.decodedSize : 0;
}
