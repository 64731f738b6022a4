/*
 * Carries light bounced off surfaces through a grid of cells around the camera: the texels of a
 * reflective shadow map are drawn as points into volume textures, compute steps spread that light
 * from cell to cell, and the sum is left for the lighting passes. RunFrame fixes the order: place
 * the grids, clear, inject, propagate, each stage using what the one before it left. The stages
 * share the volumes' current buffer, which says which half of a double-buffered volume is read,
 * and the cascade matrices, kept for this frame and the last one. RunPropagationFrame turns the
 * scene's settings into the descriptions these stages read.
 */
#include "game/render/LightPropagationVolumeSystem.h"

#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/LPVShader.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "platform/gpu/GpuDevice.h"

#include <cassert>
#include <cmath>
#include <new>

// The file's helpers under a name of their own: the library is built in unity batches.
namespace lpv {
namespace {

// Takes the new reference before giving up the old one, so setting the shader that is already held
// cannot drop its count to zero in between. A null shader just releases the held one.
template <class T>
void ReplaceShader(T*& held, T* shader) {
    if (shader) shader->AddRef();
    T* old = held;
    held = shader;
    if (old) old->Release();
}

// The volumes' cells: four floats (the four coefficients of one colour), which the
// propagation's compute program both reads and writes.
constexpr std::uint32_t kVolumeFormat = 4;

Matrix44 Identity() {
    Matrix44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

Matrix44 Inverse(const Matrix44& m) {
    Matrix44 out;
    Matrix44InverseCopy(&out, &m);
    return out;
}

// Vectors are rows here, with translations in the last row, so the product applies `a` first and
// `b` second.
Matrix44 Product(const Matrix44& a, const Matrix44& b) {
    Matrix44 out;
    Matrix44Product(&out, &a, &b);
    return out;
}

// World positions inside the box of `extent` about `centre` to 0 .. 1 on each axis: the
// inverse of a scale by the extent followed by a translation to the centre, then a
// translation by one half.
Matrix44 GridMatrix(const Vector4& centre, const Vector4& extent) {
    // With a centre of 10 and an extent of 4 on one axis, the inverse maps x to x / 4 - 2.5, and
    // the added half makes that x / 4 - 2: 8 becomes 0 and 12 becomes 1. An extent of 0 has no
    // inverse, so callers need positive extents.
    Matrix44 box = Identity();
    box.m[0][0] = extent.x, box.m[1][1] = extent.y, box.m[2][2] = extent.z;
    box.m[3][0] = centre.x, box.m[3][1] = centre.y, box.m[3][2] = centre.z;
    Matrix44 grid = Inverse(box);
    grid.m[3][0] += 0.5f, grid.m[3][1] += 0.5f, grid.m[3][2] += 0.5f;
    return grid;
}

void RecordPoints(fzgl::CDX11SynergisticGraphicsContext* context, std::uint32_t count) {
    // Reserve may return null when the command buffer has no room; the draw is then dropped
    // without a word to the caller. The words count only once Commit has moved past them.
    std::uint32_t* p = context->Reserve(3);
    if (p == nullptr) return;
    p[0] = fzgl::GfxWord(fzgl::kGfxDraw, 0);
    p[1] = 0;
    p[2] = count;
    context->Commit(p + 3);
}

void RecordDispatch(fzgl::CDX11SynergisticGraphicsContext* context, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    std::uint32_t* p = context->Reserve(4);
    if (p == nullptr) return;
    p[0] = fzgl::kGfxDispatch;
    p[1] = x, p[2] = y, p[3] = z;
    context->Commit(p + 4);
}

void SetBlendWordIfChanged(fzgl::CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    // Only target 0's word is compared, so this relies on the targets sharing one blend word, as
    // they do when it is set through this function.
    if (context->m_states.blendWord[0] != word) fzgl::SetBlendStateAllTargetsCached(context, word);
}

fzgl::S_TEXTURE_BINDING* BindingOf(fzgl::CDX11VolumeTexture* t) { return t != nullptr ? &t->m_binding : nullptr; }

} // namespace
} // namespace lpv

using namespace lpv;

// ---- volumes -------------------------------------------------------------------------

bool CCombinedPropagationVolume::Create(std::uint32_t width, std::uint32_t height, std::uint32_t depth, bool separate,
                                        bool doubleBuffered) {
    // There are six slots, and texture t of buffer b sits in slot 3 * b + t. A separate,
    // double-buffered volume fills all six, while a combined one fills only slots 0 and 3.
    m_separate = separate ? 1 : 0;
    m_perBuffer = separate ? 3 : 1;
    m_doubleBuffered = doubleBuffered ? 1 : 0;
    m_current = 0;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || device->m_gpu == nullptr) return false;
    for (std::uint32_t b = 0; b < (doubleBuffered ? 2u : 1u); ++b) {
        for (std::uint32_t t = 0; t < m_perBuffer; ++t) {
            const std::uint32_t i = 3 * b + t;
            // Create expects empty slots. On a volume that still holds a texture it drops that one
            // and fails, so ReleaseTextures has to come first when a volume is made anew.
            if (m_textures[i] != nullptr) {
                fzgl::ReleaseRefLocked(m_textures[i]);
                m_textures[i] = nullptr;
                return false;
            }
            fzgl::CDX11VolumeTexture* texture = device->CreateUnorderedVolumeTexture(width, height, depth, 1, kVolumeFormat);
            // A failure part way leaves the textures made so far in their slots; the caller
            // decides whether to drop the volume, and ReleaseTextures copes with the gaps.
            if (texture == nullptr) return false;
            m_textures[i] = texture;
            // A target view over every slice: the injection's points pick their slice.
            const plat::GpuViewDesc view{plat::GpuFormat::R32G32B32A32Float,
                                         static_cast<std::uint32_t>(plat::GpuTargetViewDim::Texture3D), 0, 1, 0, depth, 0,
                                         0, 0};
            plat::GpuTargetView* target = nullptr;
            if (plat::GpuFailed(device->m_gpu->CreateTargetView(texture->m_binding.m_resource, &view, &target)))
                return false;
            // The surfaces are members of the volume, not objects the device handed out, so their
            // count and ownership are set by hand.
            m_targets[i].m_refCount = 1;
            m_targets[i].m_owned = 1;
            m_targets[i].Set(texture->m_binding.m_resource, target, width, height, kVolumeFormat, 0);
            // Gives back the reference that came with the view's creation; from here on the view
            // lives by the surface's own hold on it.
            target->Release();
        }
    }
    return true;
}

void CCombinedPropagationVolume::ReleaseTextures() {
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Each target lets go of its view before the texture behind it is released. All six slots
        // are visited, whatever layout Create chose, and empty ones are passed over.
        m_targets[i].Set(nullptr, nullptr, 0, 0, 0, 0);
        if (m_textures[i] != nullptr) fzgl::ReleaseRefLocked(m_textures[i]);
        m_textures[i] = nullptr;
    }
}

void CCascadeLightPropagationVolume::ReleaseTextures() {
    // The sizes and the cascade count stay, but the matrices become null, and that is what
    // UpdateCascades, Inject and Propagate test before they touch the volume.
    for (auto& volume : m_volumes) volume.reset();
    m_snapped.reset(), m_snappedPrevious.reset(), m_unsnapped.reset(), m_unsnappedPrevious.reset();
    m_extent.reset();
}

// ---- the system ----------------------------------------------------------------------

CLightPropagationVolumeSystem::~CLightPropagationVolumeSystem() {
    SetInjectionShader(nullptr);
    SetPropagationShader(nullptr);
}

// Reaching zero drops the shaders but does not delete the object, whose storage belongs to someone
// else. Further calls return 0 and do not wrap the count round.
std::uint32_t CLightPropagationVolumeSystem::Release() {
    if (m_refCount == 0) return 0;
    if (--m_refCount == 0) {
        SetInjectionShader(nullptr);
        SetPropagationShader(nullptr);
    }
    return m_refCount;
}

void CLightPropagationVolumeSystem::SetInjectionShader(fzgl::CLPVInjectionShader* shader) {
    ReplaceShader(m_injection, shader);
}

void CLightPropagationVolumeSystem::SetPropagationShader(fzgl::CLPVPropagationShader* shader) {
    ReplaceShader(m_propagation, shader);
}

std::unique_ptr<CCascadeLightPropagationVolume> CLightPropagationVolumeSystem::CreateCascadeVolume(
    std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t cascades, float scale,
    const Vector4& offset, std::uint32_t flags, bool* complete) {
    // Null comes back only when the object itself cannot be allocated. If a texture or matrix
    // array fails, the caller still gets the partly built volume, with `complete` false, and has
    // to check that flag before using it.
    std::unique_ptr<CCascadeLightPropagationVolume> volume(new (std::nothrow) CCascadeLightPropagationVolume);
    if (complete != nullptr) *complete = false;
    if (volume == nullptr) return nullptr;
    if (cascades == 0) cascades = 1;
    bool ok = true;
    // "Injection" three separate textures, "Accumulate" and "Propagate" the three sets
    // stacked, all double-buffered; "Geometry" and "Reflect" one texture each when asked.
    for (std::uint32_t i = 0; i < CCascadeLightPropagationVolume::kVolumes && ok; ++i) {
        // Geometry and Reflect are optional. When not asked for they stay null, and the later
        // stages treat a null volume as switched off.
        if ((i == CCascadeLightPropagationVolume::kGeometry && !(flags & kClearGeometry)) ||
            (i == CCascadeLightPropagationVolume::kReflect && !(flags & kClearReflect)))
            continue;
        volume->m_volumes[i].reset(new (std::nothrow) CCombinedPropagationVolume);
        if (volume->m_volumes[i] == nullptr) {
            ok = false;
            break;
        }
        const bool separate = i == CCascadeLightPropagationVolume::kInjection;
        const bool stacked = i == CCascadeLightPropagationVolume::kAccumulate || i == CCascadeLightPropagationVolume::kPropagate;
        // The cascades are stacked along the depth, and so are the three colours in a stacked
        // volume. With a depth of 32 and two cascades, Injection's textures are 64 deep and
        // Accumulate's 192.
        const std::uint32_t texDepth = depth * (stacked ? 3u : 1u) * cascades;
        // The comparison makes the first three volumes double-buffered, so it depends on
        // Injection, Accumulate and Propagate coming before the other two in the numbering.
        ok = volume->m_volumes[i]->Create(width, height, texDepth, separate, i <= CCascadeLightPropagationVolume::kPropagate);
    }
    volume->m_cascadeCount = cascades;
    volume->m_cascadeScale = scale;
    volume->m_cascadeOffset = offset;
    volume->m_width = width, volume->m_height = height, volume->m_depth = depth;
    if (ok) {
        // The empty brackets zero the arrays. The previous-frame matrices therefore hold zeros,
        // not garbage, until UpdateCascades has run twice.
        volume->m_snapped.reset(new (std::nothrow) Matrix44[cascades]());
        volume->m_snappedPrevious.reset(new (std::nothrow) Matrix44[cascades]());
        volume->m_unsnapped.reset(new (std::nothrow) Matrix44[cascades]());
        volume->m_unsnappedPrevious.reset(new (std::nothrow) Matrix44[cascades]());
        volume->m_extent.reset(new (std::nothrow) Vector4[cascades]());
        ok = volume->m_snapped && volume->m_snappedPrevious && volume->m_unsnapped && volume->m_unsnappedPrevious &&
             volume->m_extent;
    }
    if (complete != nullptr) *complete = ok;
    return volume;
}

void CLightPropagationVolumeSystem::UpdateCascades(CCascadeLightPropagationVolume& volume, const Matrix44& view,
                                                   const Vector4& baseExtent) {
    if (!volume.m_snapped || !volume.m_extent || volume.m_width == 0 || volume.m_height == 0 || volume.m_depth == 0)
        return;
    // The inverse view's last row is the eye's place in the world, and the view's third column is
    // the camera's z axis. The cameras look down -z, which is why the centre below subtracts this
    // axis to move forward.
    const Matrix44 world = Inverse(view);
    const Vector4 eye{world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
    const Vector4 z{view.m[0][2], view.m[1][2], view.m[2][2], 0.0f};
    for (std::uint32_t k = 0; k < volume.m_cascadeCount; ++k) {
        const float kf = static_cast<float>(k);
        const Vector4 offset{volume.m_cascadeOffset.x * kf, volume.m_cascadeOffset.y * kf, volume.m_cascadeOffset.z * kf, 0};
        // Cascade 0 is the base extent itself; cascade k > 0 k times the scale.
        const float factor = k == 0 ? 1.0f : kf * volume.m_cascadeScale;
        const Vector4 extent{baseExtent.x * factor, baseExtent.y * factor, baseExtent.z * factor, 0.0f};
        // Last frame's grids are saved before they are overwritten. Propagate needs the snapped
        // one to find where a cell's content was a frame ago.
        volume.m_snappedPrevious[k] = volume.m_snapped[k];
        volume.m_unsnappedPrevious[k] = volume.m_unsnapped[k];
        // A little ahead of the camera, along its view direction.
        const Vector4 c0{eye.x - 0.3f * extent.x * z.x + offset.x, eye.y - 0.3f * extent.y * z.y + offset.y,
                         eye.z - 0.3f * extent.z * z.z + offset.z, 1.0f};
        const float cell[3] = {extent.x / static_cast<float>(volume.m_width), extent.y / static_cast<float>(volume.m_height),
                               extent.z / static_cast<float>(volume.m_depth)};
        const float at[3] = {c0.x, c0.y, c0.z};
        float snapped[3];
        // The centre moves in whole cells only, so cell borders keep their places in the world and
        // the light does not shimmer as the camera drifts. With an extent of 64 over 32 cells a
        // cell is 2 wide: a centre at 10.7 goes to 10 and one at -0.3 goes to -2, since floor
        // rounds down on both sides of zero.
        for (int a = 0; a < 3; ++a) snapped[a] = cell[a] != 0.0f ? std::floor(at[a] / cell[a]) * cell[a] : at[a];
        volume.m_extent[k] = extent;
        volume.m_snapped[k] = GridMatrix(Vector4{snapped[0], snapped[1], snapped[2], 1.0f}, extent);
        volume.m_unsnapped[k] = GridMatrix(c0, extent);
    }
}

std::uint32_t CLightPropagationVolumeSystem::ClearVolumes(fzgl::CDX11SynergisticGraphicsContext* context,
                                                          CCascadeLightPropagationVolume& volume,
                                                          const SLightDescription& light, std::uint32_t clearColour) {
    if (context == nullptr) return 0;
    using V = CCascadeLightPropagationVolume;
    // The selected textures in volume order: at most six, two, one and one.
    fzgl::CDX11Surface* selected[10] = {};
    std::uint32_t count = 0;
    // With everyBuffer set, both halves of a volume are taken and its current buffer goes back to
    // the first; otherwise only the current half is taken. A volume that was not created adds
    // nothing. Propagate has no branch below, because its old contents are the previous frame's
    // result, which is still needed.
    const auto gather = [&](std::uint32_t which, bool everyBuffer) {
        CCombinedPropagationVolume* v = volume.Volume(which);
        if (v == nullptr) return;
        if (everyBuffer) v->m_current = 0;
        for (std::uint32_t i = 0; i < 6 && count < 10; ++i) {
            const bool chosen = everyBuffer ? v->Texture(i) != nullptr : (i >= v->m_current && i < v->m_current + v->m_perBuffer);
            if (chosen && v->Texture(i) != nullptr) selected[count++] = v->Target(i);
        }
    };
    if (light.clearFlags & kClearInjection) gather(V::kInjection, true);
    if (light.clearFlags & kClearAccumulate) gather(V::kAccumulate, true);
    if (light.clearFlags & kClearGeometry) gather(V::kGeometry, false);
    if (light.clearFlags & kClearReflect) gather(V::kReflect, false);
    // Each texture not yet cleared with the later ones of its size, at most eight a set.
    bool cleared[10] = {};
    std::uint32_t pushes = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (cleared[i]) continue;
        fzgl::CDX11Surface* group[8] = {selected[i]};
        std::uint32_t n = 1;
        cleared[i] = true;
        // A surface does not give the depth of its volume, so the texture behind it is found by
        // comparing target addresses. If none matches, the surface is cleared alone.
        const fzgl::S_TEXTURE_BINDING* first = nullptr;
        for (std::uint32_t v = 0; v < V::kVolumes && first == nullptr; ++v) {
            if (const CCombinedPropagationVolume* p = volume.Volume(v))
                for (std::uint32_t t = 0; t < 6; ++t)
                    if (&p->m_targets[t] == selected[i]) first = &p->m_textures[t]->m_binding;
        }
        for (std::uint32_t j = i + 1; j < count && n < 8 && first != nullptr; ++j) {
            if (cleared[j]) continue;
            const fzgl::S_TEXTURE_BINDING* other = nullptr;
            for (std::uint32_t v = 0; v < V::kVolumes && other == nullptr; ++v) {
                if (const CCombinedPropagationVolume* p = volume.Volume(v))
                    for (std::uint32_t t = 0; t < 6; ++t)
                        if (&p->m_targets[t] == selected[j]) other = &p->m_textures[t]->m_binding;
            }
            // Only targets of equal width, height and depth are bound together. With one cascade
            // of 32 cubed, Injection's six textures, Geometry and Reflect make exactly eight and
            // go in one push, while the 96 deep Accumulate pair needs a second.
            if (other == nullptr || other->m_width != first->m_width || other->m_height != first->m_height ||
                other->m_depth != first->m_depth)
                continue;
            group[n++] = selected[j];
            cleared[j] = true;
        }
        // The push itself does the clearing, so nothing is drawn before the pop. A push that fails
        // has nothing to pop and is not counted.
        if (!context->PushRenderTargets(group, n, 1, 15, clearColour)) continue;
        context->PopRenderTargets(0);
        ++pushes;
    }
    return pushes;
}

float CLightPropagationVolumeSystem::InjectionFluxScale(const CCascadeLightPropagationVolume& volume,
                                                        std::uint32_t cascade, const SLightDescription& light,
                                                        std::uint32_t mapWidth, std::uint32_t mapHeight) {
    float s = 1.0f;
    // Without weighting the flux goes in as it is, and neither the map's resolution nor the cell
    // size changes it.
    if (light.weighting == 0) return s;
    if (light.lightObject != nullptr && mapWidth != 0 && mapHeight != 0) {
        // The area one map texel covers in the world: the light's clip space taken back,
        // its first two rows are how far one clip unit across and down the map reaches,
        // whichever way the light turns, and the map spans two. The sun's light is
        // orthographic, so every texel covers the same. A degenerate light camera keeps 1.
        const Matrix44 b = Inverse(light.lightMatrix);
        // The length of a row of the inverse is the world distance covered by one clip unit along
        // that axis. Taking the length, not a single component, keeps it right when the light is
        // turned.
        const auto reach = [&b](int row) {
            return std::sqrt(b.m[row][0] * b.m[row][0] + b.m[row][1] * b.m[row][1] + b.m[row][2] * b.m[row][2]);
        };
        // A map that covers 40 by 40 world units with 512 by 512 texels has a reach of 20 on both
        // axes, so a texel is 0.078 wide and its area is about 0.0061. A finer map draws more
        // points, each carrying less, and the total stays about the same.
        const float area = (2.0f * reach(0) / static_cast<float>(mapWidth)) * (2.0f * reach(1) / static_cast<float>(mapHeight));
        if (std::isfinite(area) && area > 0.0f) s = area;
    }
    if (volume.m_extent && cascade < volume.m_cascadeCount && volume.m_width && volume.m_height && volume.m_depth) {
        const Vector4& e = volume.m_extent[cascade];
        const float cx = e.x / volume.m_width, cy = e.y / volume.m_height, cz = e.z / volume.m_depth;
        // The surface of one cell, two faces for each pair of axes. A cell of 1 by 1 by 1 has a
        // surface of 6, so the scale is multiplied by 12.566371 / 6, about 2.09; bigger cells get
        // a smaller share.
        const float surface = 2.0f * (cy * cz) + 2.0f * (cx * cy) + 2.0f * (cx * cz);
        if (surface != 0.0f) s = s * 12.566371f / surface;
    }
    return s;
}

std::uint32_t CLightPropagationVolumeSystem::Inject(fzgl::CDX11SynergisticGraphicsContext* context,
                                                    CCascadeLightPropagationVolume& volume, fzgl::S_TEXTURE_BINDING* flux,
                                                    fzgl::S_TEXTURE_BINDING* normal, fzgl::S_TEXTURE_BINDING* depth,
                                                    fzgl::S_TEXTURE_BINDING* colour, const SLightDescription& light) {
    // The result is the number of cascades whose light was drawn; the occluder draws are not
    // counted. A missing colour map only skips the occluders, while a missing flux map stops
    // everything.
    CCombinedPropagationVolume* injection = volume.Volume(CCascadeLightPropagationVolume::kInjection);
    fzgl::CLPVInjectionShader* shader = m_injection;
    if (context == nullptr || shader == nullptr || injection == nullptr || flux == nullptr || !volume.m_snapped)
        return 0;
    // The light goes into the first buffer, which is also where Propagate starts reading for each
    // cascade.
    injection->m_current = 0;
    // A copy, not a reference: the calls below change the context's states, and the end of the
    // function needs the values from before.
    const fzgl::S_RENDER_STATE_MIRROR saved = context->m_states;
    const std::uint32_t w = flux->m_width, h = flux->m_height;
    std::uint32_t drawn = 0;
    for (std::uint32_t k = 0; k < volume.m_cascadeCount; ++k) {
        // Set again for each cascade, because the occluder draw at the end of the previous round
        // leaves its own blend word and turns fourth-channel writes on for two targets.
        SetBlendWordIfChanged(context, light.weighting != 0 ? 0x111100u : 0x111144u);
        for (std::uint32_t t = 0; t < 3; ++t) {
            fzgl::RecordColorWrite(context, t, 7, false);
            fzgl::RecordBlendEnable(context, t, true);
        }
        // The points choose a cell in the volume and do not hide one another, so depth plays no
        // part here.
        fzgl::RecordDepthTest(context, false);
        fzgl::RecordDepthWrite(context, false);
        const float s = InjectionFluxScale(volume, k, light, w, h);
        // From the light's clip space back to the world, then into the cascade's 0 .. 1 grid. The
        // snapped grid is used, so that the light lands in the same cells that Propagate works on.
        const Matrix44 toGrid = Product(Inverse(light.lightMatrix), volume.m_snapped[k]);
        fzgl::CDX11Surface* targets[3] = {injection->CurrentTarget(0), injection->CurrentTarget(1), injection->CurrentTarget(2)};
        shader->SetRSMTextures(depth, normal, flux);
        shader->m_projectionToVolume = toGrid;
        shader->m_rsmWidth = static_cast<std::int32_t>(w);
        shader->m_rsmHeight = static_cast<std::int32_t>(h);
        shader->m_volumeWidth = static_cast<std::int32_t>(volume.m_width);
        shader->m_volumeHeight = static_cast<std::int32_t>(volume.m_height);
        shader->m_volumeDepth = static_cast<std::int32_t>(volume.m_depth);
        shader->m_displacement = light.displacement;
        // The measured scale and the scene's own factor multiply. When weighting is off the first
        // is 1 and only the scene's factor counts.
        shader->m_fluxScale = s * light.fluxScale;
        shader->m_scatterInjection = light.weighting != 0 ? light.scatter : 0.0f;
        shader->m_cascadeLevel = static_cast<std::int32_t>(k);
        // Word 0 picks the program: 0 draws the light, 1 further down draws the occluders.
        shader->SetParameterWord0(0);
        // The points blend into what the targets already hold, so ClearVolumes must have run this
        // frame or the last frame's light would add up. Each begin or push below is undone only
        // when it succeeded, which keeps the nesting balanced.
        if (injection->Current(0) != nullptr && context->PushRenderTargets(targets, 3, 1, 0, 0)) {
            if (shader->Begin()) {
                if (shader->BeginPass(0)) {
                    shader->Apply();
                    // One point for each texel of the map: 512 by 512 gives 262144 points, and the
                    // shader finds each one's cell from its depth.
                    RecordPoints(context, w * h);
                    shader->ResetPass();
                    shader->EndPass();
                    ++drawn;
                }
                shader->End();
            }
            context->PopRenderTargets(0);
        }
        // The occluders: the colour map's points into "Geometry" and "Reflect".
        CCombinedPropagationVolume* geometry = volume.Volume(CCascadeLightPropagationVolume::kGeometry);
        CCombinedPropagationVolume* reflect = volume.Volume(CCascadeLightPropagationVolume::kReflect);
        if (light.geometry != 0 && colour != nullptr && geometry != nullptr && reflect != nullptr) {
            SetBlendWordIfChanged(context, 0x111144u);
            fzgl::CDX11Surface* occluders[2] = {geometry->CurrentTarget(0), reflect->CurrentTarget(0)};
            // Shifts the occluders by half a cell against the light, 1/64 of the grid for 32
            // cells. The offset is added to a copy, so the light's own matrix stays as it was.
            Matrix44 half = toGrid;
            half.m[3][0] += 0.5f / volume.m_width, half.m[3][1] += 0.5f / volume.m_height,
                half.m[3][2] += 0.5f / volume.m_depth;
            // The occluders' cells need all four values ("Reflect" marks a held cell in
            // its fourth).
            for (std::uint32_t t = 0; t < 2; ++t) fzgl::RecordColorWrite(context, t, 7, true);
            if (geometry->Current(0) != nullptr && reflect->Current(0) != nullptr &&
                context->PushRenderTargets(occluders, 2, 1, 0, 0)) {
                shader->m_projectionToVolume = half;
                shader->SetRSMTextures(depth, normal, colour);
                shader->m_cascadeLevel = static_cast<std::int32_t>(k);
                shader->SetParameterWord0(1);
                if (shader->Begin()) {
                    if (shader->BeginPass(0)) {
                        shader->Apply();
                        // Counted from the colour map's own size, which need not be that of the
                        // flux map.
                        RecordPoints(context, colour->m_width * colour->m_height);
                        shader->ResetPass();
                        shader->EndPass();
                    }
                    shader->End();
                }
                context->PopRenderTargets(0);
            }
        }
    }
    // The blends and depth states the pass found.
    SetBlendWordIfChanged(context, saved.blendWord[0]);
    // Only these three targets were touched above, so only they are put back.
    for (std::uint32_t t = 0; t < 3; ++t) {
        fzgl::RecordBlendEnable(context, t, saved.blendEnable[t] != 0);
        fzgl::RecordColorWrite(context, t, saved.colorWrite[t], saved.alphaWrite[t] != 0);
    }
    fzgl::RecordDepthTest(context, saved.depthTest != 0);
    fzgl::RecordDepthWrite(context, saved.depthWrite != 0);
    return drawn;
}

std::uint32_t CLightPropagationVolumeSystem::Propagate(fzgl::CDX11SynergisticGraphicsContext* context,
                                                       CCascadeLightPropagationVolume& volume,
                                                       const SPropagationDescription& propagation) {
    using V = CCascadeLightPropagationVolume;
    // The result is the number of dispatches recorded. The three working volumes and the grids are
    // required, while Geometry and Reflect may be null even when occlusion is asked for.
    CCombinedPropagationVolume* injection = volume.Volume(V::kInjection);
    CCombinedPropagationVolume* accumulate = volume.Volume(V::kAccumulate);
    CCombinedPropagationVolume* result = volume.Volume(V::kPropagate);
    fzgl::CLPVPropagationShader* shader = m_propagation;
    if (context == nullptr || shader == nullptr || injection == nullptr || accumulate == nullptr || result == nullptr ||
        !volume.m_snapped)
        return 0;
    CCombinedPropagationVolume* geometry = volume.Volume(V::kGeometry);
    CCombinedPropagationVolume* reflect = volume.Volume(V::kReflect);
    std::uint32_t dispatches = 0;
    for (std::uint32_t k = 0; k < volume.m_cascadeCount; ++k) {
        // Each cascade starts again from the first buffer, where Inject put the light; without
        // this, an odd number of steps in one cascade would make the next start on the wrong half.
        injection->m_current = accumulate->m_current = 0;
        shader->SetParameterWord5(0);
        // Wider cascades can take more steps: a base of 8 with 2 more per cascade gives 8, 10 and
        // 12. A count of 0 dispatches nothing for that cascade.
        const std::uint32_t n = propagation.baseSteps + k * propagation.stepsPerCascade;
        // Takes a place in this frame's grid to the world and on to last frame's grid. The camera
        // may have moved the grid by some cells, so the old result cannot be read at the same
        // coordinates.
        const Matrix44 newToOld = Product(Inverse(volume.m_snapped[k]), volume.m_snappedPrevious[k]);
        for (std::uint32_t i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            fzgl::S_TEXTURE_BINDING* in[3];
            fzgl::S_TEXTURE_BINDING* out[3];
            for (std::uint32_t t = 0; t < 3; ++t) {
                // A step reads the current half and writes the other one. A combined volume has a
                // single texture per half, so all three inputs then name the same one.
                in[t] = BindingOf(injection->Current(injection->m_perBuffer == 3 ? t : 0));
                out[t] = BindingOf(injection->Other(injection->m_perBuffer == 3 ? t : 0));
            }
            // The texture the last step wrote is the one this step reads, and Direct3D 11 does not
            // allow both bindings at once, so the old ones go first.
            shader->ClearResources();
            shader->SetInputs(in[0], in[1], in[2], nullptr);
            shader->SetOutputs(out[0], out[1], out[2], nullptr);
            // What the steps so far summed, this frame's running sum out (the last step's
            // into "Propagate"), and the previous frame's result beside them.
            shader->SetPreviousLevel(BindingOf(accumulate->Current(0)), BindingOf(result->Current(0)));
            shader->SetExtraOutput(BindingOf(last ? result->Other(0) : accumulate->Other(0)));
            shader->m_volumeDepth = static_cast<std::int32_t>(volume.m_depth);
            shader->m_cascadeLevel = static_cast<std::int32_t>(k);
            shader->m_iterateCount = static_cast<std::int32_t>(i);
            shader->m_iterateMax = static_cast<std::int32_t>(n);
            shader->m_previousUpdateLevel = 0;
            if (i == 0) shader->m_fluxAmplifier = propagation.fluxAmplifier;
            if (last) {
                // Only the last step mixes in the previous frame's result, so only it gets the
                // amount and the matrix. The other steps pass -1 for the amount.
                shader->m_interpolate = propagation.interpolation;
                shader->m_newToOld = newToOld;
            } else {
                shader->m_interpolate = -1.0f;
            }
            const bool occluded = propagation.occlusionA != 0 || propagation.occlusionB != 0;
            // Both words are written at each step, also when they are 0, so a frame without
            // occlusion does not keep the variant of an earlier frame.
            shader->SetParameterWord0(occluded ? propagation.occlusionA : 0);
            shader->SetParameterWord1(occluded ? propagation.occlusionB : 0);
            if (occluded) {
                // The occluders the injection drew: how much of each face they cover in
                // "Geometry" (A), which cells hold any in "Reflect" (B), at the one
                // occlusion slot, B bound last.
                shader->m_occlusionAmplifier = propagation.occlusionAmplifier;
                shader->m_reflectAmplifier = propagation.reflectAmplifier;
                if (propagation.occlusionA != 0 && geometry != nullptr)
                    shader->SetInputs(in[0], in[1], in[2], BindingOf(geometry->Current(0)));
                if (propagation.occlusionB != 0 && reflect != nullptr)
                    shader->SetInputsB(in[0], in[1], in[2], BindingOf(reflect->Current(0)));
            }
            if (shader->Begin()) {
                for (std::uint32_t pass = 0; pass < shader->GetPassCount(); ++pass) {
                    // A pass that cannot begin is skipped without ending it, and the remaining
                    // passes still run.
                    if (!shader->BeginPass(pass)) continue;
                    shader->Apply();
                    std::uint32_t x = 0, y = 0, z = 0;
                    // The shader works out the group counts; when it has none to give, no dispatch
                    // is recorded or counted.
                    if (shader->GetComputeDispatch(&x, &y, &z)) {
                        RecordDispatch(context, x, y, z);
                        ++dispatches;
                    }
                    shader->ResetPass();
                    shader->EndPass();
                }
                // Each step reads what the one before it wrote.
                injection->Flip();
                accumulate->Flip();
                shader->End();
            }
        }
    }
    // Unbinds the last step's outputs, so that the lighting passes can read the result as an
    // ordinary texture.
    shader->ClearResources();
    // The lighting passes read this frame's result; the other buffer keeps the last one.
    result->Flip();
    return dispatches;
}

bool CLightPropagationVolumeSystem::RunFrame(const Matrix44& view, const Vector4& baseExtent,
                                             const SLightDescription& light, const SPropagationDescription& propagation) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const CReflectiveShadowMapRenderer* maps = CReflectiveShadowMapRenderer::Get();
    // The extents are tested as "not all above zero", which refuses NaN as well as zero and
    // negative values; a grid of no size could not be inverted. Nothing has been changed yet when
    // this returns.
    if (device == nullptr || m_injection == nullptr || m_propagation == nullptr || maps == nullptr ||
        maps->GetMap(0) == nullptr || !(baseExtent.x > 0.0f && baseExtent.y > 0.0f && baseExtent.z > 0.0f))
        return false;
    // Comes after the tests, so the volumes take no memory until there is a shadow map to feed
    // them.
    if (EnsureCascadeVolume() == nullptr) return false;
    // The grids must move first, since both injection and propagation place their cells by the new
    // matrices. Clearing then has to precede injection, which only adds to its targets.
    UpdateCascades(*m_cascade, view, baseExtent);
    (void)ClearVolumes(device, *m_cascade, light, 0);
    (void)Inject(device, *m_cascade, maps->GetMap(0), maps->GetMap(1), maps->GetDepthMap(), maps->GetMap(2), light);
    (void)Propagate(device, *m_cascade, propagation);
    // Counts frames that got this far, even when a stage recorded nothing, because the stages' own
    // counts are not looked at.
    ++m_framesRun;
    return true;
}

CCascadeLightPropagationVolume* CLightPropagationVolumeSystem::EnsureCascadeVolume() {
    // Creation is tried once only. After a failure the flag stays set, so later frames return null
    // at once and do not repeat a large allocation that is likely to fail again.
    if (m_cascade == nullptr && m_cascadeTried == 0) {
        m_cascadeTried = 1;
        bool complete = false;
        // One grid of 32 cells a side, where a texture of four floats per cell takes 512 KB and a
        // stacked one 1.5 MB. With a single cascade the scale of 1.75 has no effect, as cascade 0
        // uses the base extent.
        m_cascade = CreateCascadeVolume(32, 32, 32, 1, 1.75f, Vector4{}, 31, &complete);
        // A partly built volume is dropped here, so the rest of the class sees either a whole one
        // or none.
        if (!complete) m_cascade.reset();
    }
    return m_cascade.get();
}

void DescribePropagationDrive(const SPropagationDrive& drive, const Matrix44& lightMatrix,
                              fzgl::CShadowMapper* lightObject, CLightPropagationVolumeSystem::SLightDescription* light,
                              CLightPropagationVolumeSystem::SPropagationDescription* propagation) {
    // Passing null is a programming error, not a case to handle; the assert catches it only in
    // builds that keep asserts.
    assert(light != nullptr && propagation != nullptr);
    using S = CLightPropagationVolumeSystem;
    // Either value above zero turns on weighting and the occluder draw, while each one alone
    // switches its own kind of occlusion. With 0.5 and 0, weighting, geometry and occlusionA are 1
    // and occlusionB is 0.
    const bool first = drive.injectionFirst > 0.0f, second = drive.injectionSecond > 0.0f;
    *light = S::SLightDescription{};
    // These three are the volumes that Inject draws into by blending, so they have to start each
    // frame empty.
    light->clearFlags = S::kClearInjection | S::kClearGeometry | S::kClearReflect;
    light->lightMatrix = lightMatrix;
    light->lightObject = lightObject;
    light->fluxScale = drive.injectionScale;
    light->displacement = drive.displacement;
    light->weighting = first || second ? 1 : 0;
    light->geometry = first || second ? 1 : 0;
    light->scatter = 0.0f;
    *propagation = S::SPropagationDescription{};
    propagation->baseSteps = drive.steps;
    propagation->fluxAmplifier = drive.scaleA;
    propagation->occlusionA = first ? 1 : 0;
    propagation->occlusionB = second ? 1 : 0;
    // The first value serves twice, as a switch and as the strength. The second is only a switch;
    // the strength of its occlusion comes from scaleB.
    propagation->occlusionAmplifier = drive.injectionFirst;
    propagation->reflectAmplifier = drive.scaleB;
    // All cascades take the same number of steps.
    propagation->stepsPerCascade = 0;
    propagation->interpolation = drive.lastValue;
}

bool RunPropagationFrame(CLightPropagationVolumeSystem* system, const fzgl::S_CAMERA* camera,
                         const SPropagationDrive& drive) {
    CReflectiveShadowMapRenderer* maps = CReflectiveShadowMapRenderer::Get();
    if (system == nullptr || maps == nullptr || camera == nullptr) return false;
    CLightPropagationVolumeSystem::SLightDescription light;
    CLightPropagationVolumeSystem::SPropagationDescription propagation;
    // The light's matrix comes from the map renderer itself, so the points are taken back to the
    // world by the same matrix the maps were drawn with. A different light here would put the
    // bounced light in the wrong cells.
    DescribePropagationDrive(drive, maps->GetLightMatrix(), maps->GetLightObject(), &light, &propagation);
    return system->RunFrame(camera->view, Vector4{drive.extent[0], drive.extent[1], drive.extent[2], 0.0f}, light,
                            propagation);
}
