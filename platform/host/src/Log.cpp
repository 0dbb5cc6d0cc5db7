#include "mdrx/Log.h"

#include "Internal.h"

#include <boost/format.hpp>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace mdrx {
namespace {

std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}
LogHandler& currentHandler() {
    static LogHandler h;
    return h;
}
std::atomic<int> threshold{mdr::LOG_WARNING};
// Whether a handler of the application's takes the lines (it takes every level).
std::atomic<bool> handlerSet{false};

// A line below the default handler's threshold is not built when nothing else would see it.
bool wanted(mdr::LogLevel level) {
    return handlerSet.load(std::memory_order_relaxed) || level >= threshold.load(std::memory_order_relaxed);
}

void defaultHandler(mdr::LogLevel level, std::string const& text) {
    // The threshold is applied only here, so an installed handler receives lines of all levels and
    // must filter for itself.
    if (level < threshold.load())
        return;
    std::fprintf(stderr, "[%s] %s\n", getLogLevelName(level), text.c_str());
}

void emit(mdr::LogLevel level, std::string const& text) {
    LogHandler h;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        // The handler is called on a copy after the lock is released. It can therefore log or call
        // setLogHandler without deadlock, and a replacement on another thread does not destroy the
        // function while it runs.
        h = currentHandler();
    }
    if (h)
        h(level, text);
    else
        defaultHandler(level, text);
}

} // namespace

LogHandler setLogHandler(LogHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    LogHandler old = std::move(currentHandler());
    currentHandler() = std::move(handler);
    handlerSet = static_cast<bool>(currentHandler());
    return old;
}

void setLogThreshold(mdr::LogLevel level) {
    threshold = level;
}
mdr::LogLevel getLogThreshold() {
    return static_cast<mdr::LogLevel>(threshold.load());
}

char const* getLogLevelName(mdr::LogLevel level) {
    switch (level) {
    case mdr::LOG_TRACE:
        return "trace";
    case mdr::LOG_DEBUG:
        return "debug";
    case mdr::LOG_INFO:
        return "info";
    case mdr::LOG_WARNING:
        return "warning";
    case mdr::LOG_ERROR:
        return "error";
    case mdr::LOG_FATAL:
        return "fatal";
    default:
        return "log";
    }
}

// Narrow formats take wide arguments as UTF-8; the wide format takes narrow ones as UTF-8 too.
struct LogFormatter::Impl {
    mdr::LogLevel level;
    // Selects which of the two formats below is in use; the other one stays unused.
    bool wide = false;
    boost::format narrow;
    boost::wformat wideFormat;
    // When set, the line is this text as it stands (no format, or one Boost.Format cannot parse).
    bool fixed = false;
    std::string fixedText;

    // A bad argument is left out; the rest of the line stays.
    template <typename T> void add(T const& v) {
        if (wide)
            feed(wideFormat, v);
        else
            feed(narrow, v);
    }
    template <typename F, typename T> void feed(F& f, T const& v) {
        // A fixed line has no parsed format to feed, so its arguments are dropped.
        if (fixed)
            return;
        try {
            f % v;
        } catch (boost::io::format_error const&) {
        }
    }
    void addText(std::string const& s) {
        if (wide)
            feed(wideFormat, detail::fromUTF8(s));
        else
            feed(narrow, s);
    }
    void addText(std::wstring const& s) {
        if (wide)
            feed(wideFormat, s);
        else
            feed(narrow, detail::toUTF8(s));
    }
};

namespace {
void quiet(boost::format& f) {
    f.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
}
void quiet(boost::wformat& f) {
    f.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
}
} // namespace

LogFormatter::LogFormatter(mdr::LogLevel level, char const* format, char const*) {
    if (!wanted(level))
        return;
    mImpl.reset(new Impl);
    mImpl->level = level;
    try {
        mImpl->narrow = boost::format(format != nullptr ? format : "");
        quiet(mImpl->narrow);
    } catch (boost::io::format_error const&) {
        mImpl->fixed = true;
        mImpl->fixedText = format;
    }
}

LogFormatter::LogFormatter(mdr::LogLevel level, wchar_t const* format) {
    if (!wanted(level))
        return;
    mImpl.reset(new Impl);
    mImpl->level = level;
    mImpl->wide = true;
    try {
        mImpl->wideFormat = boost::wformat(format != nullptr ? format : L"");
        quiet(mImpl->wideFormat);
    } catch (boost::io::format_error const&) {
        mImpl->fixed = true;
        mImpl->fixedText = detail::toUTF8(format);
    }
}

LogFormatter::LogFormatter(mdr::LogLevel level, char const* text, std::exception const& e) {
    if (!wanted(level))
        return;
    mImpl.reset(new Impl);
    mImpl->level = level;
    mImpl->fixed = true;
    mImpl->fixedText = std::string(text != nullptr ? text : "") + e.what();
}

LogFormatter::~LogFormatter() {
    if (!mImpl)
        return;
    try {
        if (mImpl->fixed)
            emit(mImpl->level, mImpl->fixedText);
        else
            emit(mImpl->level, mImpl->wide ? detail::toUTF8(mImpl->wideFormat.str()) : mImpl->narrow.str());
    } catch (...) {
        // a log line must never take the caller down
    }
}

LogFormatter& LogFormatter::operator%(char const* s) {
    if (mImpl)
        mImpl->addText(std::string(s != nullptr ? s : "(null)"));
    return *this;
}
LogFormatter& LogFormatter::operator%(std::string const& s) {
    if (mImpl)
        mImpl->addText(s);
    return *this;
}
LogFormatter& LogFormatter::operator%(wchar_t const* s) {
    if (mImpl)
        mImpl->addText(std::wstring(s != nullptr ? s : L"(null)"));
    return *this;
}
LogFormatter& LogFormatter::operator%(std::wstring const& s) {
    if (mImpl)
        mImpl->addText(s);
    return *this;
}
LogFormatter& LogFormatter::operator%(int v) {
    if (mImpl)
        mImpl->add(v);
    return *this;
}
LogFormatter& LogFormatter::operator%(long v) {
    if (mImpl)
        mImpl->add(v);
    return *this;
}
LogFormatter& LogFormatter::operator%(unsigned int v) {
    if (mImpl)
        mImpl->add(v);
    return *this;
}
LogFormatter& LogFormatter::operator%(unsigned long v) {
    if (mImpl)
        mImpl->add(v);
    return *this;
}
LogFormatter& LogFormatter::operator%(long long v) {
    if (mImpl)
        mImpl->add(v);
    return *this;
}
LogFormatter& LogFormatter::operator%(unsigned long long v) {
    if (mImpl)
        mImpl->add(v);
    return *this;
}
LogFormatter& LogFormatter::operator%(double v) {
    if (mImpl)
        mImpl->add(v);
    return *this;
}
LogFormatter& LogFormatter::operator%(mdr::Status v) {
    if (mImpl)
        mImpl->add(static_cast<int>(v));
    return *this;
}

} // namespace mdrx
