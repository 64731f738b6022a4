// The vertex records of the whole image, wrap row and column and skirts included: one
// record a thread and step. The centred wave vectors are undone by (-1)^(r + c).
#include "WaterTile.hlsli"

// The program's half-float rule: the mantissa cut to 10 bits, not rounded.
uint WaterHalf(float value) {
    const uint bits = asuint(value);
    const uint sign = (bits >> 16) & 0x8000u;
    const int e = (int)((bits >> 23) & 0xFFu);
    const int k = e - 112;
    const uint m = bits & 0x7FFFFFu;
    if (k >= 32) return sign | 0x7C00u;
    if (k >= 0) return sign | ((uint)k * 1024u) | (m / 8192u);
    if (k >= -18) return sign | ((m + 0x800000u) >> (uint)(125 - e));
    return sign;
}

[numthreads(WATER_THREADS, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint stride = nResolutionX + 3, rows = nResolutionZ + 3;
    const float cellX = fSizeX / (float)nResolutionX, cellZ = fSizeZ / (float)nResolutionZ;
    for (uint v = id.x; v < stride * rows; v += WATER_ALL_THREADS) {
        uint imageRow = v / stride, column = v % stride;
        float drop = 0.0;
        // The skirt rows repeat their neighbour row with the end vertices moved inwards.
        if (imageRow == 0 || imageRow == nResolutionZ + 2) {
            imageRow = imageRow == 0 ? 1 : nResolutionZ + 1;
            column = column == 0 ? 1 : (column == nResolutionX + 2 ? nResolutionX + 1 : column);
            drop += 10.0;
        }
        const uint r = imageRow == nResolutionZ + 1 ? 0 : imageRow - 1;
        const uint c = (column == 0 || column >= nResolutionX + 1) ? 0 : column - 1;
        if (column == 0 || column == nResolutionX + 2) drop += 10.0;
        const uint i = r * nResolutionX + c;
        const float sign = ((r + c) & 1u) != 0 ? -1.0 : 1.0;
        const float dx = sign * fChoppyFactor * UAVBuffer[6 * nXxZ + i];
        const float dz = sign * fChoppyFactor * UAVBuffer[8 * nXxZ + i];
        WaterVertex record;
        record.fPosX = (float)c * cellX - fSizeX * 0.5 + dx;
        if (column >= nResolutionX + 1) record.fPosX += fSizeX;
        record.fPosY = sign * UAVBuffer[i] - drop;
        record.fPosZ = ((float)r * cellZ - fSizeZ * 0.5) + dz;
        if (imageRow == nResolutionZ + 1) record.fPosZ += fSizeZ;
        record.nmlXZ = WaterHalf(sign * UAVBuffer[2 * nXxZ + i]) | (WaterHalf(sign * UAVBuffer[4 * nXxZ + i]) << 16);
        DoubleBuffer0[v] = record;
    }
}
