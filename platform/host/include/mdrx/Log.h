#pragma once

#include "mdr/Status.h"
#include "mdr/Types.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace mdrx {

// Receives each finished log line. The default handler prints lines at or
// above the threshold to standard error as "[level] text".
using LogHandler = std::function<void(mdr::LogLevel level, std::string const& text)>;

// Installs a handler (an empty one restores the default) and returns the previous one.
LogHandler setLogHandler(LogHandler handler);
void setLogThreshold(mdr::LogLevel level);
mdr::LogLevel getLogThreshold();
char const* getLogLevelName(mdr::LogLevel level);

// Builds one log line from a format and the arguments appended with operator%;
// the line is emitted when the formatter is destroyed. Formats take printf-style
// ("%s", "%d", "%ls") or positional ("%1%") placeholders; surplus or missing
// arguments never throw. Without a handler of the application's, a line below the threshold
// is not built at all.
class LogFormatter {
public:
    LogFormatter(mdr::LogLevel level, char const* format, char const* unused = nullptr);
    LogFormatter(mdr::LogLevel level, wchar_t const* format);
    // The text followed by the exception's what().
    LogFormatter(mdr::LogLevel level, char const* text, std::exception const& e);
    LogFormatter(LogFormatter const&) = delete;
    LogFormatter& operator=(LogFormatter const&) = delete;
    ~LogFormatter();

    LogFormatter& operator%(char const* s);
    LogFormatter& operator%(std::string const& s);
    LogFormatter& operator%(wchar_t const* s);
    LogFormatter& operator%(std::wstring const& s);
    LogFormatter& operator%(int v);
    LogFormatter& operator%(long v);
    LogFormatter& operator%(unsigned int v);
    LogFormatter& operator%(unsigned long v);
    LogFormatter& operator%(long long v);
    LogFormatter& operator%(unsigned long long v);
    LogFormatter& operator%(double v);
    LogFormatter& operator%(mdr::Status v);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// Forwards to a formatter of a fixed level; when Enabled is false nothing is built.
template <bool Enabled, int Level, typename Formatter> class LogFwd {
public:
    template <typename... A> explicit LogFwd(A&&... a) : mFormatter(static_cast<mdr::LogLevel>(Level), a...) {}
    template <typename T> LogFwd& operator%(T const& v) {
        mFormatter % v;
        return *this;
    }

private:
    Formatter mFormatter;
};

template <int Level, typename Formatter> class LogFwd<false, Level, Formatter> {
public:
    template <typename... A> explicit LogFwd(A&&...) {}
    template <typename T> LogFwd& operator%(T const&) { return *this; }
};

} // namespace mdrx
