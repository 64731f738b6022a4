#include "tools/datagen/MusicFileWriter.h"

#include "tools/fixtures/StreamAudioWriters.h"
#include "tools/wavebank/StreamsetWriter.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace datagen {

namespace {

bool MusicWriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

const std::vector<std::uint32_t>& GeneratedMusicIds() {
    // 0: the head; 20: the diary; 61: the title.
    static const std::vector<std::uint32_t> ids = {0, 20, 61};
    return ids;
}

bool WriteMusicFiles(const std::string& outFolder, std::string& error) {
    const std::string folder = outFolder + "/bgm";
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + folder;
        return false;
    }
    for (std::uint32_t id : GeneratedMusicIds()) {
        // A two-second loop back to its start; the length tells the pieces apart.
        fixtures::VorbisLayout layout;
        layout.channels = 2;
        layout.rate = 48000;
        layout.frames = 96000 + 4800 * (id % 10);
        layout.quality = 0.1f;
        layout.comments = {"TITLE=Generated music", "LOOP=0"};
        const fixtures::Bytes ogg = fixtures::EncodeVorbis(layout);
        if (ogg.empty()) {
            error = "the Vorbis encoder refused the music";
            return false;
        }
        // One stream right after the 28-byte header and table, as the head says.
        char name[32];
        std::snprintf(name, sizeof name, "/bgm%03u.g1l", id);
        if (!MusicWriteWhole(folder + name, fixtures::BuildStreamset({ogg}))) {
            error = "cannot write " + folder + name;
            return false;
        }
    }
    return true;
}

} // namespace datagen
