#define COUNT_CEILING nDclNumCeil
#define COUNT_LIST t7
#include "ClusterCount.hlsli"
