// libFuzzer target: the binary FBX parser and array decoding.
#include "FuzzReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    readerfuzz::ReadAll(data, size, fbxsdk::reader::DocumentFormat::Binary);
    return 0;
}
