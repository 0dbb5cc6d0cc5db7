/*
 * Builds the JSON report of a run and writes it to disk. writeReport hands its three lists to the
 * list overload of toJson, which makes one object with a section per list and calls the map
 * overload for the attributes of a statistics record. The whole text is made in memory before
 * writeWholeFile touches the disk. ordered_json keeps members in the order they are added, so the
 * order of the statements here is the order in the report.
 */
#include "output/ReportWriter.h"

#include "Internal.h"
#include "output/FilePlacement.h"

#include "mdrx/Log.h"

namespace mdrx {
namespace detail {

// A null map gives {}, so a statistics record without attributes still has an object under
// "record".
nlohmann::ordered_json toJson(mdr::AttributeMap const* map) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (map == nullptr)
        return out;
    size_t n = 0;
    wchar_t const* const* keys = map->getKeys(&n);
    for (size_t i = 0; i < n; ++i) {
        wchar_t const* k = keys[i];
        size_t c = 0;
        // Stays null unless a case below sets it, so a key of a type not listed is still reported,
        // with the value null.
        nlohmann::ordered_json v;
        switch (map->getType(k)) {
        case mdr::Attributable::PT_BOOL:
            v = map->getBool(k);
            break;
        case mdr::Attributable::PT_INT:
            v = map->getInt(k);
            break;
        case mdr::Attributable::PT_FLOAT:
            v = map->getFloat(k);
            break;
        case mdr::Attributable::PT_STRING:
            v = toUTF8(map->getString(k));
            break;
        case mdr::Attributable::PT_BOOL_ARRAY: {
            bool const* a = map->getBoolArray(k, &c);
            // Made an array before the loop, so that an attribute with no elements comes out as []
            // and not as null; the other array cases do the same.
            v = nlohmann::ordered_json::array();
            for (size_t j = 0; j < c; ++j)
                v.push_back(a[j]);
            break;
        }
        case mdr::Attributable::PT_INT_ARRAY: {
            int32_t const* a = map->getIntArray(k, &c);
            v = nlohmann::ordered_json::array();
            for (size_t j = 0; j < c; ++j)
                v.push_back(a[j]);
            break;
        }
        case mdr::Attributable::PT_FLOAT_ARRAY: {
            double const* a = map->getFloatArray(k, &c);
            v = nlohmann::ordered_json::array();
            for (size_t j = 0; j < c; ++j)
                v.push_back(a[j]);
            break;
        }
        case mdr::Attributable::PT_STRING_ARRAY: {
            wchar_t const* const* a = map->getStringArray(k, &c);
            v = nlohmann::ordered_json::array();
            for (size_t j = 0; j < c; ++j)
                v.push_back(toUTF8(a[j]));
            break;
        }
        default:
            break;
        }
        out[toUTF8(k)] = v;
    }
    return out;
}

nlohmann::ordered_json toJson(std::vector<mdr::FileOutputCallbacks::WrittenBlock> const& files,
                              std::vector<mdr::FileOutputCallbacks::StatisticsRecord> const& records,
                              std::vector<mdr::FileOutputCallbacks::FailedStartShape> const& failures) {
    nlohmann::ordered_json report;
    // Created before the loop, so that a run without files reports [] instead of lacking the
    // member; the two sections below do likewise.
    report["files"] = nlohmann::ordered_json::array();
    for (auto const& f : files) {
        // nlohmann reads a braced list of pairs that start with a string as an object, so this
        // adds one object per file.
        report["files"].push_back({{"name", toUTF8(f.name)},
                                   {"path", f.path},
                                   {"bytes", f.bytes},
                                   {"encoder", toUTF8(f.encoderId)},
                                   {"contentType", static_cast<int>(f.contentType)},
                                   {"startShapes", f.initialShapeIndices}});
    }
    report["statistics"] = nlohmann::ordered_json::array();
    for (auto const& r : records) {
        report["statistics"].push_back({{"block", toUTF8(r.blockName)},
                                        {"type", r.recordType},
                                        {"startShapes", r.initialShapeIndices},
                                        {"record", toJson(r.record.get())}});
    }
    report["failedStartShapes"] = nlohmann::ordered_json::array();
    for (auto const& f : failures) {
        // The status goes in as a number and as text: STATUS_INVALID_ASSET gives "status": 30 and
        // its description in "statusText".
        report["failedStartShapes"].push_back({{"startShape", f.initialShapeIndex},
                                               {"status", static_cast<int>(f.status)},
                                               {"statusText", mdr::getStatusDescription(f.status)},
                                               {"message", toUTF8(f.message)}});
    }
    return report;
}

// Bytes that are not valid UTF-8 become U+FFFD in the text, where dump's default handler would
// throw; a file's path, which goes in unconverted, may hold such bytes.
mdr::Status writeReport(std::string const& path, std::vector<mdr::FileOutputCallbacks::WrittenBlock> const& files,
                        std::vector<mdr::FileOutputCallbacks::StatisticsRecord> const& records,
                        std::vector<mdr::FileOutputCallbacks::FailedStartShape> const& failures) {
    // Complete or not at all: a full disk must not leave half a report, nor spoil the one before.
    std::string const text =
        toJson(files, records, failures).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::string error;
    if (writeWholeFile(path, text, error))
        return mdr::STATUS_OK;
    LogFormatter(mdr::LOG_ERROR, "cannot write the report %s: %s") % path % error;
    return mdr::STATUS_FILE_WRITE_FAILED;
}

} // namespace detail
} // namespace mdrx
