#pragma once
// The twin protagonists shown while a new adventure is begun: their resources read on
// the "BackRead" thread once a slot is chosen, and two pictures that fade in and out
// as the sequence moves on. A picture is the showcase's work texture of its view; the
// showcase has none yet, so the pictures stay hidden and nobody waits for models that
// nothing would show.
#include <cstdint>

class CProtagonistPreview {
public:
    static constexpr float kFadeInSteps = 8.0f;
    static constexpr float kFadeOutSteps = 32.0f;

    // The action system's readiness of player slot k; installed by the layer that
    // spawns the actors (null: never ready).
    using ModelReadyQuery = bool (*)(std::int32_t slot);
    static void SetModelReadyQuery(ModelReadyQuery query);

    void BuildPreviewWorld();
    void TearDownPreviewWorld();
    // Queues the resource read once; without a "BackRead" thread there is nothing to
    // wait for and the world is ready at once.
    void RequestPreviewLoad();
    // True while the read waits in or runs on the background-read queue.
    bool IsLoadPending() const;
    void UpdatePreview();
    bool IsPlayerModelReady(std::int32_t k) const;
    // Whether anything would show the models: the world is up and the showcase renders
    // into work textures.
    bool ShowsModels() const { return worldReady != 0 && firstWorkTexture >= 0; }
    void GrowTimers(float step) {
        timers[0] += step;
        timers[1] += step;
    }

    // 0..255; t is the picture's timer in frame steps.
    static std::uint8_t FadeInOpacity(float t);
    static std::uint8_t FadeOutOpacity(float t);

    float timers[2] = {0.0f, 0.0f};
    // The showcase's first work-texture slot; view k renders into slot first + 2k.
    std::int32_t firstWorkTexture = -1;
    std::uint8_t worldBuilt = 0;
    std::uint8_t loadRequested = 0;
    std::uint8_t worldReady = 0;
    std::uint8_t actorsSpawned = 0;
};

// The background-read job of the preview: both protagonists' unit resources.
void LoadProtagonistResources();
