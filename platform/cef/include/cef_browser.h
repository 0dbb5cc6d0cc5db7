#pragma once

#include "include/cef_base.h"
#include "include/cef_frame.h"

class CefBrowser : public virtual CefBaseRefCounted {
public:
    // Empty when the browser has no main frame.
    virtual scoped_refptr<CefFrame> GetMainFrame() = 0;
};
