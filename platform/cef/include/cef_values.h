#pragma once

#include <cstddef>

#include "include/cef_base.h"
#include "include/cef_string.h"

enum cef_value_type_t {
    VTYPE_INVALID = 0,
    VTYPE_NULL,
    VTYPE_BOOL,
    VTYPE_INT,
    VTYPE_DOUBLE,
    VTYPE_STRING,
};

// A list of values read and written by index. Setting an index past the end grows the list with nulls.
class CefListValue : public virtual CefBaseRefCounted {
public:
    virtual std::size_t GetSize() = 0;
    // VTYPE_INVALID for an index past the end.
    virtual cef_value_type_t GetType(std::size_t index) = 0;

    // The getters answer false, 0, 0.0 or an empty text when the value has another type or is missing.
    virtual bool GetBool(std::size_t index) = 0;
    virtual int GetInt(std::size_t index) = 0;
    virtual double GetDouble(std::size_t index) = 0;
    virtual CefString GetString(std::size_t index) = 0;

    virtual bool SetNull(std::size_t index) = 0;
    virtual bool SetBool(std::size_t index, bool value) = 0;
    virtual bool SetInt(std::size_t index, int value) = 0;
    virtual bool SetDouble(std::size_t index, double value) = 0;
    virtual bool SetString(std::size_t index, const CefString& value) = 0;
};
