// mdr-host embedded: the resolve map of the files embedded in a file, and one of them written out.

#include "Commands.h"

#include "mdr/ResolveMap.h"
#include "mdrx/DataBackend.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/ResolveMapProvider.h"

#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

namespace mdrhost {
namespace {

// After a successful parse, key and output are either both empty, which lists the files, or both
// set, which writes one out.
struct EmbeddedArgs {
    std::string file;
    std::string key;
    std::string output;
};

// Empty text when the arguments are good, the complaint otherwise.
std::string parse(std::vector<std::string> const& args, EmbeddedArgs& out) {
    std::vector<std::string> positional;
    bool outputGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-x") {
            // The argument after -x is taken as it stands, even when it begins with a dash. If -x
            // is repeated, the last one counts.
            if (i + 1 >= args.size() || args[i + 1].empty())
                return "-x needs an output file";
            out.output = args[++i];
            outputGiven = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // A lone "-" does not get here; it is too short for an option and counts as a
            // positional argument.
            return "unknown option " + args[i];
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.empty())
        return "give a file";
    if (positional.size() > 2)
        return "give a file and at most one key";
    out.file = positional[0];
    if (positional.size() == 2)
        out.key = positional[1];
    // This check and the next let runEmbedded decide between listing and writing by the key alone.
    if (out.key.empty() && outputGiven)
        return "-x needs the key of the embedded file";
    if (!out.key.empty() && !outputGiven)
        return "give -x OUT to write the embedded file '" + out.key + "'";
    return std::string();
}

int fail(std::string const& text) {
    std::fprintf(stderr, "mdr-host embedded: %s\n", text.c_str());
    return 1;
}

// Written beside its place and renamed into it, so a failed copy leaves no half file.
int writeOut(std::shared_ptr<mdrx::URI> const& uri, std::string const& output) {
    namespace fs = boost::filesystem;
    // Opened before the part file is created, so an exception here leaves nothing on disk;
    // runEmbedded catches it and reports it.
    std::shared_ptr<std::istream> in = mdrx::DataBackend::openStream(uri);
    fs::path target(output);
    // For "out/a.png" this is "out/.a.png.part". Staying in the target's folder lets the rename
    // work without crossing file systems.
    fs::path part = target.parent_path() / ("." + target.filename().string() + ".part");
    std::ofstream out(part.string(), std::ios::out | std::ios::binary | std::ios::trunc);
    uintmax_t bytes = 0;
    char buf[65536];
    // The loop goes by gcount, not by the state of the input, because a short last read sets the
    // fail bit yet still delivers data. A file of 70000 bytes comes as 65536, then 4464, then 0,
    // which ends it.
    while (out && in->read(buf, sizeof(buf)).gcount() > 0) {
        out.write(buf, in->gcount());
        bytes += static_cast<uintmax_t>(in->gcount());
    }
    // Closing flushes the last buffered bytes, so a full disk may show only now; the state of
    // `out` must be tested after this.
    out.close();
    boost::system::error_code ec;
    // Only bad() marks a failed read, as the end and fail bits are normal once the input is used
    // up.
    bool written = !in->bad() && static_cast<bool>(out);
    if (written) {
        fs::rename(part, target, ec);
        written = !ec;
    }
    if (!written) {
        // An error from the removal is ignored; the failed write is what gets reported.
        fs::remove(part, ec);
        return fail("cannot write " + output);
    }
    std::printf("wrote %s (%ju bytes)\n", output.c_str(), bytes);
    return 0;
}

} // namespace

int runEmbedded(GlobalOptions const& global, std::vector<std::string> const& args) {
    EmbeddedArgs a;
    std::string complaint = parse(args, a);
    if (!complaint.empty()) {
        std::fprintf(stderr, "mdr-host embedded: %s\n", complaint.c_str());
        return 2;
    }
    // Checked before the plug-ins are loaded, so a mistyped path fails without that work.
    std::string const notAFile = whyNotAFile(a.file);
    if (!notAFile.empty())
        return fail("'" + a.file + "': " + notAFile);
    loadPlugins(global);

    std::shared_ptr<mdrx::URI> uri = fileURI(a.file);
    auto& manager = mdrx::ExtensionManager::instance();
    mdrx::ExtensionFactory* factory = manager.findFactoryFor(mdrx::Extension::ET_RESOLVEMAP_PROVIDER, uri);
    std::unique_ptr<mdrx::Extension> ext(factory != nullptr ? factory->create() : nullptr);
    // One test covers three cases: no factory, a factory that made nothing, and an extension of
    // another type. Each ends as a null provider.
    auto* provider = dynamic_cast<mdrx::ResolveMapProvider*>(ext.get());
    if (provider == nullptr)
        return fail("no resolve-map provider takes '" + a.file + "'");
    // Declared after `ext`, so the map is released before the provider that created it.
    mdrx::MDRUtils::ObjectPtr<mdr::ResolveMap const> map;
    try {
        map.reset(provider->createResolveMap(uri));
    } catch (std::exception const& e) {
        return fail("cannot list the embedded files of '" + a.file + "': " + describe(e));
    }
    if (!map)
        return fail("the resolve-map provider does not take '" + a.file + "'");

    if (a.key.empty()) {
        size_t count = 0;
        wchar_t const* const* keys = map->getKeys(&count);
        if (count == 0)
            std::printf("(no embedded files)\n");
        for (size_t i = 0; i < count; ++i)
            std::printf("%s -> %s\n", narrow(keys[i]).c_str(), narrow(map->getString(keys[i])).c_str());
        return 0;
    }
    wchar_t const* value = map->getString(wide(a.key).c_str());
    // Null means the map has no such key; the message names the listing command that shows the
    // valid ones.
    if (value == nullptr)
        return fail("'" + a.key + "' is not embedded in '" + a.file + "' (see mdr-host embedded " + a.file + ")");
    try {
        return writeOut(mdrx::URI::create(value), a.output);
    } catch (std::exception const& e) {
        return fail("cannot read '" + a.key + "' from '" + a.file + "': " + describe(e));
    }
}

} // namespace mdrhost
