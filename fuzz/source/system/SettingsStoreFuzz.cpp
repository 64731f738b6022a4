// The per-user settings store read from arbitrary bytes, as the settings do at start:
// keys open, values read, and a damaged store refuses writes and stays byte for byte.
#include "fuzz/FuzzTarget.h"

#include "platform/Registry.h"
#include "tools/fixtures/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <unistd.h>

namespace {

// Makes the scratch folder and points the registry at it on the first call. root is static because
// the atexit handler has no captures, and it is built before the handler is registered, so it
// still exists when the folder is removed.
const std::string& StorePath() {
    static const std::string path = [] {
        static const std::string root = fixtures::MakeScratchFolder("ovt_store_fuzz");
        if (root.empty()) std::abort();
        std::string p = root + "/registry.txt";
        plat::SetRegistryStorePath(p.c_str());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        });
        return p;
    }();
    return path;
}

// A file that cannot be opened reads as empty. Binary mode keeps CR LF pairs as they are, which
// the byte comparison needs.
std::string ReadBack(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

// strlen leaves the terminator out of the seed.
void AddSeed(OvtFuzzSeedList& seeds, const char* text) { seeds.emplace_back(text, text + std::strlen(text)); }

} // namespace

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    AddSeed(seeds, "OVT-REGISTRY 1\n"
                   "K :Software\\Brenmoor\\Orvanthe\\Graphic%20Setting\n"
                   "D :Resolution 6\nD :Vsync 2\nD :Setting 3\nD :Shadow 9\n"
                   "K :Software\\Brenmoor\\Orvanthe\\Game%20Setting\nD :PadDecide 1\n"
                   "K :Software\\Microsoft\\Windows%20NT\\CurrentVersion\\AppCompatFlags\\Layers\n"
                   "S :/game\\OVT.exe :WIN7RTM\n");
    // Names the key A, which the target opens and may also try to create, with CR LF line ends and
    // percent escapes.
    AddSeed(seeds, "OVT-REGISTRY 1\r\nK :A\r\nS :%25name :%0A%20x\r\n");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = StorePath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::string before(reinterpret_cast<const char*>(data), size);
    bool damaged = false;
    for (const char* keyPath : {"Software\\Brenmoor\\Orvanthe\\Graphic Setting", "A", "Software"}) {
        plat::RegKey* key = nullptr;
        const plat::RegStatus status = plat::RegOpenKey(keyPath, &key);
        // One Failed is enough to mark the store as damaged; any other status but Ok merely skips
        // the reads for that key.
        damaged = damaged || status == plat::RegStatus::Failed;
        if (status != plat::RegStatus::Ok) continue;
        std::uint32_t value = 0;
        plat::RegQueryDword(key, "Resolution", &value);
        char text[64];
        // Set again for each key, as the query takes its address and may change it.
        std::uint32_t length = sizeof text;
        plat::RegQueryString(key, "/game\\OVT.exe", text, &length);
        plat::RegCloseKey(key);
    }
    if (damaged) {
        plat::RegKey* key = nullptr;
        if (plat::RegCreateKey("A", &key, nullptr) == plat::RegStatus::Ok) std::abort(); // must be refused
        // The refusal alone is not enough: the file must still equal the input, so a create that
        // fails after a partial write is caught too.
        if (ReadBack(path) != before) std::abort();
    }
    return 0;
}
