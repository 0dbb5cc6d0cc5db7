/*
 * Takes one clock reading, renders it as local and GMT text, and mixes digits of the local text
 * into two 16-byte ids. Both id functions start from Picked(), which rearranges the characters,
 * then differ in their XOR chain and key. The ids depend on nothing but the string passed in, so
 * equal creation times give equal ids.
 */
#include "FileStamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace fbxsdk::writer {

FileStamp FileStamp::Now() {
    using namespace std::chrono;
    // A single reading feeds both texts, so they cannot fall on different sides of a second.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{}, gmt{};
    localtime_r(&seconds, &local);
    gmtime_r(&seconds, &gmt);
    FileStamp s{
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms, "", ""};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d:%03d", s.year, s.month, s.day, s.hour, s.minute,
                  s.second, ms);
    s.creationTime = buf;
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d.%03d", gmt.tm_mday, gmt.tm_mon + 1,
                  gmt.tm_year + 1900, gmt.tm_hour, gmt.tm_min, gmt.tm_sec, ms);
    s.dateTimeGmt = buf;
    return s;
}

namespace {

// Seconds, month, hour, day, the first two millisecond digits, year and minute.
constexpr int kOrder[16] = {17, 18, 5, 6, 11, 12, 8, 9, 20, 21, 0, 1, 2, 3, 14, 15};
constexpr unsigned char kFileKey[16] = {0x18, 0xB3, 0x1A, 0xEA, 0x86, 0x24, 0xFC, 0xC3,
                                        0x8E, 0xC9, 0x80, 0x23, 0x97, 0x25, 0xC2, 0xFF};
constexpr unsigned char kFooterKey[16] = {0xFA, 0xBC, 0x9B, 0x09, 0xD0, 0xC9, 0xE4, 0x67,
                                          0xB1, 0x76, 0xCA, 0x82, 0x1D, 0xFF, 0x19, 0x78};

// "2024-03-05 14:07:09:042" becomes "0903140504202407". Positions past the end of a shorter string
// give zero bytes.
std::array<unsigned char, 16> Picked(const std::string& t) {
    std::array<unsigned char, 16> s{};
    for (int i = 0; i < 16; ++i)
        s[i] = kOrder[i] < static_cast<int>(t.size()) ? static_cast<unsigned char>(t[kOrder[i]]) : 0;
    return s;
}

} // namespace

std::array<unsigned char, 16> FileIdFromCreationTime(const std::string& creationTime) {
    std::array<unsigned char, 16> x = Picked(creationTime);
    // Going upwards, byte i becomes the XOR of characters 0 to i: "09" (0x30, 0x39) turns into
    // 0x30, 0x09.
    for (int i = 1; i < 16; ++i)
        x[i] ^= x[i - 1];
    for (int i = 0; i < 16; ++i)
        x[i] ^= kFileKey[i];
    return x;
}

std::array<unsigned char, 16> FooterIdFromCreationTime(const std::string& creationTime) {
    const std::array<unsigned char, 16> s = Picked(creationTime);
    std::array<unsigned char, 16> y = s;
    for (int i = 2; i < 16; ++i)
        y[i] ^= y[i - 2];
    // Taking out the byte's own character leaves the XOR of the earlier ones at even or odd
    // positions, so bytes 0 and 1 are zero here.
    for (int i = 0; i < 16; ++i)
        y[i] ^= s[i];
    for (int i = 1; i < 16; ++i)
        y[i] ^= y[i - 1];
    for (int i = 0; i < 16; ++i)
        y[i] ^= kFooterKey[i];
    return y;
}

} // namespace fbxsdk::writer
