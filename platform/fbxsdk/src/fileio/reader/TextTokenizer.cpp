/*
 * Cuts text FBX into tokens on demand with one token of look-ahead: Scan does the work, Peek fills
 * the look-ahead slot once, and Next hands that token out before it scans again. Tokens are
 * pointer pairs into the caller's buffer, which has to outlive them. The first character picks the
 * kind, and a colon behind a word or string turns it into a record name. ScanArrayBody goes around
 * the tokens and checks the characters of a number list straight from the read position.
 */
#include "TextTokenizer.h"

#include "TextNumber.h"

#include <algorithm>

namespace fbxsdk::reader {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '(' || c == ')' || c == '|' || c == '.';
}

} // namespace

TextTokenizer::TextTokenizer(const char* data, size_t size) : mStart(data), mPos(data), mEnd(data + size) {
    // A UTF-8 byte order mark is not part of the text.
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF)
        mPos += 3;
}

void TextTokenizer::SkipSpace() {
    while (mPos < mEnd) {
        if (IsSpace(*mPos)) {
            ++mPos;
        } else if (*mPos == ';') {
            while (mPos < mEnd && *mPos != '\n')
                ++mPos;
        } else {
            break;
        }
    }
}

const Token& TextTokenizer::Peek() {
    if (!mHasPeeked) {
        mPeeked = Scan();
        mHasPeeked = true;
    }
    return mPeeked;
}

Token TextTokenizer::Next() {
    if (mHasPeeked) {
        mHasPeeked = false;
        return mPeeked;
    }
    return Scan();
}

Token TextTokenizer::Scan() {
    SkipSpace();
    Token t;
    t.begin = mPos;
    t.end = mPos;
    if (mPos >= mEnd)
        return t;
    const char c = *mPos;
    // A colon right after a word or a string (spaces and tabs between) makes it a record name.
    auto colonFollows = [this]() {
        // The read position moves only if a colon is found; otherwise the blanks stay unread. A
        // colon on the next line does not count.
        const char* p = mPos;
        while (p < mEnd && (*p == ' ' || *p == '\t'))
            ++p;
        if (p < mEnd && *p == ':') {
            mPos = p + 1;
            return true;
        }
        return false;
    };
    switch (c) {
    case ',':
        t.type = TokenType::Comma;
        t.end = ++mPos;
        return t;
    case '{':
        t.type = TokenType::OpenBrace;
        t.end = ++mPos;
        return t;
    case '}':
        t.type = TokenType::CloseBrace;
        t.end = ++mPos;
        return t;
    case '*':
        t.type = TokenType::Star;
        t.end = ++mPos;
        return t;
    case '"': {
        // The next quote closes the string, as a quote inside one is written &quot;. Line breaks
        // and ';' before it belong to the text.
        const char* close = std::find(mPos + 1, mEnd, '"');
        if (close == mEnd) {
            t.type = TokenType::Invalid;
            return t;
        }
        t.begin = mPos + 1;
        t.end = close;
        t.escaped = std::find(t.begin, t.end, '&') != t.end;
        mPos = close + 1;
        t.type = colonFollows() ? TokenType::Name : TokenType::String;
        return t;
    }
    default:
        break;
    }
    // nan and inf start with a letter and so arrive here, while -inf goes to the number branch
    // below.
    if (IsNameStart(c)) {
        while (mPos < mEnd && IsNameChar(*mPos))
            ++mPos;
        t.end = mPos;
        if (colonFollows()) {
            t.type = TokenType::Name;
            return t;
        }
        // Bare words are letters (T, Y, W); nan and inf are numbers. Names may hold '.', which
        // numbers such as 1.#INF do not start with, so no real number is read as a word.
        std::int64_t i = 0;
        double d = 0;
        t.type = ParseTextNumber(t.begin, t.end, i, d) == NumberKind::Invalid ? TokenType::Word : TokenType::Number;
        return t;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') {
        // Takes the longest run of number characters without checking its form, so "12abc" becomes
        // one token that the parser can reject and quote whole.
        while (mPos < mEnd && IsNumberChar(*mPos))
            ++mPos;
        t.end = mPos;
        t.type = TokenType::Number;
        return t;
    }
    t.type = TokenType::Invalid;
    return t;
}

bool TextTokenizer::ScanArrayBody(const char*& begin, const char*& end, std::string& error) {
    // Reading starts at mPos, so the caller must have taken the '{' with Next and not peeked
    // since.
    mHasPeeked = false;
    SkipSpace();
    const char* p = mPos;
    // The values sit in a child "a:"; an empty array may leave it out.
    if (p < mEnd && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || *p == '_')) {
        // A leading word is a child name only with a colon behind it. "nan,1" starts with a letter
        // too, but p stays put and it is scanned as values.
        const char* q = p;
        while (q < mEnd && IsNameChar(*q))
            ++q;
        const bool isA = q == p + 1 && *p == 'a';
        while (q < mEnd && (*q == ' ' || *q == '\t'))
            ++q;
        if (q < mEnd && *q == ':') {
            if (!isA) {
                mPos = p;
                error = "an array block holds something other than \"a:\"";
                return false;
            }
            p = q + 1;
        }
    }
    begin = p;
    while (p < mEnd && *p != '}') {
        const char c = *p;
        // A '}' inside a comment does not close the array. The comment itself stays in the
        // returned range.
        if (c == ';') {
            while (p < mEnd && *p != '\n')
                ++p;
        } else if (IsSpace(c) || c == ',' || IsNumberChar(c)) {
            ++p;
        } else {
            // Left on the offending character, so that Position leads to the right line in the
            // caller's message.
            mPos = p;
            error = "an array holds something other than numbers";
            return false;
        }
    }
    if (p >= mEnd) {
        mPos = p;
        error = "an array block is not closed";
        return false;
    }
    // end stops before the brace while mPos goes past it, so the next token is the one after the
    // array.
    end = p;
    mPos = p + 1;
    return true;
}

std::uint64_t TextTokenizer::LineOf(const char* position) const {
    if (position < mStart || position > mEnd)
        position = mPos;
    return 1 + static_cast<std::uint64_t>(std::count(mStart, position, '\n'));
}

} // namespace fbxsdk::reader
