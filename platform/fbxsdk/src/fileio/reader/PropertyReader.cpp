#include "PropertyReader.h"

#include "ReaderLimits.h"

#include "../../core/PropertyStore.h"

#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/core/FbxProperty.h>

#include <algorithm>
#include <string>

namespace fbxsdk::reader {

namespace {

// One row of the type table. Rows are tried in order and the first match wins, so a labelled row
// must precede the row of the same name with a null label, or it would never be reached.
struct NamedType {
    const char* name;
    const char* label; // null: any label
    const FbxDataType* type;
};

// Type names as files write them. Where a name has several labels the label picks the type.
const NamedType kTypes[] = {
    {"bool", nullptr, &FbxBoolDT},
    {"Bool", nullptr, &FbxBoolDT},
    {"int", nullptr, &FbxIntDT},
    {"Integer", nullptr, &FbxIntDT},
    {"enum", nullptr, &FbxEnumDT},
    {"Enum", nullptr, &FbxEnumDT},
    {"ULongLong", nullptr, &FbxULongLongDT},
    {"float", nullptr, &FbxFloatDT},
    {"Float", nullptr, &FbxFloatDT},
    {"double", nullptr, &FbxDoubleDT},
    {"Number", nullptr, &FbxNumberDT},
    {"Vector2D", nullptr, &FbxDouble2DT},
    {"Vector3D", nullptr, &FbxDouble3DT},
    {"Vector", nullptr, &FbxVectorDT},
    {"Vector4D", nullptr, &FbxDouble4DT},
    {"ColorRGB", nullptr, &FbxColor3DT},
    {"Color", nullptr, &FbxColorDT},
    {"ColorAndAlpha", nullptr, &FbxColor4DT},
    {"KString", "Url", &FbxUrlDT},
    {"KString", "XRefUrl", &FbxXRefUrlDT},
    {"KString", nullptr, &FbxStringDT},
    {"charptr", nullptr, &FbxStringDT},
    {"DateTime", nullptr, &FbxDateTimeDT},
    {"KTime", nullptr, &FbxTimeDT},
    {"object", nullptr, &FbxReferenceDT},
    {"Reference", nullptr, &FbxReferenceDT},
    {"Compound", nullptr, &FbxCompoundDT},
    {"Distance", nullptr, &FbxDistanceDT},
    {"Lcl Translation", nullptr, &FbxTranslationDT},
    {"Lcl Rotation", nullptr, &FbxRotationDT},
    {"Lcl Scaling", nullptr, &FbxScalingDT},
    {"Visibility", nullptr, &FbxVisibilityDT},
    {"Visibility Inheritance", nullptr, &FbxVisibilityInheritanceDT},
};

// A numeric value; bare letters of text files read as booleans (T, Y true; F, N false).
double Number(const Value& v) {
    // Letters other than these four fall through to the plain numeric reading.
    if (v.type == 'C') {
        switch (v.u.i) {
        case 'T':
        case 'Y':
            return 1;
        case 'F':
        case 'N':
            return 0;
        default:
            break;
        }
    }
    return v.AsDouble();
}

// An integral value; reals are rounded toward zero and clamped (Value::AsInt64).
std::int64_t Integer(const Value& v) {
    // Only 'C' values go through double; other values are read directly as 64-bit integers, so
    // large ones lose no digits.
    return v.type == 'C' ? static_cast<std::int64_t>(Number(v)) : v.AsInt64();
}

// Characters without a meaning here are ignored: "A+U" sets three flags, and an empty text sets
// none.
unsigned FlagsOf(std::string_view text) {
    unsigned flags = 0;
    for (char c : text) {
        if (c == 'A')
            flags |= FbxPropertyFlags::eAnimatable;
        else if (c == '+')
            flags |= FbxPropertyFlags::eAnimated;
        else if (c == 'U')
            flags |= FbxPropertyFlags::eUserDefined;
        else if (c == 'H')
            flags |= FbxPropertyFlags::eHidden;
    }
    return flags;
}

} // namespace

// Reads values[0] only after count is known to be nonzero, so values need not point at anything
// for an empty record.
const FbxDataType& PropertyReader::DataTypeOf(std::string_view type, std::string_view label, const Value* values,
                                              std::uint32_t count) {
    for (const NamedType& t : kTypes)
        if (type == t.name && (!t.label || label == t.label))
            return *t.type;
    // A type of its own (user data, "Short", "Blob", ...): the nearest by its values.
    if (count == 0)
        return FbxCompoundDT;
    if (values[0].IsString())
        return FbxStringDT;
    if (count >= 4)
        return FbxDouble4DT;
    if (count == 3)
        return FbxDouble3DT;
    if (count == 2)
        return FbxDouble2DT;
    // A lone value counts as real only when stored as 'F' or 'D'; any other non-string value makes
    // an int property.
    return values[0].type == 'F' || values[0].type == 'D' ? FbxDoubleDT : FbxIntDT;
}

void PropertyReader::ApplyChild(const Element& record, FbxObject& object) const {
    if (const Element* p = mTree.FindChild(record, "Properties70"))
        Apply(*p, object);
}

// The map is filled once, up front. Properties created later must be passed to Add, or a later
// record with the same name would miss them and create a duplicate.
PropertyReader::Index::Index(FbxObject& object, bool enabled) : mEnabled(enabled) {
    if (enabled)
        for (FbxProperty p = object.GetFirstProperty(); p.IsValid(); p = object.GetNextProperty(p))
            mByName.emplace(p.GetHierarchicalName().Buffer(), p);
}

// Answers an invalid property when nothing has that name, whether or not the map is in use.
FbxProperty PropertyReader::Index::Find(FbxObject& object, const std::string& name) const {
    if (!mEnabled)
        return object.FindProperty(name.c_str());
    auto it = mByName.find(name);
    return it == mByName.end() ? FbxProperty() : it->second;
}

void PropertyReader::Index::Add(const std::string& name, const FbxProperty& property) {
    if (mEnabled)
        mByName.emplace(name, property);
}

FbxProperty PropertyReader::Find(FbxObject& object, const Element& p, const std::string& name, const Index& index,
                                 bool shared) const {
    detail::PropertyStore* const store = object.RootProperty.GetPropertyHandle().Store();
    if (!store)
        return index.Find(object, name);
    if (shared)
        if (auto it = mShared.find({store->tmpl, &p}); it != mShared.end())
            return FbxProperty(FbxPropertyHandle(store, it->second));
    auto& declared = mDeclared[store->tmpl];
    int found = detail::kNone;
    FbxProperty property;
    if (auto it = declared.find(name); it != declared.end()) {
        found = it->second;
        property = FbxProperty(FbxPropertyHandle(store, found));
    } else {
        property = index.Find(object, name);
        if (property.IsValid() && !detail::IsDynamic(property.GetPropertyHandle().Index())) {
            found = property.GetPropertyHandle().Index();
            declared.emplace(name, found);
        }
    }
    if (shared && found != detail::kNone)
        mShared.emplace(SharedKey{store->tmpl, &p}, found);
    return property;
}

void PropertyReader::ApplyRecord(const Element& p, FbxObject& object, Index& index, bool shared) const {
    const Value* v = mTree.Values(p);
    const std::string name(v[0].AsString());
    // Compounds nest no deeper than records do; deeper names are left out.
    if (name.empty() || std::count(name.begin(), name.end(), '|') > kMaxDepth)
        return;
    const Value* values = v + 4;
    const std::uint32_t count = p.valueCount - 4;
    FbxProperty property = Find(object, p, name, index, shared);
    if (!property.IsValid()) {
        // A property the class does not declare; its compounds are made as needed.
        FbxProperty parent = object.RootProperty;
        size_t start = 0;
        for (size_t bar = name.find('|'); bar != std::string::npos; bar = name.find('|', start)) {
            const std::string path = name.substr(0, bar);
            FbxProperty compound = index.Find(object, path);
            if (!compound.IsValid()) {
                compound =
                    FbxProperty::Create(parent, FbxCompoundDT, name.substr(start, bar - start).c_str(), "", false);
                index.Add(path, compound);
            }
            parent = compound;
            start = bar + 1;
        }
        const std::string label(v[2].AsString());
        property = FbxProperty::Create(parent, DataTypeOf(v[1].AsString(), label, values, count),
                                       name.substr(start).c_str(), label.c_str(), false);
        if (!property.IsValid())
            return;
        index.Add(name, property);
        const unsigned flags = FlagsOf(v[3].AsString());
        for (unsigned f = 1; f <= FbxPropertyFlags::eNotSavable; f <<= 1)
            if (flags & f)
                property.ModifyFlag(static_cast<FbxPropertyFlags::EFlags>(f), true);
    }
    if (count == 0)
        return;
    // A value the property holds already is not set again: most records (the templates' above all)
    // repeat the defaults, and an object keeps its own copy only of what it changes.
    switch (property.GetPropertyDataType().GetType()) {
    case eFbxDouble2:
    case eFbxDouble3:
    case eFbxDouble4: {
        // Components the record leaves out keep their value.
        const FbxDouble4 current = property.Get<FbxDouble4>();
        FbxDouble4 d = current;
        if (property.GetPropertyDataType().GetType() == eFbxDouble4 && count >= 4)
            d = FbxDouble4(0, 0, 0, 0);
        for (std::uint32_t k = 0; k < count && k < 4; ++k)
            if (values[k].IsNumber())
                d[static_cast<int>(k)] = Number(values[k]);
        if (!(d == current))
            property.Set(d);
        break;
    }
    case eFbxString:
    case eFbxDateTime: {
        const std::string_view s = values[0].AsString();
        if (property.Get<FbxString>().Str() != s)
            property.Set(FbxString(s.data(), s.size()));
        break;
    }
    case eFbxFloat:
    case eFbxDouble:
    case eFbxHalfFloat:
    case eFbxDistance:
        if (values[0].IsNumber() && property.Get<double>() != Number(values[0]))
            property.Set(Number(values[0]));
        break;
    case eFbxTime:
        if (values[0].IsNumber())
            property.Set(FbxTime(Integer(values[0])));
        break;
    case eFbxUndefined:
    case eFbxReference:
    case eFbxBlob:
        break;
    default:
        if (values[0].IsNumber()) {
            const long long v = Integer(values[0]);
            if (property.Get<long long>() != v)
                property.Set(v);
        }
        break;
    }
}

} // namespace fbxsdk::reader
