#pragma once

// A fresh folder under the system's temporary folder, removed with what it holds.

#include <boost/filesystem.hpp>

namespace testsupport {

struct TempFolder {
    boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("mdr-test-%%%%-%%%%-%%%%");
    TempFolder() { boost::filesystem::create_directories(path); }
    ~TempFolder() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(path, ec);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;
};

} // namespace testsupport
