// mdr-host import: decodes a file into one geometry through the host's decode entry.

#include "Commands.h"

#include "mdr/Cache.h"
#include "mdrx/DataBackend.h"
#include "mdrx/MDRUtils.h"

#include <boost/filesystem.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>

namespace mdrhost {
namespace {

// Decodes one file into a geometry and prints what its meshes contain, as text or as JSON.
// runImport checks the arguments and the path, loads the plug-ins and calls the decode entry while
// log lines are held back. Each decoded mesh is then reduced to a MeshSummary with narrow strings,
// so neither printer has to walk materials or map lists. Warnings travel separately, as one text
// that is split into lines for printing.
struct MeshSummary {
    std::string name;
    uint32_t faces = 0;
    size_t vertices = 0;
    // One entry per material slot of the mesh, in order. An empty slot gives an empty name, so
    // positions still match the mesh.
    std::vector<std::string> materials;
    // Key and texture of each distinct texture key, in the order first met.
    std::vector<std::pair<std::string, std::shared_ptr<mdrx::Texture>>> textures;
};

// Copies names and counts out of the mesh but shares its textures, which stay alive as long as the
// summary does.
MeshSummary summarize(mdrx::Mesh const& mesh) {
    MeshSummary s;
    s.name = narrow(mesh.getName());
    s.faces = mesh.getFaceCount();
    // The coordinates are a flat list of x, y, z, so 24 numbers mean 8 vertices.
    s.vertices = mesh.getVertexCoords().size() / 3;
    // Shared by all materials and map lists of the mesh: a texture used by two materials, or as
    // two kinds of map, is listed once, where it is first met.
    std::set<std::wstring> seen;
    for (auto const& m : mesh.getMaterials()) {
        s.materials.push_back(m ? narrow(m->getName()) : std::string());
        if (!m)
            continue;
        for (int list = 0; list < mdrx::Material::MAP_LIST_COUNT; ++list) {
            auto l = static_cast<mdrx::Material::MapList>(list);
            auto const& keys = m->getMapKeys(l);
            auto const& textures = m->getMaps(l);
            // Keys and textures are matched by index, and the texture list may be the shorter one.
            // A key without a texture is kept with a null pointer, which printText shows as "not
            // read". Empty keys are passed over.
            for (size_t i = 0; i < keys.size(); ++i)
                if (!keys[i].empty() && seen.insert(keys[i]).second)
                    s.textures.emplace_back(narrow(keys[i]), i < textures.size() ? textures[i] : nullptr);
        }
    }
    return s;
}

// Splits the collected warnings at line ends and drops empty lines, so the number of warnings
// printed is the number of lines with text.
std::vector<std::string> lines(std::wstring const& text) {
    std::vector<std::string> out;
    std::wistringstream in(text);
    for (std::wstring line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(narrow(line));
    return out;
}

std::string join(std::vector<std::string> const& items) {
    std::string out;
    for (auto const& i : items)
        out += (out.empty() ? "" : ", ") + i;
    return out;
}

void printText(std::string const& file, std::vector<MeshSummary> const& meshes,
               std::vector<std::string> const& warnings) {
    size_t faces = 0, vertices = 0;
    // Sets, because meshes can share materials and textures: two meshes that both use one material
    // add 1 to the total, whereas their faces and vertices are summed.
    std::set<std::string> materials, textures;
    for (auto const& m : meshes) {
        faces += m.faces;
        vertices += m.vertices;
        materials.insert(m.materials.begin(), m.materials.end());
        for (auto const& t : m.textures)
            textures.insert(t.first);
    }
    std::printf("%s: %zu meshes, %zu faces, %zu vertices, %zu materials, %zu textures, %zu warnings\n", file.c_str(),
                meshes.size(), faces, vertices, materials.size(), textures.size(), warnings.size());
    for (auto const& m : meshes) {
        std::printf("mesh '%s': %u faces, %zu vertices\n", m.name.c_str(), m.faces, m.vertices);
        if (!m.materials.empty())
            std::printf("  materials: %s\n", join(m.materials).c_str());
        for (auto const& t : m.textures) {
            if (t.second)
                std::printf("  texture %s (%ux%u)\n", t.first.c_str(), t.second->getWidth(), t.second->getHeight());
            else
                std::printf("  texture %s (not read)\n", t.first.c_str());
        }
    }
    for (auto const& w : warnings)
        std::printf("warning: %s\n", w.c_str());
}

void printJSON(std::vector<MeshSummary> const& meshes, std::vector<std::string> const& warnings) {
    // The ordered type keeps members in the order they are added, so the output has a stable
    // layout. The arrays are created up front and are present even when there are no meshes or
    // warnings.
    nlohmann::ordered_json out = {{"meshes", nlohmann::ordered_json::array()}, {"warnings", warnings}};
    for (auto const& m : meshes) {
        nlohmann::ordered_json textures = nlohmann::ordered_json::array();
        // Only the keys go into the JSON; texture sizes, and whether a texture was read, appear in
        // the text form alone.
        for (auto const& t : m.textures)
            textures.push_back(t.first);
        out["meshes"].push_back({{"name", m.name},
                                 {"faces", m.faces},
                                 {"vertices", m.vertices},
                                 {"materials", m.materials},
                                 {"textures", textures}});
    }
    // Names from files may hold any bytes; they are replaced rather than failing the dump.
    std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << std::endl;
}

} // namespace

// Options and the file name may come in any order. A bad argument returns EXIT_CODE_USAGE; a file
// that cannot be used or decoded returns EXIT_CODE_FAILURE.
int runImport(GlobalOptions const& global, std::vector<std::string> const& args) {
    std::string file;
    bool json = false;
    for (auto const& a : args) {
        if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "mdr-host import: unknown option %s\n", a.c_str());
            return EXIT_CODE_USAGE;
        } else if (!file.empty()) {
            std::fprintf(stderr, "mdr-host import: one file only\n");
            return EXIT_CODE_USAGE;
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "mdr-host import: give a file to import\n");
        return EXIT_CODE_USAGE;
    }
    // An empty answer means the path can be used. The check precedes the loading of plug-ins, so a
    // mistyped path is reported without that work.
    std::string const notAFile = whyNotAFile(file);
    if (!notAFile.empty()) {
        std::fprintf(stderr, "mdr-host import: cannot import '%s': %s\n", file.c_str(), notAFile.c_str());
        return EXIT_CODE_FAILURE;
    }
    loadPlugins(global);

    // Declared before the geometry and therefore destroyed after it.
    mdrx::MDRUtils::ObjectPtr<mdr::Cache> cache(mdr::Cache::create());
    std::wstring warnings;
    std::shared_ptr<mdrx::Geometry> geometry;
    // The decode's log lines wait for its outcome: when it fails, a line that the failure's own
    // message repeats is not printed a second time.
    std::vector<std::pair<mdr::LogLevel, std::string>> held;
    std::string failure;
    {
        // The handler lives only in this block. It has to be gone before the held lines are
        // printed below, or they could be collected again instead of shown.
        ScopedLogHandler hold(
            [&held](mdr::LogLevel level, std::string const& text) { held.emplace_back(level, text); });
        try {
            geometry = mdrx::DataBackend::resolveGeometry(cache.get(), fileURI(file)->wstring(), nullptr, &warnings);
        } catch (std::exception const& e) {
            // The text doubles as the failure flag: from here on, an empty string means that the
            // decode succeeded.
            failure = describe(e);
        }
    }
    for (auto const& line : held)
        if (failure.empty() || failure.find(line.second) == std::string::npos)
            printLogLine(line.first, line.second);
    if (!failure.empty()) {
        std::fprintf(stderr, "mdr-host import: cannot import '%s': %s\n", file.c_str(), failure.c_str());
        return EXIT_CODE_FAILURE;
    }
    std::vector<MeshSummary> meshes;
    for (auto const& m : geometry->getMeshes())
        meshes.push_back(summarize(*m));
    if (json)
        printJSON(meshes, lines(warnings));
    else
        printText(file, meshes, lines(warnings));
    return EXIT_CODE_OK;
}

} // namespace mdrhost
