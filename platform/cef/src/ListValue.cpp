/*
 * Implements a list of variants in which the position of the alternative held doubles as the type
 * code. The typed getters share Get and the setters share Set, so range and type handling sit in
 * one place each.
 */
#include "ListValue.h"

#include <new>
#include <stdexcept>

namespace cef_impl {

scoped_refptr<ListValue> ListValue::Clone() const {
    scoped_refptr<ListValue> copy(new ListValue());
    copy->values_ = values_;
    return copy;
}

cef_value_type_t ListValue::GetType(std::size_t index) {
    if (index >= values_.size())
        return VTYPE_INVALID;
    // An int is alternative 2, so VTYPE_NULL (1) + 2 gives VTYPE_INT (3).
    return static_cast<cef_value_type_t>(VTYPE_NULL + values_[index].index());
}

template <class T> T ListValue::Get(std::size_t index) const {
    if (index >= values_.size())
        return T();
    // Types are not converted: an int read through GetDouble gives 0.0.
    const T* value = std::get_if<T>(&values_[index]);
    return value ? *value : T();
}

bool ListValue::GetBool(std::size_t index) {
    return Get<bool>(index);
}
int ListValue::GetInt(std::size_t index) {
    return Get<int>(index);
}
double ListValue::GetDouble(std::size_t index) {
    return Get<double>(index);
}
CefString ListValue::GetString(std::size_t index) {
    return Get<CefString>(index);
}

bool ListValue::Set(std::size_t index, Value value) {
    // Also keeps index + 1 below from wrapping round to 0 for the largest size_t.
    if (index >= values_.max_size())
        return false;
    try {
        if (index >= values_.size())
            values_.resize(index + 1);
    } catch (const std::length_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    values_[index] = std::move(value);
    return true;
}

} // namespace cef_impl
