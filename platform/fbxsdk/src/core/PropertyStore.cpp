/*
 * Builds the property templates that objects of a class share and keeps, for each object, what
 * differs from them. A declaration table passes through PropertyTemplateCache::For into a template
 * that begins as a copy of its base's, and Declare then moves a store onto it. Reads fall back on
 * the template's defaults until MutableSlot gives the property a slot, which keeps the bit mask,
 * the slot array and its size in step. Run-time properties live apart under indices from kDynamic,
 * and the tree functions join both sets into one sequence of children. The template cache has a
 * lock; a store has none.
 */
#include "PropertyStore.h"

#include <fbxsdk/core/FbxManager.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace fbxsdk::detail {

namespace {

// Folds only A to Z, so even with caseSensitive false other bytes, such as those of UTF-8 letters,
// must match exactly.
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

PropertySlot DeclaredDefault(const FbxPropertyDecl& d) {
    PropertySlot slot;
    slot.flags = d.flags;
    switch (StorageOf(d.type->GetType())) {
    case StorageKind::Integer:
        // The table gives numbers as doubles: 3.0 becomes the integer 3, whose bytes then go into
        // d[0].
        slot.value.SetInteger(static_cast<long long>(d.v[0]));
        break;
    case StorageKind::Real:
        slot.value.d[0] = d.v[0];
        break;
    case StorageKind::Vector:
        std::copy(d.v, d.v + 4, slot.value.d);
        break;
    case StorageKind::Text:
        // -1 sends Text to the declaration's string, so a default text takes no entry in an
        // object's texts.
        slot.value.SetInteger(-1);
        break;
    case StorageKind::None:
        break;
    }
    return slot;
}

} // namespace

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

const PropertyTemplate& PropertyTemplate::Empty() {
    static const PropertyTemplate empty;
    return empty;
}

// Inherited definitions and defaults are copied first and so keep their indices, which lets a
// store change to a derived template without touching its bits or slots. With 3 inherited
// properties the first new one gets index 3.
PropertyTemplate::PropertyTemplate(const PropertyTemplate& b, const FbxPropertyDecl* decls, int count)
    : defs(b.defs), defaults(b.defaults), firstChild(b.firstChild), lastChild(b.lastChild), base(&b) {
    defs.reserve(defs.size() + static_cast<size_t>(count));
    defaults.reserve(defaults.size() + static_cast<size_t>(count));
    auto childNamed = [this](int parent, const char* name, size_t length) {
        for (int c = parent == kRoot ? firstChild : defs[static_cast<size_t>(parent)].firstChild; c != kNone;
             c = defs[static_cast<size_t>(c)].nextSibling)
            if (NamesEqual(defs[static_cast<size_t>(c)].name, name, length, true))
                return c;
        return kNone;
    };
    // Each declared index needs its bit in PropertyStore::changed: after 60 inherited properties a
    // table of 4 still fits, and one of 5 throws.
    if (defs.size() + static_cast<size_t>(count) > static_cast<size_t>(kMaxDeclared))
        throw std::length_error("A class declares more properties than objects can keep");
    for (int i = 0; i < count; ++i) {
        const FbxPropertyDecl& decl = decls[i];
        // A child's compound precedes it in the table, so the parent is found by the path before '|'.
        int parent = kRoot;
        const char* name = decl.name;
        if (const char* bar = std::strrchr(decl.name, '|')) {
            int p = kRoot;
            // Goes down from the root one component at a time. For "A|B|C" it finds A, then B
            // inside A, and leaves C as the name. If a component is missing, p becomes kNone and
            // the property goes under the root.
            for (const char* part = decl.name; p != kNone && part < bar;) {
                const char* end = static_cast<const char*>(std::memchr(part, '|', static_cast<size_t>(bar - part)));
                end = end ? end : bar;
                p = childNamed(p, part, static_cast<size_t>(end - part));
                part = end + 1;
            }
            if (p != kNone)
                parent = p;
            name = bar + 1;
        }
        const int index = static_cast<int>(defs.size());
        PropertyDef def;
        def.name = name;
        def.type = *decl.type;
        def.decl = &decl;
        def.parent = parent;
        // These links belong to this template's own copy, so giving an inherited compound a new
        // child leaves the base template as it was.
        int& first = parent == kRoot ? firstChild : defs[static_cast<size_t>(parent)].firstChild;
        int& last = parent == kRoot ? lastChild : defs[static_cast<size_t>(parent)].lastChild;
        if (last != kNone)
            defs[static_cast<size_t>(last)].nextSibling = index;
        else
            first = index;
        last = index;
        defs.push_back(std::move(def));
        defaults.push_back(DeclaredDefault(decl));
    }
}

// Bases are told apart by address, so a base must outlive the cache's use of it. Templates are
// held by pointer, which keeps returned references good when mTemplates grows.
const PropertyTemplate& PropertyTemplateCache::For(const PropertyTemplate& base) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const auto& t : mTemplates)
        if (t.first == &base)
            return *t.second;
    mTemplates.emplace_back(&base, std::make_unique<PropertyTemplate>(base, mDecls, mCount));
    return *mTemplates.back().second;
}

std::unique_ptr<PropertyStore, PropertyStoreDelete> PropertyStore::Make(FbxObject* owner,
                                                                        std::pmr::memory_resource* memory) {
    void* place = memory->allocate(sizeof(PropertyStore), alignof(PropertyStore));
    try {
        return std::unique_ptr<PropertyStore, PropertyStoreDelete>(::new (place) PropertyStore(owner, memory));
    } catch (...) {
        memory->deallocate(place, sizeof(PropertyStore), alignof(PropertyStore));
        throw;
    }
}

void PropertyStoreDelete::operator()(PropertyStore* store) const {
    // Read first, because the store's fields are gone once its destructor has run.
    std::pmr::memory_resource* memory = store->memory;
    store->~PropertyStore();
    memory->deallocate(store, sizeof(PropertyStore), alignof(PropertyStore));
}

// The array's size is not stored but worked out from the bits in changed: 5 bits mean 5 slots, 9
// mean 16. Setting a bit without adding its slot would return a wrong size to the resource.
PropertyStore::~PropertyStore() {
    if (slots)
        memory->deallocate(slots, SlotCapacity(static_cast<size_t>(SlotCount())) * sizeof(PropertySlot),
                           alignof(PropertySlot));
}

RareParts& PropertyStore::Rare() {
    if (!rare)
        rare = std::make_unique<RareParts>();
    return *rare;
}

const PropertyStore::SourceEntries& PropertyStore::AllSources() const {
    static const SourceEntries none;
    return rare ? rare->sources : none;
}

const std::vector<FbxPropertyHandle>& PropertyStore::DstProperties() const {
    static const std::vector<FbxPropertyHandle> none;
    return rare ? rare->dstProperties : none;
}

// The derived template must have been built on the current one; otherwise the changed bits, slots
// and recorded parents of run-time children would refer to other properties.
int PropertyStore::Declare(const PropertyTemplate& derived) {
    const int first = tmpl->Size();
    tmpl = &derived;
    return first;
}

// A new slot starts as a copy of the default, so a caller may change the flags alone and keep the
// value. index must not be kRoot. Use the reference at once: the first change of another declared
// property can move the slots, and Add can move the run-time ones.
PropertySlot& PropertyStore::MutableSlot(int index) {
    if (owner)
        owner->GetFbxManager()->NoteChange();
    if (IsDynamic(index))
        return dynamic->slots[static_cast<size_t>(index - kDynamic)];
    // Counts the changed properties with lower indices. With 1 and 4 changed, property 3 goes to
    // position 1 and the slot of 4 moves up to 2.
    const size_t position = SlotPosition(index);
    if (!Changed(index)) {
        static_assert(std::is_trivially_copyable_v<PropertySlot>);
        const size_t count = static_cast<size_t>(SlotCount());
        const size_t capacity = SlotCapacity(count);
        // Up to 8 slots the array is full each time; later it fills at 16, 24 and so on. The
        // allocation comes before any change to the array, so the slots stay intact if it throws.
        if (count == capacity) {
            const size_t grown = SlotCapacity(count + 1);
            auto* fresh =
                static_cast<PropertySlot*>(memory->allocate(grown * sizeof(PropertySlot), alignof(PropertySlot)));
            if (slots) {
                std::memcpy(fresh, slots, position * sizeof(PropertySlot));
                std::memcpy(fresh + position + 1, slots + position, (count - position) * sizeof(PropertySlot));
                memory->deallocate(slots, capacity * sizeof(PropertySlot), alignof(PropertySlot));
            }
            slots = fresh;
        } else {
            std::memmove(slots + position + 1, slots + position, (count - position) * sizeof(PropertySlot));
        }
        slots[position] = tmpl->defaults[static_cast<size_t>(index)];
        // Set last, because SlotCount and SlotPosition work from changed, which has to describe
        // the old array until the new slot is in.
        changed |= std::uint64_t(1) << index;
    }
    return slots[position];
}

int PropertyStore::FirstDynamicChild(int parent) const {
    if (dynamic)
        for (const DynamicProperties::Children& c : dynamic->children)
            if (c.parent == parent)
                return c.first;
    return kNone;
}

int PropertyStore::FirstChild(int index) const {
    if (IsDynamic(index))
        return Def(index).firstChild;
    const int declared = index == kRoot ? tmpl->firstChild : tmpl->defs[static_cast<size_t>(index)].firstChild;
    return declared != kNone ? declared : FirstDynamicChild(index);
}

int PropertyStore::NextSibling(int index) const {
    if (index == kRoot)
        return kNone;
    const PropertyDef& d = Def(index);
    if (d.nextSibling != kNone || IsDynamic(index))
        return d.nextSibling;
    // After the declared children of a compound come those made at run time.
    return FirstDynamicChild(d.parent);
}

// Starting at kRoot and going on until kNone visits the whole tree. A leaf without a next sibling
// climbs to an ancestor that has one: if 0 holds 1 and is followed by 2, Next(1) finds 2 through
// 0.
int PropertyStore::Next(int index) const {
    const int child = FirstChild(index);
    if (child != kNone)
        return child;
    for (int n = index; n != kRoot && n != kNone; n = Parent(n)) {
        const int sibling = NextSibling(n);
        if (sibling != kNone)
            return sibling;
    }
    return kNone;
}

// The first match wins, so a declared property hides a run-time one of the same name, which Add
// does not refuse.
int PropertyStore::FindChild(int parent, const char* name, size_t length, bool caseSensitive) const {
    for (int c = FirstChild(parent); c != kNone; c = NextSibling(c))
        if (NamesEqual(Def(c).name, name, length, caseSensitive))
            return c;
    return kNone;
}

bool PropertyStore::Valid(int index) const {
    if (index == kRoot)
        return true;
    if (IsDynamic(index))
        return dynamic && static_cast<size_t>(index - kDynamic) < dynamic->defs.size();
    return index >= 0 && index < tmpl->Size();
}

int PropertyStore::Add(int parent, const std::string& name, const FbxDataType& type, const char* label,
                       unsigned flags) {
    if (!dynamic)
        dynamic = std::make_unique<DynamicProperties>();
    DynamicProperties& d = *dynamic;
    // defs and slots grow together, so index - kDynamic finds the property in both.
    const int index = kDynamic + static_cast<int>(d.defs.size());
    d.defs.emplace_back();
    PropertyDef& def = d.defs.back();
    def.name = name;
    def.type = type;
    if (label && std::strcmp(label, type.GetLabel()) != 0)
        def.label = label;
    def.parent = parent;
    PropertySlot slot;
    slot.flags = flags;
    // Left at zero, the slot would refer to text 0, which may belong to another property.
    if (StorageOf(type.GetType()) == StorageKind::Text)
        slot.value.SetInteger(-1);
    d.slots.push_back(slot);
    if (IsDynamic(parent)) {
        PropertyDef& p = d.defs[static_cast<size_t>(parent - kDynamic)];
        if (p.lastChild != kNone)
            d.defs[static_cast<size_t>(p.lastChild - kDynamic)].nextSibling = index;
        else
            p.firstChild = index;
        p.lastChild = index;
        return index;
    }
    for (DynamicProperties::Children& c : d.children)
        if (c.parent == parent) {
            d.defs[static_cast<size_t>(c.last - kDynamic)].nextSibling = index;
            c.last = index;
            return index;
        }
    d.children.push_back({parent, index, index});
    return index;
}

// For text kinds only, as the slot's integer is taken as a position in texts. A run-time property
// never set gives an empty view. A view into texts may dangle after a later SetText.
std::string_view PropertyStore::Text(int index) const {
    const PropertySlot& slot = Slot(index);
    if (rare && slot.value.Integer() >= 0 && static_cast<size_t>(slot.value.Integer()) < rare->texts.size())
        return rare->texts[static_cast<size_t>(slot.value.Integer())];
    const FbxPropertyDecl* decl = Def(index).decl;
    return decl && decl->s ? std::string_view(decl->s) : std::string_view();
}

void PropertyStore::SetText(int index, const std::string& text) {
    PropertySlot& slot = MutableSlot(index);
    std::vector<std::string>& texts = Rare().texts;
    // A property that already has a text reuses its entry, so setting it repeatedly does not
    // lengthen texts.
    if (slot.value.Integer() >= 0 && static_cast<size_t>(slot.value.Integer()) < texts.size()) {
        texts[static_cast<size_t>(slot.value.Integer())] = text;
        return;
    }
    slot.value.SetInteger(static_cast<long long>(texts.size()));
    texts.push_back(text);
}

// A property changed and then set back keeps its slot but counts as default again, since values
// are compared and flags are not. Run-time properties have no declared default and answer false.
bool PropertyStore::IsDefault(int index) const {
    if (index == kRoot || IsDynamic(index))
        return false;
    if (!Changed(index))
        return true;
    const PropertyValue& v = slots[SlotPosition(index)].value;
    const PropertyValue& d = DefaultSlot(index).value;
    const EFbxType type = Def(index).type.GetType();
    switch (StorageOf(type)) {
    case StorageKind::Integer:
        return v.Integer() == d.Integer();
    case StorageKind::Real:
        return v.d[0] == d.d[0];
    case StorageKind::Vector:
        return std::equal(v.d, v.d + VectorSize(type), d.d);
    case StorageKind::Text: {
        const FbxPropertyDecl* decl = Def(index).decl;
        return Text(index) == std::string_view(decl->s ? decl->s : "");
    }
    case StorageKind::None:
        return true;
    }
    return true;
}

std::string PropertyStore::HierarchicalName(int index) const {
    if (index == kRoot)
        return std::string();
    std::string path = Def(index).name;
    for (int p = Parent(index); p != kRoot && p != kNone; p = Parent(p))
        path = Def(p).name + "|" + path;
    return path;
}

std::vector<FbxObject*>* PropertyStore::Sources(int index) {
    if (!rare)
        return nullptr;
    for (auto& s : rare->sources)
        if (s.first == index)
            return &s.second;
    return nullptr;
}

const std::vector<FbxObject*>* PropertyStore::Sources(int index) const {
    if (!rare)
        return nullptr;
    for (const auto& s : rare->sources)
        if (s.first == index)
            return &s.second;
    return nullptr;
}

// Entries lie in one vector, so the reference holds only until another entry is added or removed.
std::vector<FbxObject*>& PropertyStore::AddSources(int index) {
    if (std::vector<FbxObject*>* s = Sources(index))
        return *s;
    SourceEntries& sources = Rare().sources;
    sources.emplace_back(index, std::vector<FbxObject*>());
    return sources.back().second;
}

// Takes out one occurrence, so an object connected twice stays connected once. Erasing an entry
// invalidates the iterator, hence the return straight after.
void PropertyStore::RemoveSource(int index, FbxObject* object) {
    if (!rare)
        return;
    SourceEntries& sources = rare->sources;
    for (auto it = sources.begin(); it != sources.end(); ++it)
        if (it->first == index) {
            auto found = std::find(it->second.begin(), it->second.end(), object);
            if (found != it->second.end())
                it->second.erase(found);
            if (it->second.empty())
                sources.erase(it);
            return;
        }
}

} // namespace fbxsdk::detail
