/*
 * Turns PNG or JPEG bytes into a Texture, taking them from memory, a stream or a URI. The URI form
 * opens a stream, the stream form gathers the bytes with readAll, and both end in decode, which
 * picks the decoder by the leading bytes and not by the file name. The limit on decoded bytes is
 * one atomic value for the process, read anew for each image.
 */
#include "mdrx/TextureReader.h"

#include "mdrx/DataBackend.h"
#include "mdrx/StatusException.h"

#include "codecs/ImageCodecs.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace mdrx {
namespace TextureReader {
namespace {
std::atomic<uint64_t> maxDecodedBytes{DEFAULT_MAX_DECODED_BYTES};
} // namespace

void setMaxDecodedBytes(uint64_t bytes) {
    maxDecodedBytes.store(bytes);
}

uint64_t getMaxDecodedBytes() {
    return maxDecodedBytes.load();
}

std::shared_ptr<Texture> decode(std::vector<uint8_t> const& bytes, std::shared_ptr<URI> const& uri) {
    static uint8_t const PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    detail::DecodedImage image;
    // The size is tested first, so short or empty input is not read past its end and reaches the
    // exception.
    if (bytes.size() >= 8 && std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, bytes.begin()))
        image = detail::decodePNG(bytes, getMaxDecodedBytes());
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        image = detail::decodeJPG(bytes, getMaxDecodedBytes());
    else
        throw StatusException(mdr::STATUS_INVALID_ASSET,
                              "not a PNG or JPEG image: " + (uri ? uri->str() : std::string("(no URI)")));
    return std::make_shared<Texture>(uri, image.width, image.height, image.format, std::move(image.pixels));
}

std::shared_ptr<Texture> read(std::istream& stream, std::shared_ptr<URI> const& uri) {
    std::vector<uint8_t> bytes;
    if (!detail::readAll(stream, bytes))
        throw StatusException(mdr::STATUS_INVALID_ASSET, "cannot read " + (uri ? uri->str() : std::string()));
    return decode(bytes, uri);
}

std::shared_ptr<Texture> read(std::shared_ptr<URI> const& uri) {
    if (!uri || !uri->isValid())
        throw StatusException(mdr::STATUS_INVALID_ASSET, "invalid texture URI");
    std::shared_ptr<std::istream> stream = DataBackend::openStream(uri);
    return read(*stream, uri);
}

} // namespace TextureReader

namespace detail {

bool readAll(std::istream& stream, std::vector<uint8_t>& bytes) {
    // Streams that tell their size are read at once, others a piece at a time.
    std::streampos const start = stream.tellg();
    if (start != std::streampos(-1) && stream.seekg(0, std::ios::end)) {
        std::streampos const end = stream.tellg();
        stream.seekg(start);
        if (end != std::streampos(-1) && end >= start)
            bytes.reserve(static_cast<size_t>(end - start));
    }
    // A failed seek sets failbit, which would stop the reads below; only badbit, a real stream
    // error, is kept.
    stream.clear(stream.rdstate() & std::ios::badbit);
    char piece[1 << 16];
    try {
        // The last piece is usually short: 70000 bytes come as 65536 and then 4464, where read
        // fails but gcount still counts, and the next round gets 0 and ends.
        while (stream.read(piece, sizeof(piece)) || stream.gcount() > 0)
            bytes.insert(bytes.end(), piece, piece + stream.gcount());
    } catch (std::ios_base::failure const&) {
        stream.setstate(std::ios::badbit);
    }
    return !stream.bad();
}

} // namespace detail
} // namespace mdrx
