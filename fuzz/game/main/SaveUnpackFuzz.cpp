// Input: the bytes of a save file as the save-file worker hands them to the save-data
// job (at most its file buffer: the worker refuses a larger file). The unpack reads
// only the file's bytes and writes only the one image; an accepted LZP2 file decoded
// to exactly one image.
#include "fuzz/FuzzTarget.h"
#include "game/main/Lzp2.h"
#include "game/main/SaveDataJob.h"
#include "tools/fixtures/Lzp2BlockWriter.h"
#include "tools/fixtures/ScrambledSaveWriter.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kSaveFileBufferBytes) return 0;
    // Both exactly as long as they are, so a step past either is caught.
    std::vector<std::uint8_t> file(data, data + size);
    std::vector<std::uint8_t> image(kSaveImageBytes);
    const bool accepted = UnpackSaveFile(file.data(), file.size(), image.data(), kSaveImageBytes);
    if (accepted && Lzp2IsCompressed(file.data(), file.size()) &&
        Lzp2DecodeChecked(file.data(), file.size(), image.data(), image.size()) != kSaveImageBytes)
        std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // A whole image in byte runs (the encoder is too slow under the sanitizers to pack
    // one per run), then the same cut short and claiming one byte less.
    fixtures::Lzp2BlockWriter runs;
    std::uint32_t left = kSaveImageBytes;
    for (std::uint8_t b = 0; left > 0; ++b) {
        const std::uint32_t length = left > 16387 ? 16387 : left;
        runs.Run(length, b);
        left -= length;
    }
    const fixtures::Bytes whole = runs.Build();
    seeds.push_back(whole);
    seeds.push_back(fixtures::Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    seeds.push_back(runs.Build(kSaveImageBytes - 1));
    std::vector<std::uint8_t> image(kSaveImageBytes, 0);
    for (std::size_t i = 0; i < image.size(); i += 97) image[i] = static_cast<std::uint8_t>(i / 97);
    seeds.push_back(fixtures::BuildScrambledSave(image));
    seeds.push_back(fixtures::Lzp2BlockWriter().Literals({'s', 'a', 'v', 'e'}).Build());
}
