#pragma once

#include <fbxsdk/core/FbxCriteria.h>
#include <fbxsdk/core/FbxDataType.h>
#include <fbxsdk/core/FbxPropertyHandle.h>
#include <fbxsdk/core/FbxPropertyTypes.h>

namespace fbxsdk {

class FbxObject;

// Property flags; files show eAnimatable as "A", eUserDefined as "U", eHidden as "H".
struct FbxPropertyFlags {
    enum EFlags {
        eNone = 0,
        eStatic = 1 << 0,
        eAnimatable = 1 << 1,
        eAnimated = 1 << 2,
        eImported = 1 << 3,
        eUserDefined = 1 << 4,
        eHidden = 1 << 5,
        eNotSavable = 1 << 6
    };
};

// Kinds of connection; the library keeps every connection as a plain source/destination pair.
struct FbxConnection {
    enum EType { eNone = 0, eDefault = 0, eSource = 1 << 0, eDestination = 1 << 1 };
};

// A typed, named value of an object, with source-object connections (a texture connected to a
// material's "DiffuseColor", for example). A default-constructed property is invalid.
class FbxProperty {
public:
    FbxProperty() = default;
    explicit FbxProperty(const FbxPropertyHandle& handle) : mPropertyHandle(handle) {}

    // Makes a new child property of `parent` (a compound or an object's root property). With
    // checkForDup an existing child of that name is answered instead (and *wasFound set).
    static FbxProperty Create(const FbxProperty& parent, const FbxDataType& type, const char* name,
                              const char* label = "", bool checkForDup = true, bool* wasFound = nullptr);
    static FbxProperty Create(FbxObject* object, const FbxDataType& type, const char* name, const char* label = "",
                              bool checkForDup = true, bool* wasFound = nullptr);

    bool IsValid() const { return mPropertyHandle.Valid(); }
    FbxString GetName() const;
    // The full name from the object's root ("Original|ApplicationVendor").
    FbxString GetHierarchicalName() const;
    FbxString GetLabel() const;
    FbxDataType GetPropertyDataType() const;
    FbxObject* GetFbxObject() const;
    FbxPropertyHandle GetPropertyHandle() const { return mPropertyHandle; }

    FbxProperty GetParent() const { return FbxProperty(mPropertyHandle.GetParent()); }
    FbxProperty GetChild() const { return FbxProperty(mPropertyHandle.GetChild()); }
    FbxProperty GetSibling() const { return FbxProperty(mPropertyHandle.GetSibling()); }
    FbxProperty Find(const char* name, bool caseSensitive = true) const {
        return FbxProperty(mPropertyHandle.Find(name, caseSensitive));
    }

    bool GetFlag(FbxPropertyFlags::EFlags flag) const;
    bool ModifyFlag(FbxPropertyFlags::EFlags flag, bool value);
    FbxPropertyFlags::EFlags GetFlags() const;

    // Stores a value of kind `type`, converting between numeric kinds (a double3 also takes a
    // double4's first three components); false when the kinds do not convert.
    bool Set(const void* value, EFbxType type, bool checkValueEquality = true);
    // Reads the value as kind `type`; false when the kinds do not convert.
    bool Get(void* value, EFbxType type) const;

    template <class T> bool Set(const T& value, bool checkValueEquality = true) {
        return Set(&value, FbxTypeOfT<T>::value, checkValueEquality);
    }
    bool Set(const char* value, bool checkValueEquality = true) {
        FbxString s(value);
        return Set(&s, eFbxString, checkValueEquality);
    }
    template <class T> T Get() const {
        T value{};
        Get(&value, FbxTypeOfT<T>::value);
        return value;
    }
    // True while the value equals the default its class declares.
    bool IsDefaultValue() const;

    bool ConnectSrcObject(FbxObject* object, FbxConnection::EType type = FbxConnection::eNone);
    bool DisconnectSrcObject(FbxObject* object);
    bool IsConnectedSrcObject(const FbxObject* object) const;
    int GetSrcObjectCount() const;
    FbxObject* GetSrcObject(int index = 0) const;
    int GetSrcObjectCount(const FbxCriteria& criteria) const;
    FbxObject* GetSrcObject(const FbxCriteria& criteria, int index = 0) const;
    template <class T> int GetSrcObjectCount() const { return GetSrcObjectCount(FbxCriteria::ObjectType(T::ClassId)); }
    template <class T> T* GetSrcObject(int index = 0) const {
        return static_cast<T*>(GetSrcObject(FbxCriteria::ObjectType(T::ClassId), index));
    }

    bool operator==(const FbxProperty& o) const { return mPropertyHandle == o.mPropertyHandle; }
    bool operator!=(const FbxProperty& o) const { return mPropertyHandle != o.mPropertyHandle; }

protected:
    FbxPropertyHandle mPropertyHandle;
};

// A property whose value type is fixed at compile time (the members of the object classes).
template <class T> class FbxPropertyT : public FbxProperty {
public:
    FbxPropertyT() = default;
    explicit FbxPropertyT(const FbxProperty& p) : FbxProperty(p) {}

    T Get() const { return FbxProperty::Get<T>(); }
    bool Set(const T& value) { return FbxProperty::Set<T>(value); }
    FbxPropertyT& operator=(const T& value) {
        Set(value);
        return *this;
    }
    operator T() const { return Get(); }
};

using FbxPropertyBool = FbxPropertyT<FbxBool>;
using FbxPropertyInt = FbxPropertyT<FbxInt>;
using FbxPropertyDouble = FbxPropertyT<FbxDouble>;
using FbxPropertyDouble3 = FbxPropertyT<FbxDouble3>;
using FbxPropertyString = FbxPropertyT<FbxString>;

} // namespace fbxsdk
