/*
 * Feeds the GPU particle probe a pretended OS version and display adapter through the headless
 * window layer, then looks at what it leaves behind: the particle flag, a message box, the
 * WarningAnnounce setting and lines in the log. The flag, the settings and the headless state are
 * shared with the code under test, so the fixture resets them around each test, and the table test
 * does so again for each row. The setup must come before ProbeGpuParticles, which acts on the
 * state it finds.
 */
#include "SettingsFixture.h"

#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GpuParticleProbe.h"

#include <algorithm>

namespace {

class GpuParticleProbeTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
    }
    void TearDown() override {
        // The flag is shared state and the second test leaves it cleared; put it back on for
        // whatever test follows.
        SetGpuParticleFlag(true);
        plat::HeadlessReset();
        SettingsFixture::TearDown();
    }
    // Compares whole lines, so a log line with extra text before or after the expected words does
    // not count.
    bool LogHasLine(const std::string& line) const {
        const std::vector<std::string> lines = LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(GpuParticleProbeTest, AffectedAdaptersOnNewerSystemsTurnParticlesOffAndWarnOnce) {
    struct Case {
        std::uint32_t major, minor;
        const char* adapter; // null: the headless display's own text
        std::uint32_t announced;
        bool enabled, box;
        std::uint32_t announcedAfter;
    };
    const Case cases[] = {
        {6, 2, "NVIDIA GeForce", 0, true, false, 0},  // too old to walk the adapters
        {6, 3, "NVIDIA GeForce", 0, false, true, 1},  // warned, remembered
        {10, 0, "NVIDIA GeForce", 1, false, false, 1}, // already warned
        {7, 1, "GeForce by nvidia", 0, true, false, 0}, // the maker's name is matched exactly
        {10, 0, nullptr, 1, true, false, 0},           // condition gone: the warning is re-armed
    };
    for (const Case& c : cases) {
        NewRun();
        plat::HeadlessReset();
        plat::HeadlessSetOsVersion(c.major, c.minor);
        plat::SetDisplayAdapterDescription(c.adapter);
        GameSettings().Set(SettingId::WarningAnnounce, c.announced);
        // An earlier row may have left the flag off, and the probe passes over a cleared flag, so
        // each row has to start with it on.
        SetGpuParticleFlag(true);
        const std::string label = std::to_string(c.major) + "." + std::to_string(c.minor);

        ProbeGpuParticles();
        EXPECT_EQ(GetGpuParticleFlag(), c.enabled) << label;
        EXPECT_EQ(std::string(plat::HeadlessLog()).find("message box") != std::string::npos, c.box) << label;
        EXPECT_EQ(GameSettings().Get(SettingId::WarningAnnounce), c.announcedAfter) << label;
        // The stored copy is checked where the probe changes the value: 0 to 1 in the 6.3 row and
        // 1 to 0 in the last one.
        if (c.announced != c.announcedAfter) {
            EXPECT_EQ(Stored(SettingName(SettingId::WarningAnnounce), SettingSubkey(SettingId::WarningAnnounce)),
                      static_cast<long>(c.announcedAfter))
                << label;
        }
        EXPECT_TRUE(LogHasLine("OS Major ver: [" + std::to_string(c.major) + "] OS Minor ver: [" +
                               std::to_string(c.minor) + "]"))
            << label;
        // 6.2 fails both halves, so its device line must be absent; 6.3, 7.1 and 10.0 pass and
        // must have logged the adapter.
        const bool walked = c.major >= 7 || (c.major == 6 && c.minor == 3);
        EXPECT_EQ(LogHasLine(std::string("Device Name: [headless-0] Device String: [") +
                             (c.adapter ? c.adapter : "Headless display") + "]"),
                  walked)
            << label;
        EXPECT_TRUE(LogHasLine(c.enabled ? "Enable GPU particle on this machine"
                                         : "Disable GPU particle on this machine"))
            << label;
    }
}

TEST_F(GpuParticleProbeTest, ACLearedFlagIsNotProbedAgain) {
    plat::SetDisplayAdapterDescription("NVIDIA");
    SetGpuParticleFlag(false);
    ProbeGpuParticles();
    EXPECT_FALSE(GetGpuParticleFlag());
    // An empty headless log also rules out a message box.
    EXPECT_EQ(std::string(plat::HeadlessLog()), "");
    EXPECT_TRUE(LogLines().empty() || !LogHasLine("Disable GPU particle on this machine"));
}

} // namespace
