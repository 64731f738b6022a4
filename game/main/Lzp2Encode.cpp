#include "game/main/Lzp2.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::int32_t kRing = 2048;      // window slots; position p lives in slot p % kRing
constexpr std::int32_t kMaxMatch = 18;    // lookahead and longest back reference
constexpr std::int32_t kRoot = kRing;     // holder node: its right child is the root
constexpr std::int32_t kNone = -1;
constexpr std::uint32_t kMaxRun = 16387;
constexpr std::uint32_t kKeyBucketBits = 12;
constexpr std::uint32_t kKeyBuckets = 1u << kKeyBucketBits;

// The ring and the search tree belong to one call, so compressions may run on several
// threads at once. The ring starts zeroed: keys near the input's end reach into slots
// not yet written, and a fixed start keeps the output the same from call to call.
// Slots 0-16 are mirrored after the last slot, so a key is read without wrapping, and
// keys are compared eight bytes at a time (bytes past the 18th are masked off).
constexpr std::int32_t kRingPadding = 24;
static_assert(std::endian::native == std::endian::little, "key comparison reads words little-endian");

struct Encoder {
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;

    std::uint8_t ring[kRing + kRingPadding] = {};
    std::int32_t parent[kRing + 1];
    std::int32_t child[kRing + 1][2]; // the root is the holder's right child
    std::int32_t matchLength = 0;
    std::int32_t matchSlot = 0;
    std::int32_t lastInserted = kNone;
    std::uint64_t lastKey[3] = {};
    // Every node in the tree, by its key: a key already there ends the walk at that
    // node (a full match), whatever the tree's shape, so it is found here directly.
    // Game data repeats whole records, and nearly half the walks end that way.
    // Slots fit in 16 bits: the encoder lives on the caller's stack.
    std::int16_t bucketHead[kKeyBuckets];
    std::int16_t bucketNext[kRing];
    std::int16_t bucketPrev[kRing]; // kNone at a bucket's head
    std::uint16_t bucketOf[kRing];

    Encoder() {
        for (std::int32_t i = 0; i <= kRing; ++i) parent[i] = child[i][kLeft] = child[i][kRight] = kNone;
        for (std::int16_t& h : bucketHead) h = kNone;
    }

    static std::uint32_t KeyBucket(std::uint64_t k0, std::uint64_t k1, std::uint64_t k2) {
        const std::uint64_t h = k0 * 0x9E3779B97F4A7C15ull ^ k1 * 0xC2B2AE3D27D4EB4Full ^ k2 * 0x165667B19E3779F9ull;
        return static_cast<std::uint32_t>((h ^ h >> 29) * 0xBF58476D1CE4E5B9ull >> (64 - kKeyBucketBits));
    }

    void Enter(std::int32_t r, std::uint32_t bucket) {
        const auto slot = static_cast<std::int16_t>(r);
        bucketOf[r] = static_cast<std::uint16_t>(bucket);
        bucketPrev[r] = kNone;
        bucketNext[r] = bucketHead[bucket];
        if (bucketHead[bucket] != kNone) bucketPrev[bucketHead[bucket]] = slot;
        bucketHead[bucket] = slot;
    }

    void Leave(std::int32_t p) {
        const std::int16_t prev = bucketPrev[p];
        const std::int16_t next = bucketNext[p];
        if (prev == kNone)
            bucketHead[bucketOf[p]] = next;
        else
            bucketNext[prev] = next;
        if (next != kNone) bucketPrev[next] = prev;
    }

    std::int32_t FindKey(std::uint32_t bucket, std::uint64_t k0, std::uint64_t k1, std::uint64_t k2) const {
        for (std::int32_t q = bucketHead[bucket]; q != kNone; q = bucketNext[q]) {
            const std::uint8_t* key = ring + q;
            if (Word(key) == k0 && Word(key + 8) == k1 && (Word(key + 16) & 0xFFFF) == k2) return q;
        }
        return kNone;
    }

    void Store(std::int32_t slot, std::uint8_t byte) {
        ring[slot] = byte;
        if (slot < kMaxMatch - 1) ring[kRing + slot] = byte;
    }

    static std::uint64_t Word(const std::uint8_t* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    void ReplaceChild(std::int32_t of, std::int32_t old, std::int32_t with) {
        child[of][child[of][kRight] == old ? kRight : kLeft] = with;
    }

    // p's place in the tree goes to r, whose key equals p's.
    void TakePlace(std::int32_t r, std::int32_t p) {
        // r takes p's links in its bucket too.
        const auto slot = static_cast<std::int16_t>(r);
        const std::int16_t prev = bucketPrev[p];
        const std::int16_t next = bucketNext[p];
        bucketOf[r] = bucketOf[p];
        bucketPrev[r] = prev;
        bucketNext[r] = next;
        if (prev == kNone)
            bucketHead[bucketOf[p]] = slot;
        else
            bucketNext[prev] = slot;
        if (next != kNone) bucketPrev[next] = slot;
        parent[r] = parent[p];
        child[r][kLeft] = child[p][kLeft];
        child[r][kRight] = child[p][kRight];
        if (child[p][kLeft] != kNone) parent[child[p][kLeft]] = r;
        if (child[p][kRight] != kNone) parent[child[p][kRight]] = r;
        ReplaceChild(parent[p], p, r);
        parent[p] = kNone;
    }

    // Walks down from the root comparing the 18-byte keys; the deepest agreement (the
    // later node on ties) is the match. A full agreement puts r in that node's place.
    void Insert(std::int32_t r) {
        // Key bytes 0-15 and 16-17 of r, compared eight bytes at a time. Byte 17 was
        // stored just now: reading it alone lets the store forward to the load.
        const std::uint64_t k0 = Word(ring + r);
        const std::uint64_t k1 = Word(ring + r + 8);
        const std::uint64_t k2 = ring[r + 16] | static_cast<std::uint64_t>(ring[r + 17]) << 8;
        // Keys in the tree are unique and never change while there, so a key equal to
        // the one inserted last, still in the tree, is where the walk would end: in a
        // run of one byte every position takes its predecessor's place at once, with
        // the same answer (18 bytes at the predecessor) as the walk.
        const std::int32_t last = lastInserted;
        lastInserted = r;
        if (last != kNone && k0 == lastKey[0] && k1 == lastKey[1] && k2 == lastKey[2] && parent[last] != kNone) {
            matchLength = kMaxMatch;
            matchSlot = last;
            TakePlace(r, last);
            return;
        }
        lastKey[0] = k0;
        lastKey[1] = k1;
        lastKey[2] = k2;
        const std::uint32_t bucket = KeyBucket(k0, k1, k2);
        if (const std::int32_t same = FindKey(bucket, k0, k1, k2); same != kNone) {
            matchLength = kMaxMatch;
            matchSlot = same;
            TakePlace(r, same);
            return;
        }
        child[r][kLeft] = child[r][kRight] = kNone;
        matchLength = 0;
        Enter(r, bucket);
        std::int32_t p = child[kRoot][kRight];
        if (p == kNone) {
            child[kRoot][kRight] = r;
            parent[r] = kRoot;
            return;
        }
        std::int32_t best = 0;
        std::int32_t bestSlot = matchSlot;
        for (;;) {
            const std::uint8_t* key = ring + p;
            std::int32_t i;
            if (const std::uint64_t d0 = k0 ^ Word(key)) {
                i = std::countr_zero(d0) / 8;
            } else if (const std::uint64_t d1 = k1 ^ Word(key + 8)) {
                i = 8 + std::countr_zero(d1) / 8;
            } else if (const std::uint64_t d2 = k2 ^ (Word(key + 16) & 0xFFFF)) {
                i = 16 + std::countr_zero(d2) / 8;
            } else {
                i = kMaxMatch;
            }
            if (i >= best) {
                best = i;
                bestSlot = p;
            }
            // Keys in the tree are unique and an equal one was looked up above.
            // Left when r's first differing byte is smaller, right otherwise. A branch,
            // not a select: the walk is a chain of dependent loads, and a predicted
            // branch lets the next node's load start before this comparison resolves.
            std::int32_t* next;
            if (ring[r + i] > key[i]) [[likely]] {
                next = &child[p][kRight];
            } else {
                next = &child[p][kLeft];
            }
            if (*next == kNone) {
                *next = r;
                parent[r] = p;
                matchLength = best;
                matchSlot = bestSlot;
                return;
            }
            p = *next;
        }
    }

    void Remove(std::int32_t p) {
        if (parent[p] == kNone) return;
        Leave(p);
        std::int32_t q;
        if (child[p][kRight] == kNone) {
            q = child[p][kLeft];
        } else if (child[p][kLeft] == kNone) {
            q = child[p][kRight];
        } else {
            // The largest node of the left subtree takes p's place.
            q = child[p][kLeft];
            if (child[q][kRight] != kNone) {
                while (child[q][kRight] != kNone) q = child[q][kRight];
                child[parent[q]][kRight] = child[q][kLeft];
                if (child[q][kLeft] != kNone) parent[child[q][kLeft]] = parent[q];
                child[q][kLeft] = child[p][kLeft];
                parent[child[p][kLeft]] = q;
            }
            child[q][kRight] = child[p][kRight];
            parent[child[p][kRight]] = q;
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
    for (std::uint32_t i = 0; i < lookahead; ++i) enc.Store(static_cast<std::int32_t>(i), source[i]);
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
                enc.Store(leaving, source[r + kMaxMatch]);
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
