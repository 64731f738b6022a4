#pragma once
// The application hub of AppFixture with, when asked, a graphics device over the
// null GPU backend, and generated movie files in the working folder's "mdat".
#include "engine/graphics/Surface.h"
#include "source/system/Settings.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/app/AppFixture.h"
#include "tools/fixtures/MovieWriter.h"

#include <sys/stat.h>

class MovieFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        GameSettings().Set(SettingId::MovieMode, 0);
        GameSettings().Set(SettingId::Resolution, 3);
        SetTextLanguage(0);
    }
    void TearDown() override {
        device.Stop();
        gfx = nullptr;
        AppFixture::TearDown();
    }

    void StartDevice() {
        device.Start();
        gfx = device.gfx;
    }

    // A movie file at "mdat/<quality>/<name>" under the working folder.
    void PutMovie(const std::string& quality, const std::string& name, const fixtures::MoviePlan& plan) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(fixtures::WriteMovie(plan, &bytes, &error)) << error;
        PutRaw(quality, name, bytes);
    }
    void PutRaw(const std::string& quality, const std::string& name, const std::vector<std::uint8_t>& bytes) {
        mkdir("mdat", 0755);
        mkdir(("mdat/" + quality).c_str(), 0755);
        std::FILE* f = std::fopen(("mdat/" + quality + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    static fixtures::MoviePlan ShortPlan(std::int32_t frames = 6, bool sound = true) {
        fixtures::MoviePlan plan;
        plan.frames = frames;
        plan.framesPerSecond = 30;
        plan.sound = sound;
        return plan;
    }

    NullGfxDevice device;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
};
