#include "tools/datagen/DirectorTables.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/CameraMotions.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/ShakePresetTableWriter.h"
#include "tools/fixtures/XlTableBuilder.h"

#include <cstdint>
#include <vector>

namespace datagen {

namespace {

using fixtures::XlTableBuilder;
constexpr std::uint8_t kU8 = fixtures::kXlUInt8;
constexpr std::uint8_t kU16 = fixtures::kXlUInt16;
constexpr std::uint32_t kGroupRows = 15;

std::vector<std::uint8_t> Columns(std::initializer_list<std::uint8_t> types) { return types; }

// A sound reference as the tables store it: {category, index}, sound id = category x 128
// + index.
struct SSound {
    int category;
    int index;
};
constexpr SSound kFootstep = {0, 10};
constexpr SSound kHitLight = {0, 20};
constexpr SSound kHitHeavy = {0, 21};
constexpr SSound kSwing = {0, 22};
constexpr SSound kGuard = {0, 23};

// Item 0: one group of ground variants for the footstep: ground kind k (1..15) plays
// footstep sound 10 + k of the ground's material family (five families of three).
fixtures::Bytes GroundVariants() {
    XlTableBuilder t(Columns({kU16, kU16, kU16, kU16}));
    for (std::uint32_t k = 1; k <= kGroupRows; ++k)
        t.AddRow({kFootstep.category, kFootstep.index, 1, static_cast<int>(30 + (k - 1) / 3)});
    return t.Build();
}

// Item 1: the hit sounds by sound id (row n describes id n): the light and heavy hits
// take their set's pairs 0 and 1, the swing its pair 0 and the group's sound, the guard
// pairs 0 and 2; every other row names another id and so describes none.
fixtures::Bytes HitSounds() {
    XlTableBuilder t(Columns({kU16, kU16, fixtures::kXlUInt32}));
    for (int n = 0; n < 128; ++n) {
        int mode = 0;
        if (n == kHitLight.index || n == kHitHeavy.index) mode = 3;
        if (n == kSwing.index) mode = 2;
        if (n == kGuard.index) mode = 4;
        if (mode != 0) t.AddRow({0, n, mode});
        else t.AddRow({1, 0, 0});
    }
    return t.Build();
}

// Item 2: the twenty sound groups' swing sounds.
fixtures::Bytes SoundGroups() {
    XlTableBuilder t(Columns({kU16, kU16}));
    for (int g = 0; g < 20; ++g) t.AddRow({0, 40 + g % 8});
    return t.Build();
}

// Items 3 and 4: hit sets, four sound pairs then four effect pairs (category, number).
fixtures::Bytes HitSets(int effectBase) {
    XlTableBuilder t(std::vector<std::uint8_t>(16, fixtures::kXlUInt32));
    for (int set = 0; set < 8; ++set) {
        const int heavy = set % 2;
        t.AddRow({0, kHitLight.index + heavy, 0, kHitHeavy.index, 0, kGuard.index, 0, kHitLight.index + heavy,
                  0, effectBase + set, 0, effectBase + set + 1, 0, 0xFFFF, 0, 0xFFFF});
    }
    return t.Build();
}

// 4359: one group of variants of the hit spark (effect 100): variant v is effect 100 + v.
fixtures::Bytes EffectVariants() {
    XlTableBuilder t(Columns({kU16, kU16, kU16, kU16}));
    for (std::uint32_t v = 1; v <= kGroupRows; ++v) t.AddRow({0, 100, 0, static_cast<int>(100 + v)});
    return t.Build();
}

// 4360: camera records of a few action codes: code, seven distances and angles, two
// flags, two frame counts, two flags.
fixtures::Bytes CameraRecords() {
    XlTableBuilder t(Columns({kU16, kU16, kU16, kU16, kU16, kU16, kU16, kU16, kU8, kU8, kU16, kU16, kU8, kU8}));
    t.AddRow({0, 600, 150, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    t.AddRow({1, 450, 120, 0, 25, 10, 0, 0, 1, 0, 20, 10, 0, 0});
    t.AddRow({2, 800, 200, 0, 35, 0, 0, 0, 0, 1, 30, 15, 1, 0});
    return t.Build();
}

// 4361: the shake presets by type: pitch amplitude and decay, yaw amplitude and decay
// (hundredths of a degree, hundredths a frame), roll amplitude and frames, zoom.
fixtures::Bytes ShakePresets() {
    return fixtures::WriteShakePresetTable({
        {60, 80, 40, 80, 0, 0, 0},      // 0: a light hit
        {120, 85, 80, 85, 50, 8, 0},    // 1: a heavy hit
        {200, 88, 150, 88, 100, 12, 40}, // 2: a blast
        {80, 90, 80, 90, 0, 0, 0},      // 3: a landing
        {30, 95, 30, 95, 0, 0, 0},      // 4: a long tremor
        {150, 85, 100, 85, 60, 10, 0},  // 5: the elevator starting or stopping
        {100, 80, 60, 80, 0, 0, 20},    // 6: a roar
        {250, 90, 200, 90, 150, 15, 60}, // 7: a finishing blow
        {50, 70, 50, 70, 0, 0, 0},      // 8: a step of a large unit
        {20, 97, 20, 97, 0, 0, 0},      // 9: the elevator's running rumble
    });
}

fixtures::Bytes UnitTable(std::uint8_t type, std::uint32_t cells, std::uint32_t rows) {
    XlTableBuilder t(std::vector<std::uint8_t>(cells, type));
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::vector<fixtures::XlCell> row;
        for (std::uint32_t c = 0; c < cells; ++c) row.emplace_back(static_cast<int>((r + 1) * (c + 1) % 100));
        t.AddRow(std::move(row));
    }
    return t.Build();
}

// 6033: every voice kind's four alternatives; kinds 0..7 may fall back on the kind after
// them and on kind 8 + their own, the others have none.
fixtures::Bytes VoiceAlternatives() {
    fixtures::Bytes bytes(256 * 4, static_cast<std::uint8_t>(0xFF));
    for (std::uint32_t kind = 0; kind < 8; ++kind) {
        bytes[kind * 4 + 0] = static_cast<std::uint8_t>((kind + 1) % 8);
        bytes[kind * 4 + 1] = static_cast<std::uint8_t>(8 + kind);
    }
    return bytes;
}

} // namespace

bool WriteDirectorTables(EntrySink& sink) {
    fixtures::PackedContainerWriter hitSets(0);
    hitSets.Add(GroundVariants()).Add(HitSounds()).Add(SoundGroups()).Add(HitSets(200)).Add(HitSets(300));
    return sink.PutRaw(Writer::DirectorTables, 4358, hitSets.Build()) &&
           sink.PutRaw(Writer::DirectorTables, 4359, EffectVariants()) &&
           sink.PutRaw(Writer::DirectorTables, 4360, CameraRecords()) &&
           sink.PutRaw(Writer::DirectorTables, 4361, ShakePresets()) &&
           sink.PutRaw(Writer::DirectorTables, 4362, UnitTable(kU16, 6, 4)) &&
           sink.PutRaw(Writer::DirectorTables, 4363, UnitTable(kU16, 9, 4)) &&
           sink.PutRaw(Writer::DirectorTables, 4364, UnitTable(kU8, 7, 4)) &&
           sink.PutRaw(Writer::DirectorTables, 4365, UnitTable(kU8, 13, 4)) &&
           sink.PutRaw(Writer::DirectorTables, 6033, VoiceAlternatives()) && WriteCameraMotions(sink);
}

} // namespace datagen
