// mdr-host info: what the loaded plug-ins registered.

#include "Commands.h"

#include "mdr/EncoderInfo.h"
#include "mdrx/Annotations.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/MDRUtils.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace mdrhost {
namespace {

// Lists the extensions known to the host and, for encoders, their options with defaults and
// annotations. runInfo takes the list of factories before and after loading the plug-ins, and the
// difference tells the host's own extensions from added ones. For each encoder it fetches the
// description and passes it to printOptions, which sorts and groups the options. The small helpers
// turn type codes into words and read annotation arguments without failing when one is absent.
char const* contentTypeName(mdr::ContentType t) {
    switch (t) {
    case mdr::CT_UNDEFINED:
        return "undefined";
    case mdr::CT_GEOMETRY:
        return "geometry";
    case mdr::CT_SHADER:
        return "shader";
    case mdr::CT_TEXTURE:
        return "texture";
    case mdr::CT_INITIALSHAPE:
        return "initial shape";
    default:
        return "unknown";
    }
}

// Any value without a case of its own, the undefined type included, is shown as "undefined". The
// caller prints the number beside it, so such values can still be told apart.
char const* extensionTypeName(mdrx::Extension::ExtensionType t) {
    switch (t) {
    case mdrx::Extension::ET_STREAM_ADAPTOR:
        return "stream adaptor";
    case mdrx::Extension::ET_RESOLVEMAP_PROVIDER:
        return "resolve map provider";
    case mdrx::Extension::ET_ENCODER:
        return "encoder";
    case mdrx::Extension::ET_DECODER:
        return "decoder";
    default:
        return "undefined";
    }
}

// A missing annotation and one with too few arguments both give an empty string, so callers test
// for emptiness instead of looking for the annotation first.
std::wstring stringArg(mdr::AnnotatedKey const& k, std::wstring const& name, size_t i = 0) {
    mdr::Annotation const* a = k.find(name);
    return a != nullptr && a->arguments.size() > i ? a->arguments[i].s : std::wstring();
}

// The caller picks the fallback to suit its use: a huge number where a missing value should sort
// last, 0 where it is just printed.
double floatArg(mdr::AnnotatedKey const& k, std::wstring const& name, size_t i, double fallback) {
    mdr::Annotation const* a = k.find(name);
    return a != nullptr && a->arguments.size() > i ? a->arguments[i].f : fallback;
}

void printOptions(mdr::EncoderInfo const& info) {
    auto const& options = info.getOptions();
    std::printf("  options: %zu\n", options.size());
    // Groups by their order, options by theirs; options without a group come last.
    std::vector<mdr::AnnotatedKey const*> sorted;
    // Pointers are sorted rather than copies; they stay valid because the options belong to info,
    // which outlives this call.
    for (auto const& o : options)
        sorted.push_back(&o);
    std::stable_sort(sorted.begin(), sorted.end(), [](mdr::AnnotatedKey const* a, mdr::AnnotatedKey const* b) {
        // A group annotation holds its name first and its order second. Without one, 1e300 places
        // the option after any ordinary group number: groups 1 and 2 come first, then the
        // ungrouped options. The same value puts options without an order last in their group.
        double ga = floatArg(*a, mdrx::Annotations::GROUP, 1, 1e300);
        double gb = floatArg(*b, mdrx::Annotations::GROUP, 1, 1e300);
        if (ga != gb)
            return ga < gb;
        // Equal keys return false, as a strict ordering requires, and the stable sort then leaves
        // those options in the order the encoder declared them.
        return floatArg(*a, mdrx::Annotations::ORDER, 0, 1e300) < floatArg(*b, mdrx::Annotations::ORDER, 0, 1e300);
    });
    // Starts with a text that is not empty, so that the first option prints a heading even if it
    // has no group. An empty start would equal its group name and suppress "(no group)".
    std::wstring group = L"\x1";
    for (auto const* o : sorted) {
        std::wstring g = stringArg(*o, mdrx::Annotations::GROUP);
        // A heading is printed whenever the name differs from the previous option's, which relies
        // on the sort above having brought the options of a group together.
        if (g != group) {
            group = g;
            std::printf("  [%s]\n", g.empty() ? "(no group)" : narrow(g).c_str());
        }
        std::printf("    %s = %s", narrow(o->key).c_str(), valueText(info.getDefaultOptions(), o->key).c_str());
        std::wstring label = stringArg(*o, mdrx::Annotations::LABEL);
        if (!label.empty())
            std::printf("  \"%s\"", narrow(label).c_str());
        std::printf("  order %s", number(floatArg(*o, mdrx::Annotations::ORDER, 0, 0.0)).c_str());
        // Hidden options are listed too, with a mark, so the output covers everything the encoder
        // declares.
        if (o->find(mdrx::Annotations::HIDDEN) != nullptr)
            std::printf("  hidden");
        if (o->find(mdrx::Annotations::POINT3D) != nullptr)
            std::printf("  3d-point");
        if (o->find(mdrx::Annotations::RANGE) != nullptr)
            std::printf("  range %s..%s", number(floatArg(*o, mdrx::Annotations::RANGE, 0, 0.0)).c_str(),
                        number(floatArg(*o, mdrx::Annotations::RANGE, 1, 0.0)).c_str());
        std::printf("\n");
        std::wstring description = stringArg(*o, mdrx::Annotations::DESCRIPTION);
        if (!description.empty())
            std::printf("        %s\n", narrow(description).c_str());
        if (mdr::Annotation const* e = o->find(mdrx::Annotations::ENUM)) {
            // The arguments come in pairs of value and description. Testing i + 1 ensures that
            // both halves exist before they are read: five arguments give two lines.
            for (size_t i = 0; i + 1 < e->arguments.size(); i += 2)
                std::printf("        - %s: %s\n", narrow(e->arguments[i].s).c_str(),
                            narrow(e->arguments[i + 1].s).c_str());
        }
    }
}

} // namespace

// Extra arguments are refused before anything is loaded.
int runInfo(GlobalOptions const& options, std::vector<std::string> const& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "mdr-host info: takes no arguments\n");
        return 2;
    }
    auto& manager = mdrx::ExtensionManager::instance();
    // Must be taken before loadPlugins and must be a copy: a reference to a list that grows would
    // make every extension look like the host's own.
    auto const builtIn = manager.getFactories();
    loadPlugins(options);
    std::printf("plug-in folder: %s\n", options.pluginFolder.c_str());
    for (auto const& p : manager.getPlugins())
        std::printf("plug-in: %s (version %d.%d)\n", p.path.c_str(), p.versionMajor, p.versionMinor);
    auto factories = manager.getFactories();
    // The second number is the growth since the first list: 9 factories now and 4 before give 5
    // from plug-ins. This assumes that loading only adds factories.
    std::printf("extensions: %zu (%zu from plug-ins)\n", factories.size(), factories.size() - builtIn.size());
    for (auto const* f : factories) {
        // Compares factory pointers and not IDs, so a plug-in's factory is not marked as the
        // host's merely because the two share an ID.
        bool const ours = std::find(builtIn.begin(), builtIn.end(), f) != builtIn.end();
        std::printf("\n%s%s\n", narrow(f->getID()).c_str(), ours ? "  (host)" : "");
        std::printf("  name: %s\n", narrow(f->getName()).c_str());
        std::printf("  description: %s\n", narrow(f->getDescription()).c_str());
        std::printf("  content type: %d (%s)\n", static_cast<int>(f->getContentType()),
                    contentTypeName(f->getContentType()));
        std::printf("  extension type: %d (%s)\n", static_cast<int>(f->getExtensionType()),
                    extensionTypeName(f->getExtensionType()));
        std::printf("  merit: %s\n", number(f->getMerit()).c_str());
        // Only encoders have a description with options. If none is returned, the general lines
        // above still stand and the listing goes on with the next extension.
        if (f->getExtensionType() == mdrx::Extension::ET_ENCODER) {
            mdrx::MDRUtils::ObjectPtr<mdr::EncoderInfo const> info(manager.getEncoderInfo(f->getID()));
            if (info) {
                std::printf("  file extensions: %s\n", narrow(info->getExtensions()).c_str());
                printOptions(*info);
            }
        }
    }
    return 0;
}

} // namespace mdrhost
