/*
 * Holds constant tables of the two pages' controls and looks rows up in them. Each row ties
 * control ids to UI text rows, and the lookups hand out references and pointers into these tables,
 * which last for the whole program. Some control ids occur on both pages, so a search needs the
 * page as well as the id.
 */
#include "config/ConfigLayout.h"

namespace {

constexpr ConfigRadio kFullScreenRadios[] = {{1065, 26}, {1066, 27}};
// A radio's position is its value: 1067 with text row 25 stands for 0, and 1070 with text row 23
// for 2.
constexpr ConfigRadio kFrameRateRadios[] = {{1067, 25}, {1069, 24}, {1070, 23}};
constexpr ConfigRadio kMovieRadios[] = {{1076, 26}, {1022, 27}};
constexpr ConfigRadio kPadRadios[] = {{1105, 46}, {1106, 47}};
constexpr ConfigRadio kCompatRadios[] = {{1072, 26}, {1073, 27}};

// The order must match CDlgTabGraphicConfig::Row. The resolution list takes text rows 32 to 38,
// the language list 39 to 45.
constexpr ConfigRow kGamePageRows[] = {
    {1007, 7, 0, 0, 0, kFullScreenRadios, 2, false, 0, 0},
    {1028, 8, ConfigIds::kResolutionList, 32, 7, nullptr, 0, false, 0, 0},
    {1068, 9, 0, 0, 0, kFrameRateRadios, 3, false, 0, 0},
    {1009, 10, 0, 0, 0, kMovieRadios, 2, false, 0, 0},
    {1104, 11, 0, 0, 0, kPadRadios, 2, true, 0, 0},
    {1031, 12, ConfigIds::kLanguageList, 39, 7, nullptr, 0, false, 0, 0},
    {1010, 50, 0, 0, 0, kCompatRadios, 2, false, 1011, 51},
};

constexpr ConfigRadio kCharacterRadios[] = {{1040, 28}, {1041, 29}, {1042, 30}};
constexpr ConfigRadio kFogRadios[] = {{1043, 28}, {1044, 29}, {1045, 30}};
constexpr ConfigRadio kTextureRadios[] = {{1051, 28}, {1053, 29}, {1055, 30}};
constexpr ConfigRadio kShadowRadios[] = {{1056, 28}, {1058, 29}, {1059, 30}, {1057, 27}};
constexpr ConfigRadio kHbaoRadios[] = {{1093, 28}, {1094, 29}, {1095, 30}, {1067, 27}};
constexpr ConfigRadio kRlrRadios[] = {{1089, 28}, {1090, 29}, {1091, 30}, {1065, 27}};
constexpr ConfigRadio kLightShaftRadios[] = {{1073, 26}, {1074, 27}};
constexpr ConfigRadio kParticleRadios[] = {{1097, 28}, {1098, 29}, {1099, 30}};
constexpr ConfigRadio kShaderRadios[] = {{1060, 28}, {1061, 29}, {1062, 30}};

// The preset stays first, and the nine rows behind it follow the order of kQualityValues.
constexpr ConfigRow kGraphicsPageRows[] = {
    {1039, 13, ConfigIds::kPresetList, 28, 4, nullptr, 0, false, 0, 0},
    {1052, 14, 0, 0, 0, kCharacterRadios, 3, false, 0, 0},
    {1054, 15, 0, 0, 0, kFogRadios, 3, false, 0, 0},
    {1064, 16, 0, 0, 0, kTextureRadios, 3, false, 0, 0},
    {1013, 17, 0, 0, 0, kShadowRadios, 4, false, 0, 0},
    {1092, 18, 0, 0, 0, kHbaoRadios, 4, false, 0, 0},
    {1088, 19, 0, 0, 0, kRlrRadios, 4, false, 0, 0},
    {1072, 20, 0, 0, 0, kLightShaftRadios, 2, false, 0, 0},
    {1096, 21, 0, 0, 0, kParticleRadios, 3, false, 0, 0},
    {1066, 22, 0, 0, 0, kShaderRadios, 3, false, 0, 0},
};

constexpr ConfigPageLayout kPageLayouts[kConfigPageCount] = {
    {kGamePageRows, sizeof kGamePageRows / sizeof kGamePageRows[0]},
    {kGraphicsPageRows, sizeof kGraphicsPageRows / sizeof kGraphicsPageRows[0]},
};
// With a count of zero, loops over an unknown page do nothing.
constexpr ConfigPageLayout kNoPageLayout = {nullptr, 0};

} // namespace

const ConfigPageLayout& PageLayout(std::int32_t page) {
    return page >= 0 && page < static_cast<std::int32_t>(kConfigPageCount) ? kPageLayouts[page] : kNoPageLayout;
}

// Radio 1067 gives the row labelled 1068 on page 0 but the one labelled 1092 on page 1.
const ConfigRow* FindConfigRow(std::int32_t page, std::uint16_t id) {
    const ConfigPageLayout& layout = PageLayout(page);
    for (std::uint32_t r = 0; r < layout.count; ++r) {
        const ConfigRow& row = layout.rows[r];
        // A zero list or note id means the row has none, so id 0 must not match it.
        if (row.labelId == id || (row.listId && row.listId == id) || (row.noteId && row.noteId == id)) return &row;
        for (std::uint32_t i = 0; i < row.radioCount; ++i)
            if (row.radios[i].id == id) return &row;
    }
    return nullptr;
}
