/*
 * Drives the configuration dialog through a view without windows and checks both what its controls
 * show and what reaches the settings store. A test writes its stored values first, then calls
 * Open, which builds the dialog from them; clicks and choices go in through m_view, and results
 * are read back from it or from the store. Presets are list positions: 0 High, 1 Medium, 2 Low, 3
 * Custom. With nothing stored the dialog opens on Medium.
 */
#include "config/ConfigDialog.h"
#include "config/HeadlessDialogView.h"
#include "config/UiText.h"
#include "platform/Window.h"
#include "source/system/GameWindow.h"
#include "tests/config/ConfigFixture.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Graphics page radios used below.
constexpr std::uint16_t kShadowLow = 1059;
constexpr std::uint16_t kShadowHigh = 1056;
// The ids do not follow the order of the positions: in the Shadow group 1056 is position 0, 1059
// is position 2 and 1057 is position 3.
constexpr std::uint16_t kShadowOff = 1057;
constexpr std::uint16_t kFogHigh = 1043;
// This radio and kFullScreenOff are looked up on the game page.
constexpr std::uint16_t kCompatOn = 1072;
constexpr std::uint16_t kFullScreenOff = 1066;

class ConfigDialogTest : public ConfigToolTest {
protected:
    void SetUp() override {
        ConfigToolTest::SetUp();
        ASSERT_TRUE(LoadUiTextTables());
    }
    void TearDown() override {
        // The dialog goes before the text tables it takes its labels from.
        m_dialog.reset();
        UnloadUiTextTables();
        ConfigToolTest::TearDown();
    }
    // Call this after the Store calls of a test, since the dialog takes its values when it is
    // initialised.
    void Open() {
        m_dialog = std::make_unique<CConfig_Dlg>(m_view);
        m_dialog->OnInitDialog();
    }
    std::string StoreText() const {
        // Binary mode keeps the bytes as they are, so two results can be compared for an untouched
        // file.
        std::ifstream in(m_store, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::int32_t Preset() const { return m_view.GetListSelection(kGraphicsPage, ConfigIds::kPresetList); }
    // The id only picks the radio group, and the result is the position checked in it: with High
    // in force, asking for kShadowLow gives 0.
    std::int32_t Position(std::uint16_t id) const { return m_view.CheckedPosition(kGraphicsPage, id); }

    // Declared before the dialog, so it is destroyed after the dialog that was built on it.
    HeadlessDialogView m_view;
    std::unique_ptr<CConfig_Dlg> m_dialog;
};

TEST_F(ConfigDialogTest, OpensOnTheGamePageWithTheStoredValues) {
    Store(SettingId::Setting, 3);
    // Shadow 0 differs from Medium's 2 and Low's 3, so either preset applied by mistake on opening
    // would show in the last check of this page.
    Store(SettingId::Shadow, 0);
    Store(SettingId::Resolution, 2);
    Store(SettingId::WindowMode, 1);
    Open();
    EXPECT_EQ(m_view.Title(), u"Orvanthe Configuration Tool");
    EXPECT_EQ(m_view.Tabs(), (std::vector<std::u16string>{u"Game Settings", u"Graphics Settings"}));
    EXPECT_EQ(m_view.GetSelectedTab(), 0);
    EXPECT_TRUE(m_view.IsPageShown(kGamePage));
    EXPECT_FALSE(m_view.IsPageShown(kGraphicsPage));
    EXPECT_EQ(m_view.Text(kDialogControls, ConfigIds::kOk), u"OK");
    EXPECT_EQ(m_view.GetListSelection(kGamePage, ConfigIds::kResolutionList), 2);
    EXPECT_EQ(m_view.ListItems(kGamePage, ConfigIds::kResolutionList).size(), 7u);
    // Position 1 is the Off radio of the full-screen group and matches the stored WindowMode of 1.
    EXPECT_EQ(m_view.CheckedPosition(kGamePage, kFullScreenOff), 1);
    EXPECT_EQ(m_view.CheckedPosition(kGamePage, kCompatOn), 1); // missing: off
    // Custom: the stored values are shown, and showing them is no click.
    EXPECT_EQ(Preset(), 3);
    EXPECT_EQ(Position(kShadowHigh), 0);

    m_view.ClickTab(1);
    EXPECT_FALSE(m_view.IsPageShown(kGamePage));
    EXPECT_TRUE(m_view.IsPageShown(kGraphicsPage));
}

TEST_F(ConfigDialogTest, ChangingAQualityValueUnderAPresetSwitchesToCustom) {
    Store(SettingId::Setting, 0);
    Open();
    ASSERT_EQ(Preset(), 0);
    m_view.ClickRadio(kGraphicsPage, kShadowHigh); // already checked: nothing changes
    EXPECT_EQ(Preset(), 0);
    m_view.ClickRadio(kGraphicsPage, kShadowLow);
    EXPECT_EQ(Preset(), 3);
    EXPECT_EQ(Position(kShadowLow), 2);

    // Choosing Custom keeps the values; choosing Low applies the preset.
    m_view.ChooseListItem(kGraphicsPage, ConfigIds::kPresetList, 3);
    EXPECT_EQ(Position(kShadowLow), 2);
    // Fog is still at High's 0: the switch to Custom changed nothing but the radio that was
    // clicked.
    EXPECT_EQ(Position(kFogHigh), 0);
    m_view.ChooseListItem(kGraphicsPage, ConfigIds::kPresetList, 2);
    // The Low preset sets Shadow to position 3, which is kShadowOff, and not to the radio named
    // Low at position 2.
    EXPECT_EQ(Position(kShadowLow), 3);
    EXPECT_EQ(Position(kFogHigh), 2);
}

TEST_F(ConfigDialogTest, RestoreDefaultsSelectsMediumAndCancelWritesNothing) {
    Store(SettingId::Setting, 2);
    Store(SettingId::Language, 1);
    Open();
    m_view.ClickTab(1);
    // Taken before the restore. The stored Setting 2 and Language 1 both differ from the restored
    // values, so an unwanted write would change this text.
    const std::string before = StoreText();
    m_view.ClickButton(ConfigIds::kRestoreDefaults);
    EXPECT_EQ(m_view.GetSelectedTab(), 1);
    EXPECT_EQ(Preset(), 1);
    // Character, Fog, Texture, Shadow, HBAO, RLR, LightShaft, PARTICLE, Shader.
    const std::uint16_t groups[] = {1040, 1043, 1051, 1056, 1093, 1089, 1073, 1097, 1060};
    // Each value is the position expected in the group of the same index: group 1056, Shadow,
    // expects 2, which is kShadowLow.
    const std::int32_t medium[] = {1, 1, 0, 2, 1, 1, 0, 1, 1};
    for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(Position(groups[i]), medium[i]) << "group " << i;
    // The user's language is English: the texts follow the restored language.
    EXPECT_EQ(m_view.GetListSelection(kGamePage, ConfigIds::kLanguageList), 0);
    EXPECT_EQ(m_view.Title(), u"Orvanthe Configuration Tool");

    m_view.ClickButton(ConfigIds::kCancel);
    EXPECT_TRUE(m_view.IsClosed());
    EXPECT_EQ(StoreText(), before);
}

TEST_F(ConfigDialogTest, ChoosingKoreanRelabelsEverythingAtOnce) {
    Open();
    // Both lists are kept from before the language change, to show later that their entries are
    // not translated.
    const auto resolutions = m_view.ListItems(kGamePage, ConfigIds::kResolutionList);
    const auto languages = m_view.ListItems(kGamePage, ConfigIds::kLanguageList);
    // Low is chosen first because it is not the opening preset: a relabelling that reset the list
    // would then be noticed.
    m_view.ChooseListItem(kGraphicsPage, ConfigIds::kPresetList, 2);
    m_view.ChooseListItem(kGamePage, ConfigIds::kLanguageList, 4);

    EXPECT_EQ(m_view.Title(), u"Orvanthe 설정 툴");
    EXPECT_EQ(m_view.Tabs(), (std::vector<std::u16string>{u"게임 설정", u"그래픽 설정"}));
    EXPECT_EQ(m_view.Text(kDialogControls, ConfigIds::kCancel), u"취소");
    EXPECT_EQ(m_view.Text(kGamePage, 1105), u"A버튼 결정/B버튼 취소");
    EXPECT_EQ(m_view.Text(kGraphicsPage, kShadowLow), u"LOW");
    EXPECT_EQ(m_view.ListItems(kGamePage, ConfigIds::kResolutionList), resolutions);
    EXPECT_EQ(m_view.ListItems(kGamePage, ConfigIds::kLanguageList), languages);
    EXPECT_EQ(m_view.ListItems(kGraphicsPage, ConfigIds::kPresetList),
              (std::vector<std::u16string>{u"HIGH", u"MID", u"LOW", u"CUSTOM"}));
    EXPECT_EQ(Preset(), 2); // relabelling kept the choice and applied nothing
    EXPECT_EQ(m_view.GetSelectedTab(), 0);
    // Every control with a text has one in Korean as well.
    for (const auto& control : m_view.TextControls())
        EXPECT_FALSE(m_view.Text(control.first, control.second).empty()) << control.first << "/" << control.second;

    // The language source goes with the dialog.
    m_dialog.reset();
    EXPECT_EQ(std::u16string(GetUiText(4)), u"Cancel");
}

TEST_F(ConfigDialogTest, OkSavesBothPages) {
    Open();
    m_view.ClickRadio(kGamePage, kFullScreenOff);
    m_view.ClickRadio(kGamePage, kCompatOn);
    m_view.ChooseListItem(kGamePage, ConfigIds::kLanguageList, 5);
    m_view.ClickRadio(kGraphicsPage, kShadowLow); // Medium's own Shadow: no change
    EXPECT_EQ(Preset(), 1);
    // Off is not Medium's Shadow, so this click turns the preset to Custom, and OK stores Setting
    // 3 below.
    m_view.ClickRadio(kGraphicsPage, kShadowOff);
    m_view.ClickButton(ConfigIds::kOk);
    EXPECT_TRUE(m_view.IsClosed());
    EXPECT_TRUE(m_view.Messages().empty());
    EXPECT_EQ(Stored(SettingId::WindowMode), 1);
    EXPECT_EQ(Stored(SettingId::Language), 5);
    EXPECT_EQ(Stored(SettingId::Setting), 3);
    EXPECT_EQ(Stored(SettingId::Shadow), 3);
    // Character was never touched. Its stored 1 is Medium's value, so OK writes the unchanged
    // quality settings as well.
    EXPECT_EQ(Stored(SettingId::Character), 1);
    // The stored number is the radio's position, so On reads back as 0 and Off would be 1.
    EXPECT_EQ(ReadWin7CompatMode(), 0u);
}

TEST_F(ConfigDialogTest, OkWhileTheGameRunsWritesNothingAndWarns) {
    Open();
    m_view.ClickRadio(kGamePage, kFullScreenOff);
    m_view.ClickRadio(kGraphicsPage, kShadowLow);
    const std::string before = StoreText();
    // A bare window of the game's class is enough for the dialog to take the game as running. The
    // class has to be registered before the window can be created.
    ASSERT_TRUE(plat::RegisterWindowClass(kGameWindowClass, [](plat::Window*, std::uint32_t, std::uintptr_t,
                                                               std::intptr_t) -> std::intptr_t { return 0; }));
    plat::Window* game = plat::CreateWindow(kGameWindowClass, u"Orvanthe", 0, 0);
    ASSERT_NE(game, nullptr);
    m_view.ClickButton(ConfigIds::kOk);
    // The window has to exist while OK is clicked. It is removed before the checks so that a
    // failed ASSERT cannot leave it behind for later tests.
    plat::DestroyWindow(game);
    plat::UnregisterWindowClass(kGameWindowClass);

    EXPECT_TRUE(m_view.IsClosed());
    // An ASSERT, because the next lines read the first message and must not run on an empty list.
    ASSERT_EQ(m_view.Messages().size(), 1u);
    EXPECT_TRUE(m_view.Messages()[0].warning);
    EXPECT_EQ(m_view.Messages()[0].text,
              u"Settings cannot be changed via the configuration tool while the game is running.");
    // Full screen and Shadow were both changed above, so a save would have altered the store.
    EXPECT_EQ(StoreText(), before);
}

} // namespace
