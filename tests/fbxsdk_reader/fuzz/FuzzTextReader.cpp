// libFuzzer target: the text FBX tokenizer and parser and text array decoding.
#include "FuzzReadAll.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    readerfuzz::ReadAll(data, size, fbxsdk::reader::DocumentFormat::Text);
    return 0;
}
