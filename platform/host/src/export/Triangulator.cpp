/*
 * Cuts polygons with holes into triangles by feeding their rings to a GLU tessellator and
 * gathering the vertices its callbacks hand back. One State lives as long as the Triangulator and
 * travels through GLU as the polygon data, which is how the callbacks reach the mesh, the corner
 * storage and the result. Corners pass through GLU as plain pointers, and once the polygon has
 * ended each three emitted ones become a face. The State is reset and reused by each call, so one
 * instance can work on only one face at a time.
 */
#include "export/Triangulator.h"

#include <GL/glu.h>

#include <array>
#include <deque>

namespace mdrx {
namespace prep {
namespace {

// A corner handed to the tessellator; coordinates must stay put until the polygon ends.
struct Corner {
    std::array<GLdouble, 3> xyz;
    uint32_t v;
    // Signed and 64 bits wide, so that -1 can't collide with a 32-bit index.
    int64_t n;                                 // -1: none
    std::array<int64_t, Mesh::MAX_UV_SETS> uv; // -1: none
};

struct GluTessDeleter {
    void operator()(GLUtesselator* t) const {
        if (t != nullptr)
            gluDeleteTess(t);
    }
};

} // namespace

struct Triangulator::State {
    std::unique_ptr<GLUtesselator, GluTessDeleter> tess;
    // A deque doesn't move its elements on push_back, so pointers held by GLU and by emitted stay
    // valid while corners are added. A vector would break them when it grows.
    std::deque<Corner> corners;
    std::vector<Corner const*> emitted;
    WorkMesh* mesh = nullptr;
    bool failed = false;

    Corner& corner(Loop const& l, size_t i) {
        Corner c;
        c.v = l.v[i];
        c.xyz = mesh->vertex(c.v);
        c.n = l.n.empty() ? -1 : static_cast<int64_t>(l.n[i]);
        for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
            c.uv[s] = l.uv[s].empty() ? -1 : static_cast<int64_t>(l.uv[s][i]);
        corners.push_back(c);
        return corners.back();
    }
};

namespace {

using State = Triangulator::State;

// The primitive type can be ignored because only plain triangles arrive, so the runs simply follow
// each other in emitted.
void GLAPIENTRY onBegin(GLenum, void*) {}
void GLAPIENTRY onEnd(void*) {}
// Having an edge-flag callback makes the tessellator give plain triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onVertex(void* vertex, void* data) {
    static_cast<State*>(data)->emitted.push_back(static_cast<Corner const*>(vertex));
}

// Only notes the failure; triangulate looks at the flag after the polygon has ended.
void GLAPIENTRY onError(GLenum, void* data) {
    static_cast<State*>(data)->failed = true;
}

void GLAPIENTRY onCombine(GLdouble coords[3], void* vertexData[4], GLfloat weight[4], void** out, void* data) {
    auto* st = static_cast<State*>(data);
    WorkMesh& m = *st->mesh;
    Corner c;
    c.xyz = {coords[0], coords[1], coords[2]};
    // This may reallocate the mesh's coordinates, which does no harm to GLU because each corner
    // carries its own copy of its position.
    c.v = m.addVertex({coords[0], coords[1], coords[2]});
    // A new corner gets a normal or UV only when every corner it is made from has one.
    bool haveNormal = true;
    std::array<bool, Mesh::MAX_UV_SETS> haveUV;
    haveUV.fill(true);
    for (int i = 0; i < 4; ++i) {
        auto const* src = static_cast<Corner const*>(vertexData[i]);
        // Slots are null when fewer than four corners are joined. A corner of zero weight adds
        // nothing, so its missing normal or UV doesn't count either.
        if (src == nullptr || weight[i] == 0.0f)
            continue;
        haveNormal = haveNormal && src->n >= 0;
        for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
            haveUV[s] = haveUV[s] && src->uv[s] >= 0;
    }
    Vec3 n{0, 0, 0};
    std::array<std::array<double, 2>, Mesh::MAX_UV_SETS> uv{};
    for (int i = 0; i < 4; ++i) {
        auto const* src = static_cast<Corner const*>(vertexData[i]);
        if (src == nullptr || weight[i] == 0.0f)
            continue;
        double w = weight[i];
        if (haveNormal)
            for (int k = 0; k < 3; ++k)
                n[k] += w * m.nrm[3 * static_cast<size_t>(src->n) + k];
        for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
            if (haveUV[s] && s < m.uv.size())
                for (int k = 0; k < 2; ++k)
                    uv[s][k] += w * m.uv[s][2 * static_cast<size_t>(src->uv[s]) + k];
    }
    // Blending shortens unit vectors: (1,0,0) and (0,1,0) at half weight each give (0.5,0.5,0),
    // about 0.71 long, so the sum is normalised again.
    c.n = haveNormal ? static_cast<int64_t>(m.addNormal(normalized(n))) : -1;
    for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s) {
        if (haveUV[s] && s < m.uv.size()) {
            m.uv[s].push_back(uv[s][0]);
            m.uv[s].push_back(uv[s][1]);
            c.uv[s] = static_cast<int64_t>(m.uv[s].size() / 2 - 1);
        } else {
            c.uv[s] = -1;
        }
    }
    st->corners.push_back(c);
    *out = &st->corners.back();
}

template <typename F> _GLUfuncptr fn(F f) {
    return reinterpret_cast<_GLUfuncptr>(f);
}

} // namespace

Triangulator::Triangulator() : mState(new State) {
    mState->tess.reset(gluNewTess());
    GLUtesselator* t = mState->tess.get();
    // Without a tessellator the object stays usable: plain triangles still pass, and triangulate
    // answers false for other faces.
    if (t == nullptr)
        return;
    gluTessCallback(t, GLU_TESS_BEGIN_DATA, fn(&onBegin));
    gluTessCallback(t, GLU_TESS_END_DATA, fn(&onEnd));
    gluTessCallback(t, GLU_TESS_VERTEX_DATA, fn(&onVertex));
    gluTessCallback(t, GLU_TESS_EDGE_FLAG_DATA, fn(&onEdgeFlag));
    gluTessCallback(t, GLU_TESS_COMBINE_DATA, fn(&onCombine));
    gluTessCallback(t, GLU_TESS_ERROR_DATA, fn(&onError));
    // Under the odd rule an area inside the outer ring and one hole counts 2 or 0, depending on
    // the hole's direction. Both are even, so holes are cut out whichever way they wind.
    gluTessProperty(t, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
}

Triangulator::~Triangulator() = default;

namespace {

Loop loopOf(std::vector<Corner const*> const& tri, size_t at) {
    Loop l;
    for (size_t i = at; i < at + 3; ++i) {
        Corner const& c = *tri[i];
        l.v.push_back(c.v);
        if (c.n >= 0)
            l.n.push_back(static_cast<uint32_t>(c.n));
        for (size_t s = 0; s < Mesh::MAX_UV_SETS; ++s)
            if (c.uv[s] >= 0)
                l.uv[s].push_back(static_cast<uint32_t>(c.uv[s]));
    }
    // Only lists that every corner filled are kept.
    if (l.n.size() != 3)
        l.n.clear();
    for (auto& u : l.uv)
        if (u.size() != 3)
            u.clear();
    return l;
}

} // namespace

bool Triangulator::triangulate(WorkMesh& mesh, Face const& face, std::vector<Face>& out) {
    if (face.holes.empty() && face.outer.size() == 3) {
        out.push_back(Face{face.outer, {}});
        return true;
    }
    GLUtesselator* t = mState->tess.get();
    Vec3 normal = mesh.newell(face.outer);
    // Written as a negated comparison so that a NaN normal is refused too.
    if (t == nullptr || face.outer.size() < 3 || !(dot(normal, normal) > 0.0))
        return false;
    normal = normalized(normal);
    State& st = *mState;
    st.mesh = &mesh;
    st.corners.clear();
    st.emitted.clear();
    st.failed = false;
    // GLU orients its triangles by this normal, which keeps them facing the way the face did.
    gluTessNormal(t, normal[0], normal[1], normal[2]);
    gluTessBeginPolygon(t, &st);
    auto contour = [&](Loop const& l) {
        gluTessBeginContour(t);
        for (size_t i = 0; i < l.size(); ++i) {
            Corner& c = st.corner(l, i);
            gluTessVertex(t, c.xyz.data(), &c);
        }
        gluTessEndContour(t);
    };
    contour(face.outer);
    for (auto const& h : face.holes)
        if (h.size() >= 3)
            contour(h);
    gluTessEndPolygon(t);
    if (st.failed)
        return false;
    size_t before = out.size();
    // Six emitted corners give faces at 0 and 3. Adding to i, rather than subtracting from the
    // size, keeps an empty list from wrapping round.
    for (size_t i = 0; i + 2 < st.emitted.size(); i += 3)
        out.push_back(Face{loopOf(st.emitted, i), {}});
    return out.size() > before;
}

} // namespace prep
} // namespace mdrx
