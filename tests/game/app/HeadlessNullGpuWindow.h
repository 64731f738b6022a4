#pragma once
// The game window of a headless run over the recording device (OVT_GPU=null), for the
// length of a test; the variable is given back as it was. The whole-program runs on the
// generated data each open one before the program's own start-up.
#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"

#include <cstdlib>
#include <string>

class HeadlessNullGpuWindow {
public:
    explicit HeadlessNullGpuWindow(const char* windowClass) {
        const char* gpu = std::getenv("OVT_GPU");
        hadGpu_ = gpu != nullptr;
        savedGpu_ = gpu ? gpu : "";
        setenv("OVT_GPU", "null", 1);
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        plat::ResetInputForTest();
        made = plat::RegisterWindowClass(windowClass, plat::DefaultWindowProc);
        GameWindow() = GameWindowState{};
        GameWindow().window = made ? plat::CreateWindow(windowClass, u"Run", plat::kStyleVisible, 0) : nullptr;
        GameWindow().active = true;
        made = made && GameWindow().window != nullptr;
    }
    ~HeadlessNullGpuWindow() { Close(); }
    HeadlessNullGpuWindow(const HeadlessNullGpuWindow&) = delete;
    HeadlessNullGpuWindow& operator=(const HeadlessNullGpuWindow&) = delete;
    // Gives the window state and the variable back before the test's own end.
    void Close() {
        if (closed_) return;
        closed_ = true;
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
        plat::ResetInputForTest();
        if (hadGpu_) setenv("OVT_GPU", savedGpu_.c_str(), 1);
        else unsetenv("OVT_GPU");
    }
    bool made = false;

private:
    bool hadGpu_ = false;
    bool closed_ = false;
    std::string savedGpu_;
};
