/*
 * Creates messages with a fresh, empty argument list and copies them. A copy clones the list, so
 * later changes to one message's arguments do not show in the other.
 */
#include "ProcessMessage.h"

#include <utility>

scoped_refptr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) {
    return new cef_impl::ProcessMessage(name, new cef_impl::ListValue());
}

namespace cef_impl {

ProcessMessage::ProcessMessage(CefString name, scoped_refptr<ListValue> arguments)
    : name_(std::move(name)), arguments_(std::move(arguments)) {}

scoped_refptr<CefProcessMessage> ProcessMessage::Copy() {
    return new ProcessMessage(name_, arguments_->Clone());
}

} // namespace cef_impl
