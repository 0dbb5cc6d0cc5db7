#include "PropertyStore.h"

#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/scene/FbxDocument.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace fbxsdk {
namespace detail {

StorageKind StorageOf(EFbxType type) {
    switch (type) {
    case eFbxChar:
    case eFbxUChar:
    case eFbxShort:
    case eFbxUShort:
    case eFbxUInt:
    case eFbxLongLong:
    case eFbxULongLong:
    case eFbxBool:
    case eFbxInt:
    case eFbxEnum:
    case eFbxEnumM:
    case eFbxTime:
        return StorageKind::Integer;
    case eFbxHalfFloat:
    case eFbxFloat:
    case eFbxDouble:
    case eFbxDistance:
        return StorageKind::Real;
    case eFbxDouble2:
    case eFbxDouble3:
    case eFbxDouble4:
        return StorageKind::Vector;
    case eFbxString:
    case eFbxDateTime:
        return StorageKind::Text;
    default:
        return StorageKind::None;
    }
}

int VectorSize(EFbxType type) {
    return type == eFbxDouble2 ? 2 : type == eFbxDouble3 ? 3 : type == eFbxDouble4 ? 4 : 1;
}

PropertyNode* PropertyStore::Add(PropertyNode* parent, const std::string& name, const FbxDataType& type,
                                 unsigned flags) {
    nodes.emplace_back();
    PropertyNode& n = nodes.back();
    n.store = this;
    n.parent = parent;
    n.name = name;
    n.type = type;
    n.flags = flags;
    if (parent->lastChild)
        parent->lastChild->nextSibling = &n;
    else
        parent->firstChild = &n;
    parent->lastChild = &n;
    return &n;
}

void PropertyStore::AddDeclared(const FbxPropertyDecl& decl) {
    // A child's compound precedes it in the table, so the parent is found by the path before '|'.
    PropertyNode* parent = &root;
    const char* name = decl.name;
    if (const char* bar = std::strrchr(decl.name, '|')) {
        PropertyNode* p = FbxPropertyHandle(&root).Find(std::string(decl.name, bar).c_str(), true).Node();
        if (p)
            parent = p;
        name = bar + 1;
    }
    PropertyNode* n = Add(parent, name, *decl.type, decl.flags);
    n->decl = &decl;
    ApplyDefault(*n);
}

void ApplyDefault(PropertyNode& node) {
    if (!node.decl)
        return;
    const FbxPropertyDecl& d = *node.decl;
    switch (StorageOf(node.type.GetType())) {
    case StorageKind::Integer:
        node.value.l = static_cast<long long>(d.v[0]);
        break;
    case StorageKind::Real:
        node.value.d[0] = d.v[0];
        break;
    case StorageKind::Vector:
        std::copy(d.v, d.v + 4, node.value.d);
        break;
    case StorageKind::Text:
        node.value.s = d.s ? d.s : "";
        break;
    case StorageKind::None:
        break;
    }
}

bool IsDefault(const PropertyNode& node) {
    if (!node.decl)
        return false;
    PropertyNode probe;
    probe.type = node.type;
    probe.decl = node.decl;
    ApplyDefault(probe);
    switch (StorageOf(node.type.GetType())) {
    case StorageKind::Integer:
        return probe.value.l == node.value.l;
    case StorageKind::Real:
        return probe.value.d[0] == node.value.d[0];
    case StorageKind::Vector:
        return std::equal(probe.value.d, probe.value.d + VectorSize(node.type.GetType()), node.value.d);
    case StorageKind::Text:
        return probe.value.s == node.value.s;
    case StorageKind::None:
        return true;
    }
    return true;
}

namespace {

bool NamesEqual(const std::string& a, const char* b, size_t bLength, bool caseSensitive) {
    if (a.size() != bLength)
        return false;
    if (caseSensitive)
        return std::memcmp(a.data(), b, bLength) == 0;
    for (size_t i = 0; i < bLength; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A real as an integer without overflow: rounded toward zero and clamped; NaN is 0.
long long ToInteger(double d) {
    if (!(d == d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<long long>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

// Reads a value of kind `type` at `p` into the node's storage; false when it does not convert.
bool StoreValue(PropertyNode& n, const void* p, EFbxType type) {
    const StorageKind target = StorageOf(n.type.GetType());
    const StorageKind source = StorageOf(type);
    if (target == StorageKind::Text || source == StorageKind::Text) {
        if (target != source)
            return false;
        n.value.s = static_cast<const FbxString*>(p)->Str();
        return true;
    }
    if (target == StorageKind::Vector || source == StorageKind::Vector) {
        if (target != source)
            return false;
        const double* v = static_cast<const double*>(p);
        const int count = std::min(VectorSize(type), VectorSize(n.type.GetType()));
        for (int i = 0; i < count; ++i)
            n.value.d[i] = v[i];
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
    default:
        d = *static_cast<const double*>(p);
        isReal = true;
        break;
    }
    if (target == StorageKind::Integer) {
        if (n.type.GetType() == eFbxBool)
            n.value.l = (isReal ? d != 0.0 : l != 0) ? 1 : 0;
        else
            n.value.l = isReal ? ToInteger(d) : l;
    } else {
        n.value.d[0] = isReal ? d : static_cast<double>(l);
    }
    return true;
}

bool LoadValue(const PropertyNode& n, void* p, EFbxType type) {
    const StorageKind source = StorageOf(n.type.GetType());
    const StorageKind target = StorageOf(type);
    if (target == StorageKind::Text || source == StorageKind::Text) {
        if (target != source)
            return false;
        *static_cast<FbxString*>(p) = FbxString(n.value.s);
        return true;
    }
    if (target == StorageKind::Vector || source == StorageKind::Vector) {
        if (target != source)
            return false;
        double* v = static_cast<double*>(p);
        const int count = VectorSize(type);
        for (int i = 0; i < count; ++i)
            v[i] = i < VectorSize(n.type.GetType()) ? n.value.d[i] : (i == 3 ? 1.0 : 0.0);
        return true;
    }
    if (target == StorageKind::None || source == StorageKind::None)
        return false;
    const bool isReal = source == StorageKind::Real;
    const long long l = isReal ? ToInteger(n.value.d[0]) : n.value.l;
    const double d = isReal ? n.value.d[0] : static_cast<double>(n.value.l);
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

using detail::PropertyNode;

FbxPropertyHandle FbxPropertyHandle::Find(const char* name, bool caseSensitive) const {
    if (!mNode || !name)
        return FbxPropertyHandle();
    PropertyNode* current = mNode;
    const char* part = name;
    while (true) {
        const char* bar = std::strchr(part, '|');
        const size_t length = bar ? static_cast<size_t>(bar - part) : std::strlen(part);
        PropertyNode* found = nullptr;
        for (PropertyNode* c = current->firstChild; c; c = c->nextSibling)
            if (detail::NamesEqual(c->name, part, length, caseSensitive)) {
                found = c;
                break;
            }
        if (!found)
            return FbxPropertyHandle();
        if (!bar)
            return FbxPropertyHandle(found);
        current = found;
        part = bar + 1;
    }
}

FbxPropertyHandle FbxPropertyHandle::GetParent() const {
    return FbxPropertyHandle(mNode && mNode->parent ? mNode->parent : nullptr);
}
FbxPropertyHandle FbxPropertyHandle::GetChild() const {
    return FbxPropertyHandle(mNode ? mNode->firstChild : nullptr);
}
FbxPropertyHandle FbxPropertyHandle::GetSibling() const {
    return FbxPropertyHandle(mNode ? mNode->nextSibling : nullptr);
}

FbxProperty FbxProperty::Create(const FbxProperty& parent, const FbxDataType& type, const char* name, const char* label,
                                bool checkForDup, bool* wasFound) {
    if (wasFound)
        *wasFound = false;
    PropertyNode* p = parent.mPropertyHandle.Node();
    if (!p || !name || !*name)
        return FbxProperty();
    if (checkForDup) {
        FbxProperty existing = parent.Find(name, true);
        if (existing.IsValid()) {
            if (wasFound)
                *wasFound = true;
            return existing;
        }
    }
    PropertyNode* n = p->store->Add(p, name, type, FbxPropertyFlags::eUserDefined);
    if (label && std::strcmp(label, type.GetLabel()) != 0)
        n->label = label;
    return FbxProperty(FbxPropertyHandle(n));
}

FbxProperty FbxProperty::Create(FbxObject* object, const FbxDataType& type, const char* name, const char* label,
                                bool checkForDup, bool* wasFound) {
    if (!object) {
        if (wasFound)
            *wasFound = false;
        return FbxProperty();
    }
    return Create(object->RootProperty, type, name, label, checkForDup, wasFound);
}

FbxString FbxProperty::GetName() const {
    PropertyNode* n = mPropertyHandle.Node();
    return n ? FbxString(n->name) : FbxString();
}

FbxString FbxProperty::GetHierarchicalName() const {
    std::string path;
    for (PropertyNode* n = mPropertyHandle.Node(); n && n->parent; n = n->parent)
        path = path.empty() ? n->name : n->name + "|" + path;
    return FbxString(path);
}

FbxString FbxProperty::GetLabel() const {
    PropertyNode* n = mPropertyHandle.Node();
    if (!n)
        return FbxString();
    return n->label.empty() ? FbxString(n->type.GetLabel()) : FbxString(n->label);
}

FbxDataType FbxProperty::GetPropertyDataType() const {
    PropertyNode* n = mPropertyHandle.Node();
    return n ? n->type : FbxUndefinedDT;
}

FbxObject* FbxProperty::GetFbxObject() const {
    PropertyNode* n = mPropertyHandle.Node();
    return n ? n->store->owner : nullptr;
}

bool FbxProperty::GetFlag(FbxPropertyFlags::EFlags flag) const {
    PropertyNode* n = mPropertyHandle.Node();
    return n && (n->flags & flag) != 0;
}

bool FbxProperty::ModifyFlag(FbxPropertyFlags::EFlags flag, bool value) {
    PropertyNode* n = mPropertyHandle.Node();
    if (!n)
        return false;
    n->flags = value ? (n->flags | flag) : (n->flags & ~static_cast<unsigned>(flag));
    return true;
}

FbxPropertyFlags::EFlags FbxProperty::GetFlags() const {
    PropertyNode* n = mPropertyHandle.Node();
    return static_cast<FbxPropertyFlags::EFlags>(n ? n->flags : 0);
}

bool FbxProperty::Set(const void* value, EFbxType type, bool) {
    PropertyNode* n = mPropertyHandle.Node();
    return n && value && detail::StoreValue(*n, value, type);
}

bool FbxProperty::Get(void* value, EFbxType type) const {
    PropertyNode* n = mPropertyHandle.Node();
    return n && value && detail::LoadValue(*n, value, type);
}

bool FbxProperty::IsDefaultValue() const {
    PropertyNode* n = mPropertyHandle.Node();
    return n && detail::IsDefault(*n);
}

bool FbxProperty::ConnectSrcObject(FbxObject* object, FbxConnection::EType) {
    PropertyNode* n = mPropertyHandle.Node();
    if (!n || !object)
        return false;
    if (std::find(n->srcs.begin(), n->srcs.end(), object) != n->srcs.end())
        return true;
    n->srcs.push_back(object);
    object->mDstProperties.push_back(mPropertyHandle);
    FbxObject* owner = n->store->owner;
    if (FbxDocument* document = owner->GetDocument())
        if (!object->GetDocument())
            object->SetDocumentRecursive(document);
    return true;
}

bool FbxProperty::DisconnectSrcObject(FbxObject* object) {
    PropertyNode* n = mPropertyHandle.Node();
    if (!n || !object)
        return false;
    auto it = std::find(n->srcs.begin(), n->srcs.end(), object);
    if (it == n->srcs.end())
        return false;
    n->srcs.erase(it);
    auto& dst = object->mDstProperties;
    dst.erase(std::find(dst.begin(), dst.end(), mPropertyHandle));
    return true;
}

bool FbxProperty::IsConnectedSrcObject(const FbxObject* object) const {
    PropertyNode* n = mPropertyHandle.Node();
    return n && std::find(n->srcs.begin(), n->srcs.end(), object) != n->srcs.end();
}

int FbxProperty::GetSrcObjectCount() const {
    PropertyNode* n = mPropertyHandle.Node();
    return n ? static_cast<int>(n->srcs.size()) : 0;
}

FbxObject* FbxProperty::GetSrcObject(int index) const {
    PropertyNode* n = mPropertyHandle.Node();
    if (!n || index < 0 || index >= static_cast<int>(n->srcs.size()))
        return nullptr;
    return n->srcs[static_cast<size_t>(index)];
}

int FbxProperty::GetSrcObjectCount(const FbxCriteria& criteria) const {
    PropertyNode* n = mPropertyHandle.Node();
    if (!n)
        return 0;
    return static_cast<int>(
        std::count_if(n->srcs.begin(), n->srcs.end(), [&](const FbxObject* o) { return criteria.IsValid(o); }));
}

FbxObject* FbxProperty::GetSrcObject(const FbxCriteria& criteria, int index) const {
    PropertyNode* n = mPropertyHandle.Node();
    if (!n || index < 0)
        return nullptr;
    for (FbxObject* o : n->srcs)
        if (criteria.IsValid(o) && index-- == 0)
            return o;
    return nullptr;
}

} // namespace fbxsdk
