#pragma once

#include "NodeWriter.h"
#include "StreamOutput.h"

#include <string>
#include <vector>

namespace fbxsdk::writer {

// Text FBX 7 nodes: "Name: v1,v2 {" (", " before strings) with tab indentation, arrays as
// "*N { a: ... }" wrapped onto lines that start at column 0, strings quoted with &quot; &lf; &cr;
// escapes, raw bytes as base64 strings.
class TextNodeWriter : public NodeWriter {
public:
    explicit TextNodeWriter(StreamOutput& out);

    void Begin(std::string_view name) override;
    void Int(std::int32_t value) override;
    void Long(std::int64_t value) override;
    void Double(double value) override;
    void Char(char value) override;
    void String(std::string_view value) override;
    void ObjectName(std::string_view name, std::string_view className) override;
    void Raw(const void* data, size_t size) override;
    void RawStream(std::uint64_t size, const RawFill& fill) override;
    void Array(ArrayKind kind, size_t count, const ArrayFill& fill) override;
    void Block() override;
    void End() override;
    // A comment line at the current level.
    void Comment(std::string_view text);

    bool Ok() const override { return mOut.Ok(); }
    const char* Error() const override { return mOut.Error().c_str(); }

private:
    struct Open {
        int values = 0;
        bool block = false;
        bool closedByArray = false;
    };
    void Separator(bool text = false);
    void Indent(size_t depth);
    void OpenParent();
    void Put(std::string_view text) { mOut.Write(text.data(), text.size()); }

    StreamOutput& mOut;
    std::vector<Open> mStack;
    std::string mText;
};

} // namespace fbxsdk::writer
