#include "game/main/Lzp2.h"

#include <cstring>

namespace {

constexpr std::int32_t kRing = 2048;      // window slots; position p lives in slot p % kRing
constexpr std::int32_t kMaxMatch = 18;    // lookahead and longest back reference
constexpr std::int32_t kRoot = kRing;     // holder node: its right child is the root
constexpr std::int32_t kNone = -1;
constexpr std::uint32_t kMaxRun = 16387;

// The ring and the search tree belong to one call, so compressions may run on several
// threads at once. The ring starts zeroed: keys near the input's end reach into slots
// not yet written, and a fixed start keeps the output the same from call to call.
struct Encoder {
    std::uint8_t ring[kRing] = {};
    std::int32_t parent[kRing + 1];
    std::int32_t left[kRing + 1];
    std::int32_t right[kRing + 1];
    std::int32_t matchLength = 0;
    std::int32_t matchSlot = 0;

    Encoder() {
        for (std::int32_t i = 0; i <= kRing; ++i) parent[i] = left[i] = right[i] = kNone;
    }

    void ReplaceChild(std::int32_t of, std::int32_t old, std::int32_t with) {
        if (right[of] == old) {
            right[of] = with;
        } else {
            left[of] = with;
        }
    }

    // Walks down from the root comparing the 18-byte keys; the deepest agreement (the
    // later node on ties) is the match. A full agreement puts r in that node's place.
    void Insert(std::int32_t r) {
        left[r] = right[r] = kNone;
        matchLength = 0;
        if (right[kRoot] == kNone) {
            right[kRoot] = r;
            parent[r] = kRoot;
            return;
        }
        std::int32_t p = right[kRoot];
        for (;;) {
            std::int32_t i = 0;
            std::int32_t diff = 0;
            for (; i < kMaxMatch; ++i) {
                diff = ring[(r + i) & (kRing - 1)] - ring[(p + i) & (kRing - 1)];
                if (diff != 0) break;
            }
            if (i >= matchLength) {
                matchLength = i;
                matchSlot = p;
            }
            if (i == kMaxMatch) {
                parent[r] = parent[p];
                left[r] = left[p];
                right[r] = right[p];
                if (left[p] != kNone) parent[left[p]] = r;
                if (right[p] != kNone) parent[right[p]] = r;
                ReplaceChild(parent[p], p, r);
                parent[p] = kNone;
                return;
            }
            std::int32_t* child = diff < 0 ? &left[p] : &right[p];
            if (*child == kNone) {
                *child = r;
                parent[r] = p;
                return;
            }
            p = *child;
        }
    }

    void Remove(std::int32_t p) {
        if (parent[p] == kNone) return;
        std::int32_t q;
        if (right[p] == kNone) {
            q = left[p];
        } else if (left[p] == kNone) {
            q = right[p];
        } else {
            // The largest node of the left subtree takes p's place.
            q = left[p];
            if (right[q] != kNone) {
                while (right[q] != kNone) q = right[q];
                right[parent[q]] = left[q];
                if (left[q] != kNone) parent[left[q]] = parent[q];
                left[q] = left[p];
                parent[left[p]] = q;
            }
            right[q] = right[p];
            parent[right[p]] = q;
        }
        if (q != kNone) parent[q] = parent[p];
        ReplaceChild(parent[p], p, q);
        parent[p] = kNone;
    }
};

class StreamWriter {
public:
    explicit StreamWriter(std::uint8_t* out) : out_(out) {}

    void Literal(std::uint8_t byte) {
        if (literalAt_ == nullptr) {
            literalAt_ = out_ + written_++;
            literals_ = 0;
        }
        out_[written_++] = byte;
        if (++literals_ == 63) CloseLiterals();
    }
    void CloseLiterals() {
        if (literalAt_) *literalAt_ = static_cast<std::uint8_t>(literals_);
        literalAt_ = nullptr;
    }
    void Run(std::uint32_t length, std::uint8_t byte) {
        CloseLiterals();
        const std::uint32_t stored = length - 4;
        out_[written_++] = static_cast<std::uint8_t>(0x40 | (stored >> 8));
        out_[written_++] = static_cast<std::uint8_t>(stored);
        out_[written_++] = byte;
    }
    void Reference(std::uint32_t length, std::uint32_t distance) {
        CloseLiterals();
        const std::uint32_t d = distance - 1;
        out_[written_++] = static_cast<std::uint8_t>(0x80 | (length - 3) << 3 | d >> 8);
        out_[written_++] = static_cast<std::uint8_t>(d);
    }
    std::uint32_t Written() const { return written_; }

private:
    std::uint8_t* out_;
    std::uint8_t* literalAt_ = nullptr;
    std::uint32_t literals_ = 0;
    std::uint32_t written_ = 0;
};

void WriteU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

void Lzp2InitHeader(Lzp2Header& header) {
    header.magic = kLzp2Magic;
    header.version = 1;
    header.compressedSize = 0;
}

std::uint64_t Lzp2EncodeBound(std::uint32_t size) {
    // All literals (a control byte per 63), the end byte, and the stored length's
    // rounding, which may run up to 15 bytes past the end byte.
    return 32ull + size + (size + 62ull) / 63;
}

int Lzp2Compress(const std::uint8_t* source, std::uint8_t* destination, std::uint64_t capacity,
                 Lzp2Header& header, std::uint32_t size) {
    header.decodedSize = size;
    if (size < 1 || size > kLzp2MaxDecodedSize || !source || !destination || capacity < Lzp2EncodeBound(size)) {
        return -1;
    }
    Encoder enc;
    StreamWriter stream(destination + kLzp2HeaderSize);
    const std::uint32_t n = size;

    std::uint32_t lookahead = n < kMaxMatch ? n : kMaxMatch;
    std::memcpy(enc.ring, source, lookahead);
    enc.Insert(0);
    enc.matchLength = 0;

    std::uint32_t r = 0;
    while (r < n) {
        const std::uint8_t b = source[r];
        std::uint32_t run = 1;
        const std::uint32_t runLimit = n - r < kMaxRun ? n - r : kMaxRun;
        while (run < runLimit && source[r + run] == b) ++run;

        const std::uint32_t m = static_cast<std::uint32_t>(enc.matchLength);
        std::uint32_t consumed;
        if (m >= 3 && m >= run) {
            stream.Reference(m, (r - static_cast<std::uint32_t>(enc.matchSlot)) & (kRing - 1));
            consumed = m;
        } else if (run >= 4) {
            stream.Run(run, b);
            consumed = run;
        } else {
            stream.Literal(b);
            consumed = 1;
        }

        for (std::uint32_t k = 0; k < consumed; ++k) {
            const std::int32_t leaving = static_cast<std::int32_t>((r + kMaxMatch) & (kRing - 1));
            enc.Remove(leaving);
            if (r + kMaxMatch < n) {
                enc.ring[leaving] = source[r + kMaxMatch];
            } else {
                --lookahead;
            }
            ++r;
            if (lookahead > 0) enc.Insert(static_cast<std::int32_t>(r & (kRing - 1)));
        }
        if (static_cast<std::uint32_t>(enc.matchLength) > lookahead) {
            enc.matchLength = static_cast<std::int32_t>(lookahead);
        }
    }
    stream.CloseLiterals();

    const std::uint32_t before = stream.Written();
    header.compressedSize = (kLzp2HeaderSize + before) & ~15u;
    const std::uint32_t stored = header.compressedSize + kLzp2HeaderSize;
    std::uint8_t* end = destination + kLzp2HeaderSize + before;
    std::memset(end, 0, stored - (kLzp2HeaderSize + before));

    WriteU32(destination, header.magic);
    WriteU32(destination + 4, header.version);
    WriteU32(destination + 8, header.decodedSize);
    WriteU32(destination + 12, header.compressedSize);
    return 0;
}

std::uint32_t Lzp2Encode(const std::uint8_t* source, std::uint32_t size, std::uint8_t* destination,
                         std::uint64_t capacity) {
    Lzp2Header header;
    Lzp2InitHeader(header);
    if (Lzp2Compress(source, destination, capacity, header, size) != 0) return 0;
    return header.compressedSize + kLzp2HeaderSize;
}
