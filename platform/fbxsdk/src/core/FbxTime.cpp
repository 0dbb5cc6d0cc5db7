/*
 * Defines the shared FbxTime constants for infinite and zero time.
 */
#include <fbxsdk/core/FbxTime.h>

namespace fbxsdk {

const FbxTime FBXSDK_TIME_INFINITE(FbxTime::Infinite);
const FbxTime FBXSDK_TIME_ZERO(0);

} // namespace fbxsdk
