#pragma once

#include "include/cef_base.h"
#include "include/cef_string.h"
#include "include/cef_values.h"

enum cef_process_id_t {
    PID_BROWSER = 0,
    PID_RENDERER = 1,
};

// A named message between processes, with a list of arguments.
class CefProcessMessage : public virtual CefBaseRefCounted {
public:
    // A message with the given name and no arguments.
    static scoped_refptr<CefProcessMessage> Create(const CefString& name);

    // An independent copy: same name, a copy of the arguments.
    virtual scoped_refptr<CefProcessMessage> Copy() = 0;
    virtual CefString GetName() = 0;
    // The message's own list: changes to it change the message.
    virtual scoped_refptr<CefListValue> GetArgumentList() = 0;
};
