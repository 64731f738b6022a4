/*
 * Turns shapes laid out on the virtual screen into commands in pixels of the current resolution.
 * The integer, one-colour and rectangle forms only repack their arguments and end in DrawQuad2D or
 * DrawTriangle2D, where the scaling is done. Quads are written word by word into space reserved
 * from the device, while triangles, lines and the scissor go through the device's own methods. The
 * scale factors come from a cache that each thread keeps for itself, and the bound render target
 * is looked at only for quads and for IsOffscreenTarget.
 */
#include "source/system/VirtualScreen2D.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "source/system/Settings.h"

#include <cmath>
#include <cstring>

namespace {

// The float nearest to 0.9999: depth 1 would fall on the far plane and be clipped.
constexpr float kVirtualMaxDepth = 0.9999f;

// The factors from virtual units to pixels, kept together with the pixel size they came from so
// that IsOffscreenFor can compare a target against that same size.
struct VirtualScale {
    float x, y;
    std::uint32_t width, height;
};

// Every UI sprite passes here: the factors are worked out again only when the
// resolution setting changes.
inline VirtualScale CurrentVirtualScale() {
    // One cache per thread, so no lock is needed and each thread notices a new resolution at its
    // own next call. The key is the index alone: the size behind an index has to stay the same, or
    // the old factors would be kept. The start value makes a thread's first call fill the cache.
    thread_local std::uint32_t cachedIndex = 0xFFFFFFFFu;
    thread_local VirtualScale cached{};
    const std::uint32_t index = GetResolutionIndex();
    if (index != cachedIndex) {
        const std::uint32_t width = GetResolutionWidthOf(index), height = GetResolutionHeightOf(index);
        // At 1280 x 720 both factors are 0.6667 (1280 / 1920 and 720 / 1080).
        cached = {static_cast<float>(width) / kVirtualScreenWidth, static_cast<float>(height) / kVirtualScreenHeight,
                  width, height};
        cachedIndex = index;
    }
    return cached;
}

// Gives 0.9999 for a depth of 1 and 0 for -0.5. Infinities are clamped the same way.
float ClampVirtualDepth(float depth) {
    if (depth > kVirtualMaxDepth) return kVirtualMaxDepth;
    // Written so that NaN also becomes 0.
    return depth >= 0.0f ? depth : 0.0f;
}

// Compares sizes only, so a work texture exactly as large as the resolution counts as on-screen
// and its quads are scaled.
inline bool IsOffscreenFor(const fzgl::CDX11GraphicsDevice& device, const VirtualScale& scale) {
    const fzgl::S_RENDER_TARGET_ENTRY* entry = device.CurrentEntry();
    const fzgl::CDX11Surface* target = entry && entry->count ? entry->colors[0] : nullptr;
    return !target || target->m_width != scale.width || target->m_height != scale.height;
}

// Whole pixels of a scaled virtual value, cut toward zero. Only values below 2^23 can
// have a fraction, and only those go through the integer conversion (NaN stays NaN).
inline float VirtualPixel(float factor, float value) {
    const float scaled = factor * value;
    // At a factor of 0.6667 a corner at 100 becomes 66.67 and then 66, and one at -1 becomes 0.
    // The range test also keeps infinities and values too large for an int32 out of the cast.
    return std::fabs(scaled) < 8388608.0f ? static_cast<float>(static_cast<std::int32_t>(scaled)) : scaled;
}

std::int32_t VirtualPixelInt(float factor, std::int32_t value) {
    const float scaled = std::trunc(factor * static_cast<float>(value));
    // 2147483520 is the largest float below 2^31. Larger results are capped here because
    // converting them to int32 would be undefined.
    if (scaled >= 2147483520.0f) return 2147483520;
    if (scaled <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(scaled);
}

void ToFloatCorners(const std::int32_t* in, float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]);
}

} // namespace

bool IsOffscreenTarget() {
    const fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    return !device || IsOffscreenFor(*device, CurrentVirtualScale());
}

void DrawQuad2D(const float corners[8], const float texCoords[8], const std::uint32_t colours[4], float depth) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return;
    const VirtualScale scale = CurrentVirtualScale();
    // Every UI sprite comes here: the scaled corners go straight into the command's
    // words (corners, texture coordinates, colours, depth) with no copy between.
    std::uint32_t* p = device->Reserve(22);
    // The 22 words are 1 command code, 8 corner values, 8 texture coordinates, 4 colours and 1
    // depth. Without space the function leaves before Commit and EndCommand.
    if (!p) return;
    p[0] = fzgl::kGfxDrawQuad2DColors;
    if (IsOffscreenFor(*device, scale)) {
        // Off-screen corners are copied bit for bit, so they keep their fractions as well as their
        // scale.
        std::memcpy(p + 1, corners, 8 * sizeof(float));
    } else {
        // Each pass writes one (x, y) pair. The last, i = 6, fills words 7 and 8, just before the
        // texture coordinates at word 9.
        for (int i = 0; i < 8; i += 2) {
            p[1 + i] = fzgl::GfxFloatBits(VirtualPixel(scale.x, corners[i]));
            p[2 + i] = fzgl::GfxFloatBits(VirtualPixel(scale.y, corners[i + 1]));
        }
    }
    std::memcpy(p + 9, texCoords, 8 * sizeof(float));
    std::memcpy(p + 17, colours, 4 * sizeof(std::uint32_t));
    p[21] = fzgl::GfxFloatBits(ClampVirtualDepth(depth));
    // The end pointer must agree with the count given to Reserve: a change to the command's layout
    // has to change both.
    device->Commit(p + 22);
    device->EndCommand();
}

void DrawQuad2DOneColour(const float corners[8], const float texCoords[8], std::uint32_t colour, float depth) {
    const std::uint32_t colours[4] = {colour, colour, colour, colour};
    DrawQuad2D(corners, texCoords, colours, depth);
}

void DrawQuad2DInt(const std::int32_t corners[8], const float texCoords[8], const std::uint32_t colours[4],
                   float depth) {
    float c[8];
    ToFloatCorners(corners, c, 8);
    DrawQuad2D(c, texCoords, colours, depth);
}

void DrawRect2D(const float rect[4], const float texRect[4], std::uint32_t colour, float depth) {
    // The rectangle {0, 0, 100, 50} becomes (0, 0), (100, 0), (0, 50), (100, 50). The texture
    // rectangle is unfolded in the same order, so each corner keeps its own coordinates.
    const float corners[8] = {rect[0], rect[1], rect[2], rect[1], rect[0], rect[3], rect[2], rect[3]};
    const float uv[8] = {texRect[0], texRect[1], texRect[2], texRect[1], texRect[0], texRect[3], texRect[2], texRect[3]};
    DrawQuad2DOneColour(corners, uv, colour, depth);
}

void DrawRect2DInt(const std::int32_t rect[4], const float texRect[4], std::uint32_t colour, float depth) {
    float r[4];
    ToFloatCorners(rect, r, 4);
    DrawRect2D(r, texRect, colour, depth);
}

void DrawTriangle2D(const float corners[6], const float texCoords[6], const std::uint32_t colours[3], float depth) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return;
    const VirtualScale scale = CurrentVirtualScale();
    float scaled[6];
    for (int i = 0; i < 6; i += 2) {
        scaled[i] = scale.x * corners[i];
        scaled[i + 1] = scale.y * corners[i + 1];
    }
    device->DrawTriangle2DColors(scaled, texCoords, colours, ClampVirtualDepth(depth));
}

void DrawTriangle2DOneColour(const float corners[6], const float texCoords[6], std::uint32_t colour, float depth) {
    const std::uint32_t colours[3] = {colour, colour, colour};
    DrawTriangle2D(corners, texCoords, colours, depth);
}

void DrawTriangle2DInt(const std::int32_t corners[6], const float texCoords[6], const std::uint32_t colours[3],
                       float depth) {
    float c[6];
    // Whole-number corners are only converted here. The scaling that follows can still leave them
    // with fractions, unlike those of DrawQuad2DInt.
    ToFloatCorners(corners, c, 6);
    DrawTriangle2D(c, texCoords, colours, depth);
}

void DrawTriangle2DIntOneColour(const std::int32_t corners[6], const float texCoords[6], std::uint32_t colour,
                                float depth) {
    const std::uint32_t colours[3] = {colour, colour, colour};
    DrawTriangle2DInt(corners, texCoords, colours, depth);
}

void DrawLine2D(float x0, float y0, float x1, float y1, std::uint32_t colour, float depth) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return;
    const VirtualScale scale = CurrentVirtualScale();
    device->DrawLine2D(scale.x * x0, scale.y * y0, scale.x * x1, scale.y * y1, colour, ClampVirtualDepth(depth));
}

void SetScissor2D(const std::int32_t rect[4]) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return;
    const VirtualScale scale = CurrentVirtualScale();
    const std::int32_t x = VirtualPixelInt(scale.x, rect[0]), y = VirtualPixelInt(scale.y, rect[1]);
    // The sizes are held in 64 bits so that x + w and y + h cannot overflow in the tests below.
    std::int64_t w = VirtualPixelInt(scale.x, rect[2]), h = VirtualPixelInt(scale.y, rect[3]);
    const std::int64_t width = scale.width, height = scale.height;
    // With a picture 1280 pixels wide, x 1200 and w 200 would end at 1400, so w is cut to 80.
    if (x + w > width) w = width - x;
    if (y + h > height) h = height - y;
    // A rectangle starting beyond the picture is empty, not a huge unsigned width.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    if (w > 2147483647) w = 2147483647;
    if (h > 2147483647) h = 2147483647;
    const std::int32_t scissor[4] = {x, y, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    device->SetScissorRect(scissor);
}
