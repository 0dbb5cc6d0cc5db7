#pragma once

#include "mdr/Object.h"
#include "mdr/Status.h"

#include <cstddef>
#include <cstdint>

namespace mdr {

// Read access to keyed values. A non-zero status out-parameter means the
// value cannot be given (missing key or other type); the result is then a zero value.
class Attributable : public Object {
public:
    enum PrimitiveType {
        PT_UNDEFINED = 0,
        PT_STRING = 1,
        PT_FLOAT = 2,
        PT_BOOL = 3,
        PT_INT = 4,
        PT_STRING_ARRAY = 5,
        PT_FLOAT_ARRAY = 6,
        PT_BOOL_ARRAY = 7,
        PT_INT_ARRAY = 8,
        PT_COUNT = 9
    };

    // Keys in the order they were first set.
    virtual wchar_t const* const* getKeys(size_t* count, Status* stat = nullptr) const = 0;
    virtual bool hasKey(wchar_t const* key, Status* stat = nullptr) const = 0;
    virtual PrimitiveType getType(wchar_t const* key, Status* stat = nullptr) const = 0;

    virtual bool getBool(wchar_t const* key, Status* stat = nullptr) const = 0;
    virtual int32_t getInt(wchar_t const* key, Status* stat = nullptr) const = 0;
    virtual double getFloat(wchar_t const* key, Status* stat = nullptr) const = 0;
    virtual wchar_t const* getString(wchar_t const* key, Status* stat = nullptr) const = 0;
    virtual bool const* getBoolArray(wchar_t const* key, size_t* count, Status* stat = nullptr) const = 0;
    virtual int32_t const* getIntArray(wchar_t const* key, size_t* count, Status* stat = nullptr) const = 0;
    virtual double const* getFloatArray(wchar_t const* key, size_t* count, Status* stat = nullptr) const = 0;
    virtual wchar_t const* const* getStringArray(wchar_t const* key, size_t* count, Status* stat = nullptr) const = 0;

protected:
    ~Attributable() override = default;
};

class AttributeMap : public Attributable {
protected:
    ~AttributeMap() override = default;
};

// Collects values and makes immutable attribute maps of them. Setting a key
// again replaces its value (and type) but keeps its place in the key order.
class AttributeMapBuilder : public Object {
public:
    static AttributeMapBuilder* create(Status* stat = nullptr);
    static AttributeMapBuilder* createFromAttributeMap(AttributeMap const* map, Status* stat = nullptr);

    virtual Status setBool(wchar_t const* key, bool value) = 0;
    virtual Status setInt(wchar_t const* key, int32_t value) = 0;
    virtual Status setFloat(wchar_t const* key, double value) = 0;
    virtual Status setString(wchar_t const* key, wchar_t const* value) = 0;
    virtual Status setBoolArray(wchar_t const* key, bool const* values, size_t count) = 0;
    virtual Status setIntArray(wchar_t const* key, int32_t const* values, size_t count) = 0;
    virtual Status setFloatArray(wchar_t const* key, double const* values, size_t count) = 0;
    virtual Status setStringArray(wchar_t const* key, wchar_t const* const* values, size_t count) = 0;

    virtual AttributeMap const* createAttributeMap(Status* stat = nullptr) const = 0;
    virtual AttributeMap const* createAttributeMapAndReset(Status* stat = nullptr) = 0;

protected:
    ~AttributeMapBuilder() override = default;
};

} // namespace mdr
