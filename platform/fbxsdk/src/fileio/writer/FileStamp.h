#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fbxsdk::writer {

// The moment a file is written, in the forms the file carries.
struct FileStamp {
    int year, month, day, hour, minute, second, millisecond; // local time
    std::string creationTime;                                // "YYYY-MM-DD HH:MM:SS:mmm", local time
    std::string dateTimeGmt;                                 // "DD/MM/YYYY HH:MM:SS.mmm", GMT

    static FileStamp Now();
};

// The 16-byte FileId and footer id that binary files derive from their creation time.
std::array<unsigned char, 16> FileIdFromCreationTime(const std::string& creationTime);
std::array<unsigned char, 16> FooterIdFromCreationTime(const std::string& creationTime);

} // namespace fbxsdk::writer
