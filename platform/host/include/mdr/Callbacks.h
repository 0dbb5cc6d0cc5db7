#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Object.h"
#include "mdr/Status.h"
#include "mdr/Types.h"

#include <cstddef>
#include <cstdint>

namespace mdr {

// Whatever a host hands an encoder to deliver its results.
class Callbacks {
public:
    virtual ~Callbacks();
};

// Output as named blocks (files, for the host's command line) plus reports.
class SimpleOutputCallbacks : public Callbacks {
public:
    // 0: open whether or not the block exists; 1: open only a block that does not exist yet.
    enum OpenMode : int { OPENMODE_ALWAYS = 0, OPENMODE_NEVER_OVERWRITE = 1 };
    enum SeekOrigin : int { SO_BEGIN = 0, SO_CURRENT = 1, SO_END = 2 };
    enum StringEncoding : int { SE_NATIVE = 0, SE_UTF8 = 1, SE_UTF16 = 2 };

    ~SimpleOutputCallbacks() override;

    // Whether blocks may hold binary data; callbacks that answer no take text only.
    virtual bool canWriteBinary() const = 0;

    // Answers a handle; status 0 opened, 7 the block exists and open mode 1 forbids overwriting.
    virtual uint64_t open(wchar_t const* encoderId, ContentType contentType, wchar_t const* name,
                          StringEncoding enc, OpenMode mode, Status* stat) = 0;
    virtual Status write(uint64_t handle, char const* data, size_t size) = 0;
    virtual Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) = 0;
    virtual uint64_t tell(uint64_t handle, Status* stat) = 0;
    // Closes a block and binds it to the start shapes it holds.
    virtual Status close(uint64_t handle, size_t const* initialShapeIndices, size_t count) = 0;

    // A statistics record about a block, bound to start shapes.
    virtual void logStats(uint64_t handle, size_t const* initialShapeIndices, size_t count, int recordType,
                          AttributeMap const* record) = 0;
    // A start shape whose generation failed, with the status and message of the failure.
    virtual Status reportFailedStartShape(size_t initialShapeIndex, Status status, wchar_t const* message) = 0;
};

} // namespace mdr
