#define COUNT_CEILING nLitNumCeil
#define COUNT_LIST t7
#include "ClusterCount.hlsli"
