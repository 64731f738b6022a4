// The clustered light lists, as the assignment writes them and the shading reads them.
// The screen is cut into 64 x 64-pixel tiles and each tile into 16 depth slices; cluster
// c = (slice x tilesY + tile y) x tilesX + tile x. The index buffer holds 16-bit entries,
// addressed here as 32-bit words (entry 2k in the low half of word k): cluster c's header
// is entries 4c .. 4c + 3 (the first entry of its list, low then high half; its point
// count; its spot count), so word 2c is the list's first entry and word 2c + 1 the two
// counts. The lists follow the headers, the point indices first, then the spot indices,
// each list starting at an even entry so that no two clusters write one word.
static const uint kClusterTile = 64;
static const uint kClusterSlices = 16;
static const uint kClusterHeaderEntries = 4;
static const uint kClusterListEntries = 1000000;

uint2 ClusterTiles(uint2 screen) { return (screen + kClusterTile - 1) / kClusterTile; }

uint ClusterOf(uint2 tile, uint slice, uint2 tiles) { return (slice * tiles.y + tile.y) * tiles.x + tile.x; }

// The entry after the last one the lists may use.
uint ClusterListEnd(uint2 tiles) { return tiles.x * tiles.y * kClusterSlices * kClusterHeaderEntries + kClusterListEntries; }

// The slice of a view depth from the cluster depth parameters (slice = .w - .z x log2 z,
// 1 at the first split, 16 at the last boundary): 0 before the first split, the last slice
// beyond the last boundary.
uint ClusterSlice(float viewZ, float4 parameters) {
    const float s = parameters.w - parameters.z * log2(max(viewZ, 1e-6));
    return uint(clamp(int(floor(s)), 0, int(kClusterSlices) - 1));
}

// Entry `entry` of the list buffer.
uint ClusterEntry(ByteAddressBuffer list, uint entry) {
    const uint word = list.Load((entry >> 1) * 4);
    return (entry & 1) != 0 ? word >> 16 : word & 0xFFFF;
}

// The falloff of a light at squared distance d2 from its parameter word (1 / reach
// squared, exponent): 1 at the light, 0 at its reach.
float ClusterFalloff(float d2, float3 parameter) { return pow(saturate(1.0 - d2 * parameter.x), max(parameter.y, 1e-3)); }
