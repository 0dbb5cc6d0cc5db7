/*
 * A browser here is just a holder for one main frame, fixed at construction and handed to whoever
 * asks for it.
 */
#pragma once

#include <utility>

#include "RefCounted.h"
#include "include/cef_browser.h"

namespace cef_impl {

class Browser final : public RefCounted<CefBrowser> {
public:
    explicit Browser(scoped_refptr<CefFrame> main_frame) : main_frame_(std::move(main_frame)) {}

    scoped_refptr<CefFrame> GetMainFrame() override { return main_frame_; }

private:
    ~Browser() override = default;

    const scoped_refptr<CefFrame> main_frame_;
};

} // namespace cef_impl
