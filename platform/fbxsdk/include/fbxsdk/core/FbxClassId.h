/*
 * Gives each object class a run-time identity that works without C++ RTTI. A class is identified
 * by the address of its static info record, and each record points to its parent's, so a
 * derivation test is a walk up that chain. The declare macro adds the records and a virtual
 * accessor to a class. The implement macro defines them, along with Create functions that answer
 * null for a null manager or container and otherwise have the manager build and register the
 * object.
 */
#pragma once

namespace fbxsdk {

// Static description of one object class: its name and its parent class.
struct FbxClassIdInfo {
    const char* name;
    // Null ends the chain, so a root class has no parent here. Identity is the record's address,
    // so a copied record would count as a different class.
    const FbxClassIdInfo* parent;
};

// Identifies an object class at run time; copies compare equal.
class FbxClassId {
public:
    constexpr FbxClassId() = default;
    // Keeps only the pointer, so the record must outlive every id made from it; the implement
    // macro uses static records.
    constexpr explicit FbxClassId(const FbxClassIdInfo* info) : mInfo(info) {}

    const char* GetName() const { return mInfo ? mInfo->name : ""; }
    // The parent of a root class is an invalid id, and so is the parent of an invalid id, so a
    // loop upwards can end on IsValid.
    FbxClassId GetParent() const { return FbxClassId(mInfo ? mInfo->parent : nullptr); }
    bool IsValid() const { return mInfo != nullptr; }
    // True when this class is `other` or derives from it.
    bool Is(const FbxClassId& other) const {
        // Starts at the class itself, so a class Is its own class. With C derived from B and B
        // from A, C.Is(A) compares C, B, then A and answers true, while A.Is(C) stops after A. An
        // invalid id on either side gives false, although two invalid ids are equal under ==.
        for (const FbxClassIdInfo* p = mInfo; p; p = p->parent)
            if (p == other.mInfo)
                return true;
        return false;
    }
    bool operator==(const FbxClassId& o) const { return mInfo == o.mInfo; }
    bool operator!=(const FbxClassId& o) const { return mInfo != o.mInfo; }

private:
    const FbxClassIdInfo* mInfo = nullptr;
};

} // namespace fbxsdk

// Declares the class identity and the two creation functions of an object class.
#define FBXSDK_OBJECT_DECLARE(Class, Parent)                                                                           \
public:                                                                                                                \
    using ParentClass = Parent;                                                                                        \
    static const ::fbxsdk::FbxClassIdInfo ClassInfo;                                                                   \
    static const ::fbxsdk::FbxClassId ClassId;                                                                         \
    const ::fbxsdk::FbxClassId& GetRuntimeClassId() const override {                                                   \
        return ClassId;                                                                                                \
    }                                                                                                                  \
    static Class* Create(::fbxsdk::FbxManager* manager, const char* name);                                             \
    static Class* Create(::fbxsdk::FbxObject* container, const char* name);                                            \
                                                                                                                       \
protected:                                                                                                             \
    friend class ::fbxsdk::FbxManager;

// Defines what FBXSDK_OBJECT_DECLARE declares; used once per class in its source file.
#define FBXSDK_OBJECT_IMPLEMENT(Class)                                                                                 \
    const ::fbxsdk::FbxClassIdInfo Class::ClassInfo{#Class, &Class::ParentClass::ClassInfo};                           \
    const ::fbxsdk::FbxClassId Class::ClassId{&Class::ClassInfo};                                                      \
    Class* Class::Create(::fbxsdk::FbxManager* manager, const char* name) {                                            \
        return manager ? manager->CreateObject<Class>(name, nullptr) : nullptr;                                        \
    }                                                                                                                  \
    Class* Class::Create(::fbxsdk::FbxObject* container, const char* name) {                                           \
        return container ? container->GetFbxManager()->CreateObject<Class>(name, container) : nullptr;                 \
    }
