#pragma once
// A data archive for fuzz targets: the engine file system, the system heap and the
// decoding pipeline made once, in a scratch folder the process works in; each input
// then writes LINKDATA.IDX and LINKDATA.BIN there and reloads the index, as start-up does.
#include "engine/core/System.h"
#include "fuzz/FuzzProcessBlock.h"
#include "game/main/DataArchive.h"
#include "game/main/LinkDataReader.h"
#include "game/main/Main.h"
#include "platform/Drive.h"
#include "platform/Memory.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/fixtures/LinkDataWriter.h"
#include "tools/fixtures/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzarchive {

inline std::string& FolderPath() {
    static std::string path;
    return path;
}

// Stops the archive's threads before the process ends and leaves nothing behind.
inline void LeaveFolder() {
    CloseDataArchive();
    const std::string& root = FolderPath();
    if (root.empty()) return;
    std::remove((root + "/LINKDATA.IDX").c_str());
    std::remove((root + "/LINKDATA.BIN").c_str());
    if (chdir("/") == 0) rmdir(root.c_str());
}

// Every run writes both files again and reads them back: a folder in memory, where the
// system has one, keeps the runs off the disk (on disk a run took three times as long).
inline std::string MakeArchiveFolder() {
    if (access("/dev/shm", W_OK | X_OK) == 0) {
        char pattern[] = "/dev/shm/ovt-fuzz-archive-XXXXXX";
        if (mkdtemp(pattern) != nullptr) return pattern;
    }
    return fixtures::MakeScratchFolder("ovt-fuzz-archive");
}

inline const std::string& Folder() {
    static const std::string folder = [] {
        const std::string root = MakeArchiveFolder();
        FolderPath() = root;
        if (root.empty() || !plat::MapDrive('T', root.c_str(), plat::DriveType::Fixed) || chdir(root.c_str()) != 0) {
            std::abort();
        }
        constexpr std::uint64_t kBlock = 4u << 20;
        void* block = OvtFuzzProcessBlock(kBlock);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{0x220007, 10, 64, 1, 0, 0}, nullptr};
        if (!block || !fzgl::CreateSystemInBlock(block, kBlock, &param)) std::abort();
        SetLargeMemoryFlag(false);
        if (!SystemMemoryBlocks() || !SystemHeap::Initialize() ||
            !SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2)) {
            std::abort();
        }
        CMain::Instance()->SetQuitFlag(0);
        // A valid empty archive first, so the pipeline and the reading thread start.
        fixtures::LinkDataWriter empty;
        empty.SetRaw(0, std::vector<std::uint8_t>(16, 1));
        if (!empty.Write(root) || !OpenDataArchive()) std::abort();
        std::atexit(LeaveFolder);
        return root;
    }();
    return folder;
}

inline bool PutFile(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen((Folder() + "/" + name).c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Writes both files and reloads the index; false when the index is refused.
inline bool Load(const std::vector<std::uint8_t>& index, const std::vector<std::uint8_t>& body) {
    Folder();
    CLinkDataReader& reader = CLinkDataReader::Instance();
    reader.Close();
    if (!PutFile("LINKDATA.IDX", index) || !PutFile("LINKDATA.BIN", body)) std::abort();
    return reader.OpenArchive();
}

inline void PutU64(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline volatile std::uint8_t g_sink;

inline void Touch(const void* p, std::uint64_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    std::uint8_t sum = 0;
    for (std::uint64_t i = 0; i < n; ++i) sum = static_cast<std::uint8_t>(sum + b[i]);
    g_sink = sum;
}

} // namespace fuzzarchive
