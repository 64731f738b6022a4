// The clustered decal lists, as the decal assignment writes them and the decal pass reads
// them: the light lists' clusters (ClusterLists.hlsli), 16-bit entries, a header of three
// entries per cluster (the first entry of its list, low then high half; its decal count),
// then room for 1,000,000 decal indices, each list starting at an even entry. A header
// shares a 32-bit word with its neighbour's, so the assignment writes headers by halves.
static const uint kDecalHeaderEntries = 3;
static const uint kDecalListEntries = 1000000;

// The entry after the last one the lists may use.
uint DecalListEnd(uint2 tiles) { return tiles.x * tiles.y * kClusterSlices * kDecalHeaderEntries + kDecalListEntries; }

// A decal's records: five box rows (centre, three unit axes, half extents) and six
// parameter rows (the world-to-box columns x, y, z; texture indices; texture weights;
// the cosine of the steepest surface it covers, P, Q).
static const uint kDecalBoxRows = 5;
static const uint kDecalParameterRows = 6;
