/*
 * Takes over the host's log handler while an object lives and stores each line under a mutex;
 * lines() returns a copy that later logging cannot change.
 */
#pragma once

#include "mdrx/Log.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Collects the host's log lines for the lifetime of the object.
class LogCapture {
public:
    LogCapture() {
        mPrevious = mdrx::setLogHandler([this](mdr::LogLevel level, std::string const& text) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.emplace_back(level, text);
        });
    }
    // Nested captures must end in reverse order, since each restores the handler it replaced.
    ~LogCapture() { mdrx::setLogHandler(mPrevious); }

    std::vector<std::pair<mdr::LogLevel, std::string>> lines() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::pair<mdr::LogLevel, std::string>> mLines;
    mdrx::LogHandler mPrevious;
};
