/*
 * Gives UI code free functions over the engine's singletons: texture loading and release, pad
 * queries, camera and projection, small motion curves, and drawing that is carried out at once.
 * Singletons are looked up at each call, and a missing one gives a neutral answer such as null,
 * false, zero or a default vector. The view functions depend on the query stored by SetUIViewQuery
 * and use their fallbacks until it is set. Immediate drawing runs between BeginImmediate and
 * EndImmediate, which must be given the same flag.
 */
#include "game/ui/prim/UIServices.h"

#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/TextureContext.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/main/DataArchive.h"
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "source/system/GraphicsLock.h"
#include "source/system/PadManager.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkTexManager.h"

#include "engine/math/MathMatrix.h"

#include <atomic>
#include <cmath>

namespace {

// Reads pad 0 through the given member function; without a pad manager no button counts as down.
std::uint32_t ServicePadWord(std::uint32_t (CPadManager::*word)(std::uint32_t) const) {
    const CPadManager* pads = CPadManager::Instance();
    return pads ? (pads->*word)(0) : 0;
}

// Takes the lock and begins a scene when asked; false when the scene did not begin.
bool BeginImmediate(bool inScene) {
    // With inScene false the caller already has a scene, and neither lock nor scene is touched.
    // Otherwise success leaves the lock held until EndImmediate, while failure has already dropped
    // it, so the caller must then return without calling EndImmediate.
    if (!inScene) return true;
    LockGraphics();
    if (BeginSceneRender(15, 0xFF000000u, 1.0f, 0)) return true;
    UnlockGraphics();
    return false;
}

void EndImmediate(bool inScene) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (inScene) EndSceneRender();
    // The wait happens with or without a scene of its own, and before the unlock, so the recorded
    // work is done while the lock is still held.
    if (device) device->WaitRecordedCommands();
    if (inScene) UnlockGraphics();
}

} // namespace

TextureList* LoadTextureById(std::uint32_t fileId) {
    const std::uint32_t size = GetArchiveFileSize(static_cast<std::int32_t>(fileId));
    if (size == 0) return nullptr;
    void* block = ReadArchiveFile(static_cast<std::int32_t>(fileId), nullptr, 0, 0, nullptr);
    if (!block) return nullptr;
    TextureList* list = CreateTexContextFromMemory(block, size);
    // The file block is only needed while the list is built, and is freed whether or not that
    // worked.
    SystemHeapFree(block);
    return list;
}

// Clears the caller's pointer after dropping its reference, so a second call on the same pointer
// does nothing.
void ReleaseTexture(TextureList** list) {
    if (!list || !*list) return;
    // Replay keeps what is bound and binds it again at each segment: the textures are
    // taken off the device, and that replayed, before they can go.
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) {
        for (std::uint32_t i = 0; i < (*list)->m_count; ++i) {
            if (const fzgl::S_TEXTURE_BINDING* t = (*list)->Slot(i)) device->UnbindSurfaceTexture(t->m_resource);
        }
        device->WaitRecordedCommands();
    }
    if (CPrimDrawList* drawList = CPrimDrawList::Get()) drawList->ResetStateCache();
    fzgl::ReleaseRefLocked(*list);
    *list = nullptr;
}

// Rewrites the low byte with the filter value in both nibbles and, for settings 0 and 1, also bits
// 11 to 14; other bits stay. A word of 0 becomes 0x3822 under setting 0 and 0x1022 under setting
// 1. Settings above 3 return the word unchanged.
std::uint16_t FilterSamplerBits(std::uint16_t word, std::uint32_t filterSetting) {
    const auto set = [&](std::uint32_t filters, std::int32_t anisotropy) {
        std::uint32_t w = (word & ~0xFFu) | filters | filters << 4;
        if (anisotropy >= 0) w = (w & ~(0xFu << 11)) | static_cast<std::uint32_t>(anisotropy) << 11;
        return static_cast<std::uint16_t>(w);
    };
    switch (filterSetting) {
    case 0: return set(2, 7);
    case 1: return set(2, 2);
    case 2: return set(1, -1);
    case 3: return set(0, -1);
    default: return word;
    }
}

void ApplyFilterSetting(TextureList* list) {
    if (!list) return;
    const std::uint32_t filter = GameSettings().Get(SettingId::Filter);
    for (std::uint32_t i = 0; i < list->m_count; ++i) {
        fzgl::S_TEXTURE_BINDING* t = list->Slot(i);
        if (!t) continue;
        const auto low = static_cast<std::uint16_t>(t->m_samplerWord & 0xFFFFu);
        // Only the low 16 bits are replaced; the rest of the sampler word is carried over.
        t->m_samplerWord = (t->m_samplerWord & ~0xFFFFull) | FilterSamplerBits(low, filter);
    }
}

bool IsPadPressed(std::uint32_t mask) { return (ServicePadWord(&CPadManager::GetPressed) & mask) != 0; }
bool IsPadRepeated(std::uint32_t mask) { return (ServicePadWord(&CPadManager::GetRepeat) & mask) != 0; }
bool IsPadHeld(std::uint32_t mask) { return (ServicePadWord(&CPadManager::GetHeld) & mask) != 0; }

bool IsDecideTriggered() {
    const CPadManager* pads = CPadManager::Instance();
    return pads && (pads->GetPressed(0) & pads->GetDecideMask()) != 0;
}

bool IsCancelTriggered() {
    const CPadManager* pads = CPadManager::Instance();
    return pads && (pads->GetPressed(0) & pads->GetCancelMask()) != 0;
}

// noRepeat switches off the repeat test and allowPress switches on the press test, so noRepeat
// without allowPress always gives false.
bool IsPadPressedOrRepeated(std::uint32_t mask, bool noRepeat, bool allowPress) {
    if (!noRepeat && IsPadRepeated(mask)) return true;
    return allowPress && IsPadPressed(mask);
}

bool IsPadButton8Pressed() { return IsPadPressed(0x10000u); }

// Multiplies the point as a row vector by the matrix, divides by w, and refuses results outside
// bounds, which are ordered min x, max x, min y, max y. out is written before the range tests, so
// its contents mean nothing after a false return.
bool ProjectToScreen(float out[4], const float point[4], const float matrix[16], const float bounds[4],
                     bool pullForward, bool keepFar) {
    float v[4];
    for (int c = 0; c < 4; ++c) {
        v[c] = point[0] * matrix[c] + point[1] * matrix[4 + c] + point[2] * matrix[8 + c] + point[3] * matrix[12 + c];
    }
    // Besides avoiding the division, this refuses any finite point put through the all-zero matrix
    // that GetUIProjection leaves on failure.
    if (v[3] == 0.0f) return false;
    out[0] = v[0] / v[3];
    out[1] = v[1] / v[3];
    out[2] = v[2] / v[3];
    out[3] = 1.0f;
    if (out[0] < bounds[0] || out[0] > bounds[1] || out[1] < bounds[2] || out[1] > bounds[3]) return false;
    // Written so that a NaN depth is refused too.
    if (!(out[2] >= 0.0f && out[2] <= 1.0f)) return false;
    if (!pullForward) return true;
    // The pull shrinks as depth nears 1: 0.5 becomes 0.3, and 0.95 loses about 0.0071 to become
    // 0.9429. Results below 0 are held at 0. From 0.995 on the depth is left alone and keepFar
    // decides the answer.
    float z = out[2];
    if (z < 0.6f) z -= 0.2f;
    else if (z < 0.9f) z -= 0.1f;
    else if (z < 0.94f) z -= 0.01f;
    else if (z < 0.995f) z -= (0.995f - z) / 0.055f * 0.005f + 0.003f;
    else return keepFar;
    out[2] = std::fmax(0.0f, z);
    return true;
}

namespace {

std::atomic<UIViewQuery> g_uiViewQuery{nullptr};

bool ServiceView(UIViewInfo* info) {
    // Loaded once into a local, so a concurrent SetUIViewQuery cannot change the pointer between
    // the test and the call.
    const UIViewQuery query = g_uiViewQuery.load();
    return query && query(info);
}

// (x, y, z, w) times the row-major matrix.
void ServiceTransform(const float v[4], const float m[16], float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

void ServiceNormalisedDirection(const float from[4], const float to[4], float out[4]) {
    const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Coinciding points have no direction and give a zero vector instead of a division by zero.
    for (int i = 0; i < 3; ++i) out[i] = length > 0.0f ? d[i] / length : 0.0f;
    out[3] = 0.0f;
}

void ServiceSetVector(float out[4], float x, float y, float z, float w) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
}

} // namespace

void SetUIViewQuery(UIViewQuery query) { g_uiViewQuery.store(query); }

bool GetUIProjection(float matrix[16], float bounds[4]) {
    // The bounds are filled even when there is no view, in the order ProjectToScreen expects.
    ServiceSetVector(bounds, 0.0f, 1920.0f, 0.0f, 1080.0f);
    UIViewInfo view;
    if (!ServiceView(&view)) {
        for (int i = 0; i < 16; ++i) matrix[i] = 0.0f;
        return false;
    }
    for (int i = 0; i < 16; ++i) matrix[i] = view.worldToScreen[i];
    return true;
}

// Turns the screen point back into world space at depths 0 and 1 and finds where the line between
// them crosses the horizontal plane at height. out is written only on success.
bool ScreenToGround(const float screen[4], float height, float out[4]) {
    UIViewInfo view;
    if (!ServiceView(&view)) return false;
    Matrix44 m, inverse;
    Vector4 determinant;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = view.worldToScreen[i];
    Matrix44Inverse(&inverse, &determinant, &m);
    const float nearPoint[4] = {screen[0], screen[1], 0.0f, screen[3]};
    const float farPoint[4] = {screen[0], screen[1], 1.0f, screen[3]};
    float n[4], f[4];
    ServiceTransform(nearPoint, &inverse.m[0][0], n);
    ServiceTransform(farPoint, &inverse.m[0][0], f);
    if (n[3] == 0.0f || f[3] == 0.0f) return false;
    for (int i = 0; i < 3; ++i) {
        n[i] /= n[3];
        f[i] /= f[3];
    }
    // The near point must lie above the plane and the far point below it, so a view looking up or
    // level finds no ground. With near y 10, far y -10 and height 0, t below is 0.5, the midpoint.
    if (!(n[1] > height && height > f[1])) return false;
    const float span = std::fabs(n[1] - f[1]);
    const float t = span > 0.0f ? std::fabs(n[1] - height) / span : 0.0f;
    for (int i = 0; i < 3; ++i) out[i] = (1.0f - t) * n[i] + t * f[i];
    out[3] = 1.0f;
    return true;
}

void GetCameraPosition(float out[4]) {
    UIViewInfo view;
    if (ServiceView(&view)) {
        for (int i = 0; i < 4; ++i) out[i] = view.cameraPosition[i];
    } else {
        ServiceSetVector(out, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void GetCameraLookAt(float out[4]) {
    UIViewInfo view;
    if (ServiceView(&view)) {
        for (int i = 0; i < 4; ++i) out[i] = view.lookAt[i];
    } else {
        ServiceSetVector(out, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void GetViewDirection(float out[4]) {
    UIViewInfo view;
    if (!ServiceView(&view)) {
        // Without a view the direction is +z; w is 0 as for any direction, whereas the position
        // fallbacks use 1.
        ServiceSetVector(out, 0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    ServiceNormalisedDirection(view.cameraPosition, view.lookAt, out);
}

void GetDirectionFromCamera(const float point[4], float out[4]) {
    UIViewInfo view;
    if (!ServiceView(&view)) {
        ServiceSetVector(out, 0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    ServiceNormalisedDirection(view.cameraPosition, point, out);
}

// Wraps into min up to but not including max: 350 + 20 in 0..360 gives 10, and exactly 360 gives
// 0. One range at most is added or taken off, so a value already inside needs a delta no longer
// than the range.
float WrapAdd(float value, float delta, float min, float max) {
    const float v = value + delta;
    if (v >= max) return v - (max - min);
    if (v < min) return v + (max - min);
    return v;
}

// A parabola that is 0 at progress 0 and 1 and peaks at height halfway. For height 4 and progress
// 0.25, s is 2, k is -1 and the result 3. The height must not be negative because of the square
// root.
float JumpArc(float progress, float height) {
    const float s = std::sqrt(height);
    const float k = 2.0f * progress * s - s;
    return std::fmin(height, std::fmax(0.0f, height - k * k));
}

void BounceStep(float* value, float* velocity, float floor, float gravity, float restitution, float steps) {
    // Whole steps only, rounded to nearest: 1.4 runs one, 1.5 two, and below 0.5 nothing moves.
    const auto n = static_cast<std::int32_t>(std::trunc(steps + 0.5f));
    for (std::int32_t i = 0; i < n; ++i) {
        *value += *velocity;
        if (*value < floor) {
            *velocity = -(restitution * *velocity);
            // A rebound weaker than one step of gravity ends the motion on the floor: velocity
            // -1.5 with restitution 0.5 rebounds at 0.75, less than a gravity of 1. At rest there
            // the value is not above the floor, so later steps add no gravity.
            if (std::fabs(gravity) > std::fabs(*velocity)) {
                *velocity = 0.0f;
                *value = floor;
                return;
            }
            *value = floor + std::fmin(0.0f, (floor - *velocity) * restitution);
        }
        if (*value > floor) *velocity -= gravity;
    }
}

float GetDeltaSeconds() {
    const CMain* main = CMain::Instance();
    return main ? main->GetDeltaTime() : 0.0f;
}

// Time in sixtieths of a second: 1/30 s counts as 2 frames.
float GetDeltaFrames() { return GetDeltaSeconds() * 60.0f; }

void CapturePictureTexCoords(std::uint32_t width, std::uint32_t height, float uv[4]) {
    uv[0] = uv[1] = 0.0f;
    uv[2] = uv[3] = 1.0f;
    if (width == 0 || height == 0) return;
    // Pictures up to 1024 high hold a 1280 x 720 image, taller ones 1920 x 1080.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The rest of the texture is padding. A 2048 x 1024 picture gives 0.625 and 0.703125, a 2048 x
    // 2048 one 0.9375 and about 0.527.
    uv[2] = height <= 1024 ? 1280.0f / w : 1920.0f / w;
    uv[3] = height <= 1024 ? 720.0f / h : 1080.0f / h;
}

namespace {

// Draws the sprite over the whole capture texture inside a scene already begun.
void DrawSpriteIntoCaptureTexture(const CPrimSprt& sprite, fzgl::CDX11GraphicsDevice* device, CPrimDrawList* list,
                                  fzgl::CDX11Texture* capture) {
    // The capture texture need not share the frame's size: it is pushed without depth.
    if (!PushRenderTargetsNoDepth(&capture->m_surfaces, 1, 0, 0, 0)) return;
    if (device->Begin2D()) {
        list->ApplyDefault2DStates(device);
        sprite.Draw(device, list);
        list->UnbindVertexShader(device);
        device->End2D();
        list->ResetStateCache();
    }
    PopRenderTargets(0);
}

} // namespace

void DrawPictureToCaptureTexture(TextureHandle texture, std::uint32_t width, std::uint32_t height, bool withScene) {
    if (!texture) return;
    CPrimSprt sprite;
    sprite.texture = texture;
    sprite.rect[2] = 1920.0f;
    sprite.rect[3] = 1080.0f;
    CapturePictureTexCoords(width, height, sprite.uv);
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    CPrimDrawList* list = CPrimDrawList::Get();
    const WorkTexManager* work = WorkTexManager::Get();
    fzgl::CDX11Texture* capture = work ? work->FixedTarget() : nullptr;
    // BeginImmediate comes last in the chain: if a later test failed after it, the lock and scene
    // would stay taken.
    if (!device || !list || !capture || !BeginImmediate(withScene)) return;
    DrawSpriteIntoCaptureTexture(sprite, device, list, capture);
    EndImmediate(withScene);
}

bool CaptureLastFrame() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const WorkTexManager* work = WorkTexManager::Get();
    fzgl::CDX11Texture* main = work ? work->MainTarget() : nullptr;
    fzgl::CDX11Texture* capture = work ? work->FixedTarget() : nullptr;
    if (!device || !main || !main->m_surfaces || !capture || !capture->m_surfaces) return false;
    // Its own scene, which clears nothing: a frame scene would clear the main target
    // before the copy reads it. The copy draws as the main target's copy to the back
    // buffer does, replacing the capture's pixels.
    constexpr std::uint32_t kCapturePixelStage = 4;
    LockGraphics();
    // Becomes true only once the copy is drawn. Each step that began is ended in reverse order
    // even when a deeper one fails, and the lock is released on every path.
    bool copied = false;
    if (device->BeginScene(0, 0xFF000000u, 1.0f, 0)) {
        if (device->PushRenderTargets(&capture->m_surfaces, 1, 1, 0, 0xFF000000u)) {
            device->SetDefaultRenderStates();
            if (device->Begin2D()) {
                device->SetTexture(kCapturePixelStage, 1, nullptr, 0);
                device->SetTexture(kCapturePixelStage, 0, &main->m_binding, 0);
                const std::int32_t rect[4] = {0, 0, static_cast<std::int32_t>(capture->m_surfaces->m_width),
                                              static_cast<std::int32_t>(capture->m_surfaces->m_height)};
                const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
                device->DrawRect2DInt(rect, uv, 0xFFFFFFFFu, 0.0f);
                device->End2D();
                copied = true;
            }
            device->PopRenderTargets(1);
        }
        device->EndScene(1);
        device->WaitRecordedCommands();
    }
    UnlockGraphics();
    // The copy went straight to the device, past the draw list, so the list must forget the states
    // it remembers.
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->ResetStateCache();
    return copied;
}

TextureHandle GetCaptureTexture() {
    const WorkTexManager* work = WorkTexManager::Get();
    fzgl::CDX11Texture* capture = work ? work->FixedTarget() : nullptr;
    // Points into the capture texture itself and takes no reference, so it must not outlive that
    // texture.
    return capture != nullptr ? &capture->m_binding : nullptr;
}

void ShowPictureNow(std::uint32_t fileId, bool inScene) {
    TextureList* list = LoadTextureById(fileId);
    if (!list) return;
    if (fzgl::S_TEXTURE_BINDING* t = list->Slot(0)) DrawPictureToCaptureTexture(t, t->m_width, t->m_height, inScene);
    // Runs even when slot 0 is empty and nothing was drawn; by then any drawing has been waited
    // for in EndImmediate.
    ReleaseTexture(&list);
}

void ClearScreenNow(std::uint32_t preset, bool inScene) {
    if (!fzgl::CDX11GraphicsDevice::GetInstance() || !BeginImmediate(inScene)) return;
    // Nothing is drawn between push and pop: the push is given the colour and does all the work. A
    // preset outside the UI palette gives opaque black. The pop belongs only to a push that
    // succeeded.
    if (PushRenderTargetsNoDepth(nullptr, 1, 1, 15, GetUIColor(preset).Word())) PopRenderTargets(0);
    EndImmediate(inScene);
}
