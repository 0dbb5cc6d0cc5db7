#pragma once

#include <fbxsdk/core/FbxClassId.h>

namespace fbxsdk {

class FbxObject;

// Selects connected objects, by class: objects of the class or of a class derived from it.
class FbxCriteria {
public:
    FbxCriteria() = default;
    static FbxCriteria ObjectType(const FbxClassId& classId) { return FbxCriteria(classId); }
    static FbxCriteria ObjectTypeStrict(const FbxClassId& classId) { return FbxCriteria(classId, true); }

    bool IsValid(const FbxObject* object) const;
    bool operator==(const FbxCriteria& o) const { return mClassId == o.mClassId && mStrict == o.mStrict; }

private:
    explicit FbxCriteria(const FbxClassId& classId, bool strict = false) : mClassId(classId), mStrict(strict) {}

    FbxClassId mClassId;
    bool mStrict = false;
};

} // namespace fbxsdk
