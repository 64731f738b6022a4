/*
 * Reads one shared stream from several threads and checks that each gets its own run of bytes. The
 * stream is opened once; every reading thread then attaches with a start position and, for
 * compressed data, its own decompressor and buffer, reads until 0 comes back, and closes its part.
 * The threads write to separate result vectors, which are compared after the joins. A last case
 * reads a damaged compressed file.
 */
#include "engine/core/SharedFileInputStream.h"
#include "engine/core/ZlibDecompressor.h"
#include "tests/engine/core/FsFixture.h"

#include "tests/engine/core/ZlibBlockStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>
#include <vector>

namespace {

using namespace fzgl;
using Bytes = std::vector<std::uint8_t>;

// The i / 251 term breaks the 256-byte period of i * 7: byte 0 is 0 and byte 256 is 1, so data
// read from a wrong offset does not match.
Bytes Pattern(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return b;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }


TEST_F(FsFixture, SharedFileStreamServesEachThreadItsOwnPosition) {
    StartSystem();
    const Bytes plain = Pattern(64 * 1024);
    Put("play/x/raw.bin", Str(plain));
    CSharedFileInputStream s;
    EXPECT_FALSE(s.Open("missing.bin", 4096, 8, nullptr));
    ASSERT_TRUE(s.Open("raw.bin", 4096, 8, nullptr));
    std::uint8_t b;
    EXPECT_EQ(s.Read(&b, 0, 1), 0u); // not attached
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized while they run, so each thread can fill its
    // own element without a lock.
    std::vector<Bytes> got(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::uint64_t start = t * 1000ull;
            ASSERT_TRUE(s.AttachThread(start, nullptr, nullptr, 0));
            // A thread can attach once; the refused second call must not disturb the position set
            // by the first.
            EXPECT_FALSE(s.AttachThread(0, nullptr, nullptr, 0));
            got[t].resize(plain.size());
            std::uint64_t at = 0;
            // The second argument is the offset into the destination, not into the file, so the
            // base pointer stays the same while at advances. Reading ends when a call returns 0.
            for (std::uint64_t n; (n = s.Read(got[t].data(), at, 5000)) > 0;) at += n;
            // The logical position counts from 0, so the file size caps the read.
            got[t].resize(at);
            s.Close();
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) {
        // Thread 3 starts at byte 3000 and so expects the last 65536 - 3000 = 62536 bytes.
        const std::size_t start = t * 1000;
        EXPECT_EQ(got[t], Bytes(plain.begin() + start, plain.end())) << t;
    }
    s.Terminate();
}

TEST_F(FsFixture, SharedFileStreamInflatesPerThread) {
    StartSystem();
    constexpr std::uint64_t kBlock = 4096;
    const Bytes plain = Pattern(kBlock * 9 + 123);
    Put("play/x/z.bin", Str(ZlibBlockStream(plain, kBlock)));
    CSharedFileInputStream s;
    ASSERT_TRUE(s.Open("z.bin", 0, 4, nullptr));
    std::vector<std::thread> threads;
    std::vector<Bytes> got(3);
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            CZlibDecompressor d(kBlock);
            Bytes buffer(d.GetBlockSize() + d.GetWorkBufferSize());
            // One byte too few for a block plus the work area is refused, and the refusal leaves
            // the thread free to attach again with the full size.
            EXPECT_FALSE(s.AttachThread(0, &d, buffer.data(), buffer.size() - 1));
            ASSERT_TRUE(s.AttachThread(0, &d, buffer.data(), buffer.size()));
            if (t == 1) {
                EXPECT_EQ(s.Skip(kBlock * 2 + 10), kBlock * 2 + 10); // whole blocks, then part of one
            }
            got[t].resize(plain.size());
            std::uint64_t at = 0;
            // 1999 does not divide 4096, so the third read already crosses from one inflated block
            // into the next.
            for (std::uint64_t n; (n = s.Read(got[t].data(), at, 1999)) > 0;) at += n;
            got[t].resize(at);
            s.Close();
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(got[0], plain);
    EXPECT_EQ(got[1], Bytes(plain.begin() + kBlock * 2 + 10, plain.end()));
    EXPECT_EQ(got[2], plain);
}

// The last argument to ZlibBlockStream damages the block with index 1. A request for all 16384
// bytes must end with the 4096 good ones instead of retrying forever or discarding them.
TEST_F(FsFixture, SharedFileStreamGivesUpOnABlockThatNeverInflates) {
    StartSystem();
    constexpr std::uint64_t kBlock = 4096;
    const Bytes plain = Pattern(kBlock * 4);
    Put("play/x/bad.bin", Str(ZlibBlockStream(plain, kBlock, 1)));
    CSharedFileInputStream s;
    ASSERT_TRUE(s.Open("bad.bin", 0, 2, nullptr));
    CZlibDecompressor d(kBlock);
    Bytes buffer(d.GetBlockSize() + d.GetWorkBufferSize());
    ASSERT_TRUE(s.AttachThread(0, &d, buffer.data(), buffer.size()));
    Bytes out(plain.size());
    EXPECT_EQ(s.Read(out.data(), 0, out.size()), kBlock); // the bytes before the damage
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kBlock), Bytes(plain.begin(), plain.begin() + kBlock));
    s.Close();
}

} // namespace
