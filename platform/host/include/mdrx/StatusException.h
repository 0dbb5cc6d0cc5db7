#pragma once

#include "mdr/Status.h"

#include <exception>
#include <string>

namespace mdrx {

// Carries a host status through C++ code; the message may be empty.
class StatusException : public std::exception {
public:
    explicit StatusException(mdr::Status status, std::string message = std::string());
    explicit StatusException(int status, std::string message = std::string())
        : StatusException(static_cast<mdr::Status>(status), std::move(message)) {}
    ~StatusException() override;

    mdr::Status getStatus() const noexcept { return mStatus; }
    char const* what() const noexcept override { return mMessage.c_str(); }

private:
    mdr::Status mStatus;
    std::string mMessage;
};

} // namespace mdrx
