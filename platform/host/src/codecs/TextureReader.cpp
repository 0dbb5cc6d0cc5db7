/*
 * Turns image data into a Texture, each step handing on to the next: a URI is opened as a stream,
 * the stream is read into memory, and decode picks the codec from the leading bytes. The file name
 * and its extension play no part in that choice.
 */
#include "mdrx/TextureReader.h"

#include "mdrx/DataBackend.h"
#include "mdrx/StatusException.h"

#include "codecs/ImageCodecs.h"

#include <iterator>

namespace mdrx {
namespace TextureReader {

std::shared_ptr<Texture> decode(std::vector<uint8_t> const& bytes, std::shared_ptr<URI> const& uri) {
    static uint8_t const PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    detail::DecodedImage image;
    // The size is tested first, because std::equal would read past the end of shorter data.
    if (bytes.size() >= 8 && std::equal(PNG_SIGNATURE, PNG_SIGNATURE + 8, bytes.begin()))
        image = detail::decodePNG(bytes);
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        image = detail::decodeJPG(bytes);
    else
        throw StatusException(mdr::STATUS_INVALID_ASSET,
                              "not a PNG or JPEG image: " + (uri ? uri->str() : std::string("(no URI)")));
    return std::make_shared<Texture>(uri, image.width, image.height, image.format, std::move(image.pixels));
}

std::shared_ptr<Texture> read(std::istream& stream, std::shared_ptr<URI> const& uri) {
    // The extra parentheses around the first argument keep this line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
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
} // namespace mdrx
