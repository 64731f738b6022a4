// The clustered light lists of the draw frame: the view's visible point and spot lights
// uploaded into the frame's copy of the light buffers, the effect system's lights after
// them, and the assignment of every light to the screen clusters it touches, which the
// deferred shading and the forward shaders read through the engine's current lists.
#include "game/render/ClusteredShadingMgr.h"

#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/model/HairCommands.h"
#include "engine/shader/GBufferAccessory.h"
#include "platform/gpu/GpuTypes.h"
#include "game/battle/BattleEnv.h"
#include "game/main/ExhibitionManager.h"
#include "game/render/ClusterAssignRecording.h"
#include "game/render/ClusterLightLayout.h"
#include "game/render/RenderManager.h"
#include "source/system/GraphicsLock.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace cmd = fzgl::hair;

namespace {

// Buffer element formats of the device's table, usages and the whole-buffer write map.
constexpr std::uint32_t kFloat4 = 0, kFloat3 = 3, kUint32 = 24, kUint16 = 32, kUint8 = 36;
constexpr std::uint32_t kUsageDefault = 0, kUsageDynamic = 2;
constexpr std::uint32_t kMapWriteDiscard = 3;
constexpr std::uint32_t kShaderView = plat::kBindShaderResource;
constexpr std::uint32_t kUnorderedView = plat::kBindUnorderedAccess;
// Marks a light without a shadow slot in the one-byte shadow buffers.
constexpr std::uint8_t kNoShadow = 255;
// Five float3 elements, 60 bytes, for each spot light: position, direction, colour, attenuation,
// and last a.w with the two cone terms.
constexpr std::uint32_t kSpotFloats = 15;
// The battle environment's bits: no point light is shadowed near (11, 12); the point
// lights are never drawn as volumes (30).
constexpr std::uint64_t kNoNearShadowBits = (1ull << 11) | (1ull << 12);
constexpr std::uint64_t kNoVolumesBit = 1ull << 30;
constexpr std::uint32_t kShadowOff = 3;
constexpr std::uint32_t kParticlesOff = 2;

// Atomic, so an appender can be set while another thread draws; AppendEffectLights loads each once
// per call. Null means that no effect lights are added.
std::atomic<CClusteredShadingMgr::EffectLightAppender> g_effectLights{nullptr};
std::atomic<CClusteredShadingMgr::EffectLightAppender> g_effectSpotLights{nullptr};

fzgl::CDX11Buffer* Make(fzgl::CDX11GraphicsDevice* device, std::uint64_t bytes, std::uint32_t format,
                        std::uint32_t usage, std::uint32_t bind) {
    return device->CreateBuffer(nullptr, bytes, format, usage, bind, false);
}

// Nulls the pointer after the release, so ReleaseBuffers can run repeatedly and over a set that
// was only partly created.
template <class T>
void Drop(T*& object) {
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

// Maps every buffer of the set for writing; on a failure unmaps those that mapped.
template <std::uint32_t N>
bool MapAll(fzgl::CDX11Buffer* const (&buffers)[N], void* (&out)[N]) {
    // If the second of three buffers fails, only the first is unmapped and out[2] is never
    // written, so the pointers mean nothing after a false result.
    for (std::uint32_t i = 0; i < N; ++i) {
        out[i] = nullptr;
        if (buffers[i] == nullptr || buffers[i]->LockAll(&out[i], kMapWriteDiscard) == 0 || out[i] == nullptr) {
            for (std::uint32_t k = 0; k < i; ++k) buffers[k]->Unlock();
            return false;
        }
    }
    return true;
}

// The index counts floats, not lights: the position of light 2 starts at index 8.
void PutFloats(void* at, std::uint32_t index, const float* values, std::uint32_t count) {
    std::memcpy(static_cast<float*>(at) + index, values, count * sizeof(float));
}

// What the light lists already hold of `capacity`, and the effect system's lights after
// them through `appender` (none without one or without room); the new count.
std::uint32_t AppendThrough(CClusteredShadingMgr::EffectLightAppender appender, fzgl::CDX11Buffer* const buffers[3],
                            std::uint32_t count, std::uint32_t capacity) {
    // The appender is told the first free element and the room left. With 2000 of 2048 used it
    // gets room for 48, and if it reports 60 the new count is still 2048, so later readers stay
    // inside the buffers.
    count = std::min(count, capacity);
    const std::uint32_t room = capacity - count;
    const std::uint32_t added = appender != nullptr && room != 0 ? appender(buffers, count, room) : 0u;
    return count + std::min(added, room);
}


} // namespace

void CClusteredShadingMgr::SetEffectLightAppender(EffectLightAppender appender) { g_effectLights.store(appender); }
void CClusteredShadingMgr::SetEffectSpotLightAppender(EffectLightAppender appender) { g_effectSpotLights.store(appender); }

// Picks which of the kFrames buffer copies the current draw frame uses. Upload, append, publish
// and assignment each ask again, so they must run under the same draw index to work on the same
// copy. Without a frame source it is copy 0.
std::uint32_t CClusteredShadingMgr::DrawFrame() const {
    const CRenderManager* frames = GetFrameSource();
    return frames != nullptr ? frames->GetDrawIndex() % kFrames : 0u;
}

// Creates everything or nothing: the old set goes first, and a failure at any step releases what
// was made and leaves m_buffersCreated at 0, which the other light methods test before they touch
// a buffer. Call it again when the resolution changes, since the cluster index buffer is sized
// from it.
void CClusteredShadingMgr::RebuildBuffers() {
    ReleaseBuffers();
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    const clusterlights::SScreen screen = clusterlights::ScreenOf(GetResolutionWidth(), GetResolutionHeight());
    // A screen with no clusters counts as a failure, so no buffer of size zero is requested.
    bool made = screen.clusters != 0;
    LockGraphics();
    for (std::uint32_t f = 0; f < kFrames && made; ++f) {
        // Each light buffer exists twice. The default one has an unordered view so that programs
        // can write to it, which Direct3D 11 does not allow on a dynamic buffer; the dynamic one
        // is what the processor maps. Positions take one float4 for each light, point parameters
        // two, and shadow slots one byte.
        fzgl::CDX11Buffer** gpu = m_pointBuffers[f];
        fzgl::CDX11Buffer** up = m_pointUploads[f];
        gpu[kPointPositions] = Make(device, 16ull * kPointLightsPerFrame, kFloat4, kUsageDefault, kShaderView | kUnorderedView);
        gpu[kPointParameters] = Make(device, 32ull * kPointLightsPerFrame, kFloat4, kUsageDefault, kShaderView | kUnorderedView);
        gpu[kPointShadows] = Make(device, kPointLightsPerFrame, kUint8, kUsageDefault, kShaderView | kUnorderedView);
        up[kPointPositions] = Make(device, 16ull * kPointLightsPerFrame, kFloat4, kUsageDynamic, kShaderView);
        up[kPointParameters] = Make(device, 32ull * kPointLightsPerFrame, kFloat4, kUsageDynamic, kShaderView);
        up[kPointShadows] = Make(device, kPointLightsPerFrame, kUint8, kUsageDynamic, kShaderView);
        // The spot lights as the points: written by the processor every frame into dynamic
        // copies (a map is no copy through a staging buffer waiting on the device), which
        // the frame copies into the buffers the effect system's spot lights are added to.
        fzgl::CDX11Buffer** spot = m_spotBuffers[f];
        fzgl::CDX11Buffer** spotUp = m_spotUploads[f];
        spot[kSpotPositions] = Make(device, 16ull * kSpotLightsPerFrame, kFloat4, kUsageDefault, kShaderView | kUnorderedView);
        spot[kSpotParameters] =
            Make(device, 4ull * kSpotFloats * kSpotLightsPerFrame, kFloat3, kUsageDefault, kShaderView | kUnorderedView);
        spot[kSpotShadows] = Make(device, kSpotLightsPerFrame, kUint8, kUsageDefault, kShaderView | kUnorderedView);
        spotUp[kSpotPositions] = Make(device, 16ull * kSpotLightsPerFrame, kFloat4, kUsageDynamic, kShaderView);
        spotUp[kSpotParameters] = Make(device, 4ull * kSpotFloats * kSpotLightsPerFrame, kFloat3, kUsageDynamic, kShaderView);
        spotUp[kSpotShadows] = Make(device, kSpotLightsPerFrame, kUint8, kUsageDynamic, kShaderView);
        // Checked once for the whole frame copy; a null clears made, which also ends the outer
        // loop.
        for (std::uint32_t k = 0; k < kPointBufferKinds; ++k) made = made && gpu[k] != nullptr && up[k] != nullptr;
        for (std::uint32_t k = 0; k < kSpotBufferKinds; ++k) made = made && spot[k] != nullptr && spotUp[k] != nullptr;
    }
    if (made) {
        // One index buffer and one counter serve all frames, unlike the light buffers: each
        // assignment writes them anew on the device, and the processor never maps them.
        m_clusterIndices = Make(device, screen.indexBytes, kUint16, kUsageDefault, kShaderView | kUnorderedView);
        m_clusterCounter = Make(device, 4, kUint32, kUsageDefault, kUnorderedView);
        made = m_clusterIndices != nullptr && m_clusterCounter != nullptr;
    }
    made = made && CreateDecalBuffers(device, GetResolutionWidth(), GetResolutionHeight());
    UnlockGraphics();
    if (!made) {
        ReleaseBuffers();
        return;
    }
    // Only the index buffers are published here, because they stay the same from frame to frame.
    // The light buffers change with the draw frame and are left to PublishLightLists.
    fzgl::SetClusterLightBuffer(fzgl::kClusterIndices, m_clusterIndices);
    fzgl::SetClusterDecalBuffer(fzgl::kDecalIndices, m_decalClusterIndices);
    for (std::uint32_t f = 0; f < kFrames; ++f) m_pointCounts[f] = m_spotCounts[f] = m_visibleDecals[f] = 0;
    // Set last, once every buffer exists and the counts are zero.
    m_buffersCreated = 1;
}

// Safe to call with nothing created, as RebuildBuffers does on its first run: Drop skips null
// pointers.
void CClusteredShadingMgr::ReleaseBuffers() {
    m_buffersCreated = 0;
    ReleaseDecalBuffers();
    // The engine's current lists are cleared before the buffers are released, so that they do not
    // go on naming released objects.
    for (std::uint32_t b = 0; b < fzgl::kClusterLightBufferCount; ++b)
        fzgl::SetClusterLightBuffer(static_cast<fzgl::E_CLUSTER_LIGHT_BUFFER>(b), nullptr);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        for (fzgl::CDX11Buffer*& b : m_pointBuffers[f]) Drop(b);
        for (fzgl::CDX11Buffer*& b : m_pointUploads[f]) Drop(b);
        for (fzgl::CDX11Buffer*& b : m_spotBuffers[f]) Drop(b);
        for (fzgl::CDX11Buffer*& b : m_spotUploads[f]) Drop(b);
        m_pointCounts[f] = m_spotCounts[f] = 0;
    }
    Drop(m_clusterIndices);
    Drop(m_clusterCounter);
}

// Tells whether a visible point light with a shadow flag lies near the view's eye, which
// PrepareLightLists uses to choose volumes over lists. A missing snapshot or camera counts as no
// such light.
bool CClusteredShadingMgr::IsShadowedPointLightNear(std::uint32_t view) const {
    const CRenderManager* frames = GetFrameSource();
    const SFrameSnapshot* frame = frames != nullptr ? frames->GetFrameSnapshot(true) : nullptr;
    const fzgl::CCamera* camera = frames != nullptr ? frames->GetDrawView(view) : nullptr;
    if (frame == nullptr || camera == nullptr) return false;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    if (env != nullptr && (env->GetFlags() & kNoNearShadowBits) != 0) return false;
    // The reach doubles while a battle environment exists.
    const float radius = env != nullptr ? 4000.0f : 2000.0f;
    const std::uint32_t n = std::min<std::uint32_t>(frame->points.GetVisibleCount(view), CPointLightPool::kLights);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (frame->points.GetVisibleShadowFlag(view, i) == 0) continue;
        const Vector4& p = frame->points.GetVisible(view, i).position;
        const float dx = p.x - camera->eye.x, dy = p.y - camera->eye.y, dz = p.z - camera->eye.z;
        // Compares squares to spare the root, and the limit itself is outside: offsets of 1200, 0
        // and 1600 give exactly 2000 squared, so with the smaller radius that light is not near.
        if (dx * dx + dy * dy + dz * dz < radius * radius) return true;
    }
    return false;
}

// Starts the draw frame's lists: decides whether the point lights are drawn as volumes, then
// uploads the view's lights. It has to come before AppendEffectLights, which adds to the counts
// set here, and AssignLightsToClusters, which reads them.
void CClusteredShadingMgr::PrepareLightLists(std::uint32_t view) {
    if (m_buffersCreated == 0) return;
    const std::uint32_t f = DrawFrame();
    // Zeroed before any early return, so a skipped view does not inherit the counts this copy had
    // when it was last used.
    m_pointCounts[f] = m_spotCounts[f] = 0;
    // Only view 0 can choose volumes; the shadow setting and the environment bit below can only
    // take that choice back.
    bool volumes = view == 0 && IsShadowedPointLightNear(view);
    if (GameSettings().Get(SettingId::Shadow) == kShadowOff) volumes = false;
    if ((GetBattleEnvFlags() & kNoVolumesBit) != 0) volumes = false;
    // Despite the name, 1 means that the point lights are drawn as volumes. AppendEffectLights
    // then drops the uploaded points from the count.
    m_clusteredLights[f] = volumes ? 1 : 0;
    // Exhibition preparation and view 1 get no uploaded lights: the counts stay 0 and the volume
    // choice is cleared.
    if (CExhibitionManager::IsPreparingViews() || view == 1) {
        m_clusteredLights[f] = 0;
        return;
    }
    UploadPointLights(view);
    UploadSpotLights(view);
}

// Writes the visible point lights into the mapped upload copies, then has CopyPointLights move
// them to the buffers the programs read. With no snapshot n is 0, and the maps and the copy still
// run.
void CClusteredShadingMgr::UploadPointLights(std::uint32_t view) {
    if (m_buffersCreated == 0) return;
    const CRenderManager* frames = GetFrameSource();
    const SFrameSnapshot* frame = frames != nullptr ? frames->GetFrameSnapshot(true) : nullptr;
    const std::uint32_t f = DrawFrame();
    const std::uint32_t n =
        frame != nullptr ? std::min<std::uint32_t>(frame->points.GetVisibleCount(view), CPointLightPool::kLights) : 0u;
    void* at[kPointBufferKinds];
    // A failed map leaves the frame without point lights rather than with the elements
    // another frame left in the buffers.
    m_pointCounts[f] = 0;
    if (!MapAll(m_pointUploads[f], at)) return;
    // Counts the shadow-flagged lights met so far. ListedShadowSlot gets the number before the
    // current light is added, so the first flagged light passes 0, the second 1. A flagged light
    // is counted even if it gets no slot.
    std::uint32_t casting = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SPointLightDescription& light = frame->points.GetVisible(view, i);
        const Vector4& a = light.attenuation;
        const std::uint32_t flag = frame->points.GetVisibleShadowFlag(view, i);
        const std::uint8_t shadow = ListedShadowSlot(casting, flag);
        casting += flag != 0 ? 1u : 0u;
        // The attenuation's w holds the squared range, so 250000 becomes a range of 500. Clamping
        // at 0 keeps a negative value from giving a NaN, which the sphere test could not compare.
        const float position[4] = {light.position.x, light.position.y, light.position.z, std::sqrt(std::max(a.w, 0.0f))};
        // The shading reads the slot (plus one, 0 for none) beside the colour: its
        // program has no register left for the shadow index buffer.
        const float slot = shadow != kNoShadow ? static_cast<float>(shadow + 1) : 0.0f;
        // The slot rides in the fourth float beside the colour. A zero a.x is stored as 0, not as
        // an infinite reciprocal.
        const float parameters[8] = {light.colour.x, light.colour.y, light.colour.z, slot,
                                     a.x != 0.0f ? 1.0f / a.x : 0.0f, a.y, a.z, 0.0f};
        PutFloats(at[kPointPositions], 4 * i, position, 4);
        PutFloats(at[kPointParameters], 8 * i, parameters, 8);
        static_cast<std::uint8_t*>(at[kPointShadows])[i] = shadow;
    }
    // Unmapped before the copy is recorded, since the device may not read a buffer that is still
    // mapped.
    for (fzgl::CDX11Buffer* b : m_pointUploads[f]) b->Unlock();
    m_pointCounts[f] = n;
    CopyPointLights(n);
}

// Does for spot lights what UploadPointLights does for points, but puts each light in two forms:
// the 15-float record for shading, and a position with range for the cluster assignment.
void CClusteredShadingMgr::UploadSpotLights(std::uint32_t view) {
    if (m_buffersCreated == 0) return;
    const CRenderManager* frames = GetFrameSource();
    const SFrameSnapshot* frame = frames != nullptr ? frames->GetFrameSnapshot(true) : nullptr;
    const std::uint32_t f = DrawFrame();
    const std::uint32_t n =
        frame != nullptr ? std::min<std::uint32_t>(frame->spots.GetVisibleCount(view), CSpotLightPool::kLights) : 0u;
    void* at[kSpotBufferKinds];
    // Reset before the map, so a failure leaves no spot lights in this frame.
    m_spotCounts[f] = 0;
    if (!MapAll(m_spotUploads[f], at)) return;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SSpotLightDescription& light = frame->spots.GetVisible(view, i);
        const Vector4& a = light.attenuation;
        // The cone values are full angles in radians, halved to measure from the axis.
        const float ca = std::cos(0.5f * light.cone.y), cb = std::cos(0.5f * light.cone.z);
        // Equal cone angles would divide by zero: the edge is then a hard one.
        const float span = std::fabs(ca - cb) > 1e-6f ? ca - cb : 1e-6f;
        // The last two floats are an offset and a scale for the cone's edge. If d is the negated
        // cosine of the angle from the axis, d * scale + offset runs from 0 at the cone.z edge to
        // 1 at the cone.y edge. Full angles of 60 and 90 degrees give cosines of 0.866 and 0.707,
        // a span of 0.159, an offset of about -4.45 and a scale of about -6.29.
        const float record[kSpotFloats] = {light.position.x,  light.position.y,  light.position.z, light.direction.x,
                                           light.direction.y, light.direction.z, light.colour.x,   light.colour.y,
                                           light.colour.z,    a.x,               a.y,              a.z,
                                           a.w,               -cb / span,        -1.0f / span};
        // The record above keeps a.w squared; only the position buffer holds the range itself,
        // which the sphere test needs.
        const float range = std::sqrt(std::max(a.w, 0.0f));
        const float position[4] = {light.position.x, light.position.y, light.position.z, range};
        PutFloats(at[kSpotParameters], kSpotFloats * i, record, kSpotFloats);
        // No spot light gets a shadow slot here, but the byte must still be written, because a
        // discarding map leaves the old contents undefined.
        static_cast<std::uint8_t*>(at[kSpotShadows])[i] = kNoShadow;
        PutFloats(at[kSpotPositions], 4 * i, position, 4);
    }
    for (fzgl::CDX11Buffer* b : m_spotUploads[f]) b->Unlock();
    m_spotCounts[f] = n;
    // Recorded after the unmap and before AppendEffectLights, whose additions go into the
    // destination buffers and would be overwritten by a later copy.
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance())
        for (std::uint32_t k = 0; k < kSpotBufferKinds; ++k) cmd::PutBufferCopy(device, m_spotBuffers[f][k], m_spotUploads[f][k]);
}

// Copies the point lights through the m_pointLightCopy program, which is given the light count,
// where the spot lights use plain buffer copies. Does nothing until that program is set.
void CClusteredShadingMgr::CopyPointLights(std::uint32_t count) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_buffersCreated == 0 || device == nullptr || m_pointLightCopy == nullptr) return;
    const std::uint32_t f = DrawFrame();
    clusterlights::RecordBufferCopy(device, m_pointLightCopy, m_pointLightCopyCount, &count, m_pointUploads[f],
                                    m_pointBuffers[f], kPointBufferKinds);
}

// Adds the effect system's lights behind the uploaded ones, straight into the device-side buffers.
// Run it once for each prepared frame, between the uploads and AssignLightsToClusters: a second
// call would start from the raised counts and add the lights again. With particles off, the counts
// stay as the uploads left them.
void CClusteredShadingMgr::AppendEffectLights(std::uint32_t) {
    if (m_buffersCreated == 0 || GameSettings().Get(SettingId::PARTICLE) == kParticlesOff) return;
    const std::uint32_t f = DrawFrame();
    LockGraphics();
    // The manager's point lights drawn as volumes leave the lists to the effect lights.
    if (m_clusteredLights[f] != 0) m_pointCounts[f] = 0;
    // The new count is stored back, so the assignment covers the uploaded and the effect lights as
    // one range.
    m_pointCounts[f] = AppendThrough(g_effectLights.load(), m_pointBuffers[f], m_pointCounts[f], kPointLightsPerFrame);
    m_spotCounts[f] = AppendThrough(g_effectSpotLights.load(), m_spotBuffers[f], m_spotCounts[f], kSpotLightsPerFrame);
    UnlockGraphics();
}

// Recomputes the slice boundaries from the view's camera. m_clusterZ is shared by all views, so it
// holds those of the last view asked for; without a camera the earlier values stay.
void CClusteredShadingMgr::UpdateClusterDepths(std::uint32_t view) {
    const CRenderManager* frames = GetFrameSource();
    const fzgl::CCamera* camera = frames != nullptr ? frames->GetDrawView(view) : nullptr;
    if (camera == nullptr) return;
    clusterlights::ComputeClusterZ(camera->nearDistance, camera->farDistance, m_clusterZ);
    // The first split and the last boundary are enough to find a slice again: 1 + 15 * log2(z /
    // first) / log2(last / first), rounded down. From 500 to 20000, a depth of 3162 gives 8.5, so
    // slice 8.
    fzgl::SetClusterDistances(m_clusterZ[1], m_clusterZ[clusterlights::kSlices]);
    fzgl::SetDecalClusterDistances(m_clusterZ[1], m_clusterZ[clusterlights::kSlices]);
}

// Makes the given frame copy current for the shading. Spot positions are left out because the
// published spot record starts with the position; their own buffer feeds only the assignment.
void CClusteredShadingMgr::PublishLightLists(std::uint32_t f) {
    fzgl::SetClusterLightBuffer(fzgl::kClusterPositions, m_pointBuffers[f][kPointPositions]);
    fzgl::SetClusterLightBuffer(fzgl::kClusterAttributes, m_pointBuffers[f][kPointParameters]);
    fzgl::SetClusterLightBuffer(fzgl::kClusterExAttributes, m_pointBuffers[f][kPointShadows]);
    fzgl::SetClusterLightBuffer(fzgl::kClusterSpotAttributes, m_spotBuffers[f][kSpotParameters]);
    fzgl::SetClusterLightBuffer(fzgl::kClusterSpotExAttributes, m_spotBuffers[f][kSpotShadows]);
}

// Records the device pass that fills the cluster lists for one view. It reads the counts as they
// stand, so the uploads and the effect lights must come first.
void CClusteredShadingMgr::AssignLightsToClusters(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (m_buffersCreated == 0 || device == nullptr) return;
    const std::uint32_t f = DrawFrame();
    // Boundaries and light buffers are published ahead of the checks below, so the shading has
    // this frame's buffers even when no assignment is recorded.
    UpdateClusterDepths(view);
    PublishLightLists(f);
    const CRenderManager* frames = GetFrameSource();
    const fzgl::CCamera* camera = frames != nullptr ? frames->GetDrawView(view) : nullptr;
    const std::uint32_t width = GetResolutionWidth(), height = GetResolutionHeight();
    // Sized from the current resolution, not the one at creation. Buffers made at 1920 x 1080 hold
    // 2,065,280 bytes while 2560 x 1440 needs 2,117,760, so the pass is skipped; a smaller screen
    // fits.
    const clusterlights::SScreen screen = clusterlights::ScreenOf(width, height);
    // A screen larger than the one the index buffer was made for would write past it:
    // nothing is assigned until the buffers are made again.
    if (camera == nullptr || m_lightAssignment == nullptr || m_bufferClear == nullptr || screen.clusters == 0 ||
        screen.indexBytes > m_clusterIndices->m_size)
        return;
    clusterlights::SAssignInputs in;
    in.width = width, in.height = height;
    // The inverse projection takes tile corners into view space, where the view matrix brings the
    // lights to meet them.
    Matrix44InverseCopy(&in.projectionToView, &camera->projection);
    in.worldToView = camera->view;
    std::memcpy(in.clusterZ, m_clusterZ, sizeof m_clusterZ);
    // The points and spots pointers stay null: the programs read positions from the device
    // buffers, and only AssignOnProcessor follows those pointers.
    in.pointCount = m_pointCounts[f], in.spotCount = m_spotCounts[f];
    clusterlights::RecordAssignment(device, m_assignment,
                                    {m_pointBuffers[f][kPointPositions], m_spotBuffers[f][kSpotPositions],
                                     m_clusterIndices, m_clusterCounter},
                                    in);
    // Reached only when a pass was recorded, so the number and the last counts leave out skipped
    // calls.
    ++m_lightAssignments;
    m_lastAssigned[0] = in.pointCount, m_lastAssigned[1] = in.spotCount;
}

namespace clusterlights {

// Looks up the constant registers once, so RecordAssignment need not search by name. The order of
// kConstants is a contract with it: entries 0 to 2 are the camera constants, 3 and 4 the light
// counts, 5 the boundaries. A null program leaves its registers at 0.
SAssignmentPrograms FindAssignmentRegisters(fzgl::CDX11HLComputeShader* clear, fzgl::CDX11HLComputeShader* assign) {
    static const char* const kConstants[6] = {"vScreenSize", "mP2V", "mW2V", "nPointLightNum", "nSpotLightNum",
                                              "fClusterZ"};
    SAssignmentPrograms programs;
    programs.clear = clear, programs.assign = assign;
    programs.clearRegister = clear != nullptr ? clear->FindConstant("nClearValue") : 0;
    for (std::uint32_t i = 0; i < 6; ++i) programs.registers[i] = assign != nullptr ? assign->FindConstant(kConstants[i]) : 0;
    return programs;
}

void RecordAssignment(fzgl::CDX11GraphicsDevice* device, const SAssignmentPrograms& programs,
                      const SAssignmentBuffers& buffers, const SAssignInputs& in) {
    const SScreen screen = ScreenOf(in.width, in.height);
    // The counter starts at the first entry after the headers, not at 0, as `next` does in
    // AssignOnProcessor. Without this clear the lists would go on from where the last assignment
    // stopped, and starting at 0 would write them over the headers.
    RecordCounterClear(device, programs.clear, programs.clearRegister, screen.counterStart, buffers.counter);

    // Selected after the clear, which is handed a program of its own, and before the constants and
    // the dispatch that depend on it.
    device->SetComputeProgram(programs.assign);
    const std::uint32_t* r = programs.registers;
    PutAssignCameraConstants(device, r, in);
    cmd::PutConstant(device, fzgl::kGfxSetCsConstants, r[3], &in.pointCount, 1);
    cmd::PutConstant(device, fzgl::kGfxSetCsConstants, r[4], &in.spotCount, 1);
    PutClusterBoundaries(device, r[5], in);
    // Comes last, because the dispatch runs with the constants set up to this point.
    RecordAssignDispatch(device, screen, buffers.points, buffers.spots, buffers.list, buffers.counter);
}

} // namespace clusterlights

// Makes the view's boundaries and the frame's light buffers current without a new assignment; the
// cluster indices stay those of the last recorded pass.
void CClusteredShadingMgr::BindLightLists(std::uint32_t view) {
    if (m_buffersCreated == 0) return;
    UpdateClusterDepths(view);
    PublishLightLists(DrawFrame());
}
