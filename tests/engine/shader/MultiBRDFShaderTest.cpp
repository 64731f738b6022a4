// The multi-BRDF shader over tables the fixture writer makes: rows and names read back,
// every damaged header field refused without harm, slots filled from "MBNum" and
// "MBIdx", names turned into indices, and the words that follow the material.
#include "engine/graphics/TextureContext.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/MultiBRDFData.h"
#include "engine/shader/MultiBRDFShader.h"
#include "tests/engine/shader/AccessoryRig.h"
#include "tools/fixtures/BrdfTableWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/ShaderInitialValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

fixtures::Bytes LookupTexture() {
    fixtures::G1tFile file;
    // The texture is a valid one, so a table that is refused in the damage tests is refused for
    // the field that was bent.
    file.textures = {fixtures::G1tPlainTexture(0, 2, 2, 1)};
    return fixtures::WriteG1t(file);
}

// Rows named "a", "b", "c", ... (row i: offset (i, 0, 0, 0), ambient (0, 0, i, 1)).
fixtures::BrdfTable Table(std::uint32_t rows) {
    fixtures::BrdfTable t;
    for (std::uint32_t i = 0; i < rows; ++i) {
        fixtures::BrdfRow r;
        const float f = static_cast<float>(i);
        // The three factors differ, so a swapped component would show: row 2 has a scale of (2, 4,
        // 6).
        r.scale = {f, 2 * f, 3 * f};
        r.offset = {f, 0, 0, 0};
        r.size = {0.25f, 0.5f, 0, 0};
        r.ambient = {0, 0, f, 1};
        t.rows.push_back(r);
        // Each name is a single letter counted up from 'a', which keeps name offsets easy to
        // predict but suits no more than 26 rows.
        t.names.push_back(std::string(1, static_cast<char>('a' + i)));
    }
    t.texture = LookupTexture();
    return t;
}

// A shader of the table; `names` puts a word at 0xAC; `sets` the parameter sets.
CMultiBRDFShader* Make(ShaderRig& rig, const fixtures::Bytes& table, bool names,
                       std::vector<std::vector<std::uint32_t>> sets = {{0, 0, 0}}) {
    // Texture code 130 is mapped to slot 2, which is why the tests look for the lookup texture in
    // pending slot 2.
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{130, 0, 2, 2, "sBRDF"}});
    // The first set fixes the block size of the library. Later sets are copied with that size, so
    // each of them must have at least as many words as the first.
    shadertest::SetParameterWords(lib, sets[0]);
    for (std::size_t i = 1; i < sets.size(); ++i) {
        fixtures::Bytes b(lib.parameterSetSize);
        std::memcpy(b.data(), sets[i].data(), b.size());
        lib.parameterSets.push_back(b);
        // Each further parameter set needs a pass entry of its own, here a copy of the first.
        lib.passes.push_back(lib.passes[0]);
    }
    lib.embedded = table;
    // Any initial-value block makes the header word at 0xAC non-zero.
    if (names) lib.initialValues = fixtures::WriteInitialValues(fixtures::InitialValueBlock{});
    return static_cast<CMultiBRDFShader*>(
        rig.Make<CMultiBRDFShader>(fixtures::WriteShaderLibrary(lib), &CMultiBRDFShader::ConstantTable()));
}

void Draw(CShader* s) { shadertest::ApplyPassZero(s); }

TEST(MultiBRDFData, RowsNamesAndTheLookupTextureReadBack) {
    ShaderRig rig;
    CMultiBRDFShader* s = Make(rig, fixtures::WriteBrdfTable(Table(3)), true);
    ASSERT_NE(s, nullptr);
    const CMultiBRDFData* d = s->m_brdfData;
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->HasNames());
    EXPECT_EQ(d->GetRowCount(), 3u);
    // Every name takes two bytes, its letter and the closing zero, so the offsets are 0, 2 and 4.
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(d->GetRow(i)->nameOffset, 2 * i) << "a\\0b\\0c\\0";
    EXPECT_STREQ(d->GetName(2), "c");
    EXPECT_EQ(d->GetNameLength(1), 1u);
    EXPECT_EQ(d->FindRowIndex("b"), 1);
    EXPECT_EQ(d->FindRowIndex("d"), -1);
    // "c" is row 2, whose third scale factor is 3 * 2 = 6.
    EXPECT_EQ(d->FindRow("c")->scale[2], 6.0f);
    EXPECT_EQ(d->GetRow(3), nullptr);
    EXPECT_EQ(d->GetName(3), nullptr);
    ASSERT_NE(d->GetTexture(), nullptr);
    char buffer[4];
    EXPECT_EQ(s->CountParameterChoices("MBIdx", nullptr), 3u);
    EXPECT_EQ(s->GetParameterChoice(buffer, sizeof buffer, "MBIdx", nullptr, 2), 1u);
    EXPECT_STREQ(buffer, "c");
    // Index 3 is one past the last row, so nothing is written and the length returned is 0.
    EXPECT_EQ(s->GetParameterChoice(buffer, sizeof buffer, "MBIdx", nullptr, 3), 0u);
    // The lookup texture at code 130's slot.
    Draw(s);
    EXPECT_EQ(s->m_brdfTextureSlot, 2);
    EXPECT_EQ(s->m_pendingTextures[2], d->GetTexture()->Slot(0));
}

TEST(MultiBRDFData, WithoutNamesTheChoicesAreDigits) {
    ShaderRig rig;
    // Thirteen rows make 12 the last index, which is the case of a choice with two digits.
    fixtures::BrdfTable t = Table(13);
    CMultiBRDFShader* s = Make(rig, fixtures::WriteBrdfTable(t), false);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->m_brdfData, nullptr);
    EXPECT_FALSE(s->m_brdfData->HasNames());
    char buffer[3] = {'x', 'x', 'x'};
    EXPECT_EQ(s->GetParameterChoice(buffer, 3, "MBIdx", nullptr, 12), 2u);
    EXPECT_STREQ(buffer, "12");
    // Two bytes hold the digits but not the closing zero. The call then returns 0 and leaves an
    // empty string, not a cut-off "1".
    EXPECT_EQ(s->GetParameterChoice(buffer, 2, "MBIdx", nullptr, 12), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(s->FindAccessory("x"), nullptr);
    EXPECT_EQ(s->CountParameterChoices("Other", "a;b"), 2u) << "other records: the base answer";
}

TEST(MultiBRDFData, ADamagedTableIsNoTableAndSetupStillSucceeds) {
    // A header of 32 bytes and three rows of 96 bytes end at 320. Being a constant, this value can
    // be used in the lambdas without a capture, which lets them convert to plain function
    // pointers.
    const std::uint32_t rowsEnd = 32 + 96 * 3;
    // Two of the values are chosen to overflow 32 bits. 0x02AAAAAB rows of 96 bytes wrap to just
    // 32 bytes, and a names size of 0xFFFFFFF0 added to offset 320 wraps to 304, so a check on the
    // wrapped sum would let both through.
    struct Case {
        const char* what;
        void (*bend)(fixtures::BrdfTable&);
    } cases[] = {
        {"magic", [](fixtures::BrdfTable& t) { t.magic = "BCLT"; }},
        {"version", [](fixtures::BrdfTable& t) { t.version = "1001"; }},
        {"no rows", [](fixtures::BrdfTable& t) { t.rowCount = 0; }},
        {"more rows than bytes", [](fixtures::BrdfTable& t) { t.rowCount = 0x02AAAAAB; }},
        {"names not behind the rows", [](fixtures::BrdfTable& t) { t.namesOffset = rowsEnd + 2; }},
        {"names past the end", [](fixtures::BrdfTable& t) { t.namesSize = 0xFFFFFFF0u; }},
        {"texture inside the names", [](fixtures::BrdfTable& t) { t.textureOffset = rowsEnd + 2; }},
        {"texture past the end", [](fixtures::BrdfTable& t) { t.textureOffset = 0x7FFFFFFF; }},
        {"no texture", [](fixtures::BrdfTable& t) { t.texture.clear(); }},
        {"a bad texture", [](fixtures::BrdfTable& t) { t.texture.resize(16); }},
    };
    for (const Case& c : cases) {
        for (bool names : {false, true}) {
            ShaderRig rig;
            fixtures::BrdfTable t = Table(3);
            c.bend(t);
            CMultiBRDFShader* s = Make(rig, fixtures::WriteBrdfTable(t), names);
            ASSERT_NE(s, nullptr) << c.what;
            EXPECT_EQ(s->m_brdfData, nullptr) << c.what;
            // The shader has to stay drawable without a table; the draw simply leaves the lookup
            // slot empty.
            Draw(s);
            EXPECT_EQ(s->m_pendingTextures[2], nullptr) << c.what;
        }
    }
    // Each case against a table that loads: the block cut short anywhere is refused.
    const fixtures::Bytes whole = fixtures::WriteBrdfTable(Table(3));
    // The cuts fall in different parts of the block: nothing at all, one byte short of the header,
    // inside the first row, inside the names, and one byte short of the texture's end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{31}, std::size_t{100}, std::size_t{rowsEnd + 3}, whole.size() - 1}) {
        ShaderRig rig;
        CMultiBRDFShader* s = Make(rig, fixtures::Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)), true);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_brdfData, nullptr) << cut;
    }
}

TEST(MultiBRDFData, RowsWithoutANameGetAnEmptyOne) {
    ShaderRig rig;
    fixtures::BrdfTable t = Table(3);
    t.names = {"only"};
    CMultiBRDFShader* s = Make(rig, fixtures::WriteBrdfTable(t), true);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->m_brdfData, nullptr);
    EXPECT_STREQ(s->m_brdfData->GetName(0), "only");
    // The missing name is an empty string and not null, which is kept for an index past the rows.
    EXPECT_STREQ(s->m_brdfData->GetName(2), "");
}

S_FLOAT4 F4(const float v[4]) { return {v[0], v[1], v[2], v[3]}; }

TEST(MultiBRDFShader, SlotsFollowTheCountAndTheIndices) {
    ShaderRig rig;
    CMultiBRDFShader* s = Make(rig, fixtures::WriteBrdfTable(Table(3)), false, {{0, 0, 0}, {4, 0, 0}});
    ASSERT_NE(s, nullptr);
    CShaderConstantSet* set = s->m_constantSet;
    // Slot 0 takes row 2, slot 1 takes row 1, slot 2 asks for a row that does not exist, and slot
    // 3 takes row 0.
    const std::int32_t idx[4] = {2, 1, 7, 0};
    SetShaderParamIntArray(set, CMultiBRDFShader::kMBIdx, 0, 4, idx);
    s->m_offsets[2][0] = 9; // an empty slot keeps its offset
    SetShaderParamInt(set, CMultiBRDFShader::kMBNum, 7);
    Draw(s);
    EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 0), 4u) << "7 clamped";
    EXPECT_EQ(s->m_offsets[0][0], 2.0f);
    // Slot 1 holds row 1, whose second scale factor is 2 * 1.
    EXPECT_EQ(s->m_scales[1][1], 2.0f);
    EXPECT_EQ(s->m_ambients[3][2], 0.0f);
    EXPECT_EQ(s->m_ambients[3][3], 1.0f) << "row 0 in slot 3";
    // Index 7 is past the three rows: the empty slot.
    EXPECT_EQ(s->m_offsets[2][0], 9.0f);
    const S_FLOAT4 scale = F4(s->m_scales[2]), ambient = F4(s->m_ambients[2]), size = F4(s->m_sizes[2]);
    // An empty slot has zero scale, ambient and size, except for the 1 in the scale's w.
    EXPECT_EQ(scale.w, 1.0f);
    EXPECT_EQ(scale.x, 0.0f);
    EXPECT_EQ(ambient.w, 0.0f);
    EXPECT_EQ(size.x, 0.0f);
    // "MBNum" 0: word 0 back to 0 and no slot touched.
    s->m_offsets[0][0] = 5;
    // The 5 written just before is a marker: had slot 0 been filled again from row 2, it would
    // read 2.
    SetShaderParamInt(set, CMultiBRDFShader::kMBNum, 0);
    Draw(s);
    EXPECT_EQ(ParameterBlockWord(s, s->m_desiredParameters, 0), 0u);
    EXPECT_EQ(s->m_offsets[0][0], 5.0f);
}

TEST(MultiBRDFShader, NamesBecomeIndicesUpToTheLimit) {
    ShaderRig rig;
    CMultiBRDFShader* s = Make(rig, fixtures::WriteBrdfTable(Table(3)), true);
    ASSERT_NE(s, nullptr);
    // Both kinds of line break separate names. There are three names but room for two values, so
    // the third must be dropped and not written past the array.
    std::string text = "c\r\nb\na";
    std::uint32_t values[2] = {7, 7};
    S_PARAMETER_BINDING_LIST list[2] = {};
    list[0].count = 2;
    list[0].entries[0].name = "MBName";
    list[0].entries[0].values = text.data();
    // For the name entry the count is the length of the text in characters, not the number of
    // names in it.
    list[0].entries[0].valueCount = static_cast<std::uint32_t>(text.size());
    // The second entry lies in the next list's first 32 bytes.
    S_PARAMETER_BINDING& idx = list[0].entries[1];
    idx.name = "MBIdx";
    idx.values = values;
    idx.valueCount = 2;
    s->ResolveParameterIds(list);
    EXPECT_EQ(values[0], 2u);
    EXPECT_EQ(values[1], 1u);
    // A name that is no row leaves its value.
    text = "zz\r\na";
    // The text is now shorter, so its length has to be passed anew. "zz" matches no row and leaves
    // the 2 from before, while "a" still writes 0 into the second value.
    list[0].entries[0].valueCount = static_cast<std::uint32_t>(text.size());
    s->ResolveParameterIds(list);
    EXPECT_EQ(values[0], 2u);
    EXPECT_EQ(values[1], 0u);
    EXPECT_EQ(fixtures::BrdfNameLines({"c", "b"}), "c\r\nb");
}

TEST(MultiBRDFShader, TheMaterialsMapsSetWordsOneAndTwo) {
    ShaderRig rig;
    std::vector<std::vector<std::uint32_t>> sets;
    for (std::uint32_t w1 : {0u, 1u, 0xFFFFFFFFu}) {
        // All nine pairs of the three values are present, so whichever words the material asks for
        // can be selected.
        for (std::uint32_t w2 : {0u, 1u, 0xFFFFFFFFu}) sets.push_back({0, w1, w2});
    }
    CMultiBRDFShader* s = Make(rig, fixtures::WriteBrdfTable(Table(1)), false, sets);
    ASSERT_NE(s, nullptr);
    // Stage 0 supplies the reference coordinates, and stage 1 carries the map code under test with
    // coordinates of its own.
    const auto material = [s](std::uint16_t firstCoords, std::uint16_t code, std::uint16_t coords) {
        shadertest::SetMaterialEntries(s, 2, 1, {{0, firstCoords, 0, 0}, {1, coords, code, 0}});
    };
    const auto desired = [s](std::uint32_t w) { return ParameterBlockWord(s, s->m_parameterBlock, w); };
    material(0, 128, 0);
    Draw(s);
    EXPECT_EQ(desired(2), 0u) << "shares the first stage's coordinates";
    EXPECT_EQ(desired(1), 0xFFFFFFFFu) << "no code-129 map";
    // Coordinates 1 differ from the first stage's 0, so word 2 changes from 0 to 1.
    material(0, 128, 1);
    Draw(s);
    EXPECT_EQ(desired(2), 1u);
    // Both stages now use coordinates 1, so the code-129 map counts as shared and word 1 is 0.
    // With the code-128 map gone, word 2 falls back to 0xFFFFFFFF.
    material(1, 129, 1);
    Draw(s);
    EXPECT_EQ(desired(1), 0u);
    EXPECT_EQ(desired(2), 0xFFFFFFFFu);
    // Sets differing only in word 0 match when neither has a code-128 map.
    const std::uint32_t a[3] = {1, 0, 0xFFFFFFFFu}, b[3] = {3, 0, 0xFFFFFFFFu}, c[3] = {1, 0, 0}, d[3] = {3, 0, 0};
    const auto bytes = [](const std::uint32_t* w) { return reinterpret_cast<const std::uint8_t*>(w); };
    EXPECT_TRUE(s->MatchesParameterSet(bytes(a), bytes(b)));
    // Here word 2 is 0, meaning that a code-128 map is present, so the difference between 1 and 3
    // in word 0 counts again.
    EXPECT_FALSE(s->MatchesParameterSet(bytes(c), bytes(d)));
}

} // namespace
