#pragma once

namespace mdr {

enum ContentType : int {
    CT_UNDEFINED = 0,
    CT_GEOMETRY = 1,
    CT_SHADER = 2,
    CT_TEXTURE = 3,
    CT_INITIALSHAPE = 4,
    CT_COUNT = 5
};

// Levels handed to the log formatter: 1 detail, 2 progress, 3 recoverable problem, 4 failure.
enum LogLevel : int {
    LOG_TRACE = 0,
    LOG_DEBUG = 1,
    LOG_INFO = 2,
    LOG_WARNING = 3,
    LOG_ERROR = 4,
    LOG_FATAL = 5,
    LOG_NO = 1000
};

} // namespace mdr
