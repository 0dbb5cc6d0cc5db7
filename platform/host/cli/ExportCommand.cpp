// mdr-host export: a generate run of one encoder over a scene.

#include "Commands.h"
#include "SceneReader.h"

#include "mdr/Callbacks.h"
#include "mdr/EncoderInfo.h"
#include "mdrx/Annotations.h"
#include "mdrx/ExtensionManager.h"
#include "mdrx/GenerateContext.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/StatusException.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace mdrhost {
namespace {

// Runs one encoder over the start shapes of a scene. The command line becomes an ExportArgs.
// Plug-ins are loaded before the encoder's description is looked up, because that description
// gives each -o value its type. The typed options then go through the encoder's validator, and the
// encoder is created from the validated map. It gets one init, a validate and perhaps an encode
// per shape, then one finish. Blocks, statistics and failures collect in the output callbacks,
// from which the summary, the report and part of the exit code are taken.
std::wstring const DEFAULT_ENCODER(L"com.talo.mdr.codecs.FBXEncoder");

struct ExportArgs {
    std::wstring encoder = DEFAULT_ENCODER;
    std::string output = ".";
    // Tells an explicit --output from the default ".", so that an outputPath option can fill in
    // the folder without overriding a folder the user named.
    bool outputGiven = false;
    // Empty means that no report is written.
    std::string report;
    // Kept in command-line order with repeats. The text stays untyped here because the encoder's
    // declarations are not known until the plug-ins are loaded.
    std::vector<std::pair<std::string, std::string>> options;
    std::string scene;
    // -1 stands for not given. 0 is a valid request, so it cannot serve as the marker.
    long synthetic = -1;
};

// Marks mistakes in what the user typed. runExport turns it into EXIT_CODE_USAGE, while other
// exceptions end in EXIT_CODE_FAILURE. The option parsers throw it too, so it is caught in two
// places there.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Walks the arguments once, left to right, and throws UsageError at the first one it cannot
// accept. Whether the encoder knows a given option is not checked here but later, in setOption.
ExportArgs parseArgs(std::vector<std::string> const& args) {
    ExportArgs a;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string const& s = args[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not see
        // it again as an option. It may therefore be called only once per option. A value that
        // starts with '-' is accepted as it is.
        auto value = [&]() -> std::string const& {
            if (i + 1 >= args.size())
                throw UsageError(s + " needs a value");
            return args[++i];
        };
        if (s == "--encoder") {
            a.encoder = wide(value());
        } else if (s == "--output") {
            a.output = value();
            a.outputGiven = true;
        } else if (s == "--report") {
            a.report = value();
        } else if (s == "-o") {
            std::string const& kv = value();
            // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". "a=" is allowed
            // and gives an empty value; "=b" has no key and is refused.
            size_t eq = kv.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError("-o takes key=value, not '" + kv + "'");
            a.options.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
            // Without --output the encoder's output path is where the blocks go too.
            if (!a.outputGiven && a.options.back().first == "outputPath")
                a.output = a.options.back().second;
        } else if (s == "--synthetic") {
            std::string const& n = value();
            char* end = nullptr;
            a.synthetic = std::strtol(n.c_str(), &end, 10);
            // The number must use up the whole text: "12x" stops at 'x' and is refused, and text
            // without digits leaves end at the start.
            if (end == n.c_str() || *end != '\0' || a.synthetic < 0)
                throw UsageError("--synthetic takes a number of start shapes");
        } else if (!s.empty() && s[0] == '-') {
            throw UsageError("unknown option " + s);
        } else if (a.scene.empty()) {
            a.scene = s;
        } else {
            throw UsageError("one scene file only");
        }
    }
    // Exactly one source must be given. With neither, both sides are true; with both, both sides
    // are false. Either way they are equal and the call is refused.
    if (a.scene.empty() == (a.synthetic < 0))
        throw UsageError("give a scene file or --synthetic N");
    return a;
}

// Empty items between commas are kept, but nothing follows a final comma: "1,,2" gives "1", "" and
// "2", "1,2," gives "1" and "2", and an empty text gives no items. An array option can thus be set
// to an empty array with "key=".
std::vector<std::string> split(std::string const& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        out.push_back(item);
    return out;
}

// Accepts just these six lower-case spellings. Anything else is an error rather than false, so a
// typing mistake cannot silently switch an option off.
bool parseBool(std::string const& v, std::string const& key) {
    if (v == "true" || v == "1" || v == "yes")
        return true;
    if (v == "false" || v == "0" || v == "no")
        return false;
    throw UsageError("option " + key + " takes true or false, not '" + v + "'");
}

double parseFloat(std::string const& v, std::string const& key) {
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The empty text needs its own test: strtod stops at once on the terminating zero, which would
    // otherwise look like a fully read number. "1.5x" is refused because reading stops at 'x'.
    if (v.empty() || *end != '\0')
        throw UsageError("option " + key + " takes a number, not '" + v + "'");
    return d;
}

int32_t parseInt(std::string const& v, std::string const& key) {
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // The range is tested while the value is still a long, before the cast narrows it. With a
    // 64-bit long, 3000000000 is refused here instead of wrapping to a negative number.
    if (v.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
        throw UsageError("option " + key + " takes a whole number, not '" + v + "'");
    return static_cast<int32_t>(n);
}

// Values are typed by the encoder's declaration of the option; arrays are comma-separated.
void setOption(mdr::AttributeMapBuilder& b, mdr::EncoderInfo const& info, std::string const& key,
               std::string const& v) {
    std::wstring k = wide(key);
    // Stays undefined when the encoder declares no such key, which leads to the default branch and
    // its error. Misspelt option names are therefore reported and never reach the encoder.
    mdr::Attributable::PrimitiveType type = mdr::Attributable::PT_UNDEFINED;
    for (auto const& o : info.getOptions())
        if (o.key == k)
            type = o.type;
    switch (type) {
    case mdr::Attributable::PT_BOOL:
        b.setBool(k.c_str(), parseBool(v, key));
        return;
    case mdr::Attributable::PT_INT:
        b.setInt(k.c_str(), parseInt(v, key));
        return;
    case mdr::Attributable::PT_FLOAT:
        b.setFloat(k.c_str(), parseFloat(v, key));
        return;
    case mdr::Attributable::PT_STRING:
        b.setString(k.c_str(), wide(v).c_str());
        return;
    case mdr::Attributable::PT_FLOAT_ARRAY: {
        std::vector<double> d;
        // Each item is parsed on its own, so one bad or empty item, as in "1,,2", rejects the
        // whole option before anything is set.
        for (auto const& s : split(v))
            d.push_back(parseFloat(s, key));
        b.setFloatArray(k.c_str(), d.data(), d.size());
        return;
    }
    case mdr::Attributable::PT_INT_ARRAY: {
        std::vector<int32_t> d;
        for (auto const& s : split(v))
            d.push_back(parseInt(s, key));
        b.setIntArray(k.c_str(), d.data(), d.size());
        return;
    }
    case mdr::Attributable::PT_BOOL_ARRAY: {
        std::vector<std::string> items = split(v);
        // A plain array is used because std::vector<bool> packs its items and has no bool pointer
        // to pass on. The extra element keeps the array from having zero length when there are no
        // items.
        std::unique_ptr<bool[]> d(new bool[items.size() + 1]);
        for (size_t i = 0; i < items.size(); ++i)
            d[i] = parseBool(items[i], key);
        b.setBoolArray(k.c_str(), d.get(), items.size());
        return;
    }
    case mdr::Attributable::PT_STRING_ARRAY: {
        std::vector<std::wstring> items;
        for (auto const& s : split(v))
            items.push_back(wide(s));
        // The pointers are collected in a second pass, once items has stopped growing. Taken
        // during the first loop, they could dangle when the vector reallocates and moves its
        // strings.
        std::vector<wchar_t const*> p;
        for (auto const& s : items)
            p.push_back(s.c_str());
        b.setStringArray(k.c_str(), p.data(), p.size());
        return;
    }
    default:
        throw UsageError("the encoder has no option " + key + " (see mdr-host info)");
    }
}

// A bar on standard error while it is a terminal; nothing otherwise. Log lines that come while
// the bar is shown take its line (which is cleared first) and the bar is drawn again below them.
class Progress {
public:
    // A total of zero also turns the bar off. That keeps draw, which divides by mTotal, from ever
    // running with zero.
    explicit Progress(size_t total) : mTotal(total), mActive(::isatty(STDERR_FILENO) == 1 && total > 0) {
        // The handler is installed just for an active bar; otherwise log lines keep their usual
        // way out. It captures this, which is why the class cannot be copied.
        if (mActive)
            mLog.reset(new ScopedLogHandler([this](mdr::LogLevel level, std::string const& text) {
                // The handler applies the log threshold itself, before it touches the bar, so that
                // a suppressed line causes no redraw.
                if (level < mdrx::getLogThreshold())
                    return;
                // Returns to the first column and erases to the end of the line. Without the
                // erase, the tail of a long bar would remain behind a shorter log line.
                if (mShown)
                    std::fprintf(stderr, "\r\033[K");
                printLogLine(level, text);
                if (mShown)
                    draw();
            }));
    }
    ~Progress() {
        // The handler goes first, so that no later log line can redraw the bar. The newline then
        // leaves the cursor on a fresh line for whatever is printed next.
        mLog.reset();
        if (mActive && mShown)
            std::fprintf(stderr, "\n");
    }
    Progress(Progress const&) = delete;
    Progress& operator=(Progress const&) = delete;

    // Called with the number of shapes already finished and the name of the one about to start.
    // mShown is set after the first draw; until then log lines are printed without clearing or
    // redrawing anything.
    void show(size_t done, std::wstring const& name) {
        if (!mActive)
            return;
        mDone = done;
        mName = narrow(name);
        draw();
        mShown = true;
    }

private:
    void draw() {
        int const width = 30;
        // Rounds down, so the bar is full only when everything is done: with 5 of 20 it is 30 * 5
        // / 20 = 7 marks. The multiplication comes first, as 5 / 20 alone would be 0.
        int filled = static_cast<int>(width * mDone / mTotal);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(width, '.');
        // The name is padded and cut to 24 characters, so a short name overwrites what a longer
        // one left. There is no newline, hence the explicit flush.
        std::fprintf(stderr, "\r[%s] %zu/%zu %-24.24s", bar.c_str(), mDone, mTotal, mName.c_str());
        std::fflush(stderr);
    }

    size_t mTotal;
    bool mActive;
    bool mShown = false;
    // The last count and name are stored so that the log handler can redraw the bar between two
    // calls of show.
    size_t mDone = 0;
    std::string mName;
    std::unique_ptr<ScopedLogHandler> mLog;
};

// A value of an option map as the user would type it: strings quoted, numbers and flags plain.
std::string optionText(mdr::AttributeMap const* map, std::wstring const& key) {
    // Quotes make an empty string or one with spaces visible in a message. A null map is passed on
    // to valueText.
    if (map != nullptr && map->getType(key.c_str()) == mdr::Attributable::PT_STRING)
        return "'" + narrow(map->getString(key.c_str())) + "'";
    return valueText(map, key);
}

// Decides whether the validator left an option alone. A key missing from either map, or one whose
// type changed, counts as different, so an option the validator dropped is reported as well.
bool sameValue(mdr::AttributeMap const& a, mdr::AttributeMap const& b, std::wstring const& key) {
    wchar_t const* k = key.c_str();
    if (!a.hasKey(k) || !b.hasKey(k) || a.getType(k) != b.getType(k))
        return false;
    size_t na = 0, nb = 0;
    switch (a.getType(k)) {
    case mdr::Attributable::PT_BOOL:
        return a.getBool(k) == b.getBool(k);
    case mdr::Attributable::PT_INT:
        return a.getInt(k) == b.getInt(k);
    case mdr::Attributable::PT_FLOAT:
        return a.getFloat(k) == b.getFloat(k);
    case mdr::Attributable::PT_STRING:
        // One side is made a std::wstring so that the characters are compared; comparing the two
        // returned pointers would compare addresses.
        return std::wstring(a.getString(k)) == b.getString(k);
    case mdr::Attributable::PT_FLOAT_ARRAY: {
        double const* va = a.getFloatArray(k, &na);
        double const* vb = b.getFloatArray(k, &nb);
        // The lengths must be compared first: std::equal takes its length from the first array
        // alone and would read past the end of a shorter second one.
        return na == nb && std::equal(va, va + na, vb);
    }
    case mdr::Attributable::PT_INT_ARRAY: {
        int32_t const* va = a.getIntArray(k, &na);
        int32_t const* vb = b.getIntArray(k, &nb);
        return na == nb && std::equal(va, va + na, vb);
    }
    case mdr::Attributable::PT_BOOL_ARRAY: {
        bool const* va = a.getBoolArray(k, &na);
        bool const* vb = b.getBoolArray(k, &nb);
        return na == nb && std::equal(va, va + na, vb);
    }
    case mdr::Attributable::PT_STRING_ARRAY: {
        wchar_t const* const* va = a.getStringArray(k, &na);
        wchar_t const* const* vb = b.getStringArray(k, &nb);
        return na == nb &&
               std::equal(va, va + na, vb, [](wchar_t const* x, wchar_t const* y) { return std::wstring(x) == y; });
    }
    default:
        return false;
    }
}

// Why the encoder's validator replaced a value, as far as the option's declaration and the
// validator's option states tell.
std::string replacementReason(mdr::AnnotatedKey const* option, mdr::AttributeMap const& user,
                              mdr::AttributeMap const* states, std::wstring const& key) {
    // The checks run from the most specific reason to the least: enumerants, range, option state,
    // then a general text. Each result starts with a space because the caller appends it directly
    // to the printed value.
    wchar_t const* k = key.c_str();
    if (option == nullptr)
        return " is replaced by the encoder";
    mdr::Annotation const* enumerants = option->find(mdrx::Annotations::ENUM);
    if (enumerants != nullptr && user.getType(k) == mdr::Attributable::PT_STRING) {
        std::vector<std::string> values;
        // The arguments alternate between a value and its description, so a step of two picks out
        // just the values.
        for (size_t i = 0; i < enumerants->arguments.size(); i += 2)
            values.push_back(narrow(enumerants->arguments[i].s));
        if (std::find(values.begin(), values.end(), narrow(user.getString(k))) == values.end()) {
            std::string list;
            for (auto const& v : values)
                list += (list.empty() ? "" : ", ") + v;
            return " is not one of " + list;
        }
    }
    mdr::Annotation const* range = option->find(mdrx::Annotations::RANGE);
    if (range != nullptr && range->arguments.size() == 2) {
        mdr::Attributable::PrimitiveType const type = user.getType(k);
        if (type == mdr::Attributable::PT_FLOAT || type == mdr::Attributable::PT_INT) {
            double const v = type == mdr::Attributable::PT_FLOAT ? user.getFloat(k) : user.getInt(k);
            double const lo = range->arguments[0].f, hi = range->arguments[1].f;
            // Both bounds belong to the range: with 0 to 10, the value 10 passes on to the next
            // check and 12 is reported as outside.
            if (v < lo || v > hi)
                return " is outside " + number(lo) + ".." + number(hi);
        }
    }
    if (states != nullptr && states->getType(k) == mdr::Attributable::PT_BOOL && states->getBool(k))
        return " does not apply with the other options";
    return " is replaced by the encoder";
}

// One warning line per option whose given value the encoder's validator replaced; the export
// goes on with what the validator chose.
void warnAboutReplacedOptions(mdr::EncoderInfo const& info, mdr::AttributeMap const& user,
                              mdr::AttributeMap const& validated, mdr::AttributeMap const* states,
                              std::vector<std::wstring> const& given) {
    // An option given twice appears twice in given; this list keeps it to a single warning.
    std::vector<std::wstring> told;
    for (auto const& key : given) {
        if (std::find(told.begin(), told.end(), key) != told.end() || sameValue(user, validated, key))
            continue;
        told.push_back(key);
        mdr::AnnotatedKey const* option = nullptr;
        for (auto const& o : info.getOptions())
            if (o.key == key)
                option = &o;
        // An enumerant is named as the option lists it, without quotes.
        bool const enumerated = option != nullptr && option->find(mdrx::Annotations::ENUM) != nullptr &&
                                validated.getType(key.c_str()) == mdr::Attributable::PT_STRING;
        // Three cases: a key the validator dropped has no value to show, an enumerant is printed
        // bare, and everything else goes through optionText. A full line reads like "key: 'x' is
        // not one of a, b; a is used".
        std::string const used = !validated.hasKey(key.c_str()) ? "the encoder's own value"
                                 : enumerated                   ? narrow(validated.getString(key.c_str()))
                                                                : optionText(&validated, key);
        std::string const line = narrow(key) + ": " + optionText(&user, key) +
                                 replacementReason(option, user, states, key) + "; " + used + " is used";
        // The text is passed as an argument and not as the format, so a percent sign typed in an
        // option value stays plain text.
        mdrx::LogFormatter(mdr::LOG_WARNING, "%s") % line;
    }
}

// "0-3, 7, 9-12": runs of consecutive indices are shown as ranges.
std::string indexList(std::vector<size_t> const& v) {
    std::string s;
    for (size_t i = 0; i < v.size();) {
        size_t j = i;
        // Extends j to the last index of the run that starts at i. For 0, 1, 2, 3, 7 the first
        // pass ends with j = 3 and writes "0-3", the next writes "7". The indices must be
        // ascending for runs to be found; an empty list gives "none".
        while (j + 1 < v.size() && v[j + 1] == v[j] + 1)
            ++j;
        s += (s.empty() ? "" : ", ") + std::to_string(v[i]);
        if (j > i)
            s += "-" + std::to_string(v[j]);
        i = j + 1;
    }
    return s.empty() ? "none" : s;
}

// A folder as users write it: no "/." at its end.
std::string folderText(std::string const& folder) {
    boost::filesystem::path p = boost::filesystem::path(folder).lexically_normal();
    // The parent test keeps a lone "." as it is, since stripping it would leave an empty text. The
    // path is handled as text only; the disk is not consulted.
    while (p.filename() == "." && p.has_parent_path())
        p = p.parent_path();
    return p.string();
}

// Writes to standard output, while the progress bar and the errors go to standard error, so the
// summary can be redirected by itself.
void printSummary(mdr::FileOutputCallbacks const& cb, mdrx::GenerateContext const& ctx,
                  std::vector<std::pair<size_t, std::wstring>> const& skipped) {
    auto files = cb.getWrittenBlocks();
    std::printf("files written: %zu (under %s)\n", files.size(), folderText(cb.getRootPath()).c_str());
    for (auto const& f : files)
        std::printf("  %s  %llu bytes  start shapes: %s\n", narrow(f.name).c_str(),
                    static_cast<unsigned long long>(f.bytes), indexList(f.initialShapeIndices).c_str());
    auto records = cb.getStatisticsRecords();
    std::printf("statistics records: %zu\n", records.size());
    for (auto const& r : records) {
        std::printf("  type %d  block: %s  start shapes: %s\n", r.recordType,
                    r.blockName.empty() ? "(none)" : narrow(r.blockName).c_str(),
                    indexList(r.initialShapeIndices).c_str());
        size_t n = 0;
        // A record may be null; n then stays 0 and the loop below prints no keys.
        wchar_t const* const* keys = r.record ? r.record->getKeys(&n) : nullptr;
        for (size_t i = 0; i < n; ++i)
            std::printf("    %s = %s\n", narrow(keys[i]).c_str(), valueText(r.record.get(), keys[i]).c_str());
    }
    auto failed = cb.getFailedStartShapes();
    std::printf("failed start shapes: %zu\n", failed.size());
    for (auto const& f : failed) {
        // The index is checked against the context before it is used, and a shape that is not
        // there is shown as "?".
        std::wstring name = f.initialShapeIndex < ctx.getInitialShapeCount()
                                ? ctx.getInitialShape(f.initialShapeIndex)->getName()
                                : L"?";
        std::printf("  %zu %s: status %d (%s): %s\n", f.initialShapeIndex, narrow(name).c_str(),
                    static_cast<int>(f.status), mdr::getStatusDescription(f.status), narrow(f.message).c_str());
    }
    if (!skipped.empty()) {
        std::printf("skipped start shapes (attributes the encoder does not accept): %zu\n", skipped.size());
        for (auto const& s : skipped)
            std::printf("  %zu %s\n", s.first, narrow(s.second).c_str());
    }
}

} // namespace

// Works in stages, each of which can end the run with its own message. Up to the creation of the
// callbacks a problem returns at once; after that, errors are stored in result so that the summary
// is still printed.
int runExport(GlobalOptions const& global, std::vector<std::string> const& rawArgs) {
    ExportArgs args;
    try {
        args = parseArgs(rawArgs);
    } catch (UsageError const& e) {
        std::fprintf(stderr, "mdr-host export: %s\n", e.what());
        return EXIT_CODE_USAGE;
    }
    // Must come before the encoder lookup, since plug-ins can register encoders. It follows the
    // parsing so that a plain usage error loads nothing.
    loadPlugins(global);

    using mdrx::MDRUtils::ObjectPtr;
    ObjectPtr<mdr::EncoderInfo const> info(mdr::createEncoderInfo(args.encoder.c_str()));
    if (!info) {
        std::fprintf(stderr, "mdr-host export: no encoder '%s' (see mdr-host info)\n", narrow(args.encoder).c_str());
        return EXIT_CODE_FAILURE;
    }

    ObjectPtr<mdr::AttributeMapBuilder> ob(mdr::AttributeMapBuilder::create());
    bool outputPathGiven = false;
    std::vector<std::wstring> given;
    try {
        // given records the keys the user typed, and later only these are compared with the
        // validator's choice. The outputPath filled in below is not among them, so replacing it
        // causes no warning.
        for (auto const& o : args.options) {
            setOption(*ob, *info, o.first, o.second);
            given.push_back(wide(o.first));
            outputPathGiven = outputPathGiven || o.first == "outputPath";
        }
    } catch (UsageError const& e) {
        std::fprintf(stderr, "mdr-host export: %s\n", e.what());
        return EXIT_CODE_USAGE;
    }

    // The scene is read before anything is written, so a scene that cannot be read leaves no trace.
    mdrx::GenerateContext context;
    try {
        if (args.synthetic >= 0)
            buildSyntheticCity(static_cast<size_t>(args.synthetic), context);
        else
            readScene(args.scene, context);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "mdr-host export: %s\n", e.what());
        return EXIT_CODE_FAILURE;
    }

    // A relative folder is taken from the current directory. The same absolute path serves as the
    // encoder's default outputPath and as the root of the callbacks, so both agree on where files
    // go.
    boost::filesystem::path out = boost::filesystem::absolute(args.output).lexically_normal();
    // The encoder learns the output folder unless it was told another one.
    if (!outputPathGiven)
        for (auto const& o : info->getOptions())
            if (o.key == L"outputPath" && o.type == mdr::Attributable::PT_STRING)
                ob->setString(L"outputPath", wide(folderText(out.string())).c_str());
    ObjectPtr<mdr::AttributeMap const> user(ob->createAttributeMap());
    mdr::AttributeMap const* validated = nullptr;
    mdr::AttributeMap const* optionStates = nullptr;
    info->createValidatedOptionsAndStates(user.get(), &validated, &optionStates);
    // The two raw results are handed to owners right after the call, so every return below
    // releases them. options may be empty, which is why the comparison is guarded.
    ObjectPtr<mdr::AttributeMap const> options(validated);
    ObjectPtr<mdr::AttributeMap const> states(optionStates);
    if (options)
        warnAboutReplacedOptions(*info, *user, *options, states.get(), given);

    // create reports why it failed through st; the null pointer alone would give the user no
    // reason.
    mdr::Status st = mdr::STATUS_UNSPECIFIED_ERROR;
    ObjectPtr<mdr::FileOutputCallbacks> callbacks(mdr::FileOutputCallbacks::create(
        wide(out.string()).c_str(), mdr::SimpleOutputCallbacks::SE_NATIVE, nullptr, &st));
    if (!callbacks) {
        std::fprintf(stderr, "mdr-host export: cannot use the output folder %s (%s)\n",
                     folderText(out.string()).c_str(), mdr::getStatusDescription(st));
        return EXIT_CODE_FAILURE;
    }

    int result = EXIT_CODE_OK;
    std::vector<std::pair<size_t, std::wstring>> skipped;
    try {
        // The encoder is local to the try block and so is gone before the summary is printed. The
        // options and callbacks it was given are declared outside and outlive it.
        std::shared_ptr<mdrx::Encoder> encoder =
            mdrx::ExtensionManager::instance().createEncoder(args.encoder, options.get(), callbacks.get());
        encoder->init(context);
        size_t n = context.getInitialShapeCount();
        {
            // The inner scope ends the bar before finish runs. If something throws in the loop,
            // unwinding also ends the bar first, so the error message starts on its own line.
            Progress progress(n);
            for (size_t i = 0; i < n; ++i) {
                std::wstring name = context.getInitialShape(i)->getName();
                progress.show(i, name);
                // A refused shape is recorded as skipped and not as failed: encode is not called
                // for it and the callbacks hear nothing. An exception from validate itself is not
                // caught in the loop and ends the run.
                if (!encoder->validate(context, i)) {
                    skipped.emplace_back(i, name);
                    continue;
                }
                // A start shape that fails is reported and the run goes on with the next one.
                try {
                    encoder->encode(context, i);
                } catch (mdrx::StatusException const& e) {
                    callbacks->reportFailedStartShape(i, e.getStatus(), wide(e.what()).c_str());
                } catch (std::exception const& e) {
                    callbacks->reportFailedStartShape(i, mdr::STATUS_UNSPECIFIED_ERROR, wide(e.what()).c_str());
                }
            }
            // Draws the full bar, since inside the loop the count reaches n - 1 at most.
            progress.show(n, L"");
        }
        encoder->finish(context);
    } catch (std::exception const& e) {
        std::fprintf(stderr, "mdr-host export: %s\n", describe(e).c_str());
        result = EXIT_CODE_FAILURE;
    }
    // Also runs after an error above, so that the user sees which files had been written by then.
    printSummary(*callbacks, context, skipped);
    // Files were written, but not of every start shape: a script must be able to tell.
    if (result == EXIT_CODE_OK && (!callbacks->getFailedStartShapes().empty() || !skipped.empty()))
        result = EXIT_CODE_SHAPES_FAILED;
    // The report is written even when the run failed. Failing to write it replaces the milder
    // EXIT_CODE_SHAPES_FAILED, because a script may depend on the report.
    if (!args.report.empty() && callbacks->writeReport(args.report) != mdr::STATUS_OK) {
        std::fprintf(stderr, "mdr-host export: cannot write the report %s\n", args.report.c_str());
        result = EXIT_CODE_FAILURE;
    }
    return result;
}

} // namespace mdrhost
