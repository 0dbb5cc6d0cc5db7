#pragma once

#include <stdexcept>
#include <string>

#include "include/cef_process_message.h"

namespace cef_impl {

// The process-message lines of a renderer's standard input and output.
class MessageJson {
public:
    // Input line, e.g. {"name":"evaljs","args":[7,"return 1+1"]}. "args" may be left out. Throws
    // std::invalid_argument saying what is wrong with the line.
    static scoped_refptr<CefProcessMessage> Parse(const std::string& line);

    // Output line, e.g. {"name":"evaljs","args":[7,"2",0],"target":0}, without a line end.
    static std::string Format(cef_process_id_t target, CefProcessMessage& message);
};

} // namespace cef_impl
