/*
 * Redirects the game's save paths, key-map store, log stream and quit hook to objects a test owns,
 * and puts them back afterwards. A test calls SetUpSaveFolder, runs save code that writes below
 * the temporary root, inspects the files, the store, LogText or g_saveTestQuits, then calls
 * TearDownSaveFolder. The redirections are process-wide, so two fixtures must not be set up at the
 * same time.
 */
#pragma once
// A documents folder of the test's own under $TMPDIR, a key-map store that keeps its
// map in memory and goes through the save-folder file calls, the log captured in
// memory and the game's quit requests counted.
#include "platform/UserFolders.h"
#include "source/system/GameHooks.h"
#include "source/system/KeyMapStore.h"
#include "source/system/LogFile.h"
#include "source/system/SaveDataIo.h"
#include "source/system/SaveFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The i / 256 term makes successive 256-byte blocks differ, so a block written to the wrong offset
// shows up. With seed 1, byte 0 is 31, byte 1 is 38 and byte 256 is 32.
inline Bytes PatternBytes(std::size_t size, unsigned seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 7 + seed * 31 + i / 256) & 0xFF);
    return bytes;
}

// False for anything but a plain file.
inline bool ReadFileBytes(const std::string& path, Bytes* out) {
    // The error code keeps a missing path from throwing. On false the output vector is left as it
    // was; an empty file gives true and an empty vector.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Missing parent folders are created first, because an output stream does not create them. An
// existing file is replaced, not appended to.
inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Stands in for the pad manager: a 72-byte map that falls back to its defaults (all
// 0xFF) when the file is missing or of another size, as the real one does.
class RecordingKeyMapStore final : public IKeyMapStore {
public:
    static constexpr std::size_t kSize = 72;

    bool ReadKeyMapFile(const char* folder) override {
        reads.fetch_add(1);
        lastFolder = folder;
        char path[kSavePathChars];
        // The size is compared before reading, so a file of 71 or 73 bytes never reaches the map.
        // A read that fails partway is covered too, since the fallback overwrites the whole map.
        if (!FormSaveFilePath(path, sizeof path, folder, kKeyMapFileName) || GetSaveFileSize(path) != kSize ||
            !ReadSaveFile(path, map, kSize)) {
            for (unsigned char& b : map) b = 0xFF;
        }
        // Falling back to the defaults still counts as success, so a test has to look at the map
        // to tell the two apart.
        return true;
    }
    bool WriteKeyMapFile(const char* folder) override {
        writes.fetch_add(1);
        lastFolder = folder;
        return WriteSaveFile(folder, kKeyMapFileName, map, kSize);
    }

    // Starts as zeros, which differs from the 0xFF defaults and so shows whether a read has
    // happened.
    unsigned char map[kSize] = {};
    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
    std::string lastFolder;
};

// The quit hook captures nothing, so its count lives outside the fixture and is set back to 0 at
// each setup.
inline std::atomic<int> g_saveTestQuits{0};

class SaveFolderFixture {
public:
    void SetUpSaveFolder() {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the six X characters in this string
        // itself, which is why the root is taken from it afterwards.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovt_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        documents = root + "/docs";
        folder = documents + "/Brenmoor/Orvanthe/Savedata/";
        savePath = folder + "SAVEDATA.BIN";
        keyMapPath = folder + "inputmap.dat";
        plat::SetDocumentsFolderOverride(documents.c_str());
        InitSaveDataIoState(GetSaveDataIoState());
        SetKeyMapStore(&store);
        previousHooks = CurrentGameHooks();
        // Starting from a copy of the current hooks leaves those other than requestQuit in force.
        GameHooks hooks = previousHooks;
        hooks.requestQuit = [] { g_saveTestQuits.fetch_add(1); };
        InstallGameHooks(hooks);
        g_saveTestQuits.store(0);
        logStream = open_memstream(&logText, &logSize);
        AttachLogStream(logStream);
    }
    void TearDownSaveFolder() {
        // The log is reset while its stream is still open. The buffer may be freed only after
        // fclose, because open_memstream still owns and updates it until then.
        ResetLogFileForNewRun();
        if (logStream) std::fclose(logStream);
        std::free(logText);
        InstallGameHooks(previousHooks);
        // The store is a member of this fixture, so the pointer must not outlive it.
        SetKeyMapStore(nullptr);
        plat::SetDocumentsFolderOverride(nullptr);
        std::error_code ignored;
        // A test may have taken rights away from the root, which would stop the removal; errors
        // are ignored so that cleanup does not throw.
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    std::string LogText() {
        // open_memstream brings logText and logSize up to date only on a flush or close, so
        // reading them without this could miss the latest lines.
        std::fflush(logStream);
        return std::string(logText ? logText : "", logSize);
    }

    std::string root, documents, folder, savePath, keyMapPath;
    RecordingKeyMapStore store;
    GameHooks previousHooks{};
    std::FILE* logStream = nullptr;
    char* logText = nullptr;
    std::size_t logSize = 0;
};
