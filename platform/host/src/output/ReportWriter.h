#pragma once

#include "mdr/AttributeMap.h"
#include "mdr/Callbacks.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace mdrx {
namespace detail {

// Every entry of the map, typed as JSON (arrays as arrays, strings as UTF-8).
nlohmann::ordered_json toJson(mdr::AttributeMap const* map);

// The report of a run: the written files, the statistics records and the failed start shapes.
nlohmann::ordered_json toJson(std::vector<mdr::FileOutputCallbacks::WrittenBlock> const& files,
                              std::vector<mdr::FileOutputCallbacks::StatisticsRecord> const& records,
                              std::vector<mdr::FileOutputCallbacks::FailedStartShape> const& failures);

// Writes the report to a file, complete or not at all; status 10 (and a level-4 line saying why) when it
// cannot be written.
mdr::Status writeReport(std::string const& path, std::vector<mdr::FileOutputCallbacks::WrittenBlock> const& files,
                        std::vector<mdr::FileOutputCallbacks::StatisticsRecord> const& records,
                        std::vector<mdr::FileOutputCallbacks::FailedStartShape> const& failures);

} // namespace detail
} // namespace mdrx
