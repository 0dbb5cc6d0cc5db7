#pragma once

// Binary FBX files whose one mesh holds a huge polygon array compressed about 1000:1: a few hundred
// KB that decode to hundreds of MB.

#include "BinaryFbxBuilder.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

// A mesh "bomb" of `triangles` triangles over three control points, in the node "bombNode".
inline std::string arrayBomb(std::uint32_t triangles) {
    // The corners (0, 1, ~2) again and again, deflated as they are made.
    std::vector<std::int32_t> pattern;
    for (int i = 0; i < 4096; ++i)
        pattern.insert(pattern.end(), {0, 1, -3});
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib cannot be initialised");
    std::string compressed;
    std::vector<unsigned char> out(1 << 16);
    std::uint64_t left = std::uint64_t(triangles) * 3 * sizeof(std::int32_t);
    for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
        const size_t piece = static_cast<size_t>(std::min<std::uint64_t>(left, pattern.size() * sizeof(std::int32_t)));
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(pattern.data());
        z.avail_in = static_cast<uInt>(piece);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);

    readertest::BinaryFbxBuilder b(7400);
    b.Begin("Objects");
    b.Begin("Geometry").L(1).S(std::string("bomb\0\1Geometry", 14)).S("Mesh");
    b.Begin("Vertices").ArrayD({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    b.Begin("PolygonVertexIndex")
        .ArrayRaw('i', triangles * 3, 1, static_cast<std::uint32_t>(compressed.size()), compressed)
        .End();
    b.End();
    b.Begin("Model").L(2).S(std::string("bombNode\0\1Model", 16)).S("Mesh").End();
    b.End();
    b.Begin("Connections");
    b.Begin("C").S("OO").L(1).L(2).End();
    b.End();
    std::vector<char> const raw = b.Finish();
    return std::string(raw.begin(), raw.end());
}

} // namespace e2e
