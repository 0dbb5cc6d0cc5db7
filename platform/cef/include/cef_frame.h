#pragma once

#include "include/cef_base.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"

class CefFrame : public virtual CefBaseRefCounted {
public:
    // The frame's script context; empty when it has none.
    virtual scoped_refptr<CefV8Context> GetV8Context() = 0;
    virtual void SendProcessMessage(cef_process_id_t target_process, scoped_refptr<CefProcessMessage> message) = 0;
};
