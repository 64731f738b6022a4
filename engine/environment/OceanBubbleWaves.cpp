// The foam patches that travel across the sea: at most one born per spawn interval
// where the view ray meets the water (so it passes there halfway through its life),
// sixteen at a time reused round-robin, each fading in, swelling and fading out.
#include "engine/environment/StatisticalOcean.h"

#include <cmath>

namespace fzgl {

namespace {

// Guards both divisions by the ray's slope and eyes that are level with or under the water.
constexpr float kBubbleTiny = 0.0011920929f;
constexpr std::uint32_t kBubbleDirectionCount = 24;
constexpr float kBubbleDirections[kBubbleDirectionCount][2] = {
    {1, 0}, {1, 0},    {1, 1.2f}, {1, -1.5f}, {1, 0}, {1, -1},    {1, 1}, {1, -1},    {1, 2}, {1, -1.2f}, {1, 1.5f}, {1, -1.2f},
    {1, 2}, {1, 0},    {1, 1},    {1, -2},    {1, 3}, {1, -1.5f}, {1, 3}, {1, -2},    {1, 0}, {1, -1},    {1, 2},    {1, -1.2f}};
// Past this the count folds back, keeping all sixteen records live.
constexpr std::uint32_t kBubbleCountFold = 384;

// The base direction turned by table entry `index`, normalised.
struct SBubbleRotation {
    const float (*table)[2];
    void operator()(float x, float z, std::uint32_t index, float* outX, float* outZ) const {
        // The entry is scaled to length 1 and used as cosine and sine. Entry (1, 1) turns (1, 0)
        // by 45 degrees to (0.707, 0.707). The base direction's own length is kept, so it carries
        // on into the patch's speed.
        const float ex = table[index][0], ez = table[index][1];
        const float length = std::sqrt(ex * ex + ez * ez);
        const float cx = ex / length, cz = ez / length;
        *outX = x * cx - z * cz;
        *outZ = x * cz + z * cx;
    }
};

} // namespace

// A patch has 0.4 of the amplitude at birth and at its end, 0.85 a quarter of the way through and
// the full amplitude at half its life. Outside its life, or with a lifetime that is not positive,
// it has 0.
float GetBubbleAmplitude(float age, float lifetime, float amplitude) {
    if (age > lifetime || age < 0.0f || !(lifetime > 0.0f)) return 0.0f;
    const float u = age / lifetime - 0.5f;
    const float u2 = u * u;
    const float f = 1.0f - 64.0f * u2 * u2;
    return (u2 + 0.25f + (f > 0.0f ? f : 0.0f)) / 1.25f * amplitude;
}

void CStatisticalOcean::StepBubbleWaves(float dt) {
    // At most one patch is born per call, even after a long step.
    if (m_spawnTimer > m_spawnInterval) {
        const float dx = m_viewTarget.x - m_viewEye.x, dy = m_viewTarget.y - m_viewEye.y, dz = m_viewTarget.z - m_viewEye.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float height = m_viewEye.y - m_waterLevel;
        const float ny = length > 0.0f ? dy / length : 0.0f;
        if (std::fabs(ny) > kBubbleTiny && height > kBubbleTiny) {
            const float nx = dx / length, nz = dz / length;
            const std::uint32_t slot = m_spawnCount % kBubbleSpawnPoints;
            const SBubbleRotation rotate{kBubbleDirections};
            float vx = 0.0f, vz = 0.0f;
            rotate(m_waveBlock.waveDirect.x, m_waveBlock.waveDirect.y, m_spawnCount % kBubbleDirectionCount, &vx, &vz);
            const float speed =
                m_waveBlock.waveParameter.y * m_waveBlock.waveFigure.y / 6.2831855f * m_bubbleSpeedScale;
            S_BUBBLE_MOTION& motion = m_bubbleMotions[slot];
            motion = S_BUBBLE_MOTION{vx * speed, vz * speed, m_bubbleLifetime, 0.0f};
            // The distance along the ray to the water: an eye 10 above it with a slope of -0.5
            // gives 20.
            const float s = std::fabs(height / ny);
            S_BUBBLE_SPAWN_POINT& point = m_spawnPoints[slot];
            // Starts half a lifetime upstream: with velocity 2 and lifetime 8 the patch begins 8
            // units back and reaches the point at age 4.
            point.x = m_viewEye.x + nx * s - 0.5f * motion.lifetime * motion.velocityX;
            point.z = m_viewEye.z + nz * s - 0.5f * motion.lifetime * motion.velocityZ;
            point.size = m_bubbleSize;
            ++m_spawnCount;
            // 385 becomes 17. Both give slot 1, so the round-robin order goes on unbroken.
            if (m_spawnCount > kBubbleCountFold) m_spawnCount = m_spawnCount % kBubbleCountFold + kBubbleSpawnPoints;
        }
        // Subtracted even when no patch was born; the remainder counts towards the next interval.
        m_spawnTimer -= m_spawnInterval;
    }
    const std::uint32_t live = m_spawnCount < kBubbleSpawnPoints ? m_spawnCount : kBubbleSpawnPoints;
    for (std::uint32_t i = 0; i < live; ++i) {
        S_BUBBLE_MOTION& motion = m_bubbleMotions[i];
        S_BUBBLE_SPAWN_POINT& point = m_spawnPoints[i];
        point.x += dt * motion.velocityX;
        point.z += dt * motion.velocityZ;
        // The amplitude is taken before the age grows, so a new patch is first shown at age 0.
        point.amplitude = GetBubbleAmplitude(motion.age, motion.lifetime, m_bubbleAmplitude);
        motion.age += dt;
    }
    m_spawnTimer += dt;
}

} // namespace fzgl
