// An arbitrary key map (taken whole, as the configuration menus may store one) and a
// frame of device events through the pad manager's update. Nothing may read out of
// bounds, and what comes out must stay in the game's ranges.
#include "fuzz/FuzzTarget.h"

#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/BlockHeap.h"
#include "source/system/GameWindow.h"
#include "source/system/PadKeyMap.h"
#include "source/system/PadManager.h"
#include "source/system/SystemHeap.h"

#include <cstdlib>
#include <cstring>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Sets everything up on the first call and returns the same manager afterwards. The heap is ready
// before the window and manager are made, and its memory is never freed because the manager stays
// in use until the process ends.
CPadManager* Manager() {
    static CPadManager* manager = [] {
        constexpr std::size_t kHeap = 1 << 20;
        static void* memory = std::aligned_alloc(64, kHeap);
        SystemHeap::Instance().Initialize(memory, kHeap);
        plat::UseHeadlessWindows();
        plat::RegisterWindowClass("PAD_FUZZ", plat::DefaultWindowProc);
        GameWindow().window = plat::CreateWindow("PAD_FUZZ", u"Pad", plat::kStyleVisible, 0);
        GameWindow().active = true;
        InitPadManager();
        return CPadManager::Instance();
    }();
    return manager;
}

// Takes exactly four bytes. The first is reduced modulo 8, so every value is some event. Pad and
// mouse button numbers are reduced too, while key codes go through whole.
void Feed(const std::uint8_t* e) {
    const auto wide = [](std::uint8_t hi, std::uint8_t lo) { return static_cast<std::int16_t>(hi << 8 | lo); };
    switch (e[0] % 8) {
    case 0: plat::InputKeyEvent(e[1], e[2] & 1); break;
    case 1: plat::InputMouseMotion(static_cast<std::int8_t>(e[1]), static_cast<std::int8_t>(e[2])); break;
    case 2: plat::InputMouseButton(e[1] % 6, e[2] & 1); break;
    case 3: plat::InputMouseWheel(static_cast<std::int8_t>(e[1])); break;
    case 4:
        if (e[2] & 1)
            plat::InputPadAdded(e[1] % 4);
        else
            plat::InputPadRemoved(e[1] % 4);
        break;
    case 5: {
        plat::PadState s{};
        s.buttons = static_cast<std::uint16_t>(e[2] << 8 | e[3]);
        s.leftTrigger = e[3];
        s.rightTrigger = e[2];
        // The sticks reuse the same three bytes in other orders. For the seed event 5, 0, 0x80,
        // 0x00 this gives lx = -32768, ly = 128, rx = 128 and ry = -32768.
        s.lx = wide(e[2], e[3]);
        s.ly = wide(e[3], e[2]);
        s.rx = wide(e[1], e[2]);
        s.ry = wide(e[2], e[1]);
        plat::InputPadChanged(e[1] % 4, s);
        break;
    }
    case 6: plat::InputFocus(e[1] & 1); break;
    default: Manager()->SetMenuMode(e[1] & 1); break;
    }
}

} // namespace

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    OvtFuzzInput defaults(kKeyMapSize);
    DefaultKeyMap(defaults.data());
    OvtFuzzInput withEvents = defaults;
    // Pad 0 is added before its state changes. The 0xFD in the mouse motion is read as -3.
    const std::uint8_t events[] = {4, 0, 1, 0,   5, 0, 0x80, 0x00, 0, 17, 1, 0,   0, 28, 1, 0,
                                   1, 3, 0xFD, 0, 2, 0, 1, 0,     3, 1, 0, 0,     7, 0, 0, 0};
    withEvents.insert(withEvents.end(), events, events + sizeof(events));
    seeds.push_back(defaults);
    seeds.push_back(withEvents);
    seeds.push_back(OvtFuzzInput(kKeyMapSize + 8, 0));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kKeyMapSize) return 0;
    CPadManager* pads = Manager();
    Check(pads != nullptr);
    // The manager lives on between inputs, so the platform's input state is reset and opened
    // afresh each time.
    plat::ResetInputForTest();
    plat::OpenInputSystem();
    pads->SetKeyMap(data);
    data += kKeyMapSize;
    size -= kKeyMapSize;
    for (int frame = 0; frame < 3; ++frame) {
        // The same events are fed again in each of the three frames. A tail shorter than four
        // bytes is left out, so 10 bytes make two events.
        for (std::size_t i = 0; i + 4 <= size; i += 4) Feed(data + i);
        UpdateInput();
        std::uint8_t pad, key, mouse;
        pads->CaptureKeyForConfig(frame % 2, &pad, &key, &mouse);
        Check(pad == kKeyMapNone || pad < kKeyMapInputs);
        Check(key == kKeyMapNone || IsBindableKey(key));
        Check(mouse == kKeyMapNone || mouse < 10);
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            // Held buttons may show only in bits 0 to 7 and 16 to 23.
            Check((pads->GetHeld(slot) & ~0xFF00FFu) == 0);
            for (std::uint32_t axis = 0; axis < 4; ++axis) Check(pads->GetRawStick(slot, axis) <= 255);
        }
    }
    plat::CloseInputSystem(nullptr);
    return 0;
}
