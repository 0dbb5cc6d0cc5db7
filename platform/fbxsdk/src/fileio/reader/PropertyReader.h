#pragma once

#include "ElementTree.h"

#include <fbxsdk/core/FbxDataType.h>
#include <fbxsdk/core/FbxProperty.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace fbxsdk {
class FbxObject;
}

namespace fbxsdk::reader {

// Applies "Properties70" records to objects. A record whose property the object declares sets
// its value; any other becomes a new property of the type the record names, with its label and
// flags ("A", "+", "U", "H"), inside its compounds ("Thresholds|Level0").
class PropertyReader {
public:
    explicit PropertyReader(const ElementTree& tree) : mTree(tree) {}

    // Applies the P children of `properties70` (an element named Properties70). Records for
    // which `skip` answers true are left out; so are records too short to name a property.
    // `shared`: the records are applied to many objects (a template's), so where each finds its
    // property is kept per class.
    template <class Skip>
    void Apply(const Element& properties70, FbxObject& object, Skip skip, bool shared = false) const {
        Index index(object, properties70.childCount > kIndexedRecords);
        for (const Element& p : mTree.Children(properties70))
            if (p.Name() == "P" && p.valueCount >= 4 && !skip(mTree.GetValue(p, 0)->AsString()))
                ApplyRecord(p, object, index, shared);
    }
    void Apply(const Element& properties70, FbxObject& object) const {
        Apply(properties70, object, [](std::string_view) { return false; });
    }
    // Applies the object's own Properties70 child, when it has one.
    void ApplyChild(const Element& record, FbxObject& object) const;

    // The data type a record's type name (and label) stands for.
    static const FbxDataType& DataTypeOf(std::string_view type, std::string_view label, const Value* firstValue,
                                         std::uint32_t valueCount);

private:
    // Many records for one object are found through a map of its properties by full name, so
    // that their number does not make the search quadratic.
    static constexpr std::uint32_t kIndexedRecords = 64;
    class Index {
    public:
        Index(FbxObject& object, bool enabled);
        FbxProperty Find(FbxObject& object, const std::string& name) const;
        void Add(const std::string& name, const FbxProperty& property);

    private:
        bool mEnabled;
        std::unordered_map<std::string, FbxProperty> mByName;
    };

    void ApplyRecord(const Element& p, FbxObject& object, Index& index, bool shared) const;
    FbxProperty Find(FbxObject& object, const Element& p, const std::string& name, const Index& index,
                     bool shared) const;

    const ElementTree& mTree;
    // Declared properties by name, per property template: every object of a class finds a name
    // at the same place, so each name is looked for once per class.
    mutable std::unordered_map<const void*, std::unordered_map<std::string, int>> mDeclared;
    // The same for records of templates, by record and class.
    struct SharedKey {
        const void* templ;
        const Element* record;
        bool operator==(const SharedKey& o) const { return templ == o.templ && record == o.record; }
    };
    struct SharedHash {
        size_t operator()(const SharedKey& k) const {
            return std::hash<const void*>()(k.templ) ^ (std::hash<const void*>()(k.record) * 31);
        }
    };
    mutable std::unordered_map<SharedKey, int, SharedHash> mShared;
};

} // namespace fbxsdk::reader
