#include "TextNodeWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace fbxsdk::writer {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 of `size` bytes (padded) appended to `out`.
void AppendBase64(const unsigned char* p, size_t size, std::string& out) {
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // One or two bytes are left over: 0x4D alone gives "TQ==", and 0x4D 0x61 gives "TWE=".
    if (i < size) {
        const unsigned v = (p[i] << 16) | (i + 1 < size ? p[i + 1] << 8 : 0);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// Shortest text that reads back as the same double.
size_t FormatDouble(double v, char* out) {
    // The longest shortest-form double takes 24 characters, so 32 are enough. to_chars adds no
    // terminating zero, hence the returned length.
    auto r = std::to_chars(out, out + 32, v);
    return static_cast<size_t>(r.ptr - out);
}

// The extremes of 64-bit integers take 20 characters including the sign, which fits in 24.
template <class T> size_t FormatInt(T v, char* out) {
    auto r = std::to_chars(out, out + 24, v);
    return static_cast<size_t>(r.ptr - out);
}

constexpr size_t kLineLength = 120;
constexpr size_t kRawPiece = 3 * 16384; // whole base64 quanta per string

} // namespace

TextNodeWriter::TextNodeWriter(StreamOutput& out) : mOut(out) {}

void TextNodeWriter::Indent(size_t depth) {
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    while (depth > 0) {
        const size_t n = std::min(depth, sizeof tabs - 1);
        mOut.Write(tabs, n);
        depth -= n;
    }
}

// Opens the parent's brace when its first child arrives without a Block() call. The block flag is
// shared with Block(), so the brace is written once; the spacing must match there too.
void TextNodeWriter::OpenParent() {
    if (mStack.empty())
        return;
    Open& parent = mStack.back();
    if (!parent.block) {
        Put(parent.values == 0 ? "  {\n" : " {\n");
        parent.block = true;
    }
}

void TextNodeWriter::Begin(std::string_view name) {
    OpenParent();
    Indent(mStack.size());
    Put(name);
    Put(":");
    mStack.push_back(Open{});
}

void TextNodeWriter::Separator(bool text) {
    // As the common tools write them: a blank before strings only, so "A",0,0,0 and 1,2 but
    // 5, "Model::a". Readers that split a value list at commas (three.js) see no blank in numbers.
    Open& node = mStack.back();
    Put(node.values++ == 0 ? " " : text ? ", " : ",");
}

void TextNodeWriter::Int(std::int32_t value) {
    char buf[24];
    Separator();
    mOut.Write(buf, FormatInt(value, buf));
}

void TextNodeWriter::Long(std::int64_t value) {
    char buf[24];
    Separator();
    mOut.Write(buf, FormatInt(value, buf));
}

void TextNodeWriter::Double(double value) {
    char buf[32];
    Separator();
    mOut.Write(buf, FormatDouble(value, buf));
}

void TextNodeWriter::Char(char value) {
    Separator();
    mOut.Write(&value, 1);
}

void TextNodeWriter::String(std::string_view value) {
    Separator(true);
    mText.assign(1, '"');
    for (char c : value) {
        if (c == '"')
            mText += "&quot;";
        else if (c == '\n')
            mText += "&lf;";
        else if (c == '\r')
            mText += "&cr;";
        else
            mText += c;
    }
    mText += '"';
    Put(mText);
}

void TextNodeWriter::ObjectName(std::string_view name, std::string_view className) {
    // A separate string is needed because String() overwrites mText before it reads its argument.
    std::string qualified;
    qualified.reserve(className.size() + 2 + name.size());
    qualified.append(className).append("::").append(name);
    String(qualified);
}

void TextNodeWriter::Raw(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    // RawStream() asks for no more than is left, so this does not answer 0, which would count as a
    // failed source.
    RawStream(size, [&](void* out, size_t n) {
        n = std::min(n, size - done);
        std::memcpy(out, p + done, n);
        done += n;
        return n;
    });
}

void TextNodeWriter::RawStream(std::uint64_t size, const RawFill& fill) {
    // ", " then one quoted base64 string per piece, each on its own line.
    Open& node = mStack.back();
    Put(node.values++ == 0 ? " ," : ", ");
    std::vector<unsigned char> piece(kRawPiece);
    std::uint64_t left = size;
    bool first = true;
    // The body runs once even for size 0, which writes an empty pair of quotes. A size of 100000
    // gives pieces of 49152, 49152 and 1696 bytes.
    do {
        const size_t want = static_cast<size_t>(std::min<std::uint64_t>(left, piece.size()));
        size_t got = 0;
        // Short reads are joined until the piece is full; otherwise base64 padding could appear in
        // the middle of the data.
        while (got < want) {
            const size_t n = fill(piece.data() + got, want - got);
            if (n == 0) {
                // The node stays half written, but the recorded failure turns later output into
                // nothing, and End() can still pop the node.
                mOut.Fail("Reading a file to embed failed");
                return;
            }
            got += n;
        }
        Put(first ? "\n" : ",\n");
        first = false;
        Indent(mStack.size());
        mText.assign(1, '"');
        AppendBase64(piece.data(), got, mText);
        mText += '"';
        Put(mText);
        left -= got;
    } while (left > 0 && mOut.Ok());
}

void TextNodeWriter::Array(ArrayKind kind, size_t count, const ArrayFill& fill) {
    char buf[32];
    Separator();
    Put("*");
    mOut.Write(buf, FormatInt(static_cast<std::uint64_t>(count), buf));
    Put(" {\n");
    Indent(mStack.size());
    Put("a: ");
    const size_t elementSize = ElementSize(kind);
    const size_t perPiece = 65536;
    std::vector<unsigned char> stage(perPiece * elementSize);
    std::string text;
    text.reserve(perPiece * 8);
    size_t lineLength = 3;
    for (size_t first = 0; first < count && mOut.Ok(); first += perPiece) {
        const size_t n = std::min(perPiece, count - first);
        fill(first, n, stage.data());
        text.clear();
        for (size_t i = 0; i < n; ++i) {
            size_t length = 0;
            switch (kind) {
            case ArrayKind::Double: {
                double v;
                std::memcpy(&v, stage.data() + i * 8, 8);
                length = FormatDouble(v, buf);
                break;
            }
            case ArrayKind::Float: {
                float v;
                std::memcpy(&v, stage.data() + i * 4, 4);
                auto r = std::to_chars(buf, buf + 32, v);
                length = static_cast<size_t>(r.ptr - buf);
                break;
            }
            case ArrayKind::Int: {
                std::int32_t v;
                std::memcpy(&v, stage.data() + i * 4, 4);
                length = FormatInt(v, buf);
                break;
            }
            case ArrayKind::Long: {
                std::int64_t v;
                std::memcpy(&v, stage.data() + i * 8, 8);
                length = FormatInt(v, buf);
                break;
            }
            case ArrayKind::Bool:
                buf[0] = stage[i] ? '1' : '0';
                length = 1;
                break;
            }
            if (first + i > 0) {
                // Lines break after a comma and go on at column 0, as the common tools write them:
                // line-based readers (three.js) join a line that starts with a value to the list.
                text += ',';
                if (lineLength > kLineLength) {
                    text += '\n';
                    lineLength = 0;
                }
            }
            text.append(buf, length);
            lineLength += length + 1;
        }
        Put(text);
    }
    Put("\n");
    Indent(mStack.size() - 1);
    Put("}");
    mStack.back().closedByArray = true;
}

// Calling it again, or after a child has opened the brace, does nothing.
void TextNodeWriter::Block() {
    Open& node = mStack.back();
    if (!node.block) {
        Put(node.values == 0 ? "  {\n" : " {\n");
        node.block = true;
    }
}

void TextNodeWriter::End() {
    // Copied because the pop destroys the entry; popping first makes the closing brace indent at
    // the node's own depth.
    Open node = mStack.back();
    mStack.pop_back();
    if (node.block) {
        Indent(mStack.size());
        Put("}\n");
    } else {
        Put("\n");
    }
}

// Counts as a child: it opens the parent's brace, so values of that node must come before it. The
// text should be one line, as just its start gets the "; " mark.
void TextNodeWriter::Comment(std::string_view text) {
    OpenParent();
    Indent(mStack.size());
    Put("; ");
    Put(text);
    Put("\n");
}

} // namespace fbxsdk::writer
