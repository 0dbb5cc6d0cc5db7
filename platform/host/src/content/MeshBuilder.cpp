#include "mdrx/MeshBuilder.h"

#include "mdrx/MeshData.h"

#include <sys/mman.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MDR_TRANSFORM_AVX2 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace mdrx {
namespace {

// Cofactors of the 3x3 part of a row-vector matrix, signed by its determinant: the inverse
// transpose up to a positive factor, which re-normalising removes. It stays defined for a
// singular matrix.
std::array<double, 9> normalMatrix(std::vector<double> const& m) {
    auto a = [&m](int r, int c) { return m[static_cast<size_t>(r * 4 + c)]; };
    std::array<double, 9> cof{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the other two rows and columns cyclically gives each cofactor its sign
            // without a separate factor. For r = 0, c = 1 the result is a(1,2) * a(2,0) - a(1,0) *
            // a(2,2), which is already the negated minor.
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[static_cast<size_t>(r * 3 + c)] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    // Expansion along the first row. A mirroring such as diag(-1, 1, 1) has cofactors diag(1, -1,
    // -1) and determinant -1; flipping the signs gives diag(-1, 1, 1), the true inverse transpose.
    double det = a(0, 0) * cof[0] + a(0, 1) * cof[1] + a(0, 2) * cof[2];
    if (det < 0)
        for (double& v : cof)
            v = -v;
    return cof;
}

// Takes the whole pages of [p, p + bytes) from the system in one step, for memory about to be
// written. Written page by page, each fresh page costs a fault, several times what it costs to take
// them all at once; pages the process holds already cost little.
void takePages(void* p, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static auto const page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t const first = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    uintptr_t const last = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
    // Without it (an older system) the pages come as they are written.
    if (last >= first + 2 * page)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

// Room for `count` values in an array about to be written that far.
template <typename T> void reserveFresh(std::vector<T>& v, size_t count) {
    if (count <= v.capacity())
        return;
    v.reserve(count);
    takePages(v.data() + v.size(), (count - v.size()) * sizeof(T));
}

// A copy of `from` in fresh room.
template <typename T> void copyFresh(std::vector<T>& to, std::vector<T> const& from) {
    to.clear();
    reserveFresh(to, from.size());
    to.assign(from.begin(), from.end());
}
template <typename T> void copyFresh(std::vector<std::vector<T>>& to, std::vector<std::vector<T>> const& from) {
    to.resize(from.size());
    for (size_t s = 0; s < from.size(); ++s)
        copyFresh(to[s], from[s]);
}

void appendWarning(std::wstring& warnings, std::wstring const& name, std::wstring const& text) {
    if (!warnings.empty())
        warnings += L"\n";
    warnings += L"mesh '" + name + L"': " + text;
}

bool allBelow(uint32_t const* idx, size_t n, size_t limit) {
    for (size_t i = 0; i < n; ++i)
        if (idx[i] >= limit)
            return false;
    return true;
}

void append(std::vector<double>& target, std::vector<double>&& coords) {
    if (target.empty())
        target = std::move(coords);
    else
        target.insert(target.end(), coords.begin(), coords.end());
}

// One face's indices of one kind in flat arrays.
struct Range {
    uint32_t const* p;
    size_t n;
};
Range range(std::vector<uint32_t> const& offsets, std::vector<uint32_t> const& idx, size_t face) {
    return {idx.data() + offsets[face], static_cast<size_t>(offsets[face + 1] - offsets[face])};
}

// What createShared makes of complete arrays: whether they can be used as they are, the warnings,
// and for every face the face it is a hole of (the face's index when nothing is dropped).
struct Assembly {
    bool asGiven = true;
    std::wstring notes;
    uint32_t uvSets = 0;
    std::vector<int32_t> encircling;
    uint32_t holesCount = 0;
};

// The number of UV sets a mesh of these arrays has: up to the last set with coordinates or indices.
uint32_t usedUVSets(Mesh::Data const& d) {
    uint32_t sets = 0;
    for (uint32_t s = 0; s < d.uvCoords.size(); ++s)
        if (!d.uvCoords[s].empty() || (s < d.uvIndices.size() && !d.uvIndices[s].empty()))
            sets = s + 1;
    return sets;
}

// Whether the arrays make a mesh as they are: whole coordinates, every index in range, normal
// and UV lists as long as their faces', valid hole links. Fills encircling and holesCount then; a
// mesh without holes keeps both hole arrays and encircling empty, which stands for none.
bool checkAsGiven(Mesh::Data const& d, uint32_t faces, uint32_t uvSets, Assembly& a) {
    if (d.vertexCoords.size() % 3 != 0 || d.normalCoords.size() % 3 != 0)
        return false;
    for (uint32_t s = 0; s < uvSets; ++s)
        if (d.uvCoords[s].size() % 2 != 0)
            return false;
    size_t const vertexCount = d.vertexCoords.size() / 3, normalCount = d.normalCoords.size() / 3;
    if (!allBelow(d.vertexIndices.data(), d.vertexIndices.size(), vertexCount) ||
        !allBelow(d.normalIndices.data(), d.normalIndices.size(), normalCount))
        return false;
    for (uint32_t s = 0; s < uvSets; ++s)
        if (!allBelow(d.uvIndices[s].data(), d.uvIndices[s].size(), d.uvCoords[s].size() / 2))
            return false;
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t const corners = d.vertexOffsets[f + 1] - d.vertexOffsets[f];
        uint32_t const normals = d.normalOffsets[f + 1] - d.normalOffsets[f];
        if (normals != 0 && normals != corners)
            return false;
        for (uint32_t s = 0; s < uvSets; ++s) {
            uint32_t const uvs = d.uvOffsets[s][f + 1] - d.uvOffsets[s][f];
            if (uvs != 0 && uvs != corners)
                return false;
        }
    }
    a.holesCount = 0;
    a.encircling.clear();
    if (d.holeIndices.empty())
        return true;
    reserveFresh(a.encircling, faces);
    a.encircling.assign(faces, -1);
    for (uint32_t f = 0; f < faces; ++f) {
        Range const holes = range(d.holeOffsets, d.holeIndices, f);
        for (size_t k = 0; k < holes.n; ++k) {
            uint32_t const h = holes.p[k];
            if (h >= faces || h == f || d.holeOffsets[h + 1] != d.holeOffsets[h] || a.encircling[f] >= 0 ||
                a.encircling[h] >= 0)
                return false;
            a.encircling[h] = static_cast<int32_t>(f);
            ++a.holesCount;
        }
    }
    return true;
}

// A face (numbered f in the mesh) whose material index lies beyond the mesh's materials.
void materialWarning(Mesh::Data const& d, std::wstring const& name, std::wstring& notes, size_t f, uint32_t face) {
    if (!d.materials.empty() && d.faceMaterials[face] >= d.materials.size())
        appendWarning(notes, name,
                      L"face " + std::to_wstring(f) + L" has material index " + std::to_wstring(d.faceMaterials[face]) +
                          L" but the mesh has " + std::to_wstring(d.materials.size()) + L" materials");
}

// The warnings about faces whose material index lies beyond the mesh's materials, of checked arrays.
void materialWarnings(Mesh::Data const& d, std::wstring const& name, std::wstring& notes) {
    if (d.materials.empty() || d.maxFaceMaterial < d.materials.size())
        return;
    for (size_t f = 0; f < d.faceMaterials.size(); ++f)
        materialWarning(d, name, notes, f, static_cast<uint32_t>(f));
}

// The mesh of arrays that do not make one as they are: faces with a vertex index out of range
// go, normal and UV lists that do not fit their face are dropped, invalid hole links too, and
// coordinates that do not make a whole vector; each with a warning line.
std::shared_ptr<Mesh::Data> filtered(Mesh::Data const& in, uint32_t faceCount, uint32_t uvSets,
                                     std::wstring const& name, std::wstring& notes) {
    auto data = std::make_shared<Mesh::Data>();
    data->vertexCoords.assign(in.vertexCoords.begin(), in.vertexCoords.end() - in.vertexCoords.size() % 3);
    data->normalCoords.assign(in.normalCoords.begin(), in.normalCoords.end() - in.normalCoords.size() % 3);
    if (in.vertexCoords.size() % 3 != 0 || in.normalCoords.size() % 3 != 0)
        appendWarning(notes, name, L"coordinates that do not make a whole vector were dropped");
    size_t const vertexCount = data->vertexCoords.size() / 3, normalCount = data->normalCoords.size() / 3;
    data->uvCoords.resize(uvSets);
    data->uvOffsets.assign(uvSets, std::vector<uint32_t>{0});
    data->uvIndices.resize(uvSets);
    for (uint32_t s = 0; s < uvSets; ++s) {
        auto const& uv = in.uvCoords[s];
        data->uvCoords[s].assign(uv.begin(), uv.end() - uv.size() % 2);
    }

    // Faces whose vertex indices are out of range go; the others keep their order.
    std::vector<int64_t> newIndex(faceCount, -1);
    std::vector<uint32_t> kept;
    for (uint32_t i = 0; i < faceCount; ++i) {
        Range const v = range(in.vertexOffsets, in.vertexIndices, i);
        if (!allBelow(v.p, v.n, vertexCount)) {
            appendWarning(notes, name, L"face " + std::to_wstring(i) + L" has a vertex index out of range, dropped");
            continue;
        }
        newIndex[i] = static_cast<int64_t>(kept.size());
        kept.push_back(i);
    }

    // Hole links: a hole lies in one face, a hole has no holes, a face with holes is no hole.
    std::vector<int32_t> encircling(kept.size(), -1);
    std::vector<uint32_t> holeOffsets(kept.size() + 1, 0), holeIndices;
    for (uint32_t i = 0; i < faceCount; ++i) {
        if (newIndex[i] < 0)
            continue;
        auto const f = static_cast<uint32_t>(newIndex[i]);
        Range const holes = in.holeOffsets.empty() ? Range{nullptr, 0} : range(in.holeOffsets, in.holeIndices, i);
        for (size_t k = 0; k < holes.n; ++k) {
            uint32_t const h = holes.p[k];
            bool const ok = h < faceCount && h != i && newIndex[h] >= 0 && in.holeOffsets[h + 1] == in.holeOffsets[h] &&
                            encircling[f] < 0 && encircling[static_cast<size_t>(newIndex[h])] < 0;
            if (!ok) {
                appendWarning(notes, name,
                              L"invalid hole " + std::to_wstring(h) + L" of face " + std::to_wstring(i) + L" dropped");
                continue;
            }
            auto const hn = static_cast<uint32_t>(newIndex[h]);
            encircling[hn] = static_cast<int32_t>(f);
            holeIndices.push_back(hn);
        }
        holeOffsets[f + 1] = static_cast<uint32_t>(holeIndices.size());
    }

    data->vertexOffsets.reserve(kept.size() + 1);
    data->normalOffsets.reserve(kept.size() + 1);
    for (size_t f = 0; f < kept.size(); ++f) {
        uint32_t const face = kept[f];
        Range const v = range(in.vertexOffsets, in.vertexIndices, face);
        data->vertexIndices.insert(data->vertexIndices.end(), v.p, v.p + v.n);
        data->vertexOffsets.push_back(static_cast<uint32_t>(data->vertexIndices.size()));
        Range const n = range(in.normalOffsets, in.normalIndices, face);
        if (n.n != 0) {
            if (n.n == v.n && allBelow(n.p, n.n, normalCount))
                data->normalIndices.insert(data->normalIndices.end(), n.p, n.p + n.n);
            else
                appendWarning(notes, name, L"normal indices of face " + std::to_wstring(f) + L" dropped");
        }
        data->normalOffsets.push_back(static_cast<uint32_t>(data->normalIndices.size()));
        for (uint32_t s = 0; s < uvSets; ++s) {
            Range const uv = range(in.uvOffsets[s], in.uvIndices[s], face);
            if (uv.n != 0) {
                if (uv.n == v.n && allBelow(uv.p, uv.n, data->uvCoords[s].size() / 2))
                    data->uvIndices[s].insert(data->uvIndices[s].end(), uv.p, uv.p + uv.n);
                else
                    appendWarning(notes, name,
                                  L"UV indices of set " + std::to_wstring(s) + L" of face " + std::to_wstring(f) +
                                      L" dropped");
            }
            data->uvOffsets[s].push_back(static_cast<uint32_t>(data->uvIndices[s].size()));
        }
        if (encircling[f] >= 0)
            ++data->holesCount;
        materialWarning(in, name, notes, f, face);
        data->faceMaterials.push_back(in.faceMaterials[face]);
    }
    data->holeOffsets = std::move(holeOffsets);
    data->holeIndices = std::move(holeIndices);
    data->materials = in.materials;
    data->encircling = std::move(encircling);
    return data;
}

// Arrays that grew piece by piece keep room beyond their size. A mesh keeps none where that is
// cheap to give back, and no large share of a large array's: that room may have been taken whole
// for the first guess of the array's size.
template <typename T> void fit(std::vector<T>& v) {
    if (v.capacity() > v.size() &&
        (v.size() * sizeof(T) < (size_t(1) << 20) || v.capacity() - v.size() > v.capacity() / 8))
        v.shrink_to_fit();
}
void fitCapacity(Mesh::Data& d) {
    fit(d.vertexCoords);
    fit(d.normalCoords);
    for (auto& c : d.uvCoords)
        fit(c);
    for (auto* v : {&d.vertexOffsets, &d.vertexIndices, &d.normalOffsets, &d.normalIndices, &d.holeOffsets,
                    &d.holeIndices, &d.faceMaterials})
        fit(*v);
    for (auto& o : d.uvOffsets)
        fit(o);
    for (auto& i : d.uvIndices)
        fit(i);
    fit(d.encircling);
}

// One point (x, y, z, 1) as a row vector times the 16 values.
inline void transformPoint(double const* p, double* out, std::vector<double> const& t) {
    double const x = p[0], y = p[1], z = p[2];
    for (size_t c = 0; c < 3; ++c)
        out[c] = x * t[c] + y * t[4 + c] + z * t[8 + c] + t[12 + c];
}

// One normal times the cofactor matrix, re-normalised.
inline void transformNormal(double const* n, double* out, std::array<double, 9> const& cof) {
    double o[3];
    for (size_t c = 0; c < 3; ++c)
        o[c] = n[0] * cof[c] + n[1] * cof[3 + c] + n[2] * cof[6 + c];
    double const len = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    for (size_t c = 0; c < 3; ++c)
        out[c] = len > 0 ? o[c] / len : o[c];
}

#if defined(__SSE2__)
// Two vectors of three values as their x, y and z pairs, and back.
inline void load2(double const* p, __m128d& x, __m128d& y, __m128d& z) {
    __m128d const a = _mm_loadu_pd(p), b = _mm_loadu_pd(p + 2), c = _mm_loadu_pd(p + 4);
    x = _mm_shuffle_pd(a, b, 2);
    y = _mm_shuffle_pd(a, c, 1);
    z = _mm_shuffle_pd(b, c, 2);
}
inline void store2(double* p, __m128d x, __m128d y, __m128d z) {
    _mm_storeu_pd(p, _mm_unpacklo_pd(x, y));
    _mm_storeu_pd(p + 2, _mm_shuffle_pd(z, x, 2));
    _mm_storeu_pd(p + 4, _mm_unpackhi_pd(y, z));
}
// x * a + y * b + z * c, in that order.
inline __m128d sum3(__m128d x, __m128d y, __m128d z, double a, double b, double c) {
    return _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(a)), _mm_mul_pd(y, _mm_set1_pd(b))),
                      _mm_mul_pd(z, _mm_set1_pd(c)));
}
#endif

#if defined(MDR_TRANSFORM_AVX2)
// Four vectors of three values as their x, y and z quadruples, and back: each half of a register
// holds two vectors as load2 and store2 lay them out.
__attribute__((target("avx2"))) inline void load4(double const* p, __m256d& x, __m256d& y, __m256d& z) {
    __m256d const a = _mm256_loadu_pd(p), b = _mm256_loadu_pd(p + 4), c = _mm256_loadu_pd(p + 8);
    __m256d const ab = _mm256_permute2f128_pd(a, b, 0x30), ac = _mm256_permute2f128_pd(a, c, 0x21),
                  bc = _mm256_permute2f128_pd(b, c, 0x30);
    x = _mm256_shuffle_pd(ab, ac, 0xA);
    y = _mm256_shuffle_pd(ab, bc, 0x5);
    z = _mm256_shuffle_pd(ac, bc, 0xA);
}
__attribute__((target("avx2"))) inline void store4(double* p, __m256d x, __m256d y, __m256d z) {
    __m256d const xy = _mm256_unpacklo_pd(x, y), zx = _mm256_shuffle_pd(z, x, 0xA), yz = _mm256_unpackhi_pd(y, z);
    _mm256_storeu_pd(p, _mm256_permute2f128_pd(xy, zx, 0x20));
    _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(yz, xy, 0x30));
    _mm256_storeu_pd(p + 8, _mm256_permute2f128_pd(zx, yz, 0x31));
}
// x * a + y * b + z * c, in that order.
__attribute__((target("avx2"))) inline __m256d sum3x4(__m256d x, __m256d y, __m256d z, double a, double b, double c) {
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, _mm256_set1_pd(a)), _mm256_mul_pd(y, _mm256_set1_pd(b))),
                         _mm256_mul_pd(z, _mm256_set1_pd(c)));
}

// len > 0 ? o / len : o, `positive` telling where len > 0.
__attribute__((target("avx2"))) inline __m256d scaled4(__m256d o, __m256d len, __m256d positive) {
    return _mm256_or_pd(_mm256_and_pd(positive, _mm256_div_pd(o, len)), _mm256_andnot_pd(positive, o));
}

// The part of transformCoords that four vectors at a time can do; answers the values done.
__attribute__((target("avx2"))) size_t transformPoints4(double const* v, double* out, size_t size,
                                                        std::vector<double> const& t) {
    size_t i = 0;
    for (; i + 11 < size; i += 12) {
        __m256d x, y, z;
        load4(v + i, x, y, z);
        store4(out + i, _mm256_add_pd(sum3x4(x, y, z, t[0], t[4], t[8]), _mm256_set1_pd(t[12])),
               _mm256_add_pd(sum3x4(x, y, z, t[1], t[5], t[9]), _mm256_set1_pd(t[13])),
               _mm256_add_pd(sum3x4(x, y, z, t[2], t[6], t[10]), _mm256_set1_pd(t[14])));
    }
    return i;
}
__attribute__((target("avx2"))) size_t transformNormals4(double const* n, double* out, size_t size,
                                                         std::array<double, 9> const& cof) {
    size_t i = 0;
    __m256d const zero = _mm256_setzero_pd();
    for (; i + 11 < size; i += 12) {
        __m256d x, y, z;
        load4(n + i, x, y, z);
        __m256d const o0 = sum3x4(x, y, z, cof[0], cof[3], cof[6]);
        __m256d const o1 = sum3x4(x, y, z, cof[1], cof[4], cof[7]);
        __m256d const o2 = sum3x4(x, y, z, cof[2], cof[5], cof[8]);
        __m256d const len = _mm256_sqrt_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(o0, o0), _mm256_mul_pd(o1, o1)), _mm256_mul_pd(o2, o2)));
        __m256d const positive = _mm256_cmp_pd(len, zero, _CMP_GT_OQ);
        store4(out + i, scaled4(o0, len, positive), scaled4(o1, len, positive), scaled4(o2, len, positive));
    }
    return i;
}

bool hasAVX2() {
    static bool const has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Vertices (x, y, z, 1) as row vectors times the 16 values, and normals times the inverse transpose
// of the 3x3 part, re-normalised; `out` may be the input itself. Four or two vectors are done at
// once where the processor can, each with the very operations, in the very order, of one at a time.
void transformCoords(std::vector<double> const& v, std::vector<double>& vOut, std::vector<double> const& n,
                     std::vector<double>& nOut, std::vector<double> const& t) {
    if (&vOut != &v)
        reserveFresh(vOut, v.size());
    vOut.resize(v.size());
    size_t i = 0;
#if defined(MDR_TRANSFORM_AVX2)
    if (hasAVX2())
        i = transformPoints4(v.data(), vOut.data(), v.size(), t);
#endif
#if defined(__SSE2__)
    for (; i + 5 < v.size(); i += 6) {
        __m128d x, y, z;
        load2(v.data() + i, x, y, z);
        store2(vOut.data() + i, _mm_add_pd(sum3(x, y, z, t[0], t[4], t[8]), _mm_set1_pd(t[12])),
               _mm_add_pd(sum3(x, y, z, t[1], t[5], t[9]), _mm_set1_pd(t[13])),
               _mm_add_pd(sum3(x, y, z, t[2], t[6], t[10]), _mm_set1_pd(t[14])));
    }
#endif
    for (; i + 2 < v.size(); i += 3)
        transformPoint(v.data() + i, vOut.data() + i, t);
    for (; i < v.size(); ++i)
        vOut[i] = 0;

    // A normal n goes to n * (A^-1)^T, A the 3x3 part; cof[r * 3 + c] is that matrix's row r, column c.
    std::array<double, 9> const cof = normalMatrix(t);
    if (&nOut != &n)
        reserveFresh(nOut, n.size());
    nOut.resize(n.size());
    i = 0;
#if defined(MDR_TRANSFORM_AVX2)
    if (hasAVX2())
        i = transformNormals4(n.data(), nOut.data(), n.size(), cof);
#endif
#if defined(__SSE2__)
    __m128d const zero = _mm_setzero_pd();
    for (; i + 5 < n.size(); i += 6) {
        __m128d x, y, z;
        load2(n.data() + i, x, y, z);
        __m128d const o0 = sum3(x, y, z, cof[0], cof[3], cof[6]);
        __m128d const o1 = sum3(x, y, z, cof[1], cof[4], cof[7]);
        __m128d const o2 = sum3(x, y, z, cof[2], cof[5], cof[8]);
        __m128d const len =
            _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(o0, o0), _mm_mul_pd(o1, o1)), _mm_mul_pd(o2, o2)));
        // len > 0 ? o / len : o
        __m128d const positive = _mm_cmpgt_pd(len, zero);
        auto scaled = [&](__m128d o) {
            return _mm_or_pd(_mm_and_pd(positive, _mm_div_pd(o, len)), _mm_andnot_pd(positive, o));
        };
        store2(nOut.data() + i, scaled(o0), scaled(o1), scaled(o2));
    }
#endif
    for (; i + 2 < n.size(); i += 3)
        transformNormal(n.data() + i, nOut.data() + i, cof);
    for (; i < n.size(); ++i)
        nOut[i] = 0;
}

// Indices come face after face: one is appended to its face's range when that is the last one
// (faces in between get empty ranges). False for a face before the last.
inline bool appendIndex(std::vector<uint32_t>& offsets, std::vector<uint32_t>& indices, uint32_t face, uint32_t index) {
    size_t const ranges = offsets.size() - 1;
    if (face + 1 == ranges) {
        indices.push_back(index);
        offsets.back() = static_cast<uint32_t>(indices.size());
        return true;
    }
    if (face < ranges)
        return false;
    offsets.resize(face + 1, offsets.back());
    indices.push_back(index);
    offsets.push_back(static_cast<uint32_t>(indices.size()));
    return true;
}

} // namespace

MeshBuilder::MeshBuilder() : mData(std::make_shared<Mesh::Data>()) {}
MeshBuilder::~MeshBuilder() = default;

MeshBuilder::MeshBuilder(MeshBuilder const& other)
    : mName(other.mName), mData(std::make_shared<Mesh::Data>(*other.mData)), mBase(other.mBase),
      mTransform(other.mTransform), mLate(other.mLate) {}

MeshBuilder& MeshBuilder::operator=(MeshBuilder const& other) {
    if (this != &other) {
        MeshBuilder copy(other);
        mName = std::move(copy.mName);
        mData = std::move(copy.mData);
        mBase = std::move(copy.mBase);
        mTransform = std::move(copy.mTransform);
        mLate = std::move(copy.mLate);
        mComplete = false;
    }
    return *this;
}

// The copy is made when it is needed: its arrays stay the mesh's until then, and when the builder
// is the last to hold them by then, it takes them and transforms the coordinates where they lie.
MeshBuilder::MeshBuilder(Mesh const& mesh, std::vector<double> const& t)
    : mName(mesh.getName()), mData(std::make_shared<Mesh::Data>()), mBase(mesh.mData), mTransform(t) {
    if (t.size() != 16)
        throw std::invalid_argument("mesh builder: a transformation has 16 values, not " + std::to_string(t.size()));
    mData->materials = mesh.getMaterials();
}

// The builder's own arrays, for a change.
void MeshBuilder::own() const {
    if (mData.use_count() > 1)
        mData = std::make_shared<Mesh::Data>(*mData);
    mComplete = false;
}

// Before the arrays change: they are the builder's own, the copied mesh's coordinates transformed,
// and they no longer count as checked.
void MeshBuilder::prepareChange() const {
    takeBase();
    own();
    mData->checked = false;
}

// Takes the arrays of the mesh this builder was made from: the arrays themselves when nothing else
// holds them any more (nothing can see them change then), a copy otherwise.
void MeshBuilder::takeBase() const {
    if (!mBase)
        return;
    own();
    Mesh::Data& d = *mData;
    std::shared_ptr<Mesh::Data const> base = std::move(mBase);
    mBase.reset();
    uint32_t const faces = base->faceCount();
    // The last holder's arrays are taken as they are, others copied; the base is changed only then.
    bool const last = base.use_count() == 1;
    auto& b = const_cast<Mesh::Data&>(*base);
    auto take = [last](auto& to, auto& from) {
        if (last)
            to = std::move(from);
        else
            copyFresh(to, from);
    };
    if (last || mTransform.empty()) {
        take(d.vertexCoords, b.vertexCoords);
        take(d.normalCoords, b.normalCoords);
        if (!mTransform.empty())
            transformCoords(d.vertexCoords, d.vertexCoords, d.normalCoords, d.normalCoords, mTransform);
    } else {
        transformCoords(b.vertexCoords, d.vertexCoords, b.normalCoords, d.normalCoords, mTransform);
    }
    take(d.uvCoords, b.uvCoords);
    take(d.vertexOffsets, b.vertexOffsets);
    take(d.vertexIndices, b.vertexIndices);
    take(d.normalOffsets, b.normalOffsets);
    take(d.normalIndices, b.normalIndices);
    take(d.uvOffsets, b.uvOffsets);
    take(d.uvIndices, b.uvIndices);
    take(d.holeOffsets, b.holeOffsets);
    take(d.holeIndices, b.holeIndices);
    take(d.encircling, b.encircling);
    take(d.faceMaterials, b.faceMaterials);
    mTransform.clear();
    d.expandShared(); // the preparator's meshes leave some arrays to the vertex offsets
    // Checked arrays stay checked: only the placement of their coordinates changed.
    d.checked = base->checked;
    d.maxFaceMaterial = base->maxFaceMaterial;
    d.holesCount = d.checked ? base->holesCount : 0;
    // Arrays of a mesh made elsewhere may be short of their faces; they read as empty there.
    d.faceMaterials.resize(faces, 0);
    auto pad = [faces](std::vector<uint32_t>& o) {
        if (o.empty())
            o.push_back(0);
        o.resize(std::max<size_t>(o.size(), faces + 1), o.back());
    };
    pad(d.vertexOffsets);
    pad(d.normalOffsets);
    if (!d.holeOffsets.empty() || !d.holeIndices.empty())
        pad(d.holeOffsets);
    d.uvIndices.resize(d.uvOffsets.size());
    for (auto& o : d.uvOffsets)
        pad(o);
}

void MeshBuilder::setName(std::wstring const& name) {
    mName = name;
}

void MeshBuilder::addVertexCoords(std::vector<double> const& coords) {
    prepareChange();
    auto& target = mData->vertexCoords;
    target.insert(target.end(), coords.begin(), coords.end());
}

void MeshBuilder::addNormalCoords(std::vector<double> const& coords) {
    prepareChange();
    auto& target = mData->normalCoords;
    target.insert(target.end(), coords.begin(), coords.end());
}

void MeshBuilder::addUVCoords(uint32_t uvSet, std::vector<double> const& coords) {
    addUVCoords(uvSet, std::vector<double>(coords));
}

void MeshBuilder::addVertexCoords(std::vector<double>&& coords) {
    prepareChange();
    append(mData->vertexCoords, std::move(coords));
}

void MeshBuilder::addNormalCoords(std::vector<double>&& coords) {
    prepareChange();
    append(mData->normalCoords, std::move(coords));
}

void MeshBuilder::addUVCoords(uint32_t uvSet, std::vector<double>&& coords) {
    if (uvSet >= Mesh::MAX_UV_SETS)
        throw std::out_of_range("mesh builder: no UV set " + std::to_string(uvSet));
    prepareChange();
    Mesh::Data& d = *mData;
    if (d.uvCoords.size() <= uvSet)
        d.uvCoords.resize(uvSet + 1);
    append(d.uvCoords[uvSet], std::move(coords));
}

uint32_t MeshBuilder::addFaceSlow() {
    if (mComplete || mBase)
        prepareChange();
    Mesh::Data& d = *mData;
    // Meshes have about as many faces as vertices, of four corners or fewer: room for that much
    // at the first face saves growing step by step (what is left over is given back at the end).
    if (d.faceMaterials.empty() && d.faceMaterials.capacity() == 0) {
        size_t const vertices = d.vertexCoords.size() / 3;
        reserveFresh(d.faceMaterials, vertices);
        reserveFresh(d.vertexOffsets, vertices + 1);
        reserveFresh(d.vertexIndices, 4 * vertices);
    }
    d.faceMaterials.push_back(0);
    return static_cast<uint32_t>(d.faceMaterials.size() - 1);
}

void MeshBuilder::throwNoFace(uint32_t face) {
    throw std::out_of_range("mesh builder: no face " + std::to_string(face));
}

// The index arrays of a kind.
std::pair<std::vector<uint32_t>*, std::vector<uint32_t>*> MeshBuilder::arraysOf(uint32_t kind) const {
    Mesh::Data& d = *mData;
    if (kind == KIND_VERTEX)
        return {&d.vertexOffsets, &d.vertexIndices};
    if (kind == KIND_NORMAL)
        return {&d.normalOffsets, &d.normalIndices};
    if (kind == KIND_HOLE) {
        // Empty hole arrays stand for a mesh without holes; the first hole starts them.
        if (d.holeOffsets.empty())
            d.holeOffsets.push_back(0);
        return {&d.holeOffsets, &d.holeIndices};
    }
    uint32_t const set = kind - KIND_UV;
    if (d.uvOffsets.size() <= set) {
        d.uvOffsets.resize(set + 1, std::vector<uint32_t>{0});
        d.uvIndices.resize(set + 1);
        if (d.uvCoords.size() < d.uvOffsets.size())
            d.uvCoords.resize(d.uvOffsets.size());
    }
    return {&d.uvOffsets[set], &d.uvIndices[set]};
}

// Every case but the common one: the builder's first change after a mesh was made from it or it
// was made from a mesh, a face out of range, the first index of a kind, an index for an earlier
// face (it waits in mLate until the arrays are finished) or one that needs more room. The first
// index of a kind makes room for as many as the faces have vertex indices.
void MeshBuilder::addIndex(uint32_t kind, uint32_t face, uint32_t index) {
    if (mComplete || mBase)
        prepareChange();
    Mesh::Data& d = *mData;
    if (face >= d.faceMaterials.size())
        throwNoFace(face);
    auto const [offsets, indices] = arraysOf(kind);
    if (indices->empty() && kind != KIND_VERTEX && kind != KIND_HOLE) {
        reserveFresh(*indices, d.vertexIndices.size());
        reserveFresh(*offsets, d.faceMaterials.size() + 1);
    }
    if (!appendIndex(*offsets, *indices, face, index))
        mLate[kind].emplace_back(face, index);
}

void MeshBuilder::addFaceUVIndexSlow(uint32_t f, uint32_t uvSet, uint32_t index) {
    if (uvSet >= Mesh::MAX_UV_SETS)
        throw std::out_of_range("mesh builder: no UV set " + std::to_string(uvSet));
    addIndex(KIND_UV + uvSet, f, index);
}

void MeshBuilder::addFaceHoleIndex(uint32_t f, uint32_t holeFace) {
    addIndex(KIND_HOLE, f, holeFace);
}

void MeshBuilder::addMaterial(std::shared_ptr<Material> material) {
    own();
    mData->materials.push_back(std::move(material));
}

void MeshBuilder::resetMaterials() {
    own();
    mData->materials.clear();
}

void MeshBuilder::setFaceMaterialIndexSlow(uint32_t f, uint32_t materialIndex) {
    if (mComplete || mBase)
        prepareChange();
    Mesh::Data& d = *mData;
    if (f >= d.faceMaterials.size())
        throwNoFace(f);
    d.faceMaterials[f] = materialIndex;
}

// Every kind gets a range per face, and the indices that came late join their faces' ranges,
// after those the face had already.
void MeshBuilder::finishArrays() const {
    Mesh::Data& d = *mData;
    auto const faces = static_cast<uint32_t>(d.faceMaterials.size());
    for (uint32_t kind = 0; kind < KIND_COUNT; ++kind) {
        if (kind >= KIND_UV && kind < KIND_HOLE && kind - KIND_UV >= d.uvOffsets.size())
            continue;
        auto const [offsets, indices] = arraysOf(kind);
        std::vector<uint32_t>& o = *offsets;
        std::vector<uint32_t>& idx = *indices;
        std::vector<Late>& late = mLate[kind];
        if (kind == KIND_HOLE && idx.empty() && late.empty()) {
            std::vector<uint32_t>().swap(o);
            continue;
        }
        if (o.size() < faces + 1u) {
            reserveFresh(o, faces + 1u);
            o.resize(faces + 1u, o.back());
        }
        if (late.empty())
            continue;
        std::stable_sort(late.begin(), late.end(), [](Late const& a, Late const& b) { return a.first < b.first; });
        std::vector<uint32_t> merged, mergedOffsets(faces + 1u, 0);
        merged.reserve(idx.size() + late.size());
        size_t next = 0;
        for (uint32_t f = 0; f < faces; ++f) {
            merged.insert(merged.end(), idx.begin() + o[f], idx.begin() + o[f + 1]);
            for (; next < late.size() && late[next].first == f; ++next)
                merged.push_back(late[next].second);
            mergedOffsets[f + 1] = static_cast<uint32_t>(merged.size());
        }
        idx = std::move(merged);
        o = std::move(mergedOffsets);
        late.clear();
        late.shrink_to_fit();
    }
    // Every UV set below the last one used has its arrays.
    size_t const sets = std::max(d.uvCoords.size(), d.uvOffsets.size());
    d.uvCoords.resize(sets);
    d.uvIndices.resize(sets);
    d.uvOffsets.resize(sets, std::vector<uint32_t>(faces + 1u, 0));
}

std::shared_ptr<Mesh> MeshBuilder::createShared(std::wstring* warnings) const {
    std::wstring notes;
    std::shared_ptr<Mesh::Data const> data;
    if (!mComplete) {
        takeBase();
        own();
    }
    Mesh::Data& d = *mData;
    if (mComplete || d.checked) {
        // Arrays checked before: at most the placement of the coordinates or the materials differ.
        materialWarnings(d, mName, notes);
        mComplete = true;
        data = mData;
    } else {
        finishArrays();
        auto const faces = static_cast<uint32_t>(d.faceMaterials.size());
        uint32_t const uvSets = usedUVSets(d);
        Assembly a;
        if (checkAsGiven(d, faces, uvSets, a)) {
            // The builder's arrays are the mesh's: they are shared until the builder changes.
            d.uvCoords.resize(uvSets);
            d.uvOffsets.resize(uvSets);
            d.uvIndices.resize(uvSets);
            d.encircling = std::move(a.encircling);
            d.holesCount = a.holesCount;
            fitCapacity(d);
            d.maxFaceMaterial =
                d.faceMaterials.empty() ? 0 : *std::max_element(d.faceMaterials.begin(), d.faceMaterials.end());
            d.checked = true;
            materialWarnings(d, mName, notes);
            mComplete = true;
            data = mData;
        } else {
            data = filtered(d, faces, uvSets, mName, notes);
        }
    }
    if (warnings != nullptr && !notes.empty()) {
        if (!warnings->empty())
            *warnings += L"\n";
        *warnings += notes;
    }
    return std::make_shared<Mesh>(mName, std::move(data));
}

// If building throws, the reset is not reached and the builder keeps its content.
std::shared_ptr<Mesh> MeshBuilder::createSharedAndReset(std::wstring* warnings) {
    std::shared_ptr<Mesh> mesh = createShared(warnings);
    reset();
    return mesh;
}

void MeshBuilder::reset() {
    mName.clear();
    mData = std::make_shared<Mesh::Data>();
    mBase.reset();
    mTransform.clear();
    for (auto& late : mLate)
        late.clear();
    mComplete = false;
}

} // namespace mdrx
