#pragma once
// The admission limits of the actors' effect requests: per category a rate limit
// (starts within a hold time) and a live limit (instances playing at once), each only
// near a camera, and the maps from effect ids (and the owning unit) to categories.
// The world questions the limits ask go through a seam the game fills, so that the
// records and the maps stand alone.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace Effect {

constexpr std::uint32_t kActionEffectLimitCategories = 10;

struct SActionEffectRateLimitSetting {
    std::uint32_t capacity = 0;
    std::uint32_t holdFrames = 0;
    float maxDistance = 0.0f;
};

struct SActionEffectLiveLimitSetting {
    std::uint32_t maxLive = 0;
    float maxDistance = 0.0f;
};

// At most `capacity` starts within the hold time: each start holds one counter until
// the frame steps have run it down to 0.
struct SActionEffectRateLimit {
    static constexpr std::uint32_t kCounters = 128;
    std::uint32_t holdFrames = 0;
    float maxDistance = 0.0f;
    std::uint16_t capacity = 0;
    std::uint8_t holdCounters[kCounters] = {};

    // Ignored for a capacity above the counters there are.
    void Set(const SActionEffectRateLimitSetting& setting);
    void Tick(std::uint32_t frameStep);
    // `distance`: the start's distance from the nearest camera.
    bool TryTake(float distance);
};

struct SActionEffectLiveLimit {
    float maxDistance = 0.0f;
    std::uint16_t liveCount = 0;
    std::uint16_t maxLive = 0;

    void Set(const SActionEffectLiveLimitSetting& setting);
    bool TryAdd();
    bool Release();
    bool CanAdmit(float distance) const { return distance <= maxDistance && HasRoom(); }
    bool HasRoom() const { return liveCount < maxLive; }
};

// The defaults a scene starts with.
const SActionEffectRateLimitSetting& GetDefaultRateLimit(std::uint32_t category);
const SActionEffectLiveLimitSetting& GetDefaultLiveLimit(std::uint32_t category);

// -1 for an id in no category. The live map splits on whether the owner is a unit
// outside the players' party (neither player-controlled nor a party member).
std::int32_t GetActionEffectRateCategory(std::uint32_t id);
std::int32_t GetActionEffectLiveCategory(std::uint32_t id, bool ownerOutsideParty);

// What the limits ask of the running game.
class IActionEffectAdmissionWorld {
public:
    virtual ~IActionEffectAdmissionWorld() = default;
    virtual float DistanceToNearestCamera(const Vector4& position) const = 0;
    // The owner (an actor index) has a unit neither player-controlled nor in the party.
    virtual bool IsOwnerOutsideParty(std::int32_t owner) const = 0;
    // The owner is a small monster no player controls: its ground effects are thinned.
    virtual bool IsOwnerThinned(std::int32_t owner) const = 0;
    // The world matrix of the model's node; false when there is none.
    virtual bool GetNodeMatrix(const void* attachObject, std::int32_t node, Matrix44* out) const = 0;
    // The kind of ground under the position as the owner stands on it (0: plain ground,
    // which has no variants).
    virtual std::int32_t GetGroundKindUnder(std::int32_t /*owner*/, const Vector4& /*position*/) const { return 0; }
    // The variant of a ground effect for a kind of ground; the id itself when it has none.
    virtual std::int32_t GetGroundEffectVariant(std::int32_t id, std::int32_t /*groundKind*/) const { return id; }
};

// The running game's answers: the enabled views' eyes, the battle's units, the actors'
// shapes and models.
const IActionEffectAdmissionWorld* GetGameAdmissionWorld();

} // namespace Effect
