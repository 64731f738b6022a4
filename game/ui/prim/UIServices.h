#pragma once
// Free functions the UI calls everywhere: texture lists read straight from the data
// archive, the first pad's triggers, projection onto the virtual screen, small motion
// and timing helpers, and the two operations that put a picture or a flat colour on
// the screen at once, outside the draw list, while no frame loop draws.
#include "game/ui/prim/Prim.h"

#include <cstdint>

// Textures. The list has one reference, owned by the caller; null when the entry
// cannot be read, is empty or is no texture file. Bytes in memory become a list
// through CreateTexContextFromMemory (game/action/model/ModelRscManagers.h).
TextureList* LoadTextureById(std::uint32_t fileId);
void ReleaseTexture(TextureList** list);
// Filter and anisotropy of every texture of the list from the "Filter" setting.
void ApplyFilterSetting(TextureList* list);
std::uint16_t FilterSamplerBits(std::uint16_t word, std::uint32_t filterSetting);

// Pad 0.
bool IsPadPressed(std::uint32_t mask);
bool IsPadRepeated(std::uint32_t mask);
bool IsPadHeld(std::uint32_t mask);
bool IsDecideTriggered();
bool IsCancelTriggered();
bool IsPadPressedOrRepeated(std::uint32_t mask, bool noRepeat, bool allowPress);
bool IsPadButton8Pressed();

// The point (w normally 1) times the row-major matrix onto the virtual screen; false
// when it falls outside the bounds {xmin, xmax, ymin, ymax} or the depth 0..1. With
// pullForward the depth is pulled towards the viewer; a point at 0.995 or deeper is
// then kept only with keepFar.
bool ProjectToScreen(float out[4], const float point[4], const float matrix[16], const float bounds[4],
                     bool pullForward, bool keepFar);

// The render side's first view, as the UI reads it: the world-to-screen matrix onto
// the virtual screen (depth 0..1, row-major, row vectors), the camera position and the
// point it looks at. The view manager answers through the query it installs (null:
// no view manager, and every query below falls back).
struct UIViewInfo {
    float worldToScreen[16];
    float cameraPosition[4];
    float lookAt[4];
};
using UIViewQuery = bool (*)(UIViewInfo* out);
void SetUIViewQuery(UIViewQuery query);

// The first view's matrix (all zero without a view) and the bounds {0, 1920, 0, 1080}.
bool GetUIProjection(float matrix[16], float bounds[4]);
// The world point under a screen point (x, y, ignored, w) on the plane y = height.
bool ScreenToGround(const float screen[4], float height, float out[4]);
void GetCameraPosition(float out[4]);
void GetCameraLookAt(float out[4]);
void GetViewDirection(float out[4]);
void GetDirectionFromCamera(const float point[4], float out[4]);

float WrapAdd(float value, float delta, float min, float max);
float JumpArc(float progress, float height);
void BounceStep(float* value, float* velocity, float floor, float gravity, float restitution, float steps);
float GetDeltaSeconds();
float GetDeltaFrames();

// Draws the picture over the whole capture texture (the work textures' fixed 1920 x
// 1080 target, which the loading display shows) and waits until the GPU has it. With
// withScene it takes the graphics lock and begins a scene, and gives up when none
// begins. A null texture, or no capture texture, does nothing.
// The picture's part of its texture: (0, 0) to its image's size over the texture's.
void CapturePictureTexCoords(std::uint32_t width, std::uint32_t height, float uv[4]);
void DrawPictureToCaptureTexture(TextureHandle texture, std::uint32_t width, std::uint32_t height, bool withScene);
// Copies the frame drawn last (the main target, which holds it until the next frame's
// scene clears it) over the whole capture texture and waits until the GPU has it; takes
// the graphics lock and begins a scene of its own. False without a device, a main
// target or a capture texture.
bool CaptureLastFrame();
// The capture texture as a sprite's texture, or null.
TextureHandle GetCaptureTexture();
// Loads the picture file, draws it into the capture texture and lets it go.
void ShowPictureNow(std::uint32_t fileId, bool inScene);
// Clears the screen at once to UI colour `preset` (88 and above: opaque black).
void ClearScreenNow(std::uint32_t preset, bool inScene);
