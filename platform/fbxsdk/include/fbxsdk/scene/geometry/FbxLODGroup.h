#pragma once

#include <fbxsdk/scene/geometry/FbxNodeAttribute.h>

namespace fbxsdk {

// A level-of-detail group: the children of its node are the levels, level 0 first. The display
// levels are the "DisplayLevels|Level<i>" properties of the group.
class FbxLODGroup : public FbxNodeAttribute {
    FBXSDK_OBJECT_DECLARE(FbxLODGroup, FbxNodeAttribute)
public:
    enum EDisplayLevel { eUseLOD, eShow, eHide };

    EType GetAttributeType() const override { return eLODGroup; }
    const char* GetTypeName() const override { return "LodGroup"; }
    int GetNumDisplayLevels() const;
    // The display setting of level `index`; false when there is no such level.
    bool GetDisplayLevel(int index, EDisplayLevel& level) const;

protected:
    FbxLODGroup(FbxManager& manager, const char* name) : FbxNodeAttribute(manager, name) {}
};

} // namespace fbxsdk
