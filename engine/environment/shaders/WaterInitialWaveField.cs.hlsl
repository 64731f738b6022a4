// The initial spectrum: each cell's amplitude from the wind times its Gaussian pair.
#include "WaterTile.hlsli"

[numthreads(WATER_THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (nIsUpdateH0 == 0) return;
    // The wind's squared length over all four components (w is 0 from the tile).
    const float v2 = dot(vWind, vWind);
    const float l2 = v2 * v2 / (fGravity * fGravity);
    for (uint i = id.x; i < nXxZ; i += WATER_ALL_THREADS) {
        const float kx = WaterKx(i % nResolutionX), kz = WaterKz(i / nResolutionX);
        const float k2 = kx * kx + kz * kz;
        float a = 0.0;
        if (!(v2 == 0.0) && k2 != 0.0) {
            const float along = kx * vWind.x + kz * vWind.z;
            const float c = min(along * along / (k2 * v2), 1.0);
            const float p = fPhillipsConst * exp(-1.0 / (k2 * l2)) / (k2 * k2) * pow(c, fDirectionalDependence * 0.5) *
                            exp(-k2 * fSmallWavesSupressLength * fSmallWavesSupressLength);
            a = sqrt(p) * 0.70710677;
        }
        Height0RealBuffer[i] = a * XiReal[i];
        Height0ImagBuffer[i] = a * XiImag[i];
    }
}
