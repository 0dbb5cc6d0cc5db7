#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace mdrx {
namespace detail {

// A hidden name beside `target` for the file being written: ".NAME.PID-N.part", N unique in the process.
boost::filesystem::path temporaryBeside(boost::filesystem::path const& target);

// Puts the finished file `temp` in place as `target` and answers 0, or an errno value with `temp` left as it
// is. With `replace` the file takes the place of whatever is there; without it, it goes in place only when
// nothing is there (EEXIST otherwise), decided in one step of the file system, so that of several writers,
// in this or other processes, exactly one succeeds.
int placeFile(boost::filesystem::path const& temp, boost::filesystem::path const& target, bool replace);

// Writes `bytes` as the file `path`, complete or not at all: a regular file (or none yet) is written beside
// and renamed into place, keeping the mode of the file it replaces; a device or pipe is written to directly.
// Every write is checked; on failure `error` says what failed and nothing is left behind.
bool writeWholeFile(std::string const& path, std::string const& bytes, std::string& error);

} // namespace detail
} // namespace mdrx
