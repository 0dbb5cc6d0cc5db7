#pragma once

#include "mdr/Status.h"

#include <string>

namespace common {

// Turns the exception in flight into a status and, except for out of memory,
// a message and level-4 log lines. Call only from inside a catch handler.
void handleExceptions(char const* what, mdr::Status* status, std::wstring* message);

} // namespace common
