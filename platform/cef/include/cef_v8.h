#pragma once

#include "include/cef_base.h"
#include "include/cef_string.h"

// The value a script produced, taken when the evaluation ended.
class CefV8Value : public virtual CefBaseRefCounted {
public:
    // The text of a string value; empty for a value of any other type.
    virtual CefString GetStringValue() = 0;
};

// What a failed evaluation raised.
class CefV8Exception : public virtual CefBaseRefCounted {
public:
    virtual CefString GetMessage() = 0;
};

// A frame's script context. Globals persist from one evaluation to the next.
class CefV8Context : public virtual CefBaseRefCounted {
public:
    // Runs code as a program and fills retval with its completion value, or exception with what it raised.
    // True on success. script_url names the code in messages.
    virtual bool Eval(const CefString& code, const CefString& script_url, int start_line,
                      scoped_refptr<CefV8Value>& retval, scoped_refptr<CefV8Exception>& exception) = 0;
};
