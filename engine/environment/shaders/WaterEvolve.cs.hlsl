// The spectrum at the tile's time, with frequencies on multiples of 2 pi / T, and the
// four fields derived from it.
#include "WaterTile.hlsli"

[numthreads(WATER_THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const float perRadian = fCycleTime / kWaterTwoPi;
    for (uint i = id.x; i < nXxZ; i += WATER_ALL_THREADS) {
        const float kx = WaterKx(i % nResolutionX), kz = WaterKz(i / nResolutionX);
        const float k = sqrt(kx * kx + kz * kz);
        const float omega = floor(sqrt(k * fGravity) * perRadian) / perRadian;
        float s, co;
        sincos(omega * fTime, s, co);
        const float a = Height0RealBuffer[i], b = Height0ImagBuffer[i];
        const float c = HeightNegRealBuffer[i], d = HeightNegImagBuffer[i];
        const float hr = (a + c) * co - (b + d) * s;
        const float hi = (b - d) * co + (a - c) * s;
        UAVBuffer[i] = hr;
        UAVBuffer[nXxZ + i] = hi;
        UAVBuffer[2 * nXxZ + i] = -hi * kx;
        UAVBuffer[3 * nXxZ + i] = hr * kx;
        UAVBuffer[4 * nXxZ + i] = -hi * kz;
        UAVBuffer[5 * nXxZ + i] = hr * kz;
        const float ux = k != 0.0 ? kx / k : 0.0, uz = k != 0.0 ? kz / k : 0.0;
        UAVBuffer[6 * nXxZ + i] = ux * hi;
        UAVBuffer[7 * nXxZ + i] = -ux * hr;
        UAVBuffer[8 * nXxZ + i] = uz * hi;
        UAVBuffer[9 * nXxZ + i] = -uz * hr;
    }
}
