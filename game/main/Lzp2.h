#pragma once
// "LZP2": a 16-byte header (magic "LZP2", version 1, decoded size, compressed-size
// field) and a stream of items: literal runs (control 1-63), byte runs (64-127, 4 to
// 16,387 bytes), back references into the previous 2048 bytes (128-255, 3 to 18 bytes)
// and an end byte 0. Save images are stored in this form, so the encoder's choices are
// part of the format: the same input always gives the same bytes.
#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kLzp2Magic = 0x32505A4Cu; // "LZP2"
inline constexpr std::uint32_t kLzp2HeaderSize = 16;
inline constexpr std::uint32_t kLzp2MaxDecodedSize = 0x1000000u;

// Lzp2Decode's answers besides 0.
inline constexpr std::uint32_t kLzp2WrongMagic = 0xFFFFFFFFu;
inline constexpr std::uint32_t kLzp2Damaged = 0xFFFFFFFEu;
inline constexpr std::uint32_t kLzp2TooLarge = 0xFFFFFFFDu;

struct Lzp2Header {
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
    std::uint32_t decodedSize = 0;
    // 16 + the stream bytes before the end byte, cut down to a multiple of 16. The
    // stored length of a block is this field + 16.
    std::uint32_t compressedSize = 0;
};

void Lzp2InitHeader(Lzp2Header& header);

// Destination bytes an encoding of `size` bytes may need, up to its stored length.
std::uint64_t Lzp2EncodeBound(std::uint32_t size);

// Sets header.decodedSize; compresses into destination (header first). -1 for a size
// outside 1..16 MiB or a destination smaller than Lzp2EncodeBound(size); else 0. The
// bytes between the end byte and the stored length are zeroed.
int Lzp2Compress(const std::uint8_t* source, std::uint8_t* destination, std::uint64_t capacity,
                 Lzp2Header& header, std::uint32_t size);

// The stored length of the block written, or 0 on failure. Safe on several threads.
std::uint32_t Lzp2Encode(const std::uint8_t* source, std::uint32_t size, std::uint8_t* destination,
                         std::uint64_t capacity);

// The block's first word is the magic (false for fewer than 4 bytes).
bool Lzp2IsCompressed(const std::uint8_t* block, std::size_t length);

// Decodes a block of `length` bytes into a destination of `capacity` bytes. Every item
// is checked against the block's end, the decoded size and the bytes produced so far;
// the stream must end with the end byte exactly when the decoded size is reached.
// 0, or kLzp2WrongMagic, kLzp2TooLarge, kLzp2Damaged (also for a short destination).
// The header is copied out when headerOut is given and the block holds one.
std::uint32_t Lzp2Decode(const std::uint8_t* block, std::size_t length, std::uint8_t* destination,
                         std::size_t capacity, Lzp2Header* headerOut);

// The decoded size, or 0 when the block cannot be decoded into the destination.
std::uint32_t Lzp2DecodeChecked(const std::uint8_t* block, std::size_t length, std::uint8_t* destination,
                                std::size_t capacity);
