/*
 * Renders passes the default way and, while the pass is open, turns colour parameters read from
 * the container into constants stored back into it. Each Render begins the pass, prepares it,
 * derives its values and finishes it. Missing parameters only skip the derivation; they do not
 * fail the pass.
 */
#include "engine/posteffect/PostEffectColorFunctors.h"

#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectShader.h"

#include <algorithm>
#include <cstring>

namespace fzgl {

namespace {

// The floats of a parameter the container holds with at least `floats` of them.
bool ColorReadFloats(CPostEffectParamContainer* container, const char* name, float* out, std::uint32_t floats) {
    std::uint32_t size = 0, type = 0, count = 0;
    const void* value = container ? container->GetValueByName(name, &size, &type, &count) : nullptr;
    // A value with more floats than asked for is accepted and only the first ones are copied; a
    // shorter one leaves `out` untouched.
    if (!value || size < floats * 4) return false;
    std::memcpy(out, value, floats * 4);
    return true;
}

} // namespace

void CBrightnessAndContrastFunctor::Derive(const float b[3], const float k[3], const float a[3], float scale[3],
                                           float offset[3]) {
    for (int i = 0; i < 3; ++i) {
        const float c = std::min(k[i], kMaxContrast);
        if (c > 0.0f) {
            // Contrast 0.5, average 0.5 and brightness 0.1 give scale 2 and offset (0.1 - 0.25) /
            // 0.5 = -0.3. At the cap of 0.999 the scale is about 1000.
            scale[i] = 1.0f / (1.0f - c);
            offset[i] = (b[i] - c * a[i]) / (1.0f - c);
        } else {
            scale[i] = 1.0f - c;
            offset[i] = c * a[i] + b[i];
        }
    }
}

bool CBrightnessAndContrastFunctor::Render(CPostEffectParamContainer* container,
                                           CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader) {
    if (!shader || !shader->BeginPassToOutput(this, m_technique, m_pass)) return false;
    const bool ok = PrepareBegunPass(container, context, shader);
    float b[3], k[3], a[3];
    if (ColorReadFloats(container, "cBrightness", b, 3) && ColorReadFloats(container, "cContrast", k, 3) &&
        ColorReadFloats(container, "cAverage", a, 3)) {
        float scale[3], offset[3];
        Derive(b, k, a, scale, offset);
        // A container without these names or with other sizes refuses; the pass goes on.
        container->SetValue("ccSc", scale, 12);
        container->SetValue("ccOff", offset, 12);
    }
    // Reached on every path once the pass has begun, even when preparing failed, so that the pass
    // is closed.
    return FinishBegunPass(shader, ok);
}

// Near and far must differ, as both quotients divide by f - n. For n = 1 and f = 101 the result is
// 101, 1.01, -100, -0.01.
void CImageBasedColorCorrectFunctor::Derive(float n, float f, float z2w[4]) {
    z2w[0] = f;
    z2w[1] = f * n / (f - n);
    z2w[2] = n - f;
    z2w[3] = -(n / (f - n));
}

bool CImageBasedColorCorrectFunctor::Render(CPostEffectParamContainer* container,
                                            CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader) {
    if (!shader || !shader->BeginPassToOutput(this, m_technique, m_pass)) return false;
    const bool ok = PrepareBegunPass(container, context, shader);
    float nearFar[2];
    if (ColorReadFloats(container, "NearFar", nearFar, 2)) {
        float z2w[4];
        Derive(nearFar[0], nearFar[1], z2w);
        container->SetValue("z2w", z2w, 16);
    }
    return FinishBegunPass(shader, ok);
}

} // namespace fzgl
