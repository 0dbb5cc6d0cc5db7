// The JSON scene input of mdr-host export.

#include "SceneReader.h"

#include "Commands.h"

#include "mdr/AttributeMap.h"
#include "mdrx/Log.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/StatusException.h"
#include "mdrx/TextureReader.h"

#include <boost/filesystem.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>

namespace mdrhost {
namespace {

using json = nlohmann::json;

// Where in the file a problem lies, for the error message.
class Reader {
public:
    // The context is kept by reference, so it must outlive the reader. The folder is the base for
    // relative image paths, and the file name serves only as the prefix of messages.
    Reader(std::string file, boost::filesystem::path folder, mdrx::GenerateContext& ctx)
        : mFile(std::move(file)), mFolder(std::move(folder)), mCtx(ctx) {}

    // The sections are read in the order of their dependencies: materials look up textures, assets
    // look up materials and leaves look up all three by name. Moving a section up would make its
    // references fail as unknown names. Each of the sections may be absent.
    void read(json const& root) {
        if (!root.is_object())
            fail("the scene is not a JSON object");
        // The JSON is const throughout, and a const operator[] must not be given a missing key, so
        // contains() comes before each such access.
        if (root.contains("textures"))
            for (auto const& t : object(root["textures"], "textures").items())
                within("textures." + t.key(), [&] { mTextures[t.key()] = texture(t.key(), t.value()); });
        if (root.contains("materials"))
            for (auto const& m : object(root["materials"], "materials").items())
                within("materials." + m.key(), [&] { mMaterials[m.key()] = material(m.key(), m.value()); });
        if (root.contains("assets"))
            for (auto const& a : object(root["assets"], "assets").items())
                within("assets." + a.key(), [&] { asset(a.key(), a.value()); });
        json const& shapes = member(root, "startShapes");
        for (size_t i = 0; i < shapes.size(); ++i)
            within("startShapes[" + std::to_string(i) + "]", [&] { startShape(shapes[i]); });
    }

private:
    // Joins the parts of mPath with dots and puts the file in front, as in "scene.json:
    // startShapes[0].leaves[2]: no asset 'tree'". At the top level the path is empty and its colon
    // is left out as well.
    [[noreturn]] void fail(std::string const& what) const {
        std::string where;
        for (auto const& p : mPath)
            where += (where.empty() ? "" : ".") + p;
        throw std::runtime_error(mFile + (where.empty() ? "" : ": " + where) + ": " + what);
    }

    // Runs f with one more part on the path that fail() reports. When f throws, the pop is
    // skipped; the message has been built by then, and the exception ends the whole read.
    template <typename F> void within(std::string const& part, F f) {
        mPath.push_back(part);
        f();
        mPath.pop_back();
    }

    // Hands back its own argument, so that a check can wrap an access inside an expression. The
    // result refers into the parsed document and is valid only as long as that is.
    json const& object(json const& j, char const* what) const {
        if (!j.is_object())
            fail(std::string(what) + " must be an object");
        return j;
    }
    // The array under a key, or an empty one when the key is absent.
    json const& member(json const& j, char const* key) const {
        // Static because the method returns a reference: a local array would be gone by the time
        // the caller loops over it.
        static json const empty = json::array();
        return j.contains(key) ? array(j[key], key) : empty;
    }
    json const& array(json const& j, char const* what) const {
        if (!j.is_array())
            fail(std::string(what) + " must be an array");
        return j;
    }
    // Accepts integers and fractions alike and converts both to double. An empty array gives an
    // empty vector; checking the count is left to the caller.
    std::vector<double> numbers(json const& j, char const* what) const {
        std::vector<double> out;
        for (auto const& v : array(j, what)) {
            if (!v.is_number())
                fail(std::string(what) + " must hold numbers");
            out.push_back(v.get<double>());
        }
        return out;
    }
    // A JSON integer that T holds; any other value, a fraction or a number out of T's range, is an error.
    template <typename T> T whole(json const& v, std::string const& what) const {
        using limits = std::numeric_limits<T>;
        // Non-negative values are compared as unsigned, so that one above the int64_t range is not
        // first turned into a negative number. For uint32_t, 4294967295 passes and 4294967296
        // falls through to the error.
        if (v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0)) {
            if (v.get<uint64_t>() <= static_cast<uint64_t>(limits::max()))
                return static_cast<T>(v.get<uint64_t>());
        } else if (v.is_number_integer() && v.get<int64_t>() >= static_cast<int64_t>(limits::min())) {
            // Only negative values get here. With an unsigned T the minimum is 0, so -1 is refused
            // instead of wrapping to a huge index. A fraction, even 3.0, matches neither branch
            // because JSON stores it as a float.
            return static_cast<T>(v.get<int64_t>());
        }
        fail(what + " must be a whole number from " + std::to_string(limits::min()) + " to " +
             std::to_string(limits::max()) + ", not " + v.dump());
    }
    // The member `key`, or `fallback` when it is absent.
    template <typename T> T whole(json const& j, char const* key, T fallback) const {
        return j.contains(key) ? whole<T>(j[key], key) : fallback;
    }
    // Going through whole() makes a negative or fractional index an error here instead of a wrong
    // vertex later. Whether the index exists in the mesh is not checked at this point.
    std::vector<uint32_t> indices(json const& j, char const* what) const {
        std::vector<uint32_t> out;
        for (auto const& v : array(j, what))
            out.push_back(whole<uint32_t>(v, std::string("an entry of ") + what));
        return out;
    }
    // The fallback covers only an absent key. A key that is present with another type, null
    // included, is an error.
    std::string text(json const& j, char const* key, std::string const& fallback) const {
        if (!j.contains(key))
            return fallback;
        if (!j[key].is_string())
            fail(std::string(key) + " must be a string");
        return j[key].get<std::string>();
    }

    // Builds a texture either from an image file or from pixels listed in the scene. "file" wins:
    // when it is present, the format, size and pixels members are not looked at.
    std::shared_ptr<mdrx::Texture> texture(std::string const& key, json const& j) {
        object(j, "a texture");
        if (j.contains("file")) {
            boost::filesystem::path p(text(j, "file", ""));
            // Relative to the scene file's folder and not to the working directory, so a scene
            // finds its images wherever the program is started.
            if (p.is_relative())
                p = mFolder / p;
            // Normalising makes different spellings of one path, such as "a/../wall.png" and
            // "wall.png", end in the same URI and so under the same cache key. It works on the
            // text alone and does not resolve symbolic links.
            p = boost::filesystem::absolute(p).lexically_normal();
            auto uri = mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(wide(p.string())));
            try {
                auto t = mdrx::TextureReader::read(uri);
                mCtx.getCache()->insert(mdr::CT_TEXTURE, uri->wstring().c_str(), t);
                return t;
            } catch (std::exception const& e) {
                // Rethrown through fail() so that the message names the texture entry as well as
                // the reader's own reason.
                fail(std::string("cannot read the image: ") + e.what());
            }
        }
        static std::map<std::string, mdrx::Texture::PixelFormat> const formats = {{"RGB8", mdrx::Texture::PF_RGB8},
                                                                                  {"RGBA8", mdrx::Texture::PF_RGBA8},
                                                                                  {"GREY8", mdrx::Texture::PF_GREY8},
                                                                                  {"GREYA8", mdrx::Texture::PF_GREYA8}};
        // An absent format means RGB8. The names are matched exactly, so "rgb8" is refused.
        auto f = formats.find(text(j, "format", "RGB8"));
        if (f == formats.end())
            fail("format must be RGB8, RGBA8, GREY8 or GREYA8");
        if (!j.contains("width") || !j.contains("height"))
            fail("a texture needs \"file\", or \"width\", \"height\" and \"pixels\"");
        auto w = whole<uint32_t>(j["width"], "width");
        auto h = whole<uint32_t>(j["height"], "height");
        std::vector<uint32_t> values = indices(j.value("pixels", json::array()), "pixels");
        uint32_t bpp = mdrx::Texture::getBytesPerPixel(f->second);
        // At 3 bytes per pixel, a 2 by 2 texture needs exactly 12 values. The copy below relies on
        // this count for its indexing.
        if (values.size() != static_cast<size_t>(w) * h * bpp)
            fail("pixels must hold width * height * channels values");
        // Rows are listed from the top as in an image file; textures keep the bottom row first.
        std::vector<uint8_t> pixels(values.size());
        size_t stride = static_cast<size_t>(w) * bpp;
        for (size_t row = 0; row < h; ++row)
            for (size_t i = 0; i < stride; ++i) {
                uint32_t v = values[row * stride + i];
                if (v > 255)
                    fail("pixel values go from 0 to 255");
                // Row 0 of the list goes to the last row of the buffer. With h = 2 and a stride of
                // 6, values 0 to 5 land at 6 to 11, and values 6 to 11 at 0 to 5.
                pixels[(h - 1 - row) * stride + i] = static_cast<uint8_t>(v);
            }
        auto uri = mdrx::URI::create(L"memory:/" + mdrx::URIUtils::percentEncode(wide(text(j, "name", key))));
        return std::make_shared<mdrx::Texture>(uri, w, h, f->second, std::move(pixels));
    }

    // Resolves one entry of a map list: a string names a texture read earlier, an object defines
    // one in place, and an empty string or null gives an empty pointer. An unknown name is an
    // error, never an empty texture.
    std::shared_ptr<mdrx::Texture> textureRef(json const& j) {
        if (j.is_string() && j.get<std::string>().empty())
            return nullptr; // an empty entry of a texture list
        if (j.is_string()) {
            auto it = mTextures.find(j.get<std::string>());
            if (it == mTextures.end())
                fail("no texture '" + j.get<std::string>() + "'");
            return it->second;
        }
        if (j.is_null())
            return nullptr;
        return texture("texture", j);
    }

    // Members that are absent are not passed to the builder, which then keeps its own values for
    // them. The key in the scene is the name unless "name" overrides it.
    std::shared_ptr<mdrx::Material> material(std::string const& key, json const& j) {
        object(j, "a material");
        mdrx::MaterialBuilder b;
        b.setName(wide(text(j, "name", key)));
        // Takes the setter as a member pointer, so that the test for the key and the conversion
        // are written once for the three colours.
        auto colour = [&](char const* k, void (mdrx::MaterialBuilder::*set)(std::vector<double> const&)) {
            if (j.contains(k))
                (b.*set)(numbers(j[k], k));
        };
        colour("ambient", &mdrx::MaterialBuilder::setAmbientColor);
        colour("diffuse", &mdrx::MaterialBuilder::setDiffuseColor);
        colour("specular", &mdrx::MaterialBuilder::setSpecularColor);
        auto value = [&](char const* k, void (mdrx::MaterialBuilder::*set)(double)) {
            if (!j.contains(k))
                return;
            if (!j[k].is_number())
                fail(std::string(k) + " must be a number");
            (b.*set)(j[k].get<double>());
        };
        value("bumpValue", &mdrx::MaterialBuilder::setBumpValue);
        value("opacity", &mdrx::MaterialBuilder::setOpacity);
        value("reflectivity", &mdrx::MaterialBuilder::setReflectivity);
        value("shininess", &mdrx::MaterialBuilder::setShininess);
        static std::pair<char const*, mdrx::Material::MapList> const lists[] = {
            {"bumpMaps", mdrx::Material::BUMP_MAPS},
            {"colorMaps", mdrx::Material::COLOR_MAPS},
            {"normalMaps", mdrx::Material::NORMAL_MAPS},
            {"opacityMaps", mdrx::Material::OPACITY_MAPS},
            {"specularMaps", mdrx::Material::SPECULAR_MAPS}};
        // Only lists present in the JSON are set. An empty array still reaches setMaps, as an
        // empty list.
        for (auto const& l : lists) {
            if (!j.contains(l.first))
                continue;
            mdrx::Material::TextureList textures;
            std::vector<std::wstring> keys;
            for (auto const& t : array(j[l.first], l.first)) {
                // Textures and keys grow in step, so entry i of one belongs to entry i of the
                // other. An empty texture entry is kept in both because dropping it would shift
                // the maps after it to other positions.
                textures.push_back(textureRef(t));
                // The key is the name used in the scene; a texture defined in place has none and
                // gets an empty string.
                keys.push_back(t.is_string() ? wide(t.get<std::string>()) : std::wstring());
            }
            b.setMaps(l.second, textures, keys);
        }
        static std::pair<char const*, mdrx::Material::MapSlot> const slots[] = {
            {"bumpMapTransform", mdrx::Material::BUMP_MAP},
            {"colorMapTransform", mdrx::Material::COLOR_MAP},
            {"secondColorMapTransform", mdrx::Material::SECOND_COLOR_MAP},
            {"normalMapTransform", mdrx::Material::NORMAL_MAP},
            {"opacityMapTransform", mdrx::Material::OPACITY_MAP},
            {"specularMapTransform", mdrx::Material::SPECULAR_MAP}};
        for (auto const& s : slots) {
            if (!j.contains(s.first))
                continue;
            json const& t = object(j[s.first], s.first);
            // The defaults are the identity: no offset, scale 1 and no rotation. A transform that
            // gives only "su" therefore changes nothing else.
            mdrx::TextureTransform tt;
            tt.tu = t.value("tu", 0.0);
            tt.tv = t.value("tv", 0.0);
            tt.su = t.value("su", 1.0);
            tt.sv = t.value("sv", 1.0);
            tt.rw = t.value("rw", 0.0);
            b.setMapTransform(s.second, tt);
        }
        // Builder warnings on a material are logged and the material is still used, whereas mesh()
        // treats warnings as an error.
        std::wstring warnings;
        auto m = b.createShared(&warnings);
        if (!warnings.empty())
            mdrx::LogFormatter(mdr::LOG_WARNING, "%s: %s") % mFile % warnings;
        return m;
    }

    // Anything but a string is taken as a material defined in place. Unlike textureRef(), null is
    // not an empty reference here: material() refuses it for not being an object.
    std::shared_ptr<mdrx::Material> materialRef(json const& j) {
        if (j.is_string()) {
            auto it = mMaterials.find(j.get<std::string>());
            if (it == mMaterials.end())
                fail("no material '" + j.get<std::string>() + "'");
            return it->second;
        }
        return material("material", j);
    }

    // A face or hole: a plain list of vertex indices, or an object with "v", "n" and "uv".
    void loop(mdrx::MeshBuilder& b, uint32_t face, json const& j, size_t uvSets) {
        // The short form carries vertex indices only. Normals and UV indices need the object form.
        if (j.is_array()) {
            for (uint32_t v : indices(j, "a face"))
                b.addFaceVertexIndex(face, v);
            return;
        }
        json const& l = object(j, "a face");
        for (uint32_t v : indices(l.value("v", json::array()), "v"))
            b.addFaceVertexIndex(face, v);
        if (l.contains("n"))
            for (uint32_t n : indices(l["n"], "n"))
                b.addFaceNormalIndex(face, n);
        if (l.contains("uv")) {
            json const& sets = array(l["uv"], "uv");
            // A face may list fewer sets than the mesh has, but not more: position s in the list
            // is used directly as the number of the UV set.
            if (sets.size() > uvSets)
                fail("a face has more UV index lists than the mesh has UV sets");
            for (size_t s = 0; s < sets.size(); ++s)
                for (uint32_t i : indices(sets[s], "uv"))
                    b.addFaceUVIndex(face, static_cast<uint32_t>(s), i);
        }
    }

    // A mesh and its material (empty when the mesh names none).
    std::pair<std::shared_ptr<mdrx::Mesh>, std::shared_ptr<mdrx::Material>> mesh(json const& j) {
        object(j, "a mesh");
        mdrx::MeshBuilder b;
        b.setName(wide(text(j, "name", "")));
        // Coordinates are one flat list, passed on as it stands. Absent vertices give an empty
        // list, and judging the result is left to the builder.
        b.addVertexCoords(numbers(j.value("vertices", json::array()), "vertices"));
        if (j.contains("normals"))
            b.addNormalCoords(numbers(j["normals"], "normals"));
        size_t uvSets = 0;
        if (j.contains("uvs")) {
            json const& sets = array(j["uvs"], "uvs");
            // Checked before any set is added, since the position in the list becomes the set
            // number given to the builder.
            if (sets.size() > mdrx::Mesh::MAX_UV_SETS)
                fail("a mesh has at most 6 UV sets");
            uvSets = sets.size();
            for (size_t s = 0; s < sets.size(); ++s)
                b.addUVCoords(static_cast<uint32_t>(s), numbers(sets[s], "uvs"));
        }
        json const& faces = member(j, "faces");
        for (size_t f = 0; f < faces.size(); ++f) {
            within("faces[" + std::to_string(f) + "]", [&] {
                // Holes are added as faces too, so the builder's numbering parts from the JSON's
                // after the first face with a hole. The index returned by addFace() must be used
                // from here on, not f.
                uint32_t face = b.addFace();
                loop(b, face, faces[f], uvSets);
                if (faces[f].is_object() && faces[f].contains("holes")) {
                    for (auto const& h : array(faces[f]["holes"], "holes")) {
                        // The hole gets its own face, is filled by the same loop() and is then
                        // linked to its outer face. A "holes" member inside a hole is not read, so
                        // holes do not nest.
                        uint32_t hole = b.addFace();
                        loop(b, hole, h, uvSets);
                        b.addFaceHoleIndex(face, hole);
                    }
                }
            });
        }
        std::wstring warnings;
        auto m = b.createShared(&warnings);
        // A mesh that the builder complains about is refused, with the warnings as the message, so
        // that a faulty scene stops the run and is not exported in part.
        if (!warnings.empty())
            fail(narrow(warnings));
        return {m, j.contains("material") ? materialRef(j["material"]) : nullptr};
    }

    // Two parallel lists: materials[i] belongs to meshes[i] and is empty when that mesh names
    // none. Both must always grow together.
    struct Meshes {
        std::vector<std::shared_ptr<mdrx::Mesh>> meshes;
        std::vector<std::shared_ptr<mdrx::Material>> materials;
    };
    Meshes meshes(json const& j) {
        Meshes out;
        json const& list = array(j, "meshes");
        for (size_t i = 0; i < list.size(); ++i)
            within("meshes[" + std::to_string(i) + "]", [&] {
                auto m = mesh(list[i]);
                out.meshes.push_back(m.first);
                out.materials.push_back(m.second);
            });
        return out;
    }

    void asset(std::string const& key, json const& j) {
        object(j, "an asset");
        Meshes m = meshes(j.value("meshes", json::array()));
        // A "uri" is used as written, without percent-encoding, which is why its validity is
        // checked before it becomes the cache key.
        auto uri = mdrx::URI::create(wide(text(j, "uri", "memory:/assets/" + key)));
        if (!uri->isValid())
            fail("uri is not a valid URI");
        auto g = std::make_shared<mdrx::Geometry>(uri, m.meshes);
        // Reused assets live in the run's cache: that is what makes them instances.
        mCtx.getCache()->insert(mdr::CT_GEOMETRY, uri->wstring().c_str(), g);
        // The materials are stored beside the geometry, so that each leaf can start from them and
        // replace some of its own.
        mAssets[key] = {g, m.materials};
    }

    std::vector<double> transformation(json const& j) {
        // A full matrix takes precedence: scale, rotateY and translate are then ignored. Its 16
        // numbers must follow the layout returned below, with the translation at positions 12 to
        // 14.
        if (j.contains("transformation")) {
            std::vector<double> m = numbers(j["transformation"], "transformation");
            if (m.size() != 16)
                fail("transformation takes 16 numbers");
            return m;
        }
        double s[3] = {1, 1, 1};
        if (j.contains("scale")) {
            std::vector<double> v = numbers(j["scale"], "scale");
            // One number scales all three axes alike; [2] is the same as [2, 2, 2].
            if (v.size() == 1)
                s[0] = s[1] = s[2] = v[0];
            else if (v.size() == 3)
                s[0] = v[0], s[1] = v[1], s[2] = v[2];
            else
                fail("scale takes 1 or 3 numbers");
        }
        // The scene gives degrees, while cos and sin take radians.
        double a = j.value("rotateY", 0.0) * 3.14159265358979323846 / 180.0;
        double t[3] = {0, 0, 0};
        if (j.contains("translate")) {
            std::vector<double> v = numbers(j["translate"], "translate");
            if (v.size() != 3)
                fail("translate takes 3 numbers");
            t[0] = v[0], t[1] = v[1], t[2] = v[2];
        }
        // Scale, then rotate about y, then translate (rows are the images of the axes).
        double c = std::cos(a), sn = std::sin(a);
        // Points are row vectors multiplied from the left. With scale 2, rotateY 90 and translate
        // [5, 0, 0], c is about 0 and sn is 1, so the first row is about 0, 0, -2, 0 and the point
        // (1, 0, 0) moves to about (5, 0, -2).
        return {c * s[0], 0, -sn * s[0], 0, 0, s[1], 0, 0, sn * s[2], 0, c * s[2], 0, t[0], t[1], t[2], 1};
    }

    // Each value is typed by itself, an array by its first element; every element must have that type, and an
    // integer is a 32-bit one (a larger number is an error, not silently cut).
    mdr::AttributeMap const* attributes(json const& j) {
        mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
        for (auto const& a : object(j, "attributes").items()) {
            std::string const name = "attribute '" + a.key() + "'";
            std::wstring k = wide(a.key());
            json const& v = a.value();
            // The elements of an array, each checked to be of the first one's kind.
            auto elements = [&](bool (json::*is)() const noexcept, char const* kind) -> json const& {
                // Takes a json type test as a member pointer and reports the first element that
                // fails it, with its position and value.
                for (size_t i = 0; i < v.size(); ++i)
                    if (!(v[i].*is)())
                        fail(name + ": element " + std::to_string(i) + " must be " + kind +
                             " as the first one is, not " + v[i].dump());
                return v;
            };
            if (v.is_boolean()) {
                b->setBool(k.c_str(), v.get<bool>());
            } else if (v.is_number_integer()) {
                b->setInt(k.c_str(), whole<int32_t>(v, name));
            } else if (v.is_number()) {
                b->setFloat(k.c_str(), v.get<double>());
            } else if (v.is_string()) {
                b->setString(k.c_str(), wide(v.get<std::string>()).c_str());
            } else if (v.is_array() && !v.empty() && v[0].is_boolean()) {
                // A plain array because setBoolArray takes a pointer to bool, which the packed
                // std::vector<bool> cannot give.
                std::unique_ptr<bool[]> values(new bool[v.size()]);
                elements(&json::is_boolean, "true or false");
                for (size_t i = 0; i < v.size(); ++i)
                    values[i] = v[i].get<bool>();
                b->setBoolArray(k.c_str(), values.get(), v.size());
            } else if (v.is_array() && !v.empty() && v[0].is_string()) {
                std::vector<std::wstring> s;
                for (auto const& x : elements(&json::is_string, "a string"))
                    s.push_back(wide(x.get<std::string>()));
                // Filled in a second pass, once s is complete: the pointers lead into its strings,
                // and a growing vector may move them.
                std::vector<wchar_t const*> p;
                for (auto const& x : s)
                    p.push_back(x.c_str());
                b->setStringArray(k.c_str(), p.data(), p.size());
            } else if (v.is_array() && !v.empty() && v[0].is_number_integer()) {
                std::vector<int32_t> n;
                // An integer first element binds the rest, so [1, 2.5] is an error. In [1.5, 2]
                // the first is a fraction, and the branch below takes both as floats.
                for (size_t i = 0; i < v.size(); ++i)
                    n.push_back(whole<int32_t>(v[i], name + ": element " + std::to_string(i)));
                b->setIntArray(k.c_str(), n.data(), n.size());
            } else if (v.is_array()) {
                // Also takes the empty array, which has no first element to go by and becomes a
                // float array of length 0. An array starting with null, an object or an array
                // fails in numbers().
                std::vector<double> n = numbers(v, name.c_str());
                b->setFloatArray(k.c_str(), n.data(), n.size());
            } else {
                fail(name + " has a value of no attribute type");
            }
        }
        return b->createAttributeMap();
    }

    // Builds one shape from a named asset or from its own meshes. An asset's geometry is shared
    // between its leaves, while the material list is copied, so an override in one leaf does not
    // reach the others.
    std::shared_ptr<mdrx::Shape> leaf(json const& j, size_t shapeIndex, size_t leafIndex) {
        object(j, "a leaf");
        std::shared_ptr<mdrx::Geometry> geometry;
        std::vector<std::shared_ptr<mdrx::Material>> materials;
        if (j.contains("asset")) {
            auto it = mAssets.find(text(j, "asset", ""));
            if (it == mAssets.end())
                fail("no asset '" + text(j, "asset", "") + "'");
            geometry = it->second.geometry;
            materials = it->second.materials;
        } else {
            Meshes m = meshes(j.value("meshes", json::array()));
            // The two indices keep the URIs of generated geometries apart within a run. Unlike an
            // asset, this geometry is not put in the cache.
            auto uri = mdrx::URI::create(L"memory:/generated/" + std::to_wstring(shapeIndex) + L"/" +
                                         std::to_wstring(leafIndex));
            geometry = std::make_shared<mdrx::Geometry>(uri, m.meshes);
            materials = m.materials;
        }
        if (j.contains("materials")) {
            json const& list = array(j["materials"], "materials");
            for (size_t i = 0; i < list.size(); ++i) {
                // Overrides go by position and leave the rest as they were: over materials A and
                // B, the list ["C"] gives C and B. A longer list extends the vector.
                if (i >= materials.size())
                    materials.resize(i + 1);
                materials[i] = materialRef(list[i]);
            }
        }
        // Default ids start at 1 within each start shape, so the third leaf gets 3.
        auto id = whole<uint32_t>(j, "id", static_cast<uint32_t>(leafIndex + 1));
        std::string name = text(j, "name", j.contains("asset") ? text(j, "asset", "") : "");
        return std::make_shared<mdrx::Shape>(wide(name), id, shapeIndex, geometry, materials, transformation(j));
    }

    void startShape(json const& j) {
        object(j, "a start shape");
        // The number of shapes already in the context is the index of this one. It goes into the
        // default name and the URIs, so it must be read before addInitialShape() below.
        size_t index = mCtx.getInitialShapeCount();
        std::string name = text(j, "name", "shape" + std::to_string(index));
        mdr::AttributeMap const* attrs = j.contains("attributes") ? attributes(j["attributes"]) : nullptr;
        std::shared_ptr<mdrx::Geometry> own;
        if (j.contains("geometry")) {
            Meshes m = meshes(object(j["geometry"], "geometry").value("meshes", json::array()));
            own = std::make_shared<mdrx::Geometry>(mdrx::URI::create(L"memory:/startshapes/" + std::to_wstring(index)),
                                                   m.meshes);
        }
        auto shape = std::make_shared<mdrx::InitialShape>(wide(name), attrs, own);
        mdrx::GenerateContext::Generation g;
        json const& leaves = member(j, "leaves");
        for (size_t i = 0; i < leaves.size(); ++i)
            within("leaves[" + std::to_string(i) + "]", [&] { g.leaves.push_back(leaf(leaves[i], index, i)); });
        // Describes a generation that fails. Without "error", the other two members are not read.
        if (j.contains("error")) {
            g.failureMessage = text(j, "error", "");
            // By default the failure comes after all leaves: with three leaves and no "errorAfter"
            // the value is 3.
            g.failAfter = whole<size_t>(j, "errorAfter", g.leaves.size());
            g.failureStatus = static_cast<mdr::Status>(whole<int32_t>(j, "errorStatus", 1));
        }
        // The lambda holds its own copy of g, since the local one is gone when this method
        // returns, and hands out a fresh copy on each call.
        mCtx.addInitialShape(shape, [g] { return g; });
    }

    struct Asset {
        std::shared_ptr<mdrx::Geometry> geometry;
        std::vector<std::shared_ptr<mdrx::Material>> materials;
    };

    std::string mFile;
    boost::filesystem::path mFolder;
    mdrx::GenerateContext& mCtx;
    // The stack behind the place in error messages; within() is the only one to change it.
    std::vector<std::string> mPath;
    // The three maps hold the named entries by their JSON key. read() fills each before the
    // sections that refer to it.
    std::map<std::string, std::shared_ptr<mdrx::Texture>> mTextures;
    std::map<std::string, std::shared_ptr<mdrx::Material>> mMaterials;
    std::map<std::string, Asset> mAssets;
};

} // namespace

void readScene(std::string const& path, mdrx::GenerateContext& context) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot open the scene file");
    json root;
    try {
        root = json::parse(in);
    } catch (json::exception const& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    // Made absolute first: a bare "scene.json" has no parent folder of its own, and texture paths
    // need one to start from.
    boost::filesystem::path folder = boost::filesystem::absolute(path).parent_path();
    try {
        // Shapes and cache entries go into the context as they are read, so after an exception it
        // may hold the part of the scene before the error.
        Reader(path, folder, context).read(root);
    } catch (json::exception const& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

} // namespace mdrhost
