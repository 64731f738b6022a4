#define COUNT_CEILING nDclNumCeil
#define COUNT_LIST t7
#define COUNT_DECAL_HEADER
#include "ClusterCount.hlsli"
