/*
 * Declares the list behind CefListValue as a vector of variants, one per slot. Setters wrap their
 * argument in a Value and pass it to Set, which grows the vector when needed; typed getters go
 * through Get, which checks both index and type.
 */
#pragma once

#include <variant>
#include <vector>

#include "RefCounted.h"
#include "include/cef_values.h"

namespace cef_impl {

class ListValue final : public RefCounted<CefListValue> {
public:
    ListValue() = default;

    // A copy that shares nothing with this list.
    scoped_refptr<ListValue> Clone() const;

    std::size_t GetSize() override { return values_.size(); }
    cef_value_type_t GetType(std::size_t index) override;
    bool GetBool(std::size_t index) override;
    int GetInt(std::size_t index) override;
    double GetDouble(std::size_t index) override;
    CefString GetString(std::size_t index) override;

    // in_place_type names the alternative outright, so the choice does not depend on conversions
    // among bool, int and double.
    bool SetNull(std::size_t index) override { return Set(index, Value(std::in_place_type<std::monostate>)); }
    bool SetBool(std::size_t index, bool value) override { return Set(index, Value(std::in_place_type<bool>, value)); }
    bool SetInt(std::size_t index, int value) override { return Set(index, Value(std::in_place_type<int>, value)); }
    bool SetDouble(std::size_t index, double value) override {
        return Set(index, Value(std::in_place_type<double>, value));
    }
    bool SetString(std::size_t index, const CefString& value) override {
        return Set(index, Value(std::in_place_type<CefString>, value));
    }

private:
    // Alternatives in the order of cef_value_type_t from VTYPE_NULL on.
    using Value = std::variant<std::monostate, bool, int, double, CefString>;

    // Private, so a list cannot live on the stack or be deleted directly; it goes away through
    // Release.
    ~ListValue() override = default;
    bool Set(std::size_t index, Value value);
    // Defined in ListValue.cpp, so an inline call from this header would have no body to
    // instantiate in other sources.
    template <class T> T Get(std::size_t index) const;

    // A default Value is the monostate, which is why slots added by a resize read as nulls.
    std::vector<Value> values_;
};

} // namespace cef_impl
