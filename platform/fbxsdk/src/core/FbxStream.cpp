/*
 * Reads text byte by byte through Read, ending at a line feed, a full buffer or a failed read, or
 * at white space if asked.
 */
#include <fbxsdk/core/FbxStream.h>

namespace fbxsdk {

char* FbxStream::ReadString(char* buffer, int maxSize, bool stopAtFirstWhiteSpace) {
    if (!buffer || maxSize < 1)
        return nullptr;
    int length = 0;
    // One byte stays free for the terminator, so a maxSize of 1 reads nothing.
    while (length < maxSize - 1) {
        char c = 0;
        if (Read(&c, 1) != 1)
            break;
        if (stopAtFirstWhiteSpace && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (length > 0)
                break;
            continue; // white space before the word
        }
        buffer[length++] = c;
        if (c == '\n')
            break;
    }
    buffer[length] = '\0';
    return length > 0 ? buffer : nullptr;
}

} // namespace fbxsdk
