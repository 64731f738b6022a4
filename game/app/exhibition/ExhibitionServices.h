#pragma once
// What the exhibition uses of the action system and its resource loader, the unit
// types, the camera views, the render manager, the work textures, the stage and the
// UI draw list. The game installs them as those layers come up; while none are
// installed nothing loads (the loader is idle), nothing spawns and nothing draws.
// Each entry is named after the service it stands for.
#include <cstdint>

struct SExhibitionKey {
    std::int16_t id;
    std::uint8_t kind;
    std::uint8_t partySlot;
};

struct SExhibitionServices {
    // The resource loader and the model resources (action framework).
    bool (*isLoaderBusy)();
    void (*cancelLoaderRequests)();
    bool (*isModelLoaded)(std::int32_t model);
    void (*requestModel)(std::int32_t model);
    void (*releaseModel)(std::int32_t model);
    void (*finishPendingResources)();
    // The unit types (battle world): false when the key has no unit type.
    bool (*hasUnitType)(const SExhibitionKey& key);
    std::int32_t (*requestUnitTypeResources)(const SExhibitionKey& key); // how many
    void (*releaseUnitTypeResources)(const SExhibitionKey& key);
    std::int32_t (*getPairedEquipment)(const SExhibitionKey& key, std::int32_t index); // -1 none
    void (*rebindUnitType)(const SExhibitionKey& key);
    void (*removeUnitType)(const SExhibitionKey& key);
    // The action system.
    void (*backgroundStep)();
    bool (*spawnSubject)(const SExhibitionKey& key, std::uint32_t actor);
    void (*removeSubject)(std::uint32_t actor);
    void (*requestMotion)(std::uint32_t actor, std::int32_t motion);
    void (*setMotionSpeed)(std::uint32_t actor, float speed);
    void (*placeWeaponModel)(std::int32_t model, const float* rotationRadians);
    void (*removeWeaponModel)(std::int32_t model);
    void (*runActionFrame)();
    void (*endActionDraw)();
    void (*stepModelReleases)();
    // The camera views, the render manager and the stage.
    void (*syncRenderBuffers)();
    void (*setViewCamera)(std::uint32_t view, bool exhibition);
    void (*resetViewControls)(std::uint32_t view);
    void (*recordView)(std::uint32_t view, bool withActors);
    void (*renderView)(std::uint32_t view, std::uint32_t workTexture);
    void (*setupStageLighting)(std::uint32_t view, bool on, bool renderer);
    // The work textures and the UI draw list.
    bool (*hasWorkTexture)(std::uint32_t slot);
    void (*drawSprite)(std::uint32_t slot, float x0, float y0, float x1, float y1); // slot 0xFFFFFFFF: hidden
    // The two-view camera values of the UI foundation: distance, offset and height at a zoom.
    void (*getTwoViewCameraValues)(float zoom, float* distance, float* offset, float* height);
    // The battle environment's set-up word (0 without one).
    std::uint32_t (*getBattleSetupWord)();
    // Makes the key's unit type from its records (a member from the save): true when it
    // now exists. A key that could not be made is forgotten again.
    bool (*addUnitType)(const SExhibitionKey& key);
};

void SetExhibitionServices(const SExhibitionServices* services);
const SExhibitionServices* GetExhibitionServices();
