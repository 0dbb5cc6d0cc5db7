#pragma once

// Files read through the host's decode entry with the plug-in loaded at run time.

#include "../support/LogCapture.h"
#include "ExportHarness.h"

#include "mdr/Cache.h"
#include "mdrx/DataBackend.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/ResolveMap.h"

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

namespace fs = boost::filesystem;

inline fs::path fixturePath(std::string const& name) {
    return fs::path(IMPORT_FIXTURES) / name;
}

inline std::wstring fileKey(fs::path const& p) {
    return mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(fs::absolute(p).wstring()))->wstring();
}

inline std::string readFile(fs::path const& p) {
    std::ifstream in(p.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Imported {
    std::shared_ptr<mdrx::Geometry> geometry;
    std::wstring warnings;
    std::vector<std::pair<mdr::LogLevel, std::string>> log;
};

// Decodes the asset of a key as the host does for a generate run, with a cache of its own.
// Log lines are captured only when asked: the log handler is process-wide.
inline Imported importKey(std::wstring const& key, bool captureLog = true) {
    Imported r;
    std::unique_ptr<LogCapture> log(captureLog ? new LogCapture() : nullptr);
    mdrx::MDRUtils::ObjectPtr<mdr::Cache> cache(mdr::Cache::create());
    r.geometry = mdrx::DataBackend::resolveGeometry(cache.get(), key, nullptr, &r.warnings);
    if (log)
        r.log = log->lines();
    return r;
}

using Point = std::array<double, 3>;

inline std::vector<Point> points(mdrx::Mesh const& mesh) {
    std::vector<Point> out;
    std::vector<double> const& v = mesh.getVertexCoords();
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        out.push_back({v[i], v[i + 1], v[i + 2]});
    return out;
}

inline double distance(Point const& a, Point const& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        d = std::max(d, std::abs(a[i] - b[i]));
    return d;
}

// Whether every point of `a` lies within `tolerance` of some point of `b`.
inline bool covered(std::vector<Point> const& a, std::vector<Point> const& b, double tolerance) {
    for (Point const& p : a) {
        bool found = false;
        for (Point const& q : b)
            if (distance(p, q) <= tolerance) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

// The corners of a face as points.
inline std::vector<Point> facePoints(mdrx::Mesh const& mesh, size_t face) {
    std::vector<Point> out;
    std::vector<double> const& v = mesh.getVertexCoords();
    uint32_t const* idx = mesh.getFaceVertexIndices(face);
    for (uint32_t k = 0; k < mesh.getFaceVertexCount(face); ++k)
        out.push_back({v[3 * idx[k]], v[3 * idx[k] + 1], v[3 * idx[k] + 2]});
    return out;
}

} // namespace e2e
