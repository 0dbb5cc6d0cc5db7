/*
 * Stores typed key/value attributes for building and for reading. A builder writes each value into
 * its Store; createAttributeMap copies that Store into a map that offers only reads, so later
 * changes to the builder don't reach maps already made. The map hands out C pointers into its own
 * copy, which stay good for as long as the map lives. Values are never converted: a getter of the
 * wrong type reports an error status. copyAttributes moves entries from one map into a builder
 * through the public interface alone, and is also how a builder is started from an existing map.
 */
#include "mdr/AttributeMap.h"
#include "mdrx/HostHooks.h"

#include "Internal.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mdr {
namespace {

// One attribute value with separate storage for each type. Only the members that belong to `type`
// carry the value; the others keep their defaults.
struct Value {
    Attributable::PrimitiveType type = Attributable::PT_UNDEFINED;
    bool b = false;
    int32_t i = 0;
    double f = 0.0;
    std::wstring s;
    // Arrays; std::vector<bool> has no data(), so booleans are kept as a plain array.
    std::unique_ptr<bool[]> ba;
    // Element count of `ba`. The allocation has at least one element, so it can be larger than
    // this count.
    size_t baCount = 0;
    std::vector<int32_t> ia;
    std::vector<double> fa;
    std::vector<std::wstring> sa;
    // C pointers into the strings of `sa`, for getStringArray. They must be rebuilt with fixPtrs()
    // whenever `sa` changes.
    std::vector<wchar_t const*> saPtrs;

    Value() = default;
    // Leaves saPtrs out of the member copy, because the pointers of `o` lead into the strings of
    // `o` and would dangle once it is gone.
    Value(Value const& o)
        : type(o.type), b(o.b), i(o.i), f(o.f), s(o.s), baCount(o.baCount), ia(o.ia), fa(o.fa), sa(o.sa) {
        // An empty boolean array still has a buffer, so the copy gets one too and its pointer
        // stays non-null.
        if (o.ba) {
            ba.reset(new bool[baCount > 0 ? baCount : 1]);
            std::copy(o.ba.get(), o.ba.get() + baCount, ba.get());
        }
        fixPtrs();
    }
    // Copies first and swaps after, so an exception during the copy leaves this value unchanged,
    // and assigning a value to itself works.
    Value& operator=(Value const& o) {
        Value copy(o);
        swap(copy);
        return *this;
    }
    void swap(Value& o) {
        std::swap(type, o.type);
        std::swap(b, o.b);
        std::swap(i, o.i);
        std::swap(f, o.f);
        s.swap(o.s);
        ba.swap(o.ba);
        std::swap(baCount, o.baCount);
        ia.swap(o.ia);
        fa.swap(o.fa);
        sa.swap(o.sa);
        // saPtrs was not swapped, so both sides still point at the strings they have just given
        // away.
        fixPtrs();
        o.fixPtrs();
    }
    void fixPtrs() {
        saPtrs.clear();
        for (auto const& x : sa)
            saPtrs.push_back(x.c_str());
    }
};

// The values by key, plus the keys in the order they were first set, since std::map alone would
// list them sorted. Each key in `order` has one entry in `values`.
struct Store {
    std::vector<std::wstring> order;
    std::map<std::wstring, Value> values;

    // Returns an emptied value for the key, adding it if it is new. A key set again keeps its
    // place: setting a, b and then a leaves the order a, b. The key must not be null.
    Value& slot(wchar_t const* key) {
        std::wstring k(key);
        auto it = values.find(k);
        if (it == values.end()) {
            order.push_back(k);
            it = values.emplace(k, Value()).first;
        }
        // Clears what an earlier set left behind, so a key that changes from a string array to an
        // int keeps no old strings.
        it->second = Value();
        return it->second;
    }
};

void setStatus(Status* stat, Status s) {
    if (stat != nullptr)
        *stat = s;
}

// A map that is not changed after construction, which is what keeps the pointers it returns
// stable.
class AttributeMapImpl final : public AttributeMap {
public:
    // The key pointers are taken from mStore, not from the parameter, because the builder's
    // strings may change or go away while this map is in use.
    explicit AttributeMapImpl(Store const& store) : mStore(store) {
        for (auto const& k : mStore.order)
            mKeyPtrs.push_back(k.c_str());
    }

    // Keys come in the order they were first set. For an empty map the returned pointer may be
    // null, so go by the count.
    wchar_t const* const* getKeys(size_t* count, Status* stat) const override {
        if (count != nullptr)
            *count = mKeyPtrs.size();
        setStatus(stat, STATUS_OK);
        return mKeyPtrs.data();
    }
    // A null key is simply absent here, with STATUS_OK, whereas the getters report it as
    // STATUS_INVALID_ARGUMENT.
    bool hasKey(wchar_t const* key, Status* stat) const override {
        setStatus(stat, STATUS_OK);
        return key != nullptr && mStore.values.count(key) != 0;
    }
    PrimitiveType getType(wchar_t const* key, Status* stat) const override {
        Value const* v = find(key, stat);
        return v != nullptr ? v->type : PT_UNDEFINED;
    }
    // False can mean a stored false, a missing key or another type; only the status tells them
    // apart. The same goes for the 0 of getInt and getFloat.
    bool getBool(wchar_t const* key, Status* stat) const override {
        Value const* v = typed(key, PT_BOOL, stat);
        return v != nullptr && v->b;
    }
    // An attribute stored with setFloat is not rounded: it gives 0 and STATUS_ILLEGAL_TYPE.
    int32_t getInt(wchar_t const* key, Status* stat) const override {
        Value const* v = typed(key, PT_INT, stat);
        return v != nullptr ? v->i : 0;
    }
    double getFloat(wchar_t const* key, Status* stat) const override {
        Value const* v = typed(key, PT_FLOAT, stat);
        return v != nullptr ? v->f : 0.0;
    }
    wchar_t const* getString(wchar_t const* key, Status* stat) const override {
        Value const* v = typed(key, PT_STRING, stat);
        return v != nullptr ? v->s.c_str() : nullptr;
    }
    bool const* getBoolArray(wchar_t const* key, size_t* count, Status* stat) const override {
        Value const* v = typed(key, PT_BOOL_ARRAY, stat);
        return array(v, v ? v->baCount : 0, v ? v->ba.get() : nullptr, count);
    }
    // An empty array may come back as null with STATUS_OK, because an empty vector's data() may be
    // null. Test the status, not the pointer, to detect failure.
    int32_t const* getIntArray(wchar_t const* key, size_t* count, Status* stat) const override {
        Value const* v = typed(key, PT_INT_ARRAY, stat);
        return array(v, v ? v->ia.size() : 0, v ? v->ia.data() : nullptr, count);
    }
    double const* getFloatArray(wchar_t const* key, size_t* count, Status* stat) const override {
        Value const* v = typed(key, PT_FLOAT_ARRAY, stat);
        return array(v, v ? v->fa.size() : 0, v ? v->fa.data() : nullptr, count);
    }
    wchar_t const* const* getStringArray(wchar_t const* key, size_t* count, Status* stat) const override {
        Value const* v = typed(key, PT_STRING_ARRAY, stat);
        return array(v, v ? v->saPtrs.size() : 0, v ? v->saPtrs.data() : nullptr, count);
    }

private:
    // Shared ending of the array getters: on failure the count is set to 0 as well, so a caller's
    // loop over it does nothing.
    template <typename T> static T const* array(Value const* v, size_t n, T const* data, size_t* count) {
        if (count != nullptr)
            *count = v != nullptr ? n : 0;
        return v != nullptr ? data : nullptr;
    }
    // Looks up a key of whatever type and sets the status for a null key, a missing key or
    // success.
    Value const* find(wchar_t const* key, Status* stat) const {
        if (key == nullptr) {
            setStatus(stat, STATUS_INVALID_ARGUMENT);
            return nullptr;
        }
        auto it = mStore.values.find(key);
        if (it == mStore.values.end()) {
            setStatus(stat, STATUS_KEY_NOT_FOUND);
            return nullptr;
        }
        setStatus(stat, STATUS_OK);
        return &it->second;
    }
    // find() plus an exact type check, which replaces the STATUS_OK that find() has set when the
    // type differs.
    Value const* typed(wchar_t const* key, PrimitiveType t, Status* stat) const {
        Value const* v = find(key, stat);
        if (v != nullptr && v->type != t) {
            setStatus(stat, STATUS_ILLEGAL_TYPE);
            return nullptr;
        }
        return v;
    }

    Store mStore;
    std::vector<wchar_t const*> mKeyPtrs;
};

// Collects attributes. The setters check their arguments before calling slot(), because slot()
// erases the old value; a rejected call therefore changes nothing.
class AttributeMapBuilderImpl final : public AttributeMapBuilder {
public:
    Status setBool(wchar_t const* key, bool value) override {
        if (key == nullptr)
            return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_BOOL;
        v.b = value;
        return STATUS_OK;
    }
    Status setInt(wchar_t const* key, int32_t value) override {
        if (key == nullptr)
            return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_INT;
        v.i = value;
        return STATUS_OK;
    }
    Status setFloat(wchar_t const* key, double value) override {
        if (key == nullptr)
            return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_FLOAT;
        v.f = value;
        return STATUS_OK;
    }
    Status setString(wchar_t const* key, wchar_t const* value) override {
        if (key == nullptr || value == nullptr)
            return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_STRING;
        v.s = value;
        return STATUS_OK;
    }
    // Null `values` are accepted with a count of 0, which stores an empty array rather than
    // removing the key.
    Status setBoolArray(wchar_t const* key, bool const* values, size_t count) override {
        if (key == nullptr || (values == nullptr && count > 0))
            return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_BOOL_ARRAY;
        // Allocates one element for a count of 0, so that getBoolArray returns a non-null pointer
        // for an empty array.
        v.ba.reset(new bool[count > 0 ? count : 1]);
        std::copy(values, values + count, v.ba.get());
        v.baCount = count;
        return STATUS_OK;
    }
    Status setIntArray(wchar_t const* key, int32_t const* values, size_t count) override {
        if (key == nullptr || (values == nullptr && count > 0))
            return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_INT_ARRAY;
        v.ia.assign(values, values + count);
        return STATUS_OK;
    }
    Status setFloatArray(wchar_t const* key, double const* values, size_t count) override {
        if (key == nullptr || (values == nullptr && count > 0))
            return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_FLOAT_ARRAY;
        v.fa.assign(values, values + count);
        return STATUS_OK;
    }
    Status setStringArray(wchar_t const* key, wchar_t const* const* values, size_t count) override {
        if (key == nullptr || (values == nullptr && count > 0))
            return STATUS_INVALID_ARGUMENT;
        // Every element is checked before slot() is called: a std::wstring can't be made from
        // null, and a bad element must not cost the key its old value.
        for (size_t i = 0; i < count; ++i)
            if (values[i] == nullptr)
                return STATUS_INVALID_ARGUMENT;
        Value& v = mStore.slot(key);
        v.type = Attributable::PT_STRING_ARRAY;
        v.sa.assign(values, values + count);
        v.fixPtrs();
        return STATUS_OK;
    }

    // The new map gets a full copy of the store, so the builder can go on being used. The caller
    // has to release the map.
    AttributeMap const* createAttributeMap(Status* stat) const override {
        mdrx::hooks::checkCall("AttributeMapBuilder::createAttributeMap");
        setStatus(stat, STATUS_OK);
        return new AttributeMapImpl(mStore);
    }
    // The map is made before the store is cleared; the other order would return an empty map.
    AttributeMap const* createAttributeMapAndReset(Status* stat) override {
        AttributeMap const* m = createAttributeMap(stat);
        mStore = Store();
        return m;
    }

    Store mStore;
};

} // namespace

AttributeMapBuilder* AttributeMapBuilder::create(Status* stat) {
    mdrx::hooks::checkCall("AttributeMapBuilder::create");
    setStatus(stat, STATUS_OK);
    return new AttributeMapBuilderImpl();
}

// A null map gives an empty builder. The cast relies on create() returning an
// AttributeMapBuilderImpl.
AttributeMapBuilder* AttributeMapBuilder::createFromAttributeMap(AttributeMap const* map, Status* stat) {
    auto* b = static_cast<AttributeMapBuilderImpl*>(create(stat));
    if (map != nullptr)
        mdrx::detail::copyAttributes(*map, *b);
    return b;
}

} // namespace mdr

namespace mdrx::detail {

// Lays the entries of `from` over those already in `to`: keys in both take the value and type from
// `from`, the rest of `to` stays, and new keys are added at the end.
void copyAttributes(mdr::AttributeMap const& from, mdr::AttributeMapBuilder& to) {
    using mdr::Attributable;
    size_t n = 0;
    wchar_t const* const* keys = from.getKeys(&n);
    for (size_t k = 0; k < n; ++k) {
        wchar_t const* key = keys[k];
        // Stays 0 for an empty array, and the setters accept a null pointer with that count, so
        // empty arrays are copied as well.
        size_t c = 0;
        switch (from.getType(key)) {
        case Attributable::PT_BOOL:
            to.setBool(key, from.getBool(key));
            break;
        case Attributable::PT_INT:
            to.setInt(key, from.getInt(key));
            break;
        case Attributable::PT_FLOAT:
            to.setFloat(key, from.getFloat(key));
            break;
        case Attributable::PT_STRING:
            to.setString(key, from.getString(key));
            break;
        case Attributable::PT_BOOL_ARRAY: {
            bool const* v = from.getBoolArray(key, &c);
            to.setBoolArray(key, v, c);
            break;
        }
        case Attributable::PT_INT_ARRAY: {
            int32_t const* v = from.getIntArray(key, &c);
            to.setIntArray(key, v, c);
            break;
        }
        case Attributable::PT_FLOAT_ARRAY: {
            double const* v = from.getFloatArray(key, &c);
            to.setFloatArray(key, v, c);
            break;
        }
        case Attributable::PT_STRING_ARRAY: {
            wchar_t const* const* v = from.getStringArray(key, &c);
            to.setStringArray(key, v, c);
            break;
        }
        // Types without a case, PT_UNDEFINED among them, are skipped, so a new primitive type
        // needs its own case here or its values are lost in copies.
        default:
            break;
        }
    }
}

} // namespace mdrx::detail
