// Prints what an import through the host yields, array by array, so that two builds can be
// compared: per mesh its name, counts and a hash of every coordinate and index array, its
// materials by name, and the warnings. `import_digest FILE...`; one block per file.

#include "mdr/Cache.h"
#include "mdrx/DataBackend.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/Geometry.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/Material.h"
#include "mdrx/URI.h"

#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// FNV-1a over the bytes of the values.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    // n counts elements, not bytes: three 4-byte values feed 12 bytes. The hash runs over the raw
    // memory, so element width and byte order affect it. Successive calls continue the same hash,
    // and with n of 0 it stays as it was and p is never read.
    template <class T> void add(T const* p, size_t n) {
        auto const* b = reinterpret_cast<unsigned char const*>(p);
        for (size_t i = 0; i < n * sizeof(T); ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T> void add(T v) { add(&v, 1); }
};

// One '?' stands for each wide character outside ASCII, so L"Tür" prints as "T?r". Names that
// differ only in such characters look alike in the output.
std::string narrow(std::wstring const& w) {
    std::string s;
    for (wchar_t c : w)
        s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

void printMesh(mdrx::Mesh const& m) {
    uint32_t const faces = m.getFaceCount();
    std::printf("mesh '%s': faces %u holes %u uvSets %u vertices %zu normals %zu\n", narrow(m.getName()).c_str(), faces,
                m.getHolesCount(), m.getUVSetsCount(), m.getVertexCoords().size(), m.getVertexNormalsCoords().size());
    Hash coords;
    coords.add(m.getVertexCoords().data(), m.getVertexCoords().size());
    Hash normals;
    normals.add(m.getVertexNormalsCoords().data(), m.getVertexNormalsCoords().size());
    std::printf("  vertex coords %016llx normal coords %016llx\n", static_cast<unsigned long long>(coords.h),
                static_cast<unsigned long long>(normals.h));
    // Runs over every possible slot rather than the reported count, so coordinates stored in a
    // slot past that count still show up.
    for (uint32_t s = 0; s < mdrx::Mesh::MAX_UV_SETS; ++s) {
        auto const& uv = m.getUVCoords(s);
        Hash h;
        h.add(uv.data(), uv.size());
        Hash idx;
        for (uint32_t f = 0; f < faces; ++f) {
            // The count goes in ahead of the indices to mark where a face ends. Without it, a
            // triangle followed by a quad would hash like a quad followed by a triangle over the
            // same seven indices. A face with a null index pointer adds its count alone.
            idx.add(m.getFaceUVCount(f, s));
            if (uint32_t const* p = m.getFaceUVIndices(f, s))
                idx.add(p, m.getFaceUVCount(f, s));
        }
        if (!uv.empty() || s < m.getUVSetsCount())
            std::printf("  uv set %u: %zu coords %016llx indices %016llx\n", s, uv.size(),
                        static_cast<unsigned long long>(h.h), static_cast<unsigned long long>(idx.h));
    }
    // Separate hashes let a mismatch point to the kind of data that changed. Each depends on face
    // order, so the same faces in another order give other values.
    Hash v, n, holes, enc, mat;
    for (uint32_t f = 0; f < faces; ++f) {
        v.add(m.getFaceVertexCount(f));
        if (uint32_t const* p = m.getFaceVertexIndices(f))
            v.add(p, m.getFaceVertexCount(f));
        n.add(m.getFaceVertexNormalCount(f));
        if (uint32_t const* p = m.getFaceVertexNormalIndices(f))
            n.add(p, m.getFaceVertexNormalCount(f));
        holes.add(m.getFaceHolesCount(f));
        if (uint32_t const* p = m.getFaceHolesIndices(f))
            holes.add(p, m.getFaceHolesCount(f));
        enc.add(m.getFaceEncirclingFace(f));
        mat.add(m.getFaceMaterialIndex(f));
    }
    std::printf("  faces: vertices %016llx normals %016llx holes %016llx encircling %016llx materials %016llx\n",
                static_cast<unsigned long long>(v.h), static_cast<unsigned long long>(n.h),
                static_cast<unsigned long long>(holes.h), static_cast<unsigned long long>(enc.h),
                static_cast<unsigned long long>(mat.h));
    std::printf("  materials:");
    // A null entry still prints, so the names after it keep their position in the list.
    for (auto const& mt : m.getMaterials())
        std::printf(" '%s'", mt ? narrow(mt->getName()).c_str() : "(none)");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: import_digest FILE...\n");
        return 2;
    }
    mdrx::ExtensionManager::instance().loadPlugin(MDR_FBX_PLUGIN);
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        // Only the file name is printed, so runs on copies in different folders can still match.
        std::printf("== %s\n", boost::filesystem::path(argv[i]).filename().string().c_str());
        auto const uri = mdrx::URIUtils::createFileURI(
            mdrx::URIUtils::percentEncode(boost::filesystem::absolute(argv[i]).lexically_normal().wstring()));
        // A new cache for each file keeps one decode from reusing what an earlier one left there.
        // Declared outside the try block, it also outlives the geometry.
        mdrx::MDRUtils::ObjectPtr<mdr::Cache> cache(mdr::Cache::create());
        std::wstring warnings;
        try {
            auto const geometry = mdrx::DataBackend::resolveGeometry(cache.get(), uri->wstring(), nullptr, &warnings);
            std::printf("meshes %zu\n", geometry->getMeshes().size());
            for (auto const& m : geometry->getMeshes())
                printMesh(*m);
        } catch (std::exception const& e) {
            // Goes to standard output, so a failure becomes part of the compared text, and the
            // loop carries on with the next file.
            std::printf("failed: %s\n", e.what());
            ++failures;
        }
        std::printf("warnings: %s\n", narrow(warnings).c_str());
    }
    return failures == 0 ? 0 : 1;
}
