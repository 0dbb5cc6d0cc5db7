#pragma once

#include <fbxsdk/core/FbxDataType.h>
#include <fbxsdk/core/FbxObject.h>
#include <fbxsdk/core/FbxProperty.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fbxsdk {
class FbxObject;

namespace detail {

// One entry of a class's property declaration table. Compound children are named with their
// full path ("Original|ApplicationVendor") and follow their compound.
struct FbxPropertyDecl {
    const char* name;
    const FbxDataType* type;
    unsigned flags;
    double v[4];
    const char* s;
};

// Property indices within one object: the properties its class declares count from 0 in
// declaration order (base classes first), properties made at run time from kDynamic on, and
// kRoot is the unnamed compound that holds them all.
constexpr int kNone = -2;
constexpr int kRoot = -1;
constexpr int kDynamic = 1 << 30;
inline bool IsDynamic(int index) {
    return index >= kDynamic;
}

// The value of a property. Reals use d[0], vectors d[0..3]; integer kinds keep their value in the
// bytes of d[0] (a property is of one kind for good, so the two never mix), and text kinds there
// the index of their text in the store, or -1 for the declared default.
struct PropertyValue {
    double d[4] = {0.0, 0.0, 0.0, 0.0};

    long long Integer() const {
        long long l;
        std::memcpy(&l, &d[0], sizeof l);
        return l;
    }
    void SetInteger(long long l) { std::memcpy(&d[0], &l, sizeof l); }
};
static_assert(sizeof(long long) == sizeof(double));

struct PropertySlot {
    PropertyValue value;
    unsigned flags = 0;
};

// What is known of a property apart from any object: name, type, place in the tree.
struct PropertyDef {
    std::string name; // the last component of its path
    FbxDataType type;
    std::string label;                     // only for properties whose label differs from their type's
    const FbxPropertyDecl* decl = nullptr; // null for properties made at run time
    int parent = kRoot;
    int firstChild = kNone;
    int lastChild = kNone;
    int nextSibling = kNone;
};

// The properties a class declares, its base classes' first, with their default values. One
// template serves every object of the class, so making an object copies no names or types.
struct PropertyTemplate {
    PropertyTemplate() = default;
    PropertyTemplate(const PropertyTemplate& base, const FbxPropertyDecl* decls, int count);

    int Size() const { return static_cast<int>(defs.size()); }

    std::vector<PropertyDef> defs;
    std::vector<PropertySlot> defaults;
    int firstChild = kNone; // of the root
    int lastChild = kNone;
    const PropertyTemplate* base = nullptr;

    static const PropertyTemplate& Empty();

    // Objects keep a bit per declared property.
    static constexpr int kMaxDeclared = 64;
};

// A class's declaration table and the templates made from it, one per base template (a class
// is normally built on one, but a class whose base chooses its table at run time sees several).
class PropertyTemplateCache {
public:
    PropertyTemplateCache(const FbxPropertyDecl* decls, int count) : mDecls(decls), mCount(count) {}
    template <size_t N>
    explicit PropertyTemplateCache(const FbxPropertyDecl (&decls)[N])
        : PropertyTemplateCache(decls, static_cast<int>(N)) {}

    const PropertyTemplate& For(const PropertyTemplate& base);

private:
    const FbxPropertyDecl* mDecls;
    int mCount;
    std::mutex mMutex;
    std::vector<std::pair<const PropertyTemplate*, std::unique_ptr<PropertyTemplate>>> mTemplates;
};

// Properties made at run time on one object (FbxProperty::Create, and what files bring that a
// class does not declare).
struct DynamicProperties {
    std::deque<PropertyDef> defs;
    std::vector<PropertySlot> slots;
    // First and last run-time child of declared compounds and of the root.
    struct Children {
        int parent;
        int first;
        int last;
    };
    std::vector<Children> children;
};

// What few objects have: text values, objects connected to properties, and the properties of
// other objects this object is connected to.
struct RareParts {
    using SourceEntries = std::vector<std::pair<int, std::vector<FbxObject*>>>;
    std::vector<std::string> texts;
    SourceEntries sources;
    std::vector<FbxPropertyHandle> dstProperties;
};

// The properties of one object. Declared properties read their template's defaults until they
// are first changed; only the changed ones get slots of their own, kept in index order and
// found through a bit per declared property (a node changes 1 to 5 of its 23). The slots fit
// their number exactly up to 8 (the object memory takes the smaller array back for the next
// object), so a scene of many objects holds no unused slots.
struct PropertyStore {
    PropertyStore(FbxObject* o, std::pmr::memory_resource* m) : owner(o), memory(m), tmpl(&PropertyTemplate::Empty()) {}
    ~PropertyStore();
    PropertyStore(const PropertyStore&) = delete;
    PropertyStore& operator=(const PropertyStore&) = delete;
    // A store in `memory` (its object's manager's object memory).
    static std::unique_ptr<PropertyStore, PropertyStoreDelete> Make(FbxObject* owner,
                                                                    std::pmr::memory_resource* memory);

    // Extends the declared properties to a derived class's template; answers the index of the
    // first property the derived class adds.
    int Declare(const PropertyTemplate& derived);

    const PropertyDef& Def(int index) const {
        return IsDynamic(index) ? dynamic->defs[static_cast<size_t>(index - kDynamic)]
                                : tmpl->defs[static_cast<size_t>(index)];
    }
    const PropertySlot& Slot(int index) const {
        if (IsDynamic(index))
            return dynamic->slots[static_cast<size_t>(index - kDynamic)];
        return Changed(index) ? slots[SlotPosition(index)] : tmpl->defaults[static_cast<size_t>(index)];
    }
    bool Changed(int index) const { return (changed >> index) & 1u; }
    PropertySlot& MutableSlot(int index);
    const PropertySlot& DefaultSlot(int index) const { return tmpl->defaults[static_cast<size_t>(index)]; }

    // Tree walking; kNone when there is no such property.
    int Parent(int index) const { return index == kRoot ? kNone : Def(index).parent; }
    int FirstChild(int index) const;
    int NextSibling(int index) const;
    // The next property after `index` depth first (compound children after their compound).
    int Next(int index) const;
    // The child of `parent` with that name, or kNone.
    int FindChild(int parent, const char* name, size_t length, bool caseSensitive) const;
    bool Valid(int index) const;

    // Adds a run-time property as the last child of `parent`.
    int Add(int parent, const std::string& name, const FbxDataType& type, const char* label, unsigned flags);

    std::string_view Text(int index) const;
    void SetText(int index, const std::string& text);
    bool IsDefault(int index) const;
    std::string HierarchicalName(int index) const;

    // Objects connected to properties as sources, by property, in connection order.
    std::vector<FbxObject*>* Sources(int index);
    const std::vector<FbxObject*>* Sources(int index) const;
    std::vector<FbxObject*>& AddSources(int index);
    // Removes one source (and the property's entry when none is left).
    void RemoveSource(int index, FbxObject* object);
    using SourceEntries = RareParts::SourceEntries;
    const SourceEntries& AllSources() const;

    const std::vector<FbxPropertyHandle>& DstProperties() const;
    std::vector<FbxPropertyHandle>& MutableDstProperties() { return Rare().dstProperties; }

    FbxObject* owner;
    std::pmr::memory_resource* memory;
    const PropertyTemplate* tmpl;
    // The changed declared properties, by bit, and their slots in index order, in `memory`.
    std::uint64_t changed = 0;
    PropertySlot* slots = nullptr;
    std::unique_ptr<RareParts> rare;
    std::unique_ptr<DynamicProperties> dynamic;
    unsigned rootFlags = 0;

private:
    RareParts& Rare();
    int SlotCount() const { return __builtin_popcountll(changed); }
    // Room for `count` slots: exact up to 8, then in steps of 8.
    static size_t SlotCapacity(size_t count) { return count <= 8 ? count : (count + 7) / 8 * 8; }
    int FirstDynamicChild(int parent) const;
    size_t SlotPosition(int index) const {
        return static_cast<size_t>(__builtin_popcountll(changed & ((std::uint64_t(1) << index) - 1)));
    }
};

// How a value kind is stored in PropertyValue.
enum class StorageKind { None, Integer, Real, Vector, Text };
StorageKind StorageOf(EFbxType type);
int VectorSize(EFbxType type);

} // namespace detail
} // namespace fbxsdk

namespace fbxsdk::detail {
constexpr unsigned kAnim = FbxPropertyFlags::eAnimatable;
constexpr unsigned kHidden = FbxPropertyFlags::eHidden;
} // namespace fbxsdk::detail
