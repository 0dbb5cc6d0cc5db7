#include "FbxFileWriter.h"

#include "BinaryNodeWriter.h"
#include "StreamOutput.h"
#include "TextNodeWriter.h"

#include <cstring>

namespace fbxsdk::writer {

namespace {

// Output is gathered in pieces this large before it goes to the stream, and node headers that
// are still inside the piece are completed without seeking.
constexpr size_t kOutputBuffer = 1 << 20;
// Arrays longer than this (in bytes) are compressed.
constexpr size_t kCompressAbove = 128;
constexpr int kCompressionLevel = 1;

const unsigned char kFooterMagic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                        0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};

void WriteBinary(StreamOutput& out, DocumentWriter& document, BinaryNodeWriter& nodes, const FileStamp& stamp) {
    unsigned char header[27] = {};
    std::memcpy(header, "Kaydara FBX Binary  ", 20);
    header[21] = 0x1A;
    const std::uint32_t version = DocumentWriter::kVersion;
    std::memcpy(header + 23, &version, 4);
    out.Write(header, sizeof header);
    document.Write();
    nodes.EndDocument();
    // Footer: id, padding to a 16-byte boundary (1 to 16 bytes), 4 zero bytes, the version,
    // 120 zero bytes and the magic; the file length ends up a multiple of 16.
    const auto footerId = FooterIdFromCreationTime(stamp.creationTime);
    out.Write(footerId.data(), footerId.size());
    const size_t pad = 16 - static_cast<size_t>(out.Position() % 16);
    out.WriteZeros(pad + 4);
    out.Write(&version, 4);
    out.WriteZeros(120);
    out.Write(kFooterMagic, sizeof kFooterMagic);
}

} // namespace

FileWriteResult WriteFbxFile(FbxStream& stream, const FbxScene& scene, const DocumentOptions& options) {
    FileWriteResult result;
    StreamOutput out(stream, kOutputBuffer);
    const FileStamp stamp = FileStamp::Now();
    if (options.binary) {
        BinaryNodeWriter nodes(out, kCompressAbove, kCompressionLevel);
        DocumentWriter document(scene, options, stamp, nodes);
        if (!document.Prepare()) {
            result.error = document.Error();
            return result;
        }
        if (out.Start())
            WriteBinary(out, document, nodes, stamp);
        result.notEmbedded = document.NotEmbedded();
    } else {
        TextNodeWriter nodes(out);
        DocumentWriter document(scene, options, stamp, nodes);
        if (!document.Prepare()) {
            result.error = document.Error();
            return result;
        }
        if (out.Start()) {
            const char* banner = "; FBX 7.7.0 project file\n; ----------------------------------------------------\n\n";
            out.Write(banner, std::strlen(banner));
            document.Write();
        }
        result.notEmbedded = document.NotEmbedded();
    }
    out.Finish();
    result.ok = out.Ok();
    result.error = out.Error();
    return result;
}

} // namespace fbxsdk::writer
