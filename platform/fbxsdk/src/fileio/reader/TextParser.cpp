/*
 * Builds the element tree by recursive descent over the tokenizer's output. Parse runs ParseList
 * on the root, ParseList hands each name to ParseRecord, and ParseRecord adds the element and its
 * values and calls ParseList again for a nested block. Array text and strings without escapes stay
 * where they are in the tree's bytes and values point at them, so those bytes must not move or be
 * freed while the tree is in use. A failure stores its message in mError and passes false up
 * through the whole recursion. The version is settled last, because looking it up needs the
 * finished tree.
 */
#include "TextParser.h"

#include "ReaderLimits.h"
#include "TextNumber.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace fbxsdk::reader {

namespace {

// Copies the text, replacing the three entities in one pass; an '&' that starts none of them is
// kept as it stands. So a&lf;b&c becomes a, a line feed, then b&c. The result is never longer than
// the input, so the reserved size suffices.
std::string Unescape(const char* begin, const char* end) {
    std::string out;
    out.reserve(static_cast<size_t>(end - begin));
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&quot;", '"'}, {"&cr;", '\r'}, {"&lf;", '\n'}};
    for (const char* p = begin; p < end;) {
        bool replaced = false;
        if (*p == '&') {
            for (const auto& e : kEntities) {
                const size_t n = std::strlen(e.entity);
                // The length is compared first, so that an entity cut off at the end of the text
                // is not read past `end`.
                if (static_cast<size_t>(end - p) >= n && std::memcmp(p, e.entity, n) == 0) {
                    out += e.c;
                    p += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += *p++;
    }
    return out;
}

} // namespace

// The tokenizer works on the tree's bytes in place, so they must be loaded before the parser is
// constructed.
TextParser::TextParser(ElementTree& tree) : mTree(tree), mTokens(tree.Bytes().data(), tree.Bytes().size()) {}

// Keeps only the first message and returns false, so callers can return its result directly. The
// line number is worked out here, from the position, and costs nothing while parsing succeeds.
bool TextParser::Fail(const char* where, const std::string& what) {
    if (mError.empty())
        mError = "text FBX, line " + std::to_string(mTokens.LineOf(where)) + ": " + what;
    return false;
}

bool TextParser::Parse(ReadError& error) {
    if (!ParseList(0, 0, false))
        return error.Fail(FbxStatus::eInvalidFile, mError);
    std::uint32_t version = 0;
    // A missing header, a missing record or a value that is not a number leaves the version 0. The
    // value is clamped before it is narrowed: 4294974796 would otherwise wrap to 7500 and pass as
    // a valid version. Negative values become 0 and count as absent.
    if (const Element* header = mTree.FindChild(mTree.Root(), "FBXHeaderExtension"))
        if (const Element* v = mTree.FindChild(*header, "FBXVersion"))
            if (const Value* value = mTree.GetValue(*v, 0); value && value->IsNumber())
                version = static_cast<std::uint32_t>(
                    std::max<std::int64_t>(0, std::min<std::int64_t>(value->AsInt64(), 0xFFFFFFFFll)));
    if (version == 0)
        version = VersionFromComment();
    if (version == 0)
        return error.Fail(FbxStatus::eInvalidFileVersion,
                          "text FBX file without a version (no FBXHeaderExtension/FBXVersion and no \"; FBX 7.x.y "
                          "project file\" line)");
    if (version < kMinTextVersion || version > kMaxTextVersion)
        return error.Fail(FbxStatus::eInvalidFileVersion,
                          "text FBX version " + std::to_string(version) + " is not supported (7.x files are)");
    mTree.SetVersion(version);
    return true;
}

// Returns 0 when no leading comment line carries a version.
std::uint32_t TextParser::VersionFromComment() const {
    // The leading comment lines, as in "; FBX 7.4.0 project file".
    const FileBytes& bytes = mTree.Bytes();
    std::string_view text(bytes.data(), bytes.size());
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
        if (pos >= text.size() || text[pos] != ';')
            break;
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        const std::string_view line = text.substr(pos, eol - pos);
        const size_t fbx = line.find("FBX ");
        if (fbx != std::string_view::npos && line.find("project file") != std::string_view::npos) {
            const std::string_view v = line.substr(fbx + 4);
            // Three single digits separated by dots are required, and the size check keeps the
            // indexing in range. "7.4.0" gives 7 * 1000 + 4 * 100 + 0 * 10 = 7400; "7.10.0" does
            // not match, and the search goes on with the next comment line.
            if (v.size() >= 5 && std::isdigit(static_cast<unsigned char>(v[0])) && v[1] == '.' &&
                std::isdigit(static_cast<unsigned char>(v[2])) && v[3] == '.' &&
                std::isdigit(static_cast<unsigned char>(v[4])))
                return static_cast<std::uint32_t>((v[0] - '0') * 1000 + (v[2] - '0') * 100 + (v[4] - '0') * 10);
        }
        pos = eol;
    }
    return 0;
}

// Reads records until the list ends. `closed` says what may end it: a '}' for a block, the end of
// the file for the top level; the other one is an error. The depth limit bounds the recursion with
// ParseRecord, so deeply nested input cannot exhaust the stack.
bool TextParser::ParseList(std::uint32_t parent, int depth, bool closed) {
    if (depth > kMaxDepth)
        return Fail(mTokens.Position(), "records nested deeper than " + std::to_string(kMaxDepth) + " levels");
    while (true) {
        const Token t = mTokens.Next();
        switch (t.type) {
        case TokenType::End:
            if (closed)
                return Fail(t.begin, "the file ends inside a block (missing '}')");
            return true;
        case TokenType::CloseBrace:
            if (closed)
                return true;
            return Fail(t.begin, "'}' without a block to close");
        case TokenType::Name:
            if (!ParseRecord(t, parent, depth))
                return false;
            break;
        case TokenType::Invalid: {
            if (*t.begin == '"')
                return Fail(t.begin, "unterminated string");
            static const char kHex[] = "0123456789ABCDEF";
            // Taken as unsigned, since a negative char would index outside kHex. Bytes outside
            // printable ASCII are shown in hexadecimal, such as 0xC3.
            const unsigned char c = static_cast<unsigned char>(*t.begin);
            const std::string shown = c >= 0x20 && c < 0x7F ? "'" + std::string(1, static_cast<char>(c)) + "'"
                                                            : std::string("0x") + kHex[c >> 4] + kHex[c & 15];
            return Fail(t.begin, "unexpected character " + shown);
        }
        default:
            return Fail(t.begin, "expected a record name followed by ':'");
        }
    }
}

// Only text with escapes is copied, into storage the tree owns; other strings point into the
// file's bytes. The size is taken before the move, which leaves the string's contents unspecified.
bool TextParser::AddString(std::uint32_t element, const Token& token) {
    Value v;
    v.type = 'S';
    if (token.escaped) {
        std::string text = Unescape(token.begin, token.end);
        v.size = text.size();
        v.u.p = mTree.StoreText(std::move(text));
    } else {
        v.u.p = token.begin;
        v.size = static_cast<std::uint64_t>(token.end - token.begin);
    }
    return mTree.AddValue(element, v);
}

// Reads the values after a name, then a block if one follows. `name` must point into the tree's
// bytes, because the element's file offset is computed from it.
bool TextParser::ParseRecord(const Token& name, std::uint32_t parent, int depth) {
    const FileBytes& bytes = mTree.Bytes();
    if (name.end - name.begin > 0xFFFF)
        return Fail(name.begin, "record name too long");
    const std::uint32_t element =
        mTree.AddElement(parent, name.begin, static_cast<std::uint32_t>(name.end - name.begin),
                         static_cast<std::uint64_t>(name.begin - bytes.data()));
    if (element == kNoElement)
        return Fail(name.begin, "more than " + std::to_string(kMaxElements) + " records");
    const std::string tooMany = "more than " + std::to_string(kMaxValues) + " values";
    while (true) {
        const Token& peek = mTokens.Peek();
        // The comma is dropped without adding a value, so empty slots do not count in value
        // indices. This branch also consumes the commas between values, and a trailing one is
        // accepted.
        if (peek.type == TokenType::Comma) {
            // An empty slot, as in "Content: ," before the embedded data.
            mTokens.Next();
            continue;
        }
        if (peek.type == TokenType::String) {
            const Token t = mTokens.Next();
            if (!AddString(element, t))
                return Fail(t.begin, tooMany);
        } else if (peek.type == TokenType::Number || peek.type == TokenType::Word) {
            const Token t = mTokens.Next();
            Value v;
            if (t.type == TokenType::Word) {
                // A bare letter such as T or Y; longer words keep their first letter.
                v.type = 'C';
                v.u.i = static_cast<unsigned char>(*t.begin);
            } else {
                std::int64_t i = 0;
                double d = 0;
                const NumberKind kind = ParseTextNumber(t.begin, t.end, i, d);
                if (kind == NumberKind::Invalid)
                    return Fail(t.begin, "'" + std::string(t.begin, t.end) + "' is not a number");
                // The text does not tell how wide a number is, so integers are stored as 64-bit
                // and the rest as double.
                if (kind == NumberKind::Integer) {
                    v.type = 'L';
                    v.u.i = i;
                } else {
                    v.type = 'D';
                    v.u.d = d;
                }
            }
            if (!mTree.AddValue(element, v))
                return Fail(t.begin, tooMany);
        } else if (peek.type == TokenType::Star) {
            const Token star = mTokens.Next();
            const Token count = mTokens.Next();
            std::int64_t n = -1;
            double d = 0;
            // The length must be an integer that fits the 32-bit count: "*3" passes, while "*3.0"
            // and "*-1" fail.
            if (count.type != TokenType::Number ||
                ParseTextNumber(count.begin, count.end, n, d) != NumberKind::Integer || n < 0 || n > 0xFFFFFFFFll)
                return Fail(star.begin, "'*' must be followed by an array length");
            if (mTokens.Next().type != TokenType::OpenBrace)
                return Fail(count.end, "an array length must be followed by '{'");
            Value v;
            v.type = 'a';
            v.count = static_cast<std::uint32_t>(n);
            const char* begin = nullptr;
            const char* end = nullptr;
            std::string error;
            // ScanArrayBody goes on from just behind the '{', so no token may be peeked before it.
            // The numbers are not compared with the declared count here.
            if (!mTokens.ScanArrayBody(begin, end, error))
                return Fail(mTokens.Position(), error);
            v.u.p = begin;
            v.size = static_cast<std::uint64_t>(end - begin);
            if (!mTree.AddValue(element, v))
                return Fail(star.begin, tooMany);
            // An array ends its record. Its closing brace is already consumed, so neither further
            // values nor a block are looked for.
            return true;
        } else {
            break;
        }
        // Without a comma the values end. In "A: 1 2" the 2 goes back to ParseList, which rejects
        // it as not being a record name.
        if (mTokens.Peek().type != TokenType::Comma)
            break;
    }
    if (mTokens.Peek().type == TokenType::OpenBrace) {
        mTokens.Next();
        // Marked before the children are read, so that an empty block is recorded as well.
        mTree.MarkBlock(element);
        return ParseList(element, depth + 1, true);
    }
    return true;
}

} // namespace fbxsdk::reader
