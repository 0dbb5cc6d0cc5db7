#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

// Base of the callbacks an application registers with the readers.
class FbxCallback : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxCallback, FbxObject)
public:
    // What a callback answers:
    // eSkipped (0): nothing more is done with the item (for example an embedded file without bytes);
    // eNotHandled (1): the callback leaves the item to the reader, which deals with it itself;
    // eHandled (2): the callback took care of the item; the reader does nothing more with it.
    enum State { eSkipped = 0, eNotHandled = 1, eHandled = 2 };

protected:
    FbxCallback(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
};

} // namespace fbxsdk
