#pragma once
// The twin protagonists shown while a new adventure is begun: a small render world of
// their own built when the panel begins, their resources read on the "BackRead" thread
// once a slot is chosen, their actors spawned into the showcase's two views, and two
// pictures (the views' work textures) that fade in and out as the sequence moves on.
// The render, action and unit layers sit above this one: the game installs the world
// that calls them (IProtagonistPreviewWorld); without one only the timers, the read
// and the state run, and no picture shows.
#include "game/ui/prim/Prim.h"

#include <cstdint>

class IProtagonistPreviewWorld {
public:
    // The world's set-up, and its tear-down in reverse; the showcase is ended before the
    // tear-down, and the actors destroyed only when the world became ready.
    virtual void Build() = 0;
    virtual void TearDown(bool destroyActors) = 0;
    // On the "BackRead" thread: both twins' unit types, personal records and resources.
    virtual void LoadResources() = 0;
    // Under the graphics lock once the read is done: the resource work completed, the
    // showcase begun with two views and the twins spawned into them.
    virtual void SpawnActors() = 0;
    // Whether what the read asked for has all arrived: a twin spawned before its model is
    // there starts with it missing and stays frozen in its bind pose.
    virtual bool IsResourceWorkDone() { return true; }
    virtual void UpdateShowcase() = 0;
    virtual void DrawShowcase() = 0;
    virtual bool IsPlayerModelReady(std::int32_t k) = 0;
    // The showcase's first work-texture slot (-1: none) and the texture in a slot.
    virtual std::int32_t GetFirstWorkTexture() = 0;
    virtual TextureHandle GetWorkTexture(std::int32_t slot) = 0;
    // The showcase's two display bytes, while it is showing.
    virtual void SetDisplayBytes(std::uint8_t value) = 0;

protected:
    ~IProtagonistPreviewWorld() = default;
};

class CProtagonistPreview {
public:
    static constexpr float kFadeInSteps = 8.0f;
    static constexpr float kFadeOutSteps = 32.0f;

    static void SetWorld(IProtagonistPreviewWorld* world);
    static IProtagonistPreviewWorld* GetWorld();

    void BuildPreviewWorld();
    void TearDownPreviewWorld();
    // Queues the resource read once; without a "BackRead" thread the read runs here.
    void RequestPreviewLoad();
    // True while the read waits in or runs on the background-read queue.
    bool IsLoadPending() const;
    void UpdatePreview();
    bool IsPlayerModelReady(std::int32_t k) const;
    // The first work-texture slot of the showcase, -1 without one.
    std::int32_t FirstWorkTexture() const;
    // Whether anything would show the models: the world is up and the showcase renders
    // into work textures.
    bool ShowsModels() const { return worldReady != 0 && FirstWorkTexture() >= 0; }
    void SetDisplayBytes(std::uint8_t value) const;
    void GrowTimers(float step) {
        timers[0] += step;
        timers[1] += step;
    }
    // Fills the picture of protagonist k centred on (x, y) from view k's work texture;
    // false (nothing to draw) at opacity 0 or without a texture.
    bool SetupPicture(CPrimSprt& sprite, std::int32_t k, float x, float y, bool fadeIn) const;
    void DrawShowcase() const;

    // 0..255; t is the picture's timer in frame steps.
    static std::uint8_t FadeInOpacity(float t);
    static std::uint8_t FadeOutOpacity(float t);

    float timers[2] = {0.0f, 0.0f};
    std::uint8_t worldBuilt = 0;
    std::uint8_t loadRequested = 0;
    std::uint8_t worldReady = 0;
    std::uint8_t actorsSpawned = 0;
};

// The background-read job of the preview: both protagonists' unit resources.
void LoadProtagonistResources();
