/*
 * Gives a test its own folder on disk and builds container files in it. The constructor makes the
 * folder and registers the factories and the destructor undoes both, so the registration lasts as
 * long as the fixture. A test writes a file with container or write and passes the path through
 * uriOf to get its URI.
 */
#pragma once

#include "TestContainer.h"

#include "mdr/Cache.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/URI.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// A temporary folder, a cache, and the test container's factories registered for the test.
class ContainerTest : public ::testing::Test {
protected:
    ContainerTest()
        : dir(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("mdr-import-%%%%-%%%%")),
          cache(mdr::Cache::create()) {
        boost::filesystem::create_directories(dir);
        for (auto* f : testcontainer::factories())
            mdrx::ExtensionManager::instance().addFactory(f);
    }
    ~ContainerTest() override {
        for (auto* f : testcontainer::factories())
            mdrx::ExtensionManager::instance().removeFactory(f);
        // With an error code remove_all does not throw, which matters because an exception leaving
        // a destructor ends the program.
        boost::system::error_code ec;
        boost::filesystem::remove_all(dir, ec);
    }

    boost::filesystem::path write(std::string const& name, std::string const& bytes) const {
        boost::filesystem::path p = dir / name;
        // Binary mode keeps line breaks as they are, so the blob sizes stay true. The temporary
        // stream closes at the end of the statement, before the path is returned.
        std::ofstream(p.string(), std::ios::binary) << bytes;
        return p;
    }

    // A container file of the body's lines followed by the embedded files.
    boost::filesystem::path container(std::string const& name, std::string const& body,
                                      std::vector<std::pair<std::string, std::string>> const& blobs = {}) const {
        std::string text = "MDRT\n" + body;
        // A blob named a.txt holding xyz becomes "blob 3 a.txt", a line break, xyz and a line
        // break. The size leaves out that last break.
        for (auto const& b : blobs)
            text += "blob " + std::to_string(b.second.size()) + " " + b.first + "\n" + b.second + "\n";
        return write(name, text);
    }

    static std::wstring uriOf(boost::filesystem::path const& p) {
        return mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(p.wstring()))->wstring();
    }

    boost::filesystem::path dir;
    mdrx::MDRUtils::ObjectPtr<mdr::Cache> cache;
};

} // namespace fixtures
