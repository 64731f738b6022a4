// One save of the largest packed size (716,800 bytes) replaced whole through a synced
// temporary and a synced folder, against its natural peer: truncating the file in
// place and syncing it, which loses the old save when the write fails.
#include "source/system/SaveFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kSaveBytes = 716800;

// Made on first use, removed with everything in it when the program ends.
struct BenchFolderHolder {
    std::string path;
    BenchFolderHolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovt_savebench_XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern + "/";
    }
    ~BenchFolderHolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

const std::string& BenchFolder() {
    static const BenchFolderHolder folder;
    return folder.path;
}

const std::vector<unsigned char>& Image() {
    static const std::vector<unsigned char> image = [] {
        std::vector<unsigned char> bytes(kSaveBytes);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 4096);
        return bytes;
    }();
    return image;
}

bool HasSaveOfFullSize(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && static_cast<std::size_t>(info.st_size) == kSaveBytes;
}

void BM_SaveFile_Replace(benchmark::State& state) {
    const std::string& folder = BenchFolder();
    for (auto _ : state) {
        if (folder.empty() || !WriteSaveFile(folder.c_str(), "SAVEDATA.BIN", Image().data(), Image().size())) {
            state.SkipWithError("the save was not written");
            return;
        }
    }
    if (!HasSaveOfFullSize(folder + "SAVEDATA.BIN")) state.SkipWithError("the save on disk is not whole");
}

void BM_Truncate_WriteInPlace(benchmark::State& state) {
    const std::string path = BenchFolder() + "INPLACE.BIN";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 && ::write(fd, Image().data(), Image().size()) == static_cast<ssize_t>(kSaveBytes) &&
                        ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    if (!HasSaveOfFullSize(path)) state.SkipWithError("the file on disk is not whole");
}

BENCHMARK(BM_SaveFile_Replace)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Truncate_WriteInPlace)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
