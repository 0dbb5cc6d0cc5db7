/*
 * Defines the stock units by their length in centimetres, which makes cm 1.0 and a foot 12 * 2.54
 * = 30.48.
 */
#include <fbxsdk/scene/FbxSystemUnit.h>

namespace fbxsdk {

const FbxSystemUnit FbxSystemUnit::mm(0.1);
const FbxSystemUnit FbxSystemUnit::dm(10.0);
const FbxSystemUnit FbxSystemUnit::cm(1.0);
const FbxSystemUnit FbxSystemUnit::m(100.0);
const FbxSystemUnit FbxSystemUnit::km(100000.0);
const FbxSystemUnit FbxSystemUnit::Inch(2.54);
const FbxSystemUnit FbxSystemUnit::Foot(30.48);
// 5280 feet of 30.48 each.
const FbxSystemUnit FbxSystemUnit::Mile(160934.4);
const FbxSystemUnit FbxSystemUnit::Yard(91.44);

} // namespace fbxsdk
