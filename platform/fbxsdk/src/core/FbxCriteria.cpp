/*
 * Decides whether an object meets a criterion: null fails, a criterion without a class accepts any
 * object, and a strict one wants the exact class instead of also taking derived ones.
 */
#include <fbxsdk/core/FbxCriteria.h>
#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

bool FbxCriteria::IsValid(const FbxObject* object) const {
    if (!object)
        return false;
    if (!mClassId.IsValid())
        return true;
    return mStrict ? object->GetRuntimeClassId() == mClassId : object->GetRuntimeClassId().Is(mClassId);
}

} // namespace fbxsdk
