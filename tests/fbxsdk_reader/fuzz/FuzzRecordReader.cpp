// libFuzzer target: the record reader (FbxIO) over a stream, walked as the embedded-media scan
// walks it, under both binary types.
#include "FuzzInput.h"

#include <fbxsdk.h>
#include <fbxsdk/fileio/FbxEmbeddedFileCallback.h>
#include <fbxsdk/fileio/FbxIO.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Touches the name up to its NUL and the last data byte, so that a wrong pointer or size shows up
// as a bad read under a sanitizer. The sum gives those reads a use.
fbxsdk::FbxCallback::State OnFile(void* user, fbxsdk::FbxClassId, const char* name, const void* data, size_t size) {
    size_t& total = *static_cast<size_t*>(user);
    total += size + std::strlen(name);
    if (size)
        total += static_cast<const unsigned char*>(data)[size - 1];
    return data ? fbxsdk::FbxCallback::eHandled : fbxsdk::FbxCallback::eSkipped;
}

// Each Begin that succeeds is matched by its End, and a block is ended only if it was begun; the
// reader's position depends on this nesting.
void Scan(fbxsdk::FbxIO& io) {
    if (!io.ProjectOpenMainSection() || !io.FieldReadBegin("Objects"))
        return;
    if (io.FieldReadBlockBegin()) {
        const int n = io.FieldGetInstanceCount("Video");
        for (int i = 0; i < n; ++i) {
            if (!io.FieldReadBegin("Video", i))
                continue;
            if (io.FieldReadBlockBegin()) {
                // Both names are read before Content because FieldReadEmbeddedFile takes them
                // along with the data.
                fbxsdk::FbxString name = io.FieldReadS("Filename");
                fbxsdk::FbxString relative = io.FieldReadS("RelativeFilename");
                if (io.FieldReadBegin("Content")) {
                    io.FieldReadEmbeddedFile(name, relative, "", nullptr, fbxsdk::FbxVideo::ClassId);
                    io.FieldReadEnd();
                }
                io.FieldReadBlockEnd();
            }
            io.FieldReadEnd();
        }
        io.FieldReadBlockEnd();
    }
    io.FieldReadEnd();
}

struct Manager {
    fbxsdk::FbxManager* manager = fbxsdk::FbxManager::Create();
    ~Manager() { manager->Destroy(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    // Kept across inputs, so the manager is created once per process. It is declared before the
    // callback, whose initialiser uses it.
    static Manager holder;
    static size_t total = 0;
    static fbxsdk::FbxEmbeddedFileCallback* callback = [] {
        auto* c = fbxsdk::FbxEmbeddedFileCallback::Create(holder.manager, "EmbeddedFileCallback");
        c->RegisterReadFunction(&OnFile, &total);
        return c;
    }();
    readerfuzz::InputStream stream(data, size);
    fbxsdk::FbxStatus status;
    // Tries the large layout first and falls back to the normal one only if ProjectOpen fails; the
    // first type that opens is scanned and ends the loop. Both attempts share one stream.
    for (fbxsdk::FbxIO::BinaryType type : {fbxsdk::FbxIO::BinaryLarge, fbxsdk::FbxIO::BinaryNormal}) {
        fbxsdk::FbxIO io(type, status);
        io.CacheSize(8);
        io.Fbx7Support(true);
        io.SetEmbeddedFileCallback(callback);
        if (io.ProjectOpen(&stream, nullptr)) {
            Scan(io);
            break;
        }
    }
    return 0;
}
