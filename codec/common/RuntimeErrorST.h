#pragma once

#include <stdexcept>
#include <string>

namespace util {

// A runtime error that carries the stack trace of where it was raised.
class RuntimeErrorST : public std::runtime_error {
public:
    RuntimeErrorST(std::string const& what, std::string trace)
        : std::runtime_error(what), stackTrace(std::move(trace)) {}

    std::string stackTrace;
};

} // namespace util
