/*
 * Turns the stages' text sources into the binary area packages of the default data. FillStageArea
 * does the work for both kinds of package: it reads the lines, checks each against the table of
 * record kinds, and passes the numbers on to a StageAreaWriter. Environment records are gathered
 * in nine parameter sets and written after the last line, while the other records act at once, so
 * their order in the source matters. BuildStageArea and BuildOtherEnvironment wrap the result, and
 * WriteStageAreas stores one entry per default stage and then the shared environment. Errors
 * travel up as text with the source line where there is one.
 */
#include "tools/datagen/StageAreas.h"

#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/SourceFile.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/EnvParamSetWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <memory>

namespace datagen {

namespace {

// `fields` counts the numbers after the kind's name, not the name itself.
struct SStageAreaRecordKind {
    const char* name;
    std::size_t fields; // after the name
};

// The count checked here is what lets the branches of FillStageArea index v without further tests.
// A new kind needs a row here and a branch there: with the row alone, an env kind would fall
// through to Wind and any other kind to the occluders.
constexpr SStageAreaRecordKind kStageAreaKinds[] = {
    {"size", 2},     {"cells", 9},    {"split", 9},   {"edge", 6},    {"region", 4}, {"sound", 3},
    {"segment", 5},  {"zone", 5},     {"zonecell", 4}, {"marker", 7},  {"heights", 5}, {"wall", 4},
    {"bit", 3},      {"bits", 5},     {"occluders", 1}, {"header", 2},
    {"envcopy", 2},  {"envtime", 2},  {"envlight", 8}, {"envambient", 4}, {"envfog", 6}, {"envpost", 7},
    {"envwind", 3},  {"envvalue", 3}, {"envunit", 3}, {"envint", 3}, {"envreflect", 9}, {"envocclusion", 8},
    {"pointlight", 9}, {"spotlight", 12},
};

// Colours, intensities and post-effect values are written in thousandths.
float Thousandths(std::int64_t v) { return static_cast<float>(v) / 1000.0f; }
float Units(std::int64_t v) { return static_cast<float>(v); }

// Keeps the low 8 bits, so -1 in a source is stored as 255.
std::uint8_t StageAreaByte(std::int64_t v) { return static_cast<std::uint8_t>(v); }
std::uint32_t StageAreaU32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

// Reads four numbers from v[at] on: wall codes, base height, region and ground kind. v must hold
// at least at + 4 values; both callers pass 5 with records of 9 numbers, so the last one read is
// v[8].
fixtures::StageAreaWriter::SCell StageAreaCell(const std::vector<std::int64_t>& v, std::size_t at, std::uint8_t split,
                                               std::int64_t kindA, std::int64_t kindB) {
    fixtures::StageAreaWriter::SCell cell;
    cell.split = split;
    cell.kindA = StageAreaByte(kindA);
    cell.kindB = StageAreaByte(kindB);
    cell.wallCodes = StageAreaByte(v[at]);
    cell.baseHeight = static_cast<std::int16_t>(v[at + 1]);
    cell.region = static_cast<std::int8_t>(v[at + 2]);
    // The sources give one region per cell, and it serves for the eye as well.
    cell.eyeRegion = cell.region;
    cell.groundKind = StageAreaByte(v[at + 3]);
    return cell;
}

// Fine cells whose centre lies over void or a blocked kind have no ground.
void MarkStageAreaNoGround(fixtures::StageAreaWriter& w) {
    // Asks the writer for the kind at each square's centre, so a cell split between two kinds is
    // judged square by square. Squares are 250 a side: column 3 is sampled at 3 * 250 + 125 = 875.
    for (std::uint32_t row = 0; row < fixtures::StageAreaWriter::kCells; ++row) {
        for (std::uint32_t column = 0; column < fixtures::StageAreaWriter::kCells; ++column) {
            const std::int32_t kind = w.AreaKindAt(static_cast<float>(column) * 250.0f + 125.0f,
                                                   static_cast<float>(row) * 250.0f + 125.0f);
            if (kind == 3 || kind == 7 || kind == 13 || kind == 14 || kind == 15) w.Heights(column, row, column, row, 30000);
        }
    }
}

} // namespace

// The corners are plain numbers that nothing here checks against the terrain. If the hill in
// terrain_0.txt moves or shrinks, both quads have to be worked out again.
fixtures::CofFile FieldOccluders() {
    // An occluder hides what lies behind it from every eye, so it must stand where nothing
    // can be seen through it: inside the ground. Both quads stand upright in the great hill
    // east of the story field (terrain_0.txt: centre (46000, 40000), radius 8000, 1700 over
    // the base 600, its crest at 2300), across the line from the field's leader (30000,
    // 31600) to the crest, 18 km away: that line runs along (0.885, 0.465), the quads
    // along (-0.465, 0.885). The wall reaches 3000 either side of the crest, where the
    // hill still stands 1774 high (600 + 850 (1 + cos(3000 / 8000 pi))); its top at 1400
    // lies 374 under the ground at its ends and 900 under the crest, and stays under the
    // coarser grids the terrain draws far off (1489 at its ends where a cell is 4000
    // across). The small quad, 2000 further from the field, tops at 1200 under ground of
    // 1990 and more; from the field it lies within the wall's shadow, so the occluder
    // build finds it hidden. What the wall hides from the field, the hill's far slope and
    // the shore beyond, the hill itself hides.
    const float wall[4][3] = {{44600, 1400, 42650}, {44600, 0, 42650}, {47400, 0, 37350}, {47400, 1400, 37350}};
    // The middle of this quad is (47775, 40925), which is 1775 and 925 past the crest, about 2000
    // along the line of sight.
    const float hidden[4][3] = {{47300, 1200, 41800}, {47300, 0, 41800}, {48250, 0, 40050}, {48250, 1200, 40050}};
    fixtures::CofFile file;
    file.quads.push_back(fixtures::MakeCofQuad(wall[0], wall[1], wall[2], wall[3]));
    file.quads.push_back(fixtures::MakeCofQuad(hidden[0], hidden[1], hidden[2], hidden[3]));
    return file;
}

namespace {

// The area file's records of one source file into a writer.
bool FillStageArea(const std::string& path, fixtures::StageAreaWriter* w, std::string& error) {
    std::vector<SourceLine> lines;
    if (!ReadSourceLines(path, lines, error)) return false;
    std::vector<std::int64_t> v;
    // `sized` records that a size line has been read; `fineHeights` that the void and blocked
    // squares have been marked, which must happen once.
    bool sized = false, fineHeights = false;
    // Filled across the whole file, so the records of one set may stand apart or be mixed with
    // those of another; setGiven tells which ones to write.
    fixtures::EnvParamSetWriter sets[9];
    bool setGiven[9] = {};
    for (const SourceLine& line : lines) {
        if (line.fields.empty()) continue;
        const std::string& kind = line.fields[0];
        const SStageAreaRecordKind* known = nullptr;
        for (const SStageAreaRecordKind& k : kStageAreaKinds)
            if (kind == k.name) known = &k;
        v.clear();
        for (std::size_t i = 1; i < line.fields.size(); ++i) {
            std::int64_t value = 0;
            // The limits keep every number within 32 bits for the casts below. The message counts
            // the kind's name as field 1, so a bad first number is reported as field 2.
            if (!ParseSourceNumber(line.fields[i], -1000000, 1000000, &value)) {
                error = line.where + ": field " + std::to_string(i + 1) + " is no number";
                return false;
            }
            v.push_back(value);
        }
        // Has to come before any use of v[n]: from here on the record is known to have all its
        // numbers.
        if (known == nullptr || v.size() != known->fields) {
            error = line.where + ": unknown record or wrong field count";
            return false;
        }
        const bool envRecord = kind.rfind("env", 0) == 0;
        // Set numbers index the nine-element arrays below, so both the target and the source of a
        // copy are held to 0..8 first.
        if (envRecord && (v[0] < 0 || v[0] > 8 || (kind == "envcopy" && (v[1] < 0 || v[1] > 8)) ||
                          (kind == "envlight" && (v[1] < 0 || v[1] > 3)))) {
            error = line.where + ": the area file's sets are 0..8 and their lights 0..3";
            return false;
        }
        // Values are 4 bytes wide, so 1116 is the last offset that ends within 1120.
        if ((kind == "envvalue" || kind == "envunit" || kind == "envint") && (v[1] < 0 || v[1] > 1116 || v[1] % 4 != 0)) {
            error = line.where + ": a set's value lies at a multiple of 4 below 1120";
            return false;
        }
        // Both counts are cast to 16 bits further down; a larger number would lose its upper bits
        // without a message.
        if ((kind == "envreflect" || kind == "envocclusion") && (v[1] < 0 || v[1] > 65535 || v[2] < 0 || v[2] > 65535)) {
            error = line.where + ": the screen-space counts are 16-bit";
            return false;
        }
        if (envRecord) {
            // The kinds envvalue and envunit both put a float at a byte offset and differ in
            // scale: 500 is stored as 0.5 by the first and as 500 by the second.
            fixtures::EnvParamSetWriter& set = sets[v[0]];
            setGiven[v[0]] = true;
            // Copies the set as it stands at this line and replaces all the target held. So a copy
            // goes first and its changes after it, and later lines for the source set do not reach
            // the copy. The source is not marked as given: "envcopy 3 0" alone writes set 3 but
            // not set 0.
            if (kind == "envcopy") set = sets[v[1]];
            else if (kind == "envtime") set.TransitionTime(StageAreaU32(v[1]));
            else if (kind == "envlight")
                set.Light(StageAreaU32(v[1]), Thousandths(v[2]), Thousandths(v[3]), Thousandths(v[4]), Units(v[5]),
                          Units(v[6]), Thousandths(v[7]));
            else if (kind == "envambient") set.Ambient(Thousandths(v[1]), Thousandths(v[2]), Thousandths(v[3]));
            else if (kind == "envfog")
                set.Fog(Thousandths(v[1]), Thousandths(v[2]), Thousandths(v[3]), Units(v[4]), Units(v[5]));
            else if (kind == "envpost")
                set.PostEffect(Thousandths(v[1]), Thousandths(v[2]), Thousandths(v[3]), Thousandths(v[4]),
                               Thousandths(v[5]), Thousandths(v[6]));
            else if (kind == "envvalue") set.F32(StageAreaU32(v[1]), Thousandths(v[2]));
            else if (kind == "envunit") set.F32(StageAreaU32(v[1]), Units(v[2]));
            else if (kind == "envint") set.I32(StageAreaU32(v[1]), static_cast<std::int32_t>(v[2]));
            else if (kind == "envreflect")
                set.Reflection(static_cast<std::uint16_t>(v[1]), static_cast<std::uint16_t>(v[2]), Thousandths(v[3]),
                               Thousandths(v[4]), Thousandths(v[5]), Units(v[6]), Units(v[7]), Thousandths(v[8]));
            else if (kind == "envocclusion")
                set.Occlusion(static_cast<std::uint16_t>(v[1]), static_cast<std::uint16_t>(v[2]), Units(v[3]),
                              Units(v[4]), Thousandths(v[5]), Thousandths(v[6]), Units(v[7]));
            else set.Wind(static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]));
            continue;
        }
        // Position is in whole units and colour in thousandths. The last number is turned round: 0
        // passes true, anything else false.
        if (kind == "pointlight") {
            w->PointLight(fixtures::StagePointLight(Units(v[0]), Units(v[1]), Units(v[2]), Thousandths(v[3]),
                                                    Thousandths(v[4]), Thousandths(v[5]), Units(v[6]),
                                                    static_cast<std::int16_t>(v[7]), v[8] == 0));
            continue;
        }
        if (kind == "spotlight") {
            w->SpotLight(fixtures::StageSpotLight(Units(v[0]), Units(v[1]), Units(v[2]), Thousandths(v[3]),
                                                  Thousandths(v[4]), Thousandths(v[5]), Thousandths(v[6]),
                                                  Thousandths(v[7]), Thousandths(v[8]), Units(v[9]), Units(v[10]),
                                                  Units(v[11]), 0));
            continue;
        }
        // Environment and light records have left the loop body by now, so they may stand above
        // the size line too.
        if (kind != "size" && kind != "header" && kind != "occluders" && kind != "bit" && kind != "bits" && !sized) {
            error = line.where + ": the area's size comes first";
            return false;
        }
        // The void and blocked cells lose their fine ground before the heights lines.
        if ((kind == "heights" || kind == "wall" || kind == "bit" || kind == "bits") && !fineHeights) {
            // Runs once, at the first line that touches the fine ground. The marking reads the
            // cell kinds, so cells and split lines belong above that line: a void cell added later
            // would keep its ground. Marking after a heights line would overwrite the heights it
            // gave.
            MarkStageAreaNoGround(*w);
            fineHeights = true;
        }
        if (kind == "size") {
            if (v[0] < 1 || v[0] > 128 || v[1] < 1 || v[1] > 128) {
                error = line.where + ": an area is 1..128 cells a side";
                return false;
            }
            w->Size(StageAreaU32(v[0]), StageAreaU32(v[1]));
            sized = true;
        } else if (kind == "cells") {
            // Numbers 0 to 3 are the rectangle; the one kind in v[4] goes to both halves of cells
            // that are not split.
            w->Cells(StageAreaU32(v[0]), StageAreaU32(v[1]), StageAreaU32(v[2]), StageAreaU32(v[3]),
                     StageAreaCell(v, 5, 0, v[4], v[4]));
        } else if (kind == "split") {
            // The same cell serves as both corners, so the rectangle is that one cell; v[2] says
            // how it is split and v[3] and v[4] give the kind of each half.
            w->Cells(StageAreaU32(v[0]), StageAreaU32(v[1]), StageAreaU32(v[0]), StageAreaU32(v[1]),
                     StageAreaCell(v, 5, StageAreaByte(v[2]), v[3], v[4]));
        } else if (kind == "edge") {
            w->Edge(StageAreaU32(v[0]), StageAreaU32(v[1]), StageAreaU32(v[2]), StageAreaU32(v[3]), StageAreaByte(v[4]),
                    StageAreaU32(v[5]));
        } else if (kind == "region") {
            w->RegionB(StageAreaU32(v[0]), static_cast<std::int8_t>(v[1]), static_cast<std::int8_t>(v[2]), v[3] != 0);
        } else if (kind == "sound") {
            w->SoundPoint(StageAreaByte(v[0]), StageAreaByte(v[1]), StageAreaByte(v[2]));
        } else if (kind == "segment") {
            w->SoundSegment(StageAreaByte(v[0]), StageAreaByte(v[1]), StageAreaByte(v[2]), StageAreaByte(v[3]),
                            StageAreaByte(v[4]));
        } else if (kind == "zone") {
            w->Zone(StageAreaU32(v[0]), static_cast<std::int8_t>(v[1]), static_cast<std::int8_t>(v[2]), v[3] != 0,
                    StageAreaByte(v[4]));
        } else if (kind == "zonecell") {
            w->ZoneCell(StageAreaU32(v[0]), StageAreaU32(v[1]), static_cast<std::uint16_t>(v[2]),
                        static_cast<std::uint16_t>(v[3]));
        } else if (kind == "marker") {
            w->ZoneMarker(StageAreaU32(v[0]), {static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
                                               static_cast<std::int32_t>(v[3]), static_cast<std::int32_t>(v[4]),
                                               StageAreaU32(v[5]), StageAreaU32(v[6])});
        } else if (kind == "heights") {
            w->Heights(StageAreaU32(v[0]), StageAreaU32(v[1]), StageAreaU32(v[2]), StageAreaU32(v[3]),
                       static_cast<std::uint16_t>(v[4]));
        } else if (kind == "wall") {
            w->Wall(StageAreaU32(v[0]), StageAreaU32(v[1]), StageAreaU32(v[2]), StageAreaU32(v[3]));
        } else if (kind == "bit") {
            w->Bit(StageAreaU32(v[0]), StageAreaU32(v[1]), StageAreaU32(v[2]));
        } else if (kind == "bits") {
            // Checked before the loop, which counts both corners in: (2, 3) to (4, 3) covers three
            // squares. The limit also bounds the work to 640 * 640 calls for one line.
            if (v[0] < 0 || v[1] < 0 || v[2] < v[0] || v[3] < v[1] || v[2] > 639 || v[3] > 639) {
                error = line.where + ": a rectangle of squares runs from its first corner to its second, within 0..639";
                return false;
            }
            for (std::int64_t row = v[1]; row <= v[3]; ++row)
                for (std::int64_t column = v[0]; column <= v[2]; ++column)
                    w->Bit(StageAreaU32(column), StageAreaU32(row), StageAreaU32(v[4]));
        } else if (kind == "header") {
            w->HeaderU16(StageAreaU32(v[0]), static_cast<std::uint16_t>(v[1]));
        } else {
            // The one kind left in the table is "occluders". Its quads come from FieldOccluders,
            // not from the source, so the number merely selects the set.
            if (v[0] != 0) {
                error = line.where + ": the only occluder set is 0, the field's";
                return false;
            }
            w->Occluders(fixtures::WriteCof(FieldOccluders()));
        }
    }
    // The lack of a size shows once all lines are read, so the message names the file without a
    // line.
    if (!sized) {
        error = path + " gives no size";
        return false;
    }
    // A source with no heights, wall, bit or bits line has not triggered the marking yet.
    if (!fineHeights) MarkStageAreaNoGround(*w);
    // Sets no record named are left out rather than written with default values. Building waits
    // until here so that every line of the file has had its effect.
    for (std::uint32_t i = 0; i < 9; ++i)
        if (setGiven[i]) w->ParamSet(i, sets[i].Build());
    return true;
}

} // namespace

bool BuildStageArea(const std::string& sourceFolder, std::int32_t stage, std::vector<std::uint8_t>* out,
                    std::string& error) {
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    // Stage 0 reads stages/stage_0.txt under the source folder. On failure `out` keeps what it
    // held and `error` says why.
    if (!FillStageArea(sourceFolder + "/stages/stage_" + std::to_string(stage) + ".txt", w.get(), error)) return false;
    *out = w->Build();
    return true;
}

bool BuildOtherEnvironment(const std::string& sourceFolder, std::vector<std::uint8_t>* out, std::string& error) {
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    // Goes through the same reader, so this source needs a size line as well, even though it is
    // there for its environment.
    if (!FillStageArea(sourceFolder + "/stages/other_environment.txt", w.get(), error)) return false;
    // Item 1, the alternate environment map the stages' switch selects: an evening sky to
    // reflect, a darker ground tone and a warmer and dimmer ambient fill (third, where the
    // ambient bind reads it).
    fixtures::PackedContainerWriter package(0);
    package.Add(w->AreaFile()).Add(EnvMapTextureFile({215, 150, 110}, {80, 70, 60}, {44, 36, 34}));
    *out = package.Build();
    return true;
}

// Stops at the first stage that fails; entries put before it stay in the sink.
bool WriteStageAreas(const std::string& sourceFolder, EntrySink& sink) {
    for (const std::int32_t stage : kDefaultStages) {
        std::vector<std::uint8_t> package;
        std::string error;
        if (!BuildStageArea(sourceFolder, stage, &package, error)) return sink.Fail(error);
        // The entry id is the base plus the stage number, so stage numbers must not be negative.
        // The package is moved into the sink and is declared anew for each stage.
        if (!sink.PutRaw(Writer::StageAreas, kStageAreaEntryBase + static_cast<std::uint32_t>(stage), std::move(package)))
            return false;
    }
    std::vector<std::uint8_t> other;
    std::string error;
    if (!BuildOtherEnvironment(sourceFolder, &other, error)) return sink.Fail(error);
    // Stored once, after the stages, under an id of its own, since all stages share it.
    return sink.PutRaw(Writer::StageAreas, kOtherEnvironmentEntry, std::move(other));
}

} // namespace datagen
