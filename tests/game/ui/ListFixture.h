#pragma once
// A list of test lines over a pool of the test's own, stepped frame by frame through
// the headless keyboard and the pad manager, with the system sounds it asks for.
#include "tests/source/system/PadFixture.h"

#include "game/sound/SoundPlay.h"
#include "game/ui/list/ListBase.h"

#include <vector>

class TestListLine : public CListLineBase {
public:
    void SetData(const void* d) override { data = d; }
    void Draw() override { ++draws; }
    void DrawOverlay() override { ++overlays; }
    const void* data = nullptr;
    int draws = 0;
    int overlays = 0;
};

class ListFixture : public PadManagerTest {
protected:
    static constexpr std::uint32_t kPoolElements = 8192;
    static constexpr std::uint32_t kMaxLines = 12;

    void SetUp() override {
        PadManagerTest::SetUp();
        SetListElementPool(kPoolElements, pool);
        sounds().clear();
        SetFixedSoundObserver([](std::uint32_t id) { sounds().push_back(id); });
        for (std::uint32_t i = 0; i < kValues; ++i) values[i] = static_cast<int>(i);
    }
    void TearDown() override {
        SetFixedSoundObserver(nullptr);
        for (std::uint32_t key : {200u, 203u, 205u, 208u, 28u, 14u}) plat::InputKeyEvent(static_cast<std::uint8_t>(key), false);
        list.Clear();
        CloseListElementSubPool();
        SetListElementSubPoolMode(false);
        ClearListElementPool();
        PadManagerTest::TearDown();
    }

    static std::vector<std::uint32_t>& sounds() {
        static std::vector<std::uint32_t> s;
        return s;
    }

    // items items over `lines` line objects of pitch 72 from y 100.
    void Build(std::uint32_t items, std::uint32_t lines) {
        list.Clear();
        SetListElementPool(kPoolElements, pool);
        list.Prepare(items);
        list.rectTop = 100;
        for (std::uint32_t i = 0; i < lines; ++i) list.AddLine(&line[i]);
        for (std::uint32_t i = 0; i < items; ++i) list.AddItem(&values[i]);
        list.Update();
    }
    const void* Data(std::uint32_t i) const { return &values[i]; }

    void Key(std::uint8_t code, bool down) { plat::InputKeyEvent(code, down); }
    void Frame() {
        Step();
        list.Input();
        list.Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until the list is idle again; the count of frames it took.
    int FramesUntilIdle() {
        int n = 0;
        while (list.IsScrolling() && n < 100) {
            Frame();
            ++n;
        }
        return n;
    }

    static constexpr std::uint32_t kValues = 2048;
    static inline int values[kValues];
    static inline CListElement pool[kPoolElements];
    CListBase list;
    TestListLine line[kMaxLines];
};

constexpr std::uint8_t kUp = 200, kLeft = 203, kRight = 205, kDown = 208, kReturn = 28, kBackspace = 14;
