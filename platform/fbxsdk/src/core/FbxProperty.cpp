/*
 * Converts property values between the caller's types and the stored form, and gives handle-based
 * access to a tree of properties held in a PropertyStore. An FbxProperty is a store pointer with
 * an index, so copies of it refer to the same property. Set and Get pass through StoreValue and
 * LoadValue, which refuse conversions between text, vectors and plain numbers. Connections to
 * objects are recorded in the store and, the other way round, in the store of the connected
 * object; both records must change together.
 */
#include "PropertyStore.h"

#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/scene/FbxDocument.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace fbxsdk {
namespace detail {
namespace {

// A real as an integer without overflow: rounded toward zero and clamped; NaN is 0.
long long ToInteger(double d) {
    // NaN is the one value that differs from itself.
    if (!(d == d))
        return 0;
    // The literal is 2 to the power 63, the first value past the range. The largest long long has
    // no exact double, so the test has to be >= and not >. Casting a double outside the range
    // would be undefined.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<long long>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

// Reads a value of kind `type` at `p` into the property's storage; false when it does not convert.
bool StoreValue(PropertyStore& store, int index, const void* p, EFbxType type) {
    // Works in three steps: refuse kinds that do not match, read the input into l or d according
    // to its type, then write in the property's own kind. MutableSlot is called only when the
    // conversion is certain, so a refused value leaves the property untouched.
    const EFbxType own = store.Def(index).type.GetType();
    const StorageKind target = StorageOf(own);
    const StorageKind source = StorageOf(type);
    if (target == StorageKind::Text || source == StorageKind::Text) {
        if (target != source)
            return false;
        // For text, p must point to an FbxString and not to a character array.
        store.SetText(index, static_cast<const FbxString*>(p)->Str());
        return true;
    }
    if (target == StorageKind::Vector || source == StorageKind::Vector) {
        if (target != source)
            return false;
        const double* v = static_cast<const double*>(p);
        // Only components both sides have are copied: three components stored into a property of
        // four leave the fourth unwritten.
        const int count = std::min(VectorSize(type), VectorSize(own));
        PropertyValue& value = store.MutableSlot(index).value;
        for (int i = 0; i < count; ++i)
            value.d[i] = v[i];
        return true;
    }
    if (target == StorageKind::None || source == StorageKind::None)
        return false;
    long long l = 0;
    double d = 0.0;
    bool isReal = false;
    switch (type) {
    case eFbxChar:
        l = *static_cast<const signed char*>(p);
        break;
    case eFbxUChar:
        l = *static_cast<const unsigned char*>(p);
        break;
    case eFbxShort:
        l = *static_cast<const short*>(p);
        break;
    case eFbxUShort:
        l = *static_cast<const unsigned short*>(p);
        break;
    case eFbxUInt:
        l = *static_cast<const unsigned int*>(p);
        break;
    case eFbxLongLong:
    case eFbxTime:
        l = *static_cast<const long long*>(p);
        break;
    case eFbxULongLong:
        // Values above the signed range turn negative here and are turned back by the cast in
        // LoadValue: 2 to the power 64 minus 1 is held as -1 and reads back unchanged as
        // eFbxULongLong.
        l = static_cast<long long>(*static_cast<const unsigned long long*>(p));
        break;
    case eFbxBool:
        l = *static_cast<const bool*>(p) ? 1 : 0;
        break;
    case eFbxInt:
    case eFbxEnum:
    case eFbxEnumM:
        l = *static_cast<const int*>(p);
        break;
    case eFbxFloat:
        d = *static_cast<const float*>(p);
        isReal = true;
        break;
    // Text, vectors and types without storage have returned above, so what arrives here is read as
    // a double.
    default:
        d = *static_cast<const double*>(p);
        isReal = true;
        break;
    }
    PropertyValue& value = store.MutableSlot(index).value;
    if (target == StorageKind::Integer) {
        // A bool is tested before any rounding: 0.5 counts as true, whereas ToInteger would make
        // it 0. Other integers are stored as they are, not cut to the width of the property's
        // type; that happens when they are read.
        if (own == eFbxBool)
            value.SetInteger((isReal ? d != 0.0 : l != 0) ? 1 : 0);
        else
            value.SetInteger(isReal ? ToInteger(d) : l);
    } else {
        value.d[0] = isReal ? d : static_cast<double>(l);
    }
    return true;
}

// The counterpart of StoreValue. The caller's type decides how many bytes are written, so p must
// point to storage of exactly that type. On false nothing has been written.
bool LoadValue(const PropertyStore& store, int index, void* p, EFbxType type) {
    const EFbxType own = store.Def(index).type.GetType();
    const StorageKind source = StorageOf(own);
    const StorageKind target = StorageOf(type);
    if (target == StorageKind::Text || source == StorageKind::Text) {
        if (target != source)
            return false;
        const std::string_view text = store.Text(index);
        *static_cast<FbxString*>(p) = FbxString(text.data(), text.size());
        return true;
    }
    const PropertyValue& value = store.Slot(index).value;
    if (target == StorageKind::Vector || source == StorageKind::Vector) {
        if (target != source)
            return false;
        double* v = static_cast<double*>(p);
        // The count is that of the requested type. Components the property lacks become 0, except
        // the fourth, which becomes 1: a stored (1, 2) read as four components gives (1, 2, 0, 1).
        const int count = VectorSize(type);
        for (int i = 0; i < count; ++i)
            v[i] = i < VectorSize(own) ? value.d[i] : (i == 3 ? 1.0 : 0.0);
        return true;
    }
    if (target == StorageKind::None || source == StorageKind::None)
        return false;
    const bool isReal = source == StorageKind::Real;
    // Both forms are prepared, and the requested type picks one. A real read as an integer loses
    // its fraction, so 2.9 gives 2 and -2.9 gives -2.
    const long long l = isReal ? ToInteger(value.d[0]) : value.Integer();
    const double d = isReal ? value.d[0] : static_cast<double>(value.Integer());
    switch (type) {
    case eFbxChar:
        *static_cast<signed char*>(p) = static_cast<signed char>(l);
        break;
    case eFbxUChar:
        *static_cast<unsigned char*>(p) = static_cast<unsigned char>(l);
        break;
    case eFbxShort:
        *static_cast<short*>(p) = static_cast<short>(l);
        break;
    case eFbxUShort:
        *static_cast<unsigned short*>(p) = static_cast<unsigned short>(l);
        break;
    case eFbxUInt:
        *static_cast<unsigned int*>(p) = static_cast<unsigned int>(l);
        break;
    case eFbxLongLong:
    case eFbxTime:
        *static_cast<long long*>(p) = l;
        break;
    case eFbxULongLong:
        *static_cast<unsigned long long*>(p) = static_cast<unsigned long long>(l);
        break;
    case eFbxBool:
        *static_cast<bool*>(p) = isReal ? d != 0.0 : l != 0;
        break;
    case eFbxInt:
    case eFbxEnum:
    case eFbxEnumM:
        *static_cast<int*>(p) = static_cast<int>(l);
        break;
    case eFbxFloat:
        *static_cast<float*>(p) = static_cast<float>(d);
        break;
    default:
        *static_cast<double*>(p) = d;
        break;
    }
    return true;
}

} // namespace
} // namespace detail

using detail::kNone;
using detail::kRoot;
using detail::PropertyStore;

// Walks down from this handle one name at a time, with '|' between the levels. For "A|B" it looks
// for a child A, then for B among the children of A. One missing level makes the whole result
// invalid.
FbxPropertyHandle FbxPropertyHandle::Find(const char* name, bool caseSensitive) const {
    if (!Store() || !name)
        return FbxPropertyHandle();
    int current = mIndex;
    const char* part = name;
    while (true) {
        const char* bar = std::strchr(part, '|');
        // Parts are passed as pointer and length, since a part before a bar has no terminator of
        // its own and the path is not copied.
        const size_t length = bar ? static_cast<size_t>(bar - part) : std::strlen(part);
        const int found = Store()->FindChild(current, part, length, caseSensitive);
        if (found == kNone)
            return FbxPropertyHandle();
        if (!bar)
            return FbxPropertyHandle(Store(), found);
        current = found;
        part = bar + 1;
    }
}

// This and the next two turn the store's kNone, as well as a handle without a store, into an
// invalid handle, so callers can walk the tree until a handle is no longer valid.
FbxPropertyHandle FbxPropertyHandle::GetParent() const {
    const int p = Store() ? Store()->Parent(mIndex) : kNone;
    return p != kNone ? FbxPropertyHandle(Store(), p) : FbxPropertyHandle();
}
FbxPropertyHandle FbxPropertyHandle::GetChild() const {
    const int c = Store() ? Store()->FirstChild(mIndex) : kNone;
    return c != kNone ? FbxPropertyHandle(Store(), c) : FbxPropertyHandle();
}
FbxPropertyHandle FbxPropertyHandle::GetSibling() const {
    const int s = Store() ? Store()->NextSibling(mIndex) : kNone;
    return s != kNone ? FbxPropertyHandle(Store(), s) : FbxPropertyHandle();
}

// Adds a child below parent and marks it as user defined. The parent must have a store and the
// name must not be empty; otherwise the result is invalid.
FbxProperty FbxProperty::Create(const FbxProperty& parent, const FbxDataType& type, const char* name, const char* label,
                                bool checkForDup, bool* wasFound) {
    // Cleared first so that the flag has a definite value on each way out, failures included.
    if (wasFound)
        *wasFound = false;
    PropertyStore* store = parent.mPropertyHandle.Store();
    if (!store || !name || !*name)
        return FbxProperty();
    // An existing property is returned as it is: its type and label are not compared with the
    // requested ones. Without the check, a second property of the same name can be added.
    if (checkForDup) {
        FbxProperty existing = parent.Find(name, true);
        if (existing.IsValid()) {
            if (wasFound)
                *wasFound = true;
            return existing;
        }
    }
    const int index = store->Add(parent.mPropertyHandle.Index(), name, type, label, FbxPropertyFlags::eUserDefined);
    return FbxProperty(FbxPropertyHandle(store, index));
}

FbxProperty FbxProperty::Create(FbxObject* object, const FbxDataType& type, const char* name, const char* label,
                                bool checkForDup, bool* wasFound) {
    if (!object) {
        if (wasFound)
            *wasFound = false;
        return FbxProperty();
    }
    // Properties created on an object are children of its root compound.
    return Create(object->RootProperty, type, name, label, checkForDup, wasFound);
}

// The root compound has no name, type or value of its own.
namespace {
// Guards the calls that need a definition or a value. Names, types and values come out empty,
// undefined or false for the root and for a handle without a store, while flags and connections
// work on the root as well.
bool IsProperty(const FbxPropertyHandle& h) {
    return h.Store() && h.Index() != kRoot;
}
} // namespace

FbxString FbxProperty::GetName() const {
    return IsProperty(mPropertyHandle) ? FbxString(mPropertyHandle.Store()->Def(mPropertyHandle.Index()).name)
                                       : FbxString();
}

FbxString FbxProperty::GetHierarchicalName() const {
    return IsProperty(mPropertyHandle) ? FbxString(mPropertyHandle.Store()->HierarchicalName(mPropertyHandle.Index()))
                                       : FbxString();
}

FbxString FbxProperty::GetLabel() const {
    if (!IsProperty(mPropertyHandle))
        return FbxString();
    const detail::PropertyDef& d = mPropertyHandle.Store()->Def(mPropertyHandle.Index());
    // A property without a label of its own shows that of its data type.
    return d.label.empty() ? FbxString(d.type.GetLabel()) : FbxString(d.label);
}

FbxDataType FbxProperty::GetPropertyDataType() const {
    return IsProperty(mPropertyHandle) ? mPropertyHandle.Store()->Def(mPropertyHandle.Index()).type : FbxUndefinedDT;
}

FbxObject* FbxProperty::GetFbxObject() const {
    PropertyStore* store = mPropertyHandle.Store();
    return store ? store->owner : nullptr;
}

// With several bits in flag, one of them being set is enough for true.
bool FbxProperty::GetFlag(FbxPropertyFlags::EFlags flag) const {
    return (static_cast<unsigned>(GetFlags()) & flag) != 0;
}

bool FbxProperty::ModifyFlag(FbxPropertyFlags::EFlags flag, bool value) {
    PropertyStore* store = mPropertyHandle.Store();
    if (!store)
        return false;
    // The root has no slot, so its flags live in the store itself. The reference allows one
    // expression to update either place.
    unsigned& flags =
        mPropertyHandle.Index() == kRoot ? store->rootFlags : store->MutableSlot(mPropertyHandle.Index()).flags;
    // Only the given bits change: clearing 4 in flags of 5 leaves 1.
    flags = value ? (flags | flag) : (flags & ~static_cast<unsigned>(flag));
    return true;
}

FbxPropertyFlags::EFlags FbxProperty::GetFlags() const {
    PropertyStore* store = mPropertyHandle.Store();
    if (!store)
        return FbxPropertyFlags::eNone;
    const unsigned flags =
        mPropertyHandle.Index() == kRoot ? store->rootFlags : store->Slot(mPropertyHandle.Index()).flags;
    return static_cast<FbxPropertyFlags::EFlags>(flags);
}

// The last parameter is ignored. The result is false for a null value, for the root and for types
// that do not convert.
bool FbxProperty::Set(const void* value, EFbxType type, bool) {
    return IsProperty(mPropertyHandle) && value &&
           detail::StoreValue(*mPropertyHandle.Store(), mPropertyHandle.Index(), value, type);
}

bool FbxProperty::Get(void* value, EFbxType type) const {
    return IsProperty(mPropertyHandle) && value &&
           detail::LoadValue(*mPropertyHandle.Store(), mPropertyHandle.Index(), value, type);
}

bool FbxProperty::IsDefaultValue() const {
    return IsProperty(mPropertyHandle) && mPropertyHandle.Store()->IsDefault(mPropertyHandle.Index());
}

// Unlike connections between objects, this accepts the property's own object as a source.
// Connecting the same object again changes nothing and returns true.
bool FbxProperty::ConnectSrcObject(FbxObject* object, FbxConnection::EType) {
    PropertyStore* store = mPropertyHandle.Store();
    if (!store || !object)
        return false;
    // The list is taken by reference, so the push below writes straight into the store.
    std::vector<FbxObject*>& srcs = store->AddSources(mPropertyHandle.Index());
    if (std::find(srcs.begin(), srcs.end(), object) != srcs.end())
        return true;
    srcs.push_back(object);
    // The reverse entry lets the object find this property again; FbxObject::Destroy depends on it
    // to cut the connection.
    object->mProperties->MutableDstProperties().push_back(mPropertyHandle);
    if (FbxDocument* document = store->owner->GetDocument())
        if (!object->GetDocument())
            object->SetDocumentRecursive(document);
    return true;
}

bool FbxProperty::DisconnectSrcObject(FbxObject* object) {
    PropertyStore* store = mPropertyHandle.Store();
    // The check also protects the erase below: without an entry, find would return the end, and
    // erasing that is undefined.
    if (!store || !object || !IsConnectedSrcObject(object))
        return false;
    store->RemoveSource(mPropertyHandle.Index(), object);
    auto& dst = object->mProperties->MutableDstProperties();
    dst.erase(std::find(dst.begin(), dst.end(), mPropertyHandle));
    return true;
}

// Looks only at the property's side of the connection. No list at all counts as no sources, here
// and in the getters below.
bool FbxProperty::IsConnectedSrcObject(const FbxObject* object) const {
    PropertyStore* store = mPropertyHandle.Store();
    const std::vector<FbxObject*>* srcs = store ? store->Sources(mPropertyHandle.Index()) : nullptr;
    return srcs && std::find(srcs->begin(), srcs->end(), object) != srcs->end();
}

int FbxProperty::GetSrcObjectCount() const {
    PropertyStore* store = mPropertyHandle.Store();
    const std::vector<FbxObject*>* srcs = store ? store->Sources(mPropertyHandle.Index()) : nullptr;
    return srcs ? static_cast<int>(srcs->size()) : 0;
}

FbxObject* FbxProperty::GetSrcObject(int index) const {
    PropertyStore* store = mPropertyHandle.Store();
    const std::vector<FbxObject*>* srcs = store ? store->Sources(mPropertyHandle.Index()) : nullptr;
    if (!srcs || index < 0 || index >= static_cast<int>(srcs->size()))
        return nullptr;
    return (*srcs)[static_cast<size_t>(index)];
}

// Counted afresh on every call; property sources have no cursor as object connections do.
int FbxProperty::GetSrcObjectCount(const FbxCriteria& criteria) const {
    PropertyStore* store = mPropertyHandle.Store();
    const std::vector<FbxObject*>* srcs = store ? store->Sources(mPropertyHandle.Index()) : nullptr;
    if (!srcs)
        return 0;
    return static_cast<int>(
        std::count_if(srcs->begin(), srcs->end(), [&](const FbxObject* o) { return criteria.IsValid(o); }));
}

FbxObject* FbxProperty::GetSrcObject(const FbxCriteria& criteria, int index) const {
    PropertyStore* store = mPropertyHandle.Store();
    const std::vector<FbxObject*>* srcs = store ? store->Sources(mPropertyHandle.Index()) : nullptr;
    if (!srcs || index < 0)
        return nullptr;
    for (FbxObject* o : *srcs)
        if (criteria.IsValid(o) && index-- == 0)
            return o;
    return nullptr;
}

} // namespace fbxsdk
