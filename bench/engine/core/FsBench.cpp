// The engine file system against the plain system calls it wraps: a warm sequential
// read of a 256 MB file in 1 MB and 4 MB chunks (the worker hop and the step bookkeeping per
// chunk), and open/read/close of small files (the cost of three worker round trips).
#include "engine/core/Fs.h"
#include "platform/Drive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint64_t kBigBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kMaxChunk = std::uint64_t{4} << 20;
constexpr int kSmallFiles = 1000;
constexpr std::size_t kSmallBytes = 2048;

// One folder with the big file and the small files, mapped as drive B: and made the
// current directory; one file system over it for every benchmark.
struct World {
    std::string root;
    FsContext* fs = nullptr;
    std::vector<unsigned char> memory;

    World() {
        char tmpl[] = "/tmp/ovt_fsbench_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        root = tmpl;
        std::vector<char> chunk(kMaxChunk, 'x');
        FILE* f = std::fopen((root + "/big.bin").c_str(), "wb");
        for (std::uint64_t i = 0; i < kBigBytes / kMaxChunk; ++i) std::fwrite(chunk.data(), 1, chunk.size(), f);
        std::fclose(f);
        mkdir((root + "/small").c_str(), 0777);
        for (int i = 0; i < kSmallFiles; ++i) {
            FILE* s = std::fopen((root + "/small/" + std::to_string(i) + ".bin").c_str(), "wb");
            std::fwrite(chunk.data(), 1, kSmallBytes, s);
            std::fclose(s);
        }
        plat::MapDrive('B', root.c_str(), plat::DriveType::Fixed);
        if (chdir(root.c_str()) != 0) std::abort();
        FsConfig config{0x220007, 16, 8, 1, 0, 0};
        memory.resize(FsGetWorkSize(&config));
        if (FsCreate(&fs, &config, memory.data(), memory.size()) != 0) std::abort();
    }
    ~World() {
        FsDestroy(fs);
        std::system(("rm -rf " + root).c_str());
    }
};

World& TheWorld() {
    static World world;
    return world;
}

void BM_SequentialRead_Fs(benchmark::State& state) {
    World& w = TheWorld();
    const std::uint64_t kChunk = static_cast<std::uint64_t>(state.range(0));
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        std::uint64_t h = 0, n = 0;
        if (FsOpenFile(w.fs, "big.bin", 1, 2, &h, 0, false) != 0) state.SkipWithError("open");
        for (std::uint64_t done = 0; done < kBigBytes; done += n)
            if (FsReadFile(w.fs, h, buffer.data(), kChunk, &n, false) != 0 || n == 0) break;
        FsCloseFile(w.fs, &h, false);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigBytes));
}
BENCHMARK(BM_SequentialRead_Fs)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SequentialRead_Pread(benchmark::State& state) {
    World& w = TheWorld();
    const std::uint64_t kChunk = static_cast<std::uint64_t>(state.range(0));
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        const int fd = open((w.root + "/big.bin").c_str(), O_RDONLY);
        for (std::uint64_t at = 0; at < kBigBytes;) {
            const ssize_t n = pread(fd, buffer.data(), kChunk, static_cast<off_t>(at));
            if (n <= 0) break;
            at += static_cast<std::uint64_t>(n);
        }
        close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigBytes));
}
BENCHMARK(BM_SequentialRead_Pread)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmallFiles_Fs(benchmark::State& state) {
    World& w = TheWorld();
    char buffer[kSmallBytes];
    std::vector<std::string> names;
    for (int i = 0; i < kSmallFiles; ++i) names.push_back("small/" + std::to_string(i) + ".bin");
    for (auto _ : state) {
        for (const std::string& name : names) {
            std::uint64_t h = 0, n = 0;
            FsOpenFile(w.fs, name.c_str(), 1, 2, &h, 0, false);
            FsReadFile(w.fs, h, buffer, kSmallBytes, &n, false);
            FsCloseFile(w.fs, &h, false);
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_SmallFiles_Fs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SmallFiles_Posix(benchmark::State& state) {
    World& w = TheWorld();
    char buffer[kSmallBytes];
    std::vector<std::string> names;
    for (int i = 0; i < kSmallFiles; ++i) names.push_back(w.root + "/small/" + std::to_string(i) + ".bin");
    for (auto _ : state) {
        for (const std::string& name : names) {
            const int fd = open(name.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(read(fd, buffer, kSmallBytes));
            close(fd);
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_SmallFiles_Posix)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
