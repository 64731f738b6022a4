/*
 * Drives the debug HUD and the debug text writer without a screen, by decoding the commands they
 * record into text or operation codes. Test pages join the HUD's ring when constructed and leave
 * it when destroyed, so a page's scope decides how long it is listed. The fixture gives the HUD a
 * device and a writer, and its Draw returns the text of one HUD drawing. The tests cover the
 * header and page flips, pages coming and going on two threads, and the caret of the input line.
 */
#include "engine/graphics/DebugHud.h"
#include "engine/graphics/DebugTextWriter.h"
#include "tests/engine/graphics/GfxFixture.h"

#include <string>
#include <thread>

namespace gfxtest {
namespace {

using namespace fzgl;

using DebugHud = GfxFixture;

// A page that records how often it was drawn and with what input. The device and the drawable flag
// choose which header the HUD shows for it.
class TestPage final : public CHeadUpDisplayResource {
public:
    TestPage(const char* name, CDX11GraphicsDevice* device, bool drawable) : m_name(name), m_device(device) {
        // A page without a draw function is the one the HUD calls INVALID.
        if (drawable) m_draw = &TestPage::DrawPage;
    }
    // Leaves the ring before its virtual answers go away.
    ~TestPage() override {
        // A test may already have taken the page out, as the first test does with page a, so
        // unregistering has to bear a second call.
        if (CHeadUpDisplay* hud = CHeadUpDisplay::Get()) hud->UnregisterPage(this);
    }
    // Pages live on the stack, so there is nothing to free here.
    void Destroy() override {}
    const char* GetName(std::uint32_t) override { return m_name; }
    CDX11GraphicsDevice* GetDevice() override { return m_device; }
    bool WantsInput() override { return true; }
    static bool DrawPage(CHeadUpDisplayResource* page, CDebugTextWriter*, CResource* input, CResource*, CResource*) {
        auto* self = static_cast<TestPage*>(page);
        ++self->m_draws;
        self->m_lastInput = input;
        return true;
    }
    const char* m_name;
    CDX11GraphicsDevice* m_device;
    int m_draws = 0;
    // Null after a draw means that the HUD handed no input on.
    CResource* m_lastInput = nullptr;
};

// Also a stack object, so Destroy frees nothing.
class TestInput final : public CHeadUpDisplayInput {
public:
    void Destroy() override {}
};

class HudTest : public DebugHud {
protected:
    // The base set-up comes first because the HUD and the font both need its device. The writer is
    // wide enough to keep a header on one line.
    void SetUp() override {
        DebugHud::SetUp();
        hud = CHeadUpDisplay::GetOrCreate(nullptr);
        ASSERT_NE(hud, nullptr);
        hud->AttachDevice(gfx);
        writer.InitDefaultFont(gfx, 0, 0, 200, 8, nullptr, 0);
    }
    // The device is detached before the HUD's reference is dropped and the base fixture is taken
    // down, so the HUD is not left pointing at it.
    void TearDown() override {
        hud->AttachDevice(nullptr);
        ReleaseRefLocked(hud);
        DebugHud::TearDown();
    }
    // Only the commands recorded after the saved write position are decoded, so earlier drawings
    // do not show up in the text. The writer goes back to its first cell each time.
    std::string Draw() {
        const std::uint32_t* from = gfx->m_write;
        writer.m_row = writer.m_column = 0;
        hud->Draw(&writer);
        return DrawnText(RecordedSince(from));
    }
    CHeadUpDisplay* hud = nullptr;
    CDebugTextWriter writer;
};

using DebugHudPages = HudTest;

TEST_F(DebugHudPages, HeaderStatesAndPageFlips) {
    EXPECT_EQ(Draw(), "-- FZGL HUD( 0)[DISABLE] --");
    hud->SetEnabled(true);
    EXPECT_EQ(Draw(), "-- FZGL HUD( 0)[NO_ENTRY] --");
    // Page a has the HUD's own device and can draw, b has another device (null), and c has the
    // right device but no draw function. The first to join becomes the current page.
    TestPage a("a", gfx, true), b("b", nullptr, true), c("c", gfx, false);
    EXPECT_EQ(hud->PageCount(), 3u);
    EXPECT_EQ(Draw(), "-- FZGL HUD( 3)[a] --");
    EXPECT_EQ(a.m_draws, 1);
    hud->SetCurrentPage(&b);
    EXPECT_EQ(Draw(), "-- FZGL HUD( 3)[b(OTHER)] --");
    hud->SetCurrentPage(&c);
    EXPECT_EQ(Draw(), "-- FZGL HUD( 3)[c(INVALID)] --");

    TestInput input;
    // With this state the HUD acts on the input itself. Every Draw reads the same object again, so
    // each request is cleared before the next one is made.
    input.m_eventCount = 1;
    input.m_state = 5;
    input.m_nextPage = 1;
    hud->SetInput(&input);
    EXPECT_EQ(Draw(), "-- FZGL HUD( 3)[a] --") << "next after the last is the first";
    EXPECT_EQ(a.m_lastInput, nullptr) << "input the HUD took is not handed on";
    input.m_nextPage = 0;
    input.m_previousPage = 1;
    EXPECT_EQ(Draw(), "-- FZGL HUD( 3)[c(INVALID)] --") << "previous before the first is the last";
    input.m_previousPage = 0;
    input.m_toggle = 1;
    EXPECT_EQ(Draw(), "-- FZGL HUD( 3)[DISABLE] --");
    // Left set, the toggle would be acted on again at the next draw.
    input.m_toggle = 0;
    input.m_state = 1; // not taken: a drawable page gets the input it wants
    hud->SetEnabled(true);
    hud->SetCurrentPage(&a);
    Draw();
    EXPECT_EQ(a.m_lastInput, &input);
    // The input is a local, so the HUD must let go of it before the test ends; a count of 0 shows
    // that it has.
    hud->SetInput(nullptr);
    EXPECT_EQ(input.m_refCount, 0u);

    hud->UnregisterPage(&a);
    EXPECT_FALSE(hud->IsEnabled()) << "removing the current page disables the HUD";
    EXPECT_EQ(hud->GetCurrentPage(), &b);
    EXPECT_EQ(hud->PageCount(), 2u);
}

// Either thread may ask about a current page that the other is about to destroy, so this exercises
// the HUD's locking around the ring and the current page.
TEST_F(DebugHudPages, PagesJoinAndLeaveFromTwoThreads) {
    const auto churn = [this] {
        for (int i = 0; i < 200; ++i) {
            TestPage page("p", gfx, true);
            hud->SetCurrentPage(&page);
            hud->CurrentWantsInput();
        }
    };
    std::thread other(churn);
    churn();
    // The counts are read only after both threads are done, when all 400 pages have left.
    other.join();
    EXPECT_EQ(hud->PageCount(), 0u);
    EXPECT_EQ(hud->GetCurrentPage(), nullptr);
}

TEST_F(DebugHud, InputLineCaretAtZeroHertz) {
    CDebugTextWriter w;
    w.InitDefaultFont(gfx, 0, 0, 40, 8, nullptr, 0);
    char line[8] = "abc";
    // The buffer holds 8 characters, the caret is asked for at 9 and the text is 3 long.
    w.SetLine(line, 8, 9, 3);
    EXPECT_EQ(w.m_caret, 3) << "clamped to the length";
    w.m_caret = 1;
    const std::uint32_t* from = gfx->m_write;
    w.DrawLine(0.0f); // a virtual display's 0 Hz must not divide by zero
    auto commands = RecordedSince(from);
    // One rectangle for each letter of the line, with the caret's line drawn between the first and
    // the second.
    EXPECT_EQ(OpsOf(commands),
              (std::vector<std::uint32_t>{kGfxDrawRect2D, kGfxDrawLine2D, kGfxDrawRect2D, kGfxDrawRect2D}));
    // The insert caret: one cell high at column 1.
    EXPECT_EQ(GfxBitsFloat(commands[1].words[1]), 4.0f);
    EXPECT_EQ(GfxBitsFloat(commands[1].words[4]), 8.0f);

    w.m_overwrite = 1;
    // A selection other than 0 makes the restore visible. It is made before the write position is
    // saved, so its own command is not among those checked.
    w.SelectPixelShader2D(4);
    from = gfx->m_write;
    w.m_row = w.m_column = 0;
    w.DrawLine(59.94f);
    commands = RecordedSince(from);
    // Shader 0 for the solid cell, back to the previous selection after it.
    EXPECT_EQ(OpsOf(commands), (std::vector<std::uint32_t>{kGfxDrawRect2D, kGfxSet2DPixelShader, kGfxDrawRect2D,
                                                           kGfxSet2DPixelShader, kGfxDrawRect2D, kGfxDrawRect2D}));
    // Stops here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[1].High(), 0u);
    EXPECT_EQ(commands[3].High(), 4u);
}

} // namespace
} // namespace gfxtest
