#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Object.h"
#include "mdr/Status.h"
#include "mdr/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    virtual uint64_t open(wchar_t const* encoderId, ContentType contentType, wchar_t const* name, StringEncoding enc,
                          OpenMode mode, Status* stat) = 0;
    virtual Status write(uint64_t handle, char const* data, size_t size) = 0;
    virtual Status seek(uint64_t handle, int64_t offset, SeekOrigin origin) = 0;
    virtual uint64_t tell(uint64_t handle, Status* stat) = 0;
    // Closes a block and binds it to the start shapes it holds.
    virtual Status close(uint64_t handle, size_t const* initialShapeIndices, size_t count) = 0;

    // A statistics record about a block, bound to start shapes (none when count is 0).
    virtual void logStats(uint64_t handle, size_t const* initialShapeIndices, size_t count, int recordType,
                          AttributeMap const* record) = 0;
    // A start shape whose generation failed, with the status and message of the failure.
    virtual Status reportFailedStartShape(size_t initialShapeIndex, Status status, wchar_t const* message) = 0;
};

// Blocks as files under a root folder. A block name is a relative path below the root
// ("textures/wall.png"); a name that is empty, absolute or has a ".." segment is refused
// with status 4. A block is written to a temporary file beside its final place and
// renamed into place when it is closed; a block that is never closed, or whose writing
// failed, leaves no file. Everything the callbacks saw is kept for the caller.
class FileOutputCallbacks : public SimpleOutputCallbacks, public Object {
public:
    // rootPath: the folder (made when missing); enc: how names are given (see README);
    // reportPath: when not null, where the collected records are written as JSON when the
    // callbacks are destroyed. Null and a status when the folder cannot be made.
    static FileOutputCallbacks* create(wchar_t const* rootPath, StringEncoding enc, wchar_t const* reportPath,
                                       Status* stat = nullptr);

    struct WrittenBlock {
        std::wstring name; // as opened
        std::string path;  // UTF-8 path of the file
        uint64_t bytes = 0;
        std::wstring encoderId;
        ContentType contentType = CT_UNDEFINED;
        std::vector<size_t> initialShapeIndices;
    };
    struct StatisticsRecord {
        std::wstring blockName; // empty when the handle named no open block
        std::vector<size_t> initialShapeIndices;
        int recordType = 0;
        std::shared_ptr<AttributeMap const> record; // a copy of what was logged
    };
    struct FailedStartShape {
        size_t initialShapeIndex = 0;
        Status status = STATUS_OK;
        std::wstring message;
    };

    virtual std::string const& getRootPath() const = 0;
    // In the order the blocks were closed.
    virtual std::vector<WrittenBlock> getWrittenBlocks() const = 0;
    virtual std::vector<StatisticsRecord> getStatisticsRecords() const = 0;
    virtual std::vector<FailedStartShape> getFailedStartShapes() const = 0;
    // Writes files, records and failures as JSON; status 10 when the file cannot be written.
    virtual Status writeReport(std::string const& path) const = 0;

protected:
    ~FileOutputCallbacks() override;
};

} // namespace mdr
