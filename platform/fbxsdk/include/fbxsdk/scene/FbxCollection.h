/*
 * Presents an object's source connections as a list of members. Calls forward to the connection
 * functions of FbxObject and no second list is kept, so an object connected as a source by other
 * means is a member too.
 */
#pragma once

#include <fbxsdk/core/FbxObject.h>

namespace fbxsdk {

// An object that groups other objects; its members are its source objects.
class FbxCollection : public FbxObject {
    FBXSDK_OBJECT_DECLARE(FbxCollection, FbxObject)
public:
    bool AddMember(FbxObject* member) { return ConnectSrcObject(member); }
    bool RemoveMember(FbxObject* member) { return DisconnectSrcObject(member); }
    int GetMemberCount() const { return GetSrcObjectCount(); }
    FbxObject* GetMember(int index = 0) const { return GetSrcObject(index); }
    // Use this count to loop over GetMember<T>; the untyped count also takes in members of other
    // classes.
    template <class T> int GetMemberCount() const { return GetSrcObjectCount<T>(); }
    template <class T> T* GetMember(int index = 0) const { return GetSrcObject<T>(index); }
    bool IsMember(const FbxObject* member) const { return IsConnectedSrcObject(member); }

protected:
    FbxCollection(FbxManager& manager, const char* name) : FbxObject(manager, name) {}
};

} // namespace fbxsdk
