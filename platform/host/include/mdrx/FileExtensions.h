#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace mdrx {

// File extensions of a codec, each with its leading dot (".fbx").
class FileExtensions {
public:
    FileExtensions() = default;
    explicit FileExtensions(std::wstring const& ext) : mExts{ext} {}
    FileExtensions(std::initializer_list<std::wstring> exts) : mExts(exts) {}
    explicit FileExtensions(std::vector<std::wstring> exts) : mExts(std::move(exts)) {}

    size_t size() const { return mExts.size(); }
    bool empty() const { return mExts.empty(); }
    std::wstring const& item(size_t i) const { return mExts.at(i); }
    std::wstring const& operator[](size_t i) const { return mExts.at(i); }
    // All extensions, each followed by ';' (".png;.PNG;").
    std::wstring toString() const;
    // Case-insensitive test of an extension with its dot.
    bool contains(std::wstring const& ext) const;

private:
    std::vector<std::wstring> mExts;
};

} // namespace mdrx
