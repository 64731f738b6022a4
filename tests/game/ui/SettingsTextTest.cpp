// The plates and the names of keys and buttons over the generated game text.
#include "game/data/GameTextSet.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/settings/KeyConfigMenu.h"
#include "game/ui/settings/MouseConfigMenu.h"
#include "game/ui/settings/OptionPlates.h"
#include "source/system/FrameStep.h"
#include "source/system/Settings.h"
#include "tests/game/ui/GeneratedTextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

class SettingsTextTest : public GeneratedTextFixture {
protected:
    static std::string KeyName(std::uint8_t code) {
        char out[64];
        CMenuKeyConfig::FormatKeyName(code, out, sizeof out);
        return out;
    }
    static std::string ButtonName(std::uint8_t code) {
        char out[64];
        CMenuMouseConfig::FormatButtonName(code, out, sizeof out);
        return out;
    }
};

TEST_F(SettingsTextTest, KeysWithoutANameShowTheirCodeAndUnboundShowsNothing) {
    EXPECT_EQ(KeyName(0x10), "Q");
    EXPECT_EQ(KeyName(0x39), "Space");
    // 0x54 is 84, and a key without a name shows its code in decimal. Code 255 stands for no key
    // and gives an empty string, so it must not fall into this case.
    EXPECT_EQ(KeyName(0x54), "Key 84");
    EXPECT_EQ(KeyName(255), "");
    // Four bytes hold three characters and the terminator, so "Key 84" is cut to "Key" and still
    // ends properly.
    char tiny[4];
    CMenuKeyConfig::FormatKeyName(0x54, tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny), "Key") << "bounded by the buffer";
}

TEST_F(SettingsTextTest, EveryMouseButtonHasANameOfItsOwn) {
    // A set drops duplicates, so ten names remain only if no two buttons share one.
    std::set<std::string> names;
    for (std::uint8_t b = 0; b < 10; ++b) {
        const std::string name = ButtonName(b);
        EXPECT_FALSE(name.empty()) << int(b);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(ButtonName(3), "Button 3");
    // 10 is the first code past the last button, and 255 is the unbound value. Both give an empty
    // name and not a numbered one.
    EXPECT_EQ(ButtonName(10), "");
    EXPECT_EQ(ButtonName(255), "");
}

// --- plates ------------------------------------------------------------------------

class OptionPlateTest : public SettingsTextTest {
protected:
    void SetUp() override {
        SettingsTextTest::SetUp();
        drawList = CPrimDrawList::Create();
        ASSERT_NE(drawList, nullptr);
        ASSERT_NE(CTextDrawer::Create(), nullptr);
    }
    // Teardown runs in the reverse order of SetUp: drawer, draw list, then the text fixture
    // beneath them.
    void TearDown() override {
        CTextDrawer::Destroy();
        CPrimDrawList::Destroy();
        SettingsTextTest::TearDown();
    }
    // The game's texts and the drawer in `language` (a loaded set stays as it is until
    // unloaded).
    void ReadIn(std::uint32_t language) {
        // The drawer is destroyed before the language changes and created after the new texts are
        // loaded, so it never spans two languages. A failed ASSERT leaves only this helper, so
        // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        CTextDrawer::Destroy();
        SetTextLanguage(language);
        GameTextSet().Unload();
        GameTextSet().Load(language);
        ASSERT_TRUE(GameTextSet().IsLoaded()) << language;
        ASSERT_NE(CTextDrawer::Create(), nullptr);
    }
    // Reading the count also empties the queue, so each call reports what was drawn since the
    // last. Some callers ignore the result and use it just to clear the queue.
    std::uint32_t Queued() {
        const std::uint32_t n = drawList->GetQueued(CPrimDrawList::kNoLayer);
        drawList->ResetQueue();
        return n;
    }
    CPrimDrawList* drawList = nullptr;
};

TEST_F(OptionPlateTest, SetDataStoresSelectionsAboveOneAsZeroAndSlidersStartMidway) {
    // Pairs of the selection given and the one kept. Anything above 1 becomes 0, not the nearest
    // valid choice, while -1 passes through unchanged.
    const std::pair<std::int32_t, std::int32_t> selections[] = {{5, 0}, {2, 0}, {1, 1}, {0, 0}, {-1, -1}};
    for (const auto& [given, kept] : selections) {
        CAlternativePlate plate;
        // The position and the cursor flag are set first so that SetData is seen to reset them, as
        // it would for a plate used again.
        plate.position[0] = 9.0f;
        plate.isCursor = true;
        plate.SetData({1, given, 344.0f, 8.0f, 392.0f});
        EXPECT_EQ(plate.selection, kept) << given;
        EXPECT_EQ(plate.position[0], 0.0f);
        EXPECT_FALSE(plate.isCursor);
    }
    CVolumePlate slider;
    // The slider takes the middle of the number given, rounded up: 5 gives 3 and 10 gives 5.
    slider.SetData({1, 5, 390.0f, 34.0f, 304.0f});
    EXPECT_EQ(slider.value, 3u);
    slider.SetData({0, 10, 312.0f, 34.0f, 376.0f});
    EXPECT_EQ(slider.value, 5u);
}

TEST_F(OptionPlateTest, ArrowsQueueOnlyOnTheCursorRowAndSwingOncePerSixtySteps) {
    CAlternativePlate plate;
    plate.SetData({4, 0, 344.0f, 8.0f, 392.0f}); // a kind without labels
    plate.position[0] = 100.0f;
    plate.position[1] = 200.0f;
    plate.Draw();
    EXPECT_EQ(plate.glyphCounts[0] + plate.glyphCounts[1], 0u);
    EXPECT_EQ(Queued(), 0u) << "no text and no cursor: nothing";
    plate.isCursor = true;
    plate.Draw();
    EXPECT_EQ(Queued(), 1u) << "the two arrows as one entry";
    // The arrow's resting place is taken from a draw before any update, and the swing below is
    // measured from it.
    const float restX = plate.arrows[1].rect[0];
    // The counter moves by the frame step: 15 updates of 2 or 10 updates of 3 both reach 30.
    // Thirty more frames reach 60, where it wraps to 0 and the arrow is back at rest. Both steps
    // divide 30, so the counts come out exact.
    for (std::uint32_t step : {2u, 3u}) {
        SetFrameStep(step);
        plate.counter = 0;
        for (std::uint32_t i = 0; i < 30 / step; ++i) plate.Update(nullptr, true);
        EXPECT_EQ(plate.counter, 30u);
        plate.Draw();
        EXPECT_NEAR(plate.arrows[1].rect[0] - restX, 12.0f, 1e-3f) << "the widest swing at half a second";
        for (std::uint32_t i = 0; i < 30 / step; ++i) plate.Update(nullptr, true);
        EXPECT_EQ(plate.counter, 0u);
        plate.Draw();
        EXPECT_NEAR(plate.arrows[1].rect[0], restX, 1e-3f);
        Queued();
    }
    // The frame step is global, so it goes back to 1 for whatever runs next.
    SetFrameStep(1);
}

TEST_F(OptionPlateTest, TheResolutionPlateLaysOutOnlyTheChosenChoice) {
    CGraphicConfigPlate plate;
    plate.kind = 5;
    plate.choiceCount = CGraphicConfigPlate::ChoiceCountOf(5);
    // Choice 2 lies inside the row, so choices before and after it are both checked to have no
    // glyphs.
    plate.selection = 2;
    plate.Draw();
    for (std::uint32_t i = 0; i < CGraphicConfigPlate::kChoices; ++i)
        EXPECT_EQ(plate.glyphCounts[i] != 0, i == 2) << "choice " << i;
    // The same plate is turned into kind 3 with the selection still 2. All four labels get glyphs
    // this time, so hiding the other choices belongs to kind 5 and not to the selection.
    plate.kind = 3;
    plate.choiceCount = CGraphicConfigPlate::ChoiceCountOf(3);
    plate.Draw();
    EXPECT_EQ(plate.choiceCount, 4);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_NE(plate.glyphCounts[i], 0u) << "choice " << i;
}

// The two-choice plate shrinks a label wider than its 128-unit box, so a long label reads
// squeezed beside its neighbours' full-size letters ("Language A" / "Language B" of the
// voice row did): every label of every kind, in every language, fits the box as it is.
TEST_F(OptionPlateTest, EveryTwoChoiceLabelFitsItsBoxUnsqueezedInEveryLanguage) {
    // The loop counts from one language constant to the other, so it covers each language whose
    // value lies between them. A language numbered outside that range would go unchecked.
    for (std::uint32_t language = kLanguageEnglish; language <= kLanguageTraditionalChinese; ++language) {
        ASSERT_NO_FATAL_FAILURE(ReadIn(language));
        for (std::int32_t kind = 0; kind < 4; ++kind) {
            for (std::uint32_t i = 0; i < 2; ++i) {
                const char* text = GetGameText(CAlternativePlate::LabelRow(kind, i));
                float extent[2] = {0.0f, 0.0f};
                const float glyph[2] = {32.0f, 32.0f};
                // The width limit is the full 1920 and not the box's 128, so the measure gives the
                // label's natural width and one too long shows itself.
                CTextDrawer::Get()->Measure(text, glyph, 0.0f, extent, 1920.0f);
                // A missing or empty label would measure 0 and pass the box check, so the width
                // must also be above zero.
                EXPECT_GT(extent[0], 0.0f) << "language " << language << " kind " << kind << " choice " << i;
                EXPECT_LE(extent[0], 128.0f) << "language " << language << " kind " << kind << " choice " << i << ": \""
                                             << text << "\"";
            }
        }
    }
    SetTextLanguage(kLanguageEnglish);
}

// Each choice is centred in its box, so on the cursor row the arrows stand clear of every
// value in every language: the widest Latin and Korean values ("1920x1080", "20 fps",
// "사용자 설정") laid out from the box's x ran under the right arrow.
TEST_F(OptionPlateTest, TheArrowsStandClearOfEveryChoiceInEveryLanguage) {
    // The inked span of a run: from its first glyph over the text's width (shrunk to the
    // box as the drawer shrinks it); half-width cells are wider than their advances.
    const auto span = [](const CPrimSprt* run, std::uint32_t count, const char* text, float maxWidth) {
        float extent[2] = {0.0f, 0.0f};
        const float glyph[2] = {32.0f, 32.0f};
        CTextDrawer::Get()->Measure(text, glyph, 0.0f, extent, 1920.0f);
        // The left edge is searched over the whole run, so the result does not depend on the order
        // in which the glyphs were laid out.
        float left = run[0].rect[0];
        for (std::uint32_t g = 1; g < count; ++g) left = std::min(left, run[g].rect[0]);
        // The drawer squeezes a text into its box, so the width is capped the same way: a text
        // measuring 150 in a box of 130 ends 130 from its left edge.
        return std::pair<float, float>{left, left + std::min(extent[0], maxWidth)};
    };
    const auto check = [&](const std::vector<std::pair<float, float>>& spans, const CPrimSprt (&arrows)[2],
                           const std::string& what) {
        // An arrow that was never laid out would have no width, and comparing labels with it would
        // say nothing about overlap.
        ASSERT_GT(arrows[1].rect[2], arrows[1].rect[0]) << what;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_GE(spans[i].first, arrows[0].rect[2]) << what << ": choice " << i << " under the left arrow";
            // The resolution's box (130 wide from x) reaches 2 pixels into its right arrow's
            // slot (x + 128), the empty rim round the arrow's sprite and a glyph's own side room.
            EXPECT_LE(spans[i].second, arrows[1].rect[0] + 2.0f) << what << ": choice " << i << " under the right arrow";
            if (i > 0) {
                // Neighbours may touch but not overlap. The spans must therefore be pushed in
                // order from left to right.
                EXPECT_LE(spans[i - 1].second, spans[i].first) << what << ": choices " << i - 1 << " and " << i;
            }
        }
    };
    // One span for each graphic kind, indexed by kind 0 to 5. The plates are built here without a
    // menu, so the test gives them their layout values itself.
    constexpr float kGraphicSpans[6] = {284.0f, 408.0f, 408.0f, 532.0f, 612.0f, 160.0f};
    for (const std::uint32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman, kLanguageKorean,
                                         kLanguageTraditionalChinese}) {
        ASSERT_NO_FATAL_FAILURE(ReadIn(language));
        const std::string lang = "language " + std::to_string(language);
        for (std::int32_t kind = 0; kind < 4; ++kind) {
            CAlternativePlate plate;
            // Both labels are laid out whichever is selected, so one selection is enough to check
            // the two-choice kinds.
            plate.SetData({kind, 1, 344.0f, 8.0f, 392.0f});
            plate.position[0] = 400.0f;
            plate.isCursor = true;
            plate.Draw();
            std::vector<std::pair<float, float>> spans;
            for (std::uint32_t i = 0; i < 2; ++i) {
                // This has to be an ASSERT: the span helper reads the first glyph of the run
                // before it looks at the count.
                ASSERT_GT(plate.glyphCounts[i], 0u) << lang << " two-choice kind " << kind;
                spans.push_back(span(plate.runs[i], plate.glyphCounts[i],
                                     GetGameText(CAlternativePlate::LabelRow(kind, i)), 128.0f));
            }
            check(spans, plate.arrows, lang + " two-choice kind " + std::to_string(kind));
            // The result is not needed. The call clears what this plate queued so entries do not
            // pile up over the loops.
            Queued();
        }
        for (std::int32_t kind = 0; kind < 6; ++kind) {
            const std::int32_t n = CGraphicConfigPlate::ChoiceCountOf(kind);
            // The resolution row shows one choice at a time: each in turn.
            for (std::int32_t shown = 0; shown < (kind == 5 ? n : 1); ++shown) {
                CGraphicConfigPlate plate;
                plate.kind = kind;
                plate.choiceCount = n;
                plate.selection = shown;
                plate.span = kGraphicSpans[kind];
                plate.offset[0] = 536.0f;
                plate.position[0] = 380.0f;
                plate.isCursor = true;
                plate.Draw();
                std::vector<std::pair<float, float>> spans;
                for (std::int32_t i = 0; i < n; ++i) {
                    // The hidden resolution choices have no glyphs and would fail the check below.
                    // One span is left for this kind, so the neighbour comparison does not apply
                    // to it.
                    if (kind == 5 && i != shown) continue;
                    // The box widths the labels may be shrunk to: 130 for the resolution, 170 for
                    // the last choice of kind 4 and 90 for the rest.
                    const float box = kind == 5 ? 130.0f : kind == 4 && i + 1 == n ? 170.0f : 90.0f;
                    ASSERT_GT(plate.glyphCounts[i], 0u) << lang << " kind " << kind << " choice " << i;
                    spans.push_back(span(plate.runs[i], plate.glyphCounts[i],
                                         GetGameText(CGraphicConfigPlate::LabelRow(kind, static_cast<std::uint32_t>(i))), box));
                }
                check(spans, plate.arrows, lang + " kind " + std::to_string(kind) + " shown " + std::to_string(shown));
                Queued();
            }
        }
    }
    SetTextLanguage(kLanguageEnglish);
}

} // namespace
