#pragma once

#include <fbxsdk/core/FbxClassId.h>
#include <fbxsdk/core/FbxCriteria.h>
#include <fbxsdk/core/FbxProperty.h>
#include <fbxsdk/core/FbxString.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <vector>

namespace fbxsdk {

class FbxManager;
class FbxScene;
class FbxDocument;

namespace detail {
struct PropertyStore;
class PropertyTemplateCache;
// Ends a property store that lives in its manager's object memory.
struct PropertyStoreDelete {
    void operator()(PropertyStore* store) const;
};
} // namespace detail

// Base of every scene object: a name, a 64-bit id unique within its manager, properties and
// connections. An object connected as a source of another is that object's "source"; the other
// is its "destination" (a mesh is a source of its node, a child node a source of its parent).
// Objects belong to the manager that created them; Destroy (or the manager's) frees them.
class FbxObject {
public:
    static const FbxClassIdInfo ClassInfo;
    static const FbxClassId ClassId;
    virtual const FbxClassId& GetRuntimeClassId() const { return ClassId; }
    static FbxObject* Create(FbxManager* manager, const char* name);
    static FbxObject* Create(FbxObject* container, const char* name);

    FbxObject(const FbxObject&) = delete;
    FbxObject& operator=(const FbxObject&) = delete;
    virtual ~FbxObject();

    // Disconnects the object everywhere and frees it; with `recursive` also its source objects
    // that are not used elsewhere.
    void Destroy(bool recursive = false);

    const char* GetName() const { return mName; }
    void SetName(const char* name);
    FbxUInt64 GetUniqueID() const { return mUniqueId; }
    FbxManager* GetFbxManager() const { return mManager; }
    // The scene the object belongs to (created in it, or connected into it), or null.
    FbxScene* GetScene() const;
    FbxDocument* GetDocument() const;

    template <class T> bool Is() const { return GetRuntimeClassId().Is(T::ClassId); }

    // Properties. RootProperty is the unnamed compound that holds the object's properties.
    FbxProperty RootProperty;
    FbxProperty GetFirstProperty() const { return RootProperty.GetChild(); }
    FbxProperty GetNextProperty(const FbxProperty& p) const;
    FbxProperty FindProperty(const char* name, bool caseSensitive = true) const {
        return RootProperty.Find(name, caseSensitive);
    }
    FbxProperty FindPropertyHierarchical(const char* name, bool caseSensitive = true) const {
        return RootProperty.Find(name, caseSensitive);
    }

    // Object connections, kept in connection order.
    bool ConnectSrcObject(FbxObject* object, FbxConnection::EType type = FbxConnection::eNone);
    bool ConnectDstObject(FbxObject* object, FbxConnection::EType type = FbxConnection::eNone);
    bool DisconnectSrcObject(FbxObject* object);
    bool DisconnectDstObject(FbxObject* object);
    bool DisconnectAllSrcObject();
    bool DisconnectAllDstObject();
    bool IsConnectedSrcObject(const FbxObject* object) const;
    bool IsConnectedDstObject(const FbxObject* object) const;
    int GetSrcObjectCount() const { return static_cast<int>(mSrcObjects.size()); }
    FbxObject* GetSrcObject(int index = 0) const;
    int GetSrcObjectCount(const FbxCriteria& criteria) const;
    FbxObject* GetSrcObject(const FbxCriteria& criteria, int index = 0) const;
    int GetDstObjectCount() const { return static_cast<int>(mDstObjects.size()); }
    FbxObject* GetDstObject(int index = 0) const;
    int GetDstObjectCount(const FbxCriteria& criteria) const;
    FbxObject* GetDstObject(const FbxCriteria& criteria, int index = 0) const;
    template <class T> int GetSrcObjectCount() const { return GetSrcObjectCount(FbxCriteria::ObjectType(T::ClassId)); }
    template <class T> T* GetSrcObject(int index = 0) const {
        return static_cast<T*>(GetSrcObject(FbxCriteria::ObjectType(T::ClassId), index));
    }
    template <class T> int GetDstObjectCount() const { return GetDstObjectCount(FbxCriteria::ObjectType(T::ClassId)); }
    template <class T> T* GetDstObject(int index = 0) const {
        return static_cast<T*>(GetDstObject(FbxCriteria::ObjectType(T::ClassId), index));
    }
    // Properties of other objects that this object is connected to as a source.
    int GetDstPropertyCount() const;
    FbxProperty GetDstProperty(int index = 0) const;

protected:
    FbxObject(FbxManager& manager, const char* name);
    friend class FbxManager;
    friend class FbxProperty;
    friend class FbxDocument;

    // Adds the properties a class declares (its table, shared by all its objects); answers the
    // index of the first one, for BindProperties.
    int DeclareProperties(detail::PropertyTemplateCache& declarations);
    // Binds member properties to the declared properties from index `first` on, in table order
    // (null skips a property).
    void BindProperties(int first, std::initializer_list<FbxProperty*> members);
    // Called once the object is registered with its manager and container (creates sub-objects).
    virtual void ConstructObject(FbxObject* container);
    // Called by Destroy before the connections are cut (frees owned sub-objects).
    virtual void DestructObject() {}

private:
    void SetDocumentRecursive(FbxDocument* document);

    // Connected objects in connection order, in the manager's object memory: 16 bytes, where a
    // vector would take 32 (a scene has two lists per object).
    class ConnectionList {
    public:
        ConnectionList() = default;
        ConnectionList(const ConnectionList&) = delete;
        ConnectionList& operator=(const ConnectionList&) = delete;

        size_t size() const { return mSize; }
        bool empty() const { return mSize == 0; }
        FbxObject* operator[](size_t i) const { return mData[i]; }
        FbxObject* back() const { return mData[mSize - 1]; }
        FbxObject* const* begin() const { return mData; }
        FbxObject* const* end() const { return mData + mSize; }
        // Room for two at first (most objects have one or two connections each way), then twice
        // as much each time.
        void Add(std::pmr::memory_resource& memory, FbxObject* object);
        // Removes the last entry that is `object`; false when there is none.
        bool RemoveLast(const FbxObject* object);
        void Release(std::pmr::memory_resource& memory);

    private:
        FbxObject** mData = nullptr;
        std::uint32_t mSize = 0;
        std::uint32_t mCapacity = 0;
    };

    // Names the manager's object memory, exactly as long as the name; never null.
    static char* CopyName(std::pmr::memory_resource& memory, const char* name);
    static void FreeName(std::pmr::memory_resource& memory, char* name);

    FbxManager* mManager;
    char* mName = nullptr;
    FbxUInt64 mUniqueId = 0;
    size_t mManagerSlot = 0;
    FbxDocument* mDocument = nullptr;
    std::unique_ptr<detail::PropertyStore, detail::PropertyStoreDelete> mProperties;
    ConnectionList mSrcObjects;
    ConnectionList mDstObjects;

    // Lookups by criteria in a long connection list remember where the last one ended, so that
    // walking the connections of one kind by index (GetChild(i) over all children) is linear,
    // not quadratic. Short lists, those of most objects, are scanned and keep no cursors.
    struct CriteriaCursor {
        bool valid = false;
        FbxCriteria criteria;
        int index = 0;
        size_t position = 0;
        int count = -1;
    };
    struct Cursors {
        CriteriaCursor src;
        CriteriaCursor dst;
    };
    // The list's cursor, made on first use; null for a short list.
    CriteriaCursor* CursorFor(const ConnectionList& list) const;
    static FbxObject* FindByCriteria(const ConnectionList& list, CriteriaCursor* cursor, const FbxCriteria& criteria,
                                     int index);
    static int CountByCriteria(const ConnectionList& list, CriteriaCursor* cursor, const FbxCriteria& criteria);
    // Forgets the remembered lookups after a connection changed.
    void ConnectionsChanged() {
        if (mCursors)
            *mCursors = Cursors();
    }
    // In the manager's object memory.
    mutable Cursors* mCursors = nullptr;
};

// Casts to a class when the object is of it (or derived), else null.
template <class T> T* FbxCast(FbxObject* object) {
    return object && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}
template <class T> const T* FbxCast(const FbxObject* object) {
    return object && object->Is<T>() ? static_cast<const T*>(object) : nullptr;
}

} // namespace fbxsdk
