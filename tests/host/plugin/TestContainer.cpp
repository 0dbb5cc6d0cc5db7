#include "TestContainer.h"

#include "mdr/ResolveMapBuilder.h"
#include "mdrx/DataBackend.h"
#include "mdrx/Decoder.h"
#include "mdrx/GeometryBuilder.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/MaterialBuilder.h"
#include "mdrx/MeshBuilder.h"
#include "mdrx/ResolveMap.h"
#include "mdrx/ResolveMapProvider.h"
#include "mdrx/StatusException.h"
#include "mdrx/StreamAdaptor.h"
#include "mdrx/Text.h"

#include <map>
#include <sstream>
#include <stdexcept>

namespace testcontainer {
namespace {

std::wstring const SCHEME(L"mdrt");
std::wstring const EXT(L".mdrt");

// Takes its argument by value, so the caller's name keeps its backslashes while the copy is
// rewritten in place.
std::string slashes(std::string s) {
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// The embedded files of a container, in file order.
std::vector<std::pair<std::string, std::string>> readBlobs(std::istream& in) {
    std::vector<std::pair<std::string, std::string>> blobs;
    std::string line;
    // Payloads are consumed inside the loop, so a line read here is a record or the line break
    // behind a payload. For "blob 3 a.png", then "abc", the next getline yields an empty line,
    // which the prefix test skips.
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "blob ") != 0)
            continue;
        std::istringstream head(line.substr(5));
        size_t size = 0;
        head >> size;
        std::string name;
        // std::ws drops the blank after the size and the rest of the line is the name, so a name
        // may contain spaces.
        std::getline(head >> std::ws, name);
        // The buffer must have its full size before read fills it. If the stream ends early, the
        // tail stays zero, the entry is still added and the failed stream ends the loop.
        std::string bytes(size, '\0');
        in.read(&bytes[0], static_cast<std::streamsize>(size));
        blobs.emplace_back(name, bytes);
    }
    return blobs;
}

void append(std::vector<std::wstring>& warnings, std::wstring const& line) {
    warnings.push_back(line);
}

class Decoder : public mdrx::GeometryDecoder {
public:
    void decode(std::vector<std::shared_ptr<mdrx::Content>>& results, std::istream& stream, mdr::Cache* cache,
                std::wstring const& key, mdrx::ResolveMap const* map, std::wstring& warnings) override {
        stream.clear();
        stream.seekg(0);
        std::string line;
        if (!std::getline(stream, line) || line != "MDRT")
            throw std::runtime_error("not a test container");
        std::vector<std::wstring> notes;
        mdrx::GeometryBuilder geometry;
        geometry.setURI(mdrx::ResolveMap::resolveKeyWithURIFallback(map, key));
        std::unique_ptr<mdrx::MeshBuilder> mesh;
        std::unique_ptr<mdrx::MaterialBuilder> material;
        mdrx::Material::TextureList textures;
        std::vector<std::wstring> keys;
        auto finishMesh = [&]() {
            if (!mesh)
                return;
            material->setColorMaps(textures, keys);
            mesh->addMaterial(material->createShared());
            geometry.addMesh(mesh->createShared());
            mesh.reset();
        };
        while (std::getline(stream, line)) {
            size_t space = line.find(' ');
            std::string word = line.substr(0, space);
            std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
            std::wstring wrest = mdrx::Text::fromUTF8(rest);
            if (word == "mesh") {
                finishMesh();
                mesh.reset(new mdrx::MeshBuilder());
                mesh->setName(wrest);
                material.reset(new mdrx::MaterialBuilder());
                textures.clear();
                keys.clear();
            } else if (word == "v" && mesh) {
                std::istringstream in(rest);
                double x = 0, y = 0, z = 0;
                in >> x >> y >> z;
                mesh->addVertexCoords({x, y, z});
            } else if (word == "f" && mesh) {
                uint32_t face = mesh->addFace();
                std::istringstream in(rest);
                for (uint32_t i; in >> i;)
                    mesh->addFaceVertexIndex(face, i);
            } else if (word == "material" && material) {
                material->setName(wrest);
            } else if ((word == "embedded" || word == "path") && material) {
                std::wstring textureKey = word == "embedded" ? mdrx::ResolveMap::anchorEmbeddedKey(key, wrest)
                                                             : mdrx::ResolveMap::anchorRelativeKey(map, key, wrest);
                try {
                    std::wstring w;
                    textures.push_back(mdrx::DataBackend::resolveTexture(cache, textureKey, map, &w));
                    keys.push_back(textureKey);
                    if (!w.empty())
                        append(notes, w);
                } catch (std::exception const& e) {
                    append(notes, L"cannot resolve '" + textureKey + L"': " + mdrx::Text::fromUTF8(e.what()));
                }
            } else if (word == "warn") {
                append(notes, wrest);
            } else if (word == "dumpmap") {
                size_t count = 0;
                wchar_t const* const* k = map != nullptr ? map->getKeys(&count) : nullptr;
                for (size_t i = 0; i < count; ++i)
                    append(notes, L"map " + std::wstring(k[i]) + L" -> " + map->getString(k[i]));
            } else if (word == "log") {
                // "log N text": a log line of level N, as a decoder tells what it meets.
                std::istringstream in(rest);
                int level = 0;
                std::string text;
                in >> level;
                std::getline(in >> std::ws, text);
                mdrx::LogFormatter(static_cast<mdr::LogLevel>(level), "%s") % text;
            } else if (word == "fail") {
                throw std::runtime_error(rest);
            } else if (word == "blob") {
                std::istringstream head(rest);
                size_t size = 0;
                head >> size;
                stream.ignore(static_cast<std::streamsize>(size));
            }
        }
        finishMesh();
        warnings.clear();
        for (auto const& n : notes)
            warnings += n + L"\n";
        results.push_back(geometry.createShared());
    }
};

class Provider : public mdrx::ResolveMapProvider {
public:
    mdr::ResolveMap const* createResolveMap(std::shared_ptr<mdrx::URI> uri) const override {
        if (!uri || uri->getExtension() != EXT)
            return nullptr;
        mdrx::MDRUtils::ObjectPtr<mdr::ResolveMapBuilder> builder(mdr::ResolveMapBuilder::create());
        std::shared_ptr<std::istream> in = mdrx::DataBackend::openStream(uri);
        for (auto const& blob : readBlobs(*in)) {
            std::wstring name = mdrx::Text::fromUTF8(slashes(blob.first));
            // The key keeps the name as it is, and only the URI path gains the slash: "tex\a.png"
            // has the key "tex/a.png" and the path "/tex/a.png".
            std::wstring path = !name.empty() && name[0] == L'/' ? name : L"/" + name;
            auto value = mdrx::URIUtils::createCompositeURI(uri, SCHEME, mdrx::URIUtils::percentEncode(path), L"", L"");
            builder->addEntry(name.c_str(), value->wstring().c_str(), 1);
        }
        return builder->createResolveMap();
    }
};

class Adaptor : public mdrx::StreamAdaptor {
public:
    std::istream* createStream(std::shared_ptr<mdrx::URI> uri) const override {
        if (!uri || !uri->isValid() || uri->getScheme() != SCHEME || !uri->getNestedURI())
            throw mdrx::StatusException(mdr::STATUS_INVALID_ASSET);
        std::string target = mdrx::Text::toUTF8(uri->getPath());
        std::shared_ptr<std::istream> in = mdrx::DataBackend::openStream(uri->getNestedURI());
        std::string content;
        // The loop runs through all records without stopping, so of several files with the same
        // name the last one counts.
        for (auto const& blob : readBlobs(*in))
            if (slashes(blob.first) == target)
                content = blob.second;
        // Empty content stands for "no match", so an embedded file of zero bytes is reported as
        // not found too.
        if (content.empty())
            throw mdrx::StatusException(mdr::STATUS_FILE_NOT_FOUND);
        // Counted after the checks above, so failed requests do not raise the number.
        ++streamsOpened();
        // The new stream holds its own copy of the bytes and does not depend on the container's
        // stream. It belongs to the caller until destroyStream deletes it.
        return new std::istringstream(content, std::ios::in | std::ios::binary);
    }
    void destroyStream(std::istream* stream) const override { delete stream; }
};

// The factories below return these strings by reference, so they need static storage.
std::wstring const DECODER_ID(L"com.talo.mdr.test.ContainerDecoder");
std::wstring const PROVIDER_ID(L"com.talo.mdr.test.ContainerResolveMapProvider");
std::wstring const ADAPTOR_ID(L"com.talo.mdr.test.ContainerAdaptor");
std::wstring const TEXT_NAME(L"Test container");

class DecoderFactory : public mdrx::DecoderFactory {
public:
    DecoderFactory()
        : mdrx::DecoderFactory(mdr::CT_GEOMETRY, DECODER_ID, TEXT_NAME, TEXT_NAME, mdrx::FileExtensions(EXT), "",
                               ER_EMBEDDED) {}
    mdrx::Extension* create() const override { return new Decoder(); }
};

class ProviderFactory : public mdrx::ResolveMapProviderFactory {
public:
    mdrx::Extension* create() const override { return new Provider(); }
    std::wstring const& getID() const override { return PROVIDER_ID; }
    std::wstring const& getName() const override { return TEXT_NAME; }
    std::wstring const& getDescription() const override { return TEXT_NAME; }
    // Must agree with the test in createResolveMap, which returns null for a URI with another
    // extension.
    bool canHandleURI(std::shared_ptr<mdrx::URI> uri) const override { return uri && uri->getExtension() == EXT; }
};

class AdaptorFactory : public mdrx::StreamAdaptorFactory {
public:
    mdrx::Extension* create() const override { return new Adaptor(); }
    std::wstring const& getID() const override { return ADAPTOR_ID; }
    std::wstring const& getName() const override { return TEXT_NAME; }
    std::wstring const& getDescription() const override { return TEXT_NAME; }
    // The scheme is compared exactly, as in createStream; a null URI is declined here but throws
    // there.
    bool canHandleURI(std::shared_ptr<mdrx::URI> uri) const override { return uri && uri->getScheme() == SCHEME; }
};

} // namespace

std::vector<mdrx::ExtensionFactory*> const& factories() {
    // Built at the first call, not at load. The DecoderFactory constructor reads the string
    // constants above, so that call must come after they are initialised.
    static DecoderFactory decoder;
    static ProviderFactory provider;
    static AdaptorFactory adaptor;
    // The list points at the static objects above, which live until the program ends; callers must
    // not delete them.
    static std::vector<mdrx::ExtensionFactory*> const all{&adaptor, &decoder, &provider};
    return all;
}

std::atomic<int>& streamsOpened() {
    static std::atomic<int> count{0};
    return count;
}

} // namespace testcontainer
