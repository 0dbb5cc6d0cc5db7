/*
 * Maps status codes to fixed English text and defines the destructors and the exception
 * constructor that the rest of the program links against. The codecs throw StatusException with a
 * code and a detailed message of their own, while getStatusDescription gives just the general text
 * of a code. The two are independent: the constructor does not consult the table.
 */
#include "mdr/Status.h"
#include "mdr/Callbacks.h"
#include "mdr/Object.h"
#include "mdrx/Content.h"
#include "mdrx/StatusException.h"

namespace mdr {

// Returns string literals, which live as long as the program, so callers must not free the result.
// A value without a case yields "Unknown status", never null. Because of that default, compilers
// usually stay silent about a newly added status, so its text has to be added by hand.
char const* getStatusDescription(Status s) {
    switch (s) {
    case STATUS_OK:
        return "Success";
    case STATUS_UNSPECIFIED_ERROR:
        return "Unspecified error";
    // The image decoders throw this when a row gets no memory, the PNG decoder also when libpng
    // cannot create its read structures.
    case STATUS_OUT_OF_MEM:
        return "Out of memory";
    case STATUS_NO_INITIAL_SHAPE:
        return "No initial shape";
    case STATUS_INVALID_ARGUMENT:
        return "Invalid argument";
    case STATUS_KEY_NOT_FOUND:
        return "Key not found";
    case STATUS_FILE_NOT_FOUND:
        return "File not found";
    case STATUS_FILE_ALREADY_EXISTS:
        return "File already exists";
    case STATUS_COULD_NOT_OPEN_FILE:
        return "Could not open file or stream";
    case STATUS_COULD_NOT_CLOSE_FILE:
        return "Could not close file";
    case STATUS_FILE_WRITE_FAILED:
        return "File write failed";
    case STATUS_FILE_READ_FAILED:
        return "File read failed";
    case STATUS_ILLEGAL_VALUE:
        return "Illegal value";
    case STATUS_ILLEGAL_KEY:
        return "Illegal key";
    case STATUS_ILLEGAL_TYPE:
        return "Illegal type";
    case STATUS_EXTENSION_NOT_FOUND:
        return "Extension not found";
    case STATUS_ENCODER_NOT_FOUND:
        return "Encoder not found";
    case STATUS_DECODER_NOT_FOUND:
        return "Decoder not found";
    case STATUS_ADAPTOR_NOT_FOUND:
        return "Stream adaptor not found";
    case STATUS_PLUGIN_LOAD_FAILED:
        return "Plug-in could not be loaded";
    case STATUS_INVALID_URI:
        return "Invalid URI";
    case STATUS_NOT_IMPLEMENTED:
        return "Not implemented";
    case STATUS_CANCELED:
        return "Canceled";
    case STATUS_INVALID_HANDLE:
        return "Invalid handle";
    case STATUS_SEEK_FAILED:
        return "Seek failed";
    case STATUS_STREAM_CLOSED:
        return "Stream closed";
    case STATUS_BUFFER_TOO_SMALL:
        return "Buffer too small";
    case STATUS_INVALID_CALLBACKS:
        return "Callbacks of the wrong kind or capability";
    case STATUS_INVALID_ENCODER_OPTIONS:
        return "Invalid encoder options";
    case STATUS_INVALID_GEOMETRY:
        return "Invalid geometry";
    // Covers unreadable image data as well as images above the decoder's byte limit; the latter
    // arrive as ImageTooLarge, which also carries the sizes.
    case STATUS_INVALID_ASSET:
        return "Invalid or unreadable asset";
    case STATUS_EMPTY_RESULT:
        return "Empty result";
    case STATUS_NOT_SUPPORTED:
        return "Not supported";
    case STATUS_INVALID_MATERIAL:
        return "Invalid material";
    case STATUS_INVALID_MESH:
        return "Invalid mesh";
    case STATUS_TEXTURE_ENCODER_FAILED:
        return "Texture encoder failed";
    case STATUS_TEXTURE_DECODER_FAILED:
        return "Texture decoder failed";
    case STATUS_RESOLVEMAP_PROVIDER_NOT_FOUND:
        return "Resolve map provider not found";
    case STATUS_RESOLVEMAP_FAILED:
        return "Resolve map failed";
    case STATUS_INVALID_STATE:
        return "Invalid state";
    case STATUS_TIMEOUT:
        return "Timeout";
    case STATUS_INTERNAL_ERROR:
        return "Internal error";
    case STATUS_PREPARATION_FAILED:
        return "Geometry preparation failed";
    case STATUS_ENCODE_FAILED:
        return "Encoding failed";
    default:
        return "Unknown status";
    }
}

// The object must have been created with plain new, and nothing may touch it after this call. The
// method can be const because C++ allows deleting through a pointer to const.
void Object::destroy() const {
    delete this;
}
Object::~Object() = default;

Callbacks::~Callbacks() = default;
SimpleOutputCallbacks::~SimpleOutputCallbacks() = default;

} // namespace mdr

namespace mdrx {

// The message is taken by value and moved, so text built in the throw expression is not copied
// again.
StatusException::StatusException(mdr::Status status, std::string message)
    : mStatus(status), mMessage(std::move(message)) {}
StatusException::~StatusException() = default;

Content::~Content() = default;

} // namespace mdrx
