#pragma once

#include <cstdint>
#include <string>

namespace fbxsdk::reader {

enum class TokenType { End, Name, String, Number, Word, Comma, OpenBrace, CloseBrace, Star, Invalid };

// One token of a text FBX file. A Name is a record name with its colon ("Vertices:" or a quoted
// legacy name); its text excludes the colon and the quotes. A String's text excludes the quotes
// and is still escaped when `escaped` is set (it holds '&').
struct Token {
    TokenType type = TokenType::End;
    const char* begin = nullptr;
    const char* end = nullptr;
    bool escaped = false;
};

// Splits text FBX into tokens. Whitespace and ';' comments separate tokens and are dropped.
class TextTokenizer {
public:
    TextTokenizer(const char* data, size_t size);

    Token Next();
    const Token& Peek();
    // After the '{' of an array: the text of its "a:" values up to (not including) the closing
    // brace, which is consumed. False when the block holds anything but numbers and commas.
    bool ScanArrayBody(const char*& begin, const char*& end, std::string& error);

    // Line number (from 1) of a position in the text, for messages.
    std::uint64_t LineOf(const char* position) const;
    const char* Position() const { return mPos; }

private:
    Token Scan();
    void SkipSpace();

    const char* mStart;
    const char* mPos;
    const char* mEnd;
    Token mPeeked;
    bool mHasPeeked = false;
};

} // namespace fbxsdk::reader
