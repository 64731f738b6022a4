// The engine file system side by side with the plain system calls it wraps: a warm
// sequential read of a 256 MB file in 1 MB and 4 MB chunks against a pread loop (the
// worker hop and the step bookkeeping per chunk), and open/read/close of 1,000 small
// files against open/read/close (three worker round trips a file).
#include "bench/BenchScratch.h"
#include "bench/SideBySide.h"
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

bool WriteFile(const std::string& path, const char* bytes, std::size_t size, std::uint64_t times) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    for (std::uint64_t i = 0; i < times; ++i) ok = ok && std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// One folder with the big file and the small files, mapped as drive B: and made the
// current directory; one file system over it for every benchmark.
struct World {
    std::string root;
    FsContext* fs = nullptr;
    std::vector<unsigned char> memory;

    World() {
        root = benchside::MakeScratchFolder("ovt_fsbench");
        std::vector<char> chunk(kMaxChunk, 'x');
        bool written = WriteFile(root + "/big.bin", chunk.data(), chunk.size(), kBigBytes / kMaxChunk);
        mkdir((root + "/small").c_str(), 0777);
        for (int i = 0; written && i < kSmallFiles; ++i)
            written = WriteFile(root + "/small/" + std::to_string(i) + ".bin", chunk.data(), kSmallBytes, 1);
        if (!written) std::abort();
        plat::MapDrive('B', root.c_str(), plat::DriveType::Fixed);
        if (chdir(root.c_str()) != 0) std::abort();
        FsConfig config{0x220007, 16, 8, 1, 0, 0};
        memory.resize(FsGetWorkSize(&config));
        if (FsCreate(&fs, &config, memory.data(), memory.size()) != 0) std::abort();
    }
    ~World() {
        FsDestroy(fs);
        benchside::RemoveScratchFolder(root);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

bool ReadBigThroughFs(World& w, std::vector<char>& buffer) {
    std::uint64_t h = 0, n = 0, done = 0;
    if (FsOpenFile(w.fs, "big.bin", 1, 2, &h, 0, false) != 0) return false;
    while (done < kBigBytes) {
        if (FsReadFile(w.fs, h, buffer.data(), buffer.size(), &n, false) != 0 || n == 0) break;
        done += n;
    }
    FsCloseFile(w.fs, &h, false);
    benchmark::DoNotOptimize(buffer.data());
    return done == kBigBytes;
}

bool ReadBigThroughPread(World& w, std::vector<char>& buffer) {
    const int fd = open((w.root + "/big.bin").c_str(), O_RDONLY);
    if (fd < 0) return false;
    std::uint64_t at = 0;
    while (at < kBigBytes) {
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
        if (n <= 0) break;
        at += static_cast<std::uint64_t>(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return at == kBigBytes;
}

void BM_SequentialRead_FsVsPread(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<char> buffer(static_cast<std::size_t>(state.range(0)));
    benchside::RunPair(
        state, "pread", static_cast<double>(kBigBytes), [&] { return ReadBigThroughFs(w, buffer); },
        [&] { return ReadBigThroughPread(w, buffer); });
}
BENCHMARK(BM_SequentialRead_FsVsPread)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every small file opened, read whole and closed; false on the first short read.
void BM_SmallFiles_FsVsPosix(benchmark::State& state) {
    World& w = TheWorld();
    char buffer[kSmallBytes];
    std::vector<std::string> names, paths;
    for (int i = 0; i < kSmallFiles; ++i) {
        names.push_back("small/" + std::to_string(i) + ".bin");
        paths.push_back(w.root + "/" + names.back());
    }
    auto fs = [&] {
        for (const std::string& name : names) {
            std::uint64_t h = 0, n = 0;
            if (FsOpenFile(w.fs, name.c_str(), 1, 2, &h, 0, false) != 0) return false;
            const bool read = FsReadFile(w.fs, h, buffer, kSmallBytes, &n, false) == 0 && n == kSmallBytes;
            FsCloseFile(w.fs, &h, false);
            if (!read) return false;
        }
        benchmark::DoNotOptimize(buffer);
        return true;
    };
    auto posix = [&] {
        for (const std::string& path : paths) {
            const int fd = open(path.c_str(), O_RDONLY);
            if (fd < 0) return false;
            const ssize_t n = read(fd, buffer, kSmallBytes);
            close(fd);
            if (n != static_cast<ssize_t>(kSmallBytes)) return false;
        }
        benchmark::DoNotOptimize(buffer);
        return true;
    };
    benchside::RunPair(state, "posix", kSmallFiles, fs, posix);
}
BENCHMARK(BM_SmallFiles_FsVsPosix)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
