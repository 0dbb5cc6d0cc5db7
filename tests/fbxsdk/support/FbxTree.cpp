/*
 * Reads a written FBX file back into a plain tree of named nodes with values, so that tests can
 * check binary and text output through the same lookups. Parse picks the format from the leading
 * bytes and runs one of two recursive parsers, each moving a single cursor forward through the
 * input. The parsers throw on malformed structure, and Parse turns the exception into the tree's
 * error string. Callers therefore have to look at error before they rely on the nodes. The lookups
 * return pointers into the tree, which must outlive them.
 */
#include "FbxTree.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace fbxtest {

// Searches direct children only and returns the first match in file order, or null. Use Children
// where a name may repeat.
const FbxTreeNode* FbxTreeNode::Child(const std::string& n) const {
    for (const auto& c : children)
        if (c->name == n)
            return c.get();
    return nullptr;
}

std::vector<const FbxTreeNode*> FbxTreeNode::Children(const std::string& n) const {
    std::vector<const FbxTreeNode*> result;
    for (const auto& c : children)
        if (c->name == n)
            result.push_back(c.get());
    return result;
}

// Returns the name first and the class second, whichever way round the file stores them. Binary
// files put the name in front of the separator, text files the class: "Model::gridA" gives "gridA"
// and "Model". Without a separator the whole string is the name and the class is empty.
std::pair<std::string, std::string> SplitObjectName(const std::string& packed, bool binary) {
    if (binary) {
        // The length is needed because the separator begins with a zero byte, at which a plain C
        // string would end.
        const size_t sep = packed.find(std::string("\x00\x01", 2));
        if (sep == std::string::npos)
            return {packed, ""};
        return {packed.substr(0, sep), packed.substr(sep + 2)};
    }
    const size_t sep = packed.find("::");
    if (sep == std::string::npos)
        return {packed, ""};
    return {packed.substr(sep + 2), packed.substr(0, sep)};
}

namespace {

// Works on the caller's bytes by reference, so they must outlive the parser. The wide flag selects
// 64-bit node headers and must be right from the start, since it shifts every later offset.
struct BinaryParser {
    const std::vector<unsigned char>& b;
    bool wide = false;

    // Copies the bytes out because values in the file are not aligned. They are taken in the byte
    // order of the machine, which has to be little-endian like the file.
    template <class T> T Get(size_t at) const {
        if (at + sizeof(T) > b.size())
            throw std::runtime_error("read past the end");
        T v;
        std::memcpy(&v, b.data() + at, sizeof v);
        return v;
    }

    // Parses one node at `at`; answers false for a null record. `at` moves past the node.
    bool Node(size_t& at, FbxTreeNode& node, size_t depth) {
        // Bounds the recursion, so a damaged file ends in an error and not in a stack overflow.
        if (depth > 64)
            throw std::runtime_error("too deep");
        // The header is three numbers and one byte for the name length: 3 * 8 + 1 = 25 bytes when
        // wide, otherwise 3 * 4 + 1 = 13.
        const size_t header = wide ? 25 : 13;
        const std::uint64_t end = wide ? Get<std::uint64_t>(at) : Get<std::uint32_t>(at);
        const std::uint64_t count = wide ? Get<std::uint64_t>(at + 8) : Get<std::uint32_t>(at + 4);
        const std::uint64_t length = wide ? Get<std::uint64_t>(at + 16) : Get<std::uint32_t>(at + 8);
        const unsigned nameLength = Get<unsigned char>(at + header - 1);
        // An end offset of 0 marks the null record that closes a list of nodes. It is as long as a
        // header, and all of it must be zero.
        if (end == 0) {
            for (size_t i = 0; i < header; ++i)
                if (Get<unsigned char>(at + i) != 0)
                    throw std::runtime_error("null record with non-zero bytes");
            at += header;
            return false;
        }
        // The end offset counts from the start of the file, not from the node. It must lie beyond
        // the node's start, so that the cursor moves forward.
        if (end > b.size() || end <= at)
            throw std::runtime_error("end offset out of range");
        node.name.assign(reinterpret_cast<const char*>(b.data() + at + header), nameLength);
        size_t p = at + header + nameLength;
        const size_t valuesEnd = p + length;
        for (std::uint64_t i = 0; i < count; ++i)
            node.values.push_back(Value(p));
        // The stored byte length is checked against what the values really took up, which catches
        // a wrong length as well as a wrong count.
        if (p != valuesEnd)
            throw std::runtime_error("value list length mismatch in " + node.name);
        // Bytes left after the values mean that there is a child list, which runs up to its own
        // null record. A node without children ends right after its values and has no such record.
        if (p < end) {
            while (true) {
                auto child = std::make_unique<FbxTreeNode>();
                if (!Node(p, *child, depth + 1))
                    break;
                node.children.push_back(std::move(child));
            }
            // The null record must finish exactly at the end offset. This is what proves that a
            // length filled in later by the writer is right.
            if (p != end)
                throw std::runtime_error("children do not end at the end offset in " + node.name);
        }
        at = static_cast<size_t>(end);
        return true;
    }

    // Reads the type letter and then the data, leaving p behind both. Integers go to i, floating
    // point to d, strings and raw bytes to s, and arrays to numbers.
    FbxValue Value(size_t& p) {
        FbxValue v;
        v.code = static_cast<char>(Get<unsigned char>(p++));
        switch (v.code) {
        case 'C':
        case 'B':
            v.i = Get<unsigned char>(p);
            p += 1;
            break;
        case 'Y':
            v.i = Get<std::int16_t>(p);
            p += 2;
            break;
        case 'I':
            v.i = Get<std::int32_t>(p);
            p += 4;
            break;
        case 'L':
            v.i = Get<std::int64_t>(p);
            p += 8;
            break;
        case 'F':
            v.d = Get<float>(p);
            p += 4;
            break;
        case 'D':
            v.d = Get<double>(p);
            p += 8;
            break;
        case 'S':
        case 'R': {
            // The length comes first and there is no terminator, so the data may contain zero
            // bytes, as the packed object names do.
            const std::uint32_t n = Get<std::uint32_t>(p);
            p += 4;
            if (p + n > b.size())
                throw std::runtime_error("string past the end");
            v.s.assign(reinterpret_cast<const char*>(b.data() + p), n);
            p += n;
            break;
        }
        case 'd':
        case 'f':
        case 'i':
        case 'l':
        case 'b': {
            // An array starts with 12 bytes: the element count, the encoding and the number of
            // bytes stored in the file, which for zlib data is the compressed size.
            const std::uint32_t n = Get<std::uint32_t>(p), encoding = Get<std::uint32_t>(p + 4),
                                compressed = Get<std::uint32_t>(p + 8);
            p += 12;
            if (p + compressed > b.size())
                throw std::runtime_error("array past the end");
            const size_t element = v.code == 'd' || v.code == 'l' ? 8 : v.code == 'b' ? 1 : 4;
            // Holds the unpacked size, so 24 elements of type 'i' need 24 * 4 = 96 bytes. Both
            // encodings must produce exactly that many.
            std::vector<unsigned char> raw(n * element);
            if (encoding == 0) {
                if (compressed != raw.size())
                    throw std::runtime_error("raw array length mismatch");
                std::memcpy(raw.data(), b.data() + p, raw.size());
            } else if (encoding == 1) {
                uLongf size = static_cast<uLongf>(raw.size());
                // uncompress changes size to the number of bytes it produced, so a stream that
                // unpacks to too little fails even when zlib reports success.
                if (uncompress(raw.data(), &size, b.data() + p, compressed) != Z_OK || size != raw.size())
                    throw std::runtime_error("bad zlib array");
            } else {
                throw std::runtime_error("bad array encoding");
            }
            v.encoding = encoding;
            p += compressed;
            v.numbers.resize(n);
            for (size_t k = 0; k < n; ++k) {
                const unsigned char* e = raw.data() + k * element;
                switch (v.code) {
                case 'd': {
                    double x;
                    std::memcpy(&x, e, 8);
                    v.numbers[k] = x;
                    break;
                }
                case 'f': {
                    float x;
                    std::memcpy(&x, e, 4);
                    v.numbers[k] = x;
                    break;
                }
                case 'i': {
                    std::int32_t x;
                    std::memcpy(&x, e, 4);
                    v.numbers[k] = x;
                    break;
                }
                case 'l': {
                    std::int64_t x;
                    std::memcpy(&x, e, 8);
                    // A double is exact for integers only up to 2^53, so larger 64-bit elements
                    // are rounded.
                    v.numbers[k] = static_cast<double>(x);
                    break;
                }
                // Only 'b' gets here, because the outer switch has already limited the codes to
                // the five array types.
                default:
                    v.numbers[k] = *e;
                    break;
                }
            }
            break;
        }
        default:
            throw std::runtime_error(std::string("unknown value type ") + v.code);
        }
        return v;
    }
};

// Recursive parser over the whole text with one shared position p. Nodes reads a list of nodes,
// and Values reads what follows a name, calling Nodes again for a block in braces.
struct TextParser {
    const std::string& t;
    size_t p = 0;

    void Skip() {
        while (p < t.size()) {
            // A semicolon starts a comment only between tokens. One inside a quoted string is not
            // seen here, since Values takes the string in one step.
            if (t[p] == ';') {
                while (p < t.size() && t[p] != '\n')
                    ++p;
            } else if (t[p] == ' ' || t[p] == '\t' || t[p] == '\r' || t[p] == '\n' || t[p] == ',') {
                ++p;
            } else {
                break;
            }
        }
    }
    // Values run to the end of the line unless a line ends with ','.
    void SkipInLine() {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\r'))
            ++p;
    }

    void Nodes(FbxTreeNode& parent, size_t depth) {
        while (true) {
            Skip();
            // The closing brace is left in place, so that the caller in Values can check that it
            // is there.
            if (p >= t.size() || t[p] == '}')
                return;
            auto node = std::make_unique<FbxTreeNode>();
            const size_t colon = t.find(':', p);
            if (colon == std::string::npos)
                throw std::runtime_error("missing ':'");
            node->name = t.substr(p, colon - p);
            p = colon + 1;
            Values(*node, depth);
            parent.children.push_back(std::move(node));
        }
    }

    void Values(FbxTreeNode& node, size_t depth) {
        while (true) {
            SkipInLine();
            if (p >= t.size())
                return;
            const char c = t[p];
            // The newline ends the node's values and is left for Skip in Nodes.
            if (c == '\n')
                return;
            if (c == ',') {
                ++p;
                // A value list continues on the next line after a comma.
                while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\r' || t[p] == '\n'))
                    ++p;
                continue;
            }
            if (c == '{') {
                ++p;
                // A block is the last thing a node can have, so the node ends at the closing brace
                // even if the line goes on.
                Nodes(node, depth + 1);
                Skip();
                if (p >= t.size() || t[p] != '}')
                    throw std::runtime_error("missing '}'");
                ++p;
                return;
            }
            FbxValue v;
            if (c == '"') {
                const size_t close = t.find('"', p + 1);
                if (close == std::string::npos)
                    throw std::runtime_error("unterminated string");
                std::string s = t.substr(p + 1, close - p - 1);
                // Undoes the escapes for characters that a quoted string cannot hold directly. No
                // replacement contains the text it replaces, so the inner loop comes to an end.
                for (const auto& [from, to] :
                     {std::pair<std::string, std::string>{"&quot;", "\""}, {"&lf;", "\n"}, {"&cr;", "\r"}})
                    for (size_t at; (at = s.find(from)) != std::string::npos;)
                        s.replace(at, from.size(), to);
                v.code = 'S';
                v.s = s;
                p = close + 1;
            } else if (c == '*') {
                ++p;
                // An array looks like "*3 {a: 1,2,3}", with the count first. stoul stops at the
                // first character that is not a digit, and the count is compared with the elements
                // at the end.
                const size_t count = std::stoul(t.substr(p, 20));
                while (p < t.size() && t[p] != '{')
                    ++p;
                ++p;
                Skip();
                if (t.compare(p, 2, "a:") != 0)
                    throw std::runtime_error("array without 'a:'");
                p += 2;
                v.code = 'a';
                while (true) {
                    // Skip passes commas and line breaks alike, so a long array may be spread over
                    // several lines.
                    Skip();
                    if (p >= t.size() || t[p] == '}')
                        break;
                    size_t used = 0;
                    // The short window avoids copying the rest of the file for each number, and
                    // used tells how far to move on.
                    v.numbers.push_back(std::stod(t.substr(p, 40), &used));
                    p += used;
                }
                ++p;
                if (v.numbers.size() != count)
                    throw std::runtime_error("array count mismatch in " + node.name);
            } else {
                size_t end = p;
                while (end < t.size() && t[end] != ',' && t[end] != '\n' && t[end] != ' ' && t[end] != '{' &&
                       t[end] != '\r')
                    ++end;
                const std::string word = t.substr(p, end - p);
                p = end;
                if (word.find_first_not_of("-0123456789") == std::string::npos) {
                    v.code = 'I';
                    v.i = std::stoll(word);
                    // A whole number may be a floating-point property written without a decimal
                    // point, so both fields are filled: "100" can be read as i or as d.
                    v.d = static_cast<double>(v.i);
                } else if (word.size() == 1 && std::isalpha(static_cast<unsigned char>(word[0]))) {
                    v.code = 'C';
                    v.i = word[0];
                } else {
                    v.code = 'D';
                    // Text that is not a number makes stod throw, which ends up as the tree's
                    // error.
                    v.d = std::stod(word);
                }
            }
            node.values.push_back(std::move(v));
        }
    }
};

} // namespace

// Reports failures from both parsers through error and does not pass them on. Top-level nodes
// completed before the failure stay in the tree.
FbxTree FbxTree::Parse(const std::vector<unsigned char>& bytes) {
    FbxTree tree;
    try {
        // 27 bytes are the 23-byte signature plus the 4-byte version. Anything shorter or with
        // another beginning is read as text.
        if (bytes.size() >= 27 && std::memcmp(bytes.data(), "Kaydara FBX Binary  \0\x1a\0", 23) == 0) {
            tree.binary = true;
            std::memcpy(&tree.version, bytes.data() + 23, 4);
            // From version 7500 on, node headers use 64-bit numbers.
            BinaryParser parser{bytes, tree.version >= 7500};
            size_t at = 27;
            // The top level has no enclosing node with an end offset, so only the null record ends
            // it. What follows is the footer, kept unparsed for the tests.
            while (true) {
                auto node = std::make_unique<FbxTreeNode>();
                if (!parser.Node(at, *node, 0))
                    break;
                tree.root.children.push_back(std::move(node));
            }
            tree.nullRecordEnd = at;
            tree.footer.assign(bytes.begin() + static_cast<long>(at), bytes.end());
        } else {
            // The parser keeps a reference to this string, so it has to live until parsing is
            // done.
            const std::string text(bytes.begin(), bytes.end());
            TextParser parser{text};
            parser.Nodes(tree.root, 0);
            // Text files have no version field at a fixed place, so the version is taken from the
            // parsed header record and stays at its default if that is absent.
            if (const FbxTreeNode* h = tree.root.Child("FBXHeaderExtension"))
                if (const FbxTreeNode* v = h->Child("FBXVersion"))
                    tree.version = static_cast<std::uint32_t>(v->values.at(0).i);
        }
    } catch (const std::exception& e) {
        tree.error = e.what();
    }
    return tree;
}

} // namespace fbxtest
