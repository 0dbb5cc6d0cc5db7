// The stand-in host's own behaviour where codecs rely on it.

#include "mdr/AttributeMap.h"
#include "mdrx/Log.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/NamePreparator.h"
#include "mdrx/StringEnum.h"
#include "mdrx/URI.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(URI, Parts) {
    struct Case {
        std::wstring text;
        bool valid;
        std::wstring scheme, path, base, ext;
    };
    // The path comes back decoded (`a%20b` becomes `a b`) while the whole text stays as given. An
    // extension keeps its dot and its case, and a path that ends in a slash has an empty base
    // name.
    std::vector<Case> const cases = {
        {L"file:/tmp/a%20b/tex.PNG?textureName=x", true, L"file", L"/tmp/a b/tex.PNG", L"tex", L".PNG"},
        {L"file:///tmp/model.fbx", true, L"file", L"/tmp/model.fbx", L"model", L".fbx"},
        {L"memory://1234/texture", true, L"memory", L"/texture", L"texture", L""},
        {L"http://host/dir/", true, L"http", L"/dir/", L"", L""},
        {L"/tmp/no/scheme.png", false, L"", L"", L"", L""},
        {L"1abc:/x", false, L"", L"", L"", L""},
        {L"file:/with space", false, L"file", L"/with space", L"with space", L""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        auto u = mdrx::URI::create(c.text);
        EXPECT_EQ(u->isValid(), c.valid);
        // The parts of an invalid URI are not compared, so in those rows only `valid` counts.
        if (!c.valid)
            continue;
        EXPECT_EQ(u->getScheme(), c.scheme);
        EXPECT_EQ(u->getPath(), c.path);
        EXPECT_EQ(u->getBaseName(), c.base);
        EXPECT_EQ(u->getExtension(), c.ext);
        EXPECT_EQ(u->wstring(), c.text);
    }
}

// A key without a value and a key that is absent both give an empty string, so getQuery alone
// cannot tell them apart.
TEST(URI, QueryValuesAreDecoded) {
    auto u = mdrx::URI::create(L"memory:/tex?a=1&textureName=wall%20north&empty");
    EXPECT_TRUE(u->hasQuery());
    EXPECT_EQ(u->getQuery(mdrx::URI::QUERY_TEXTURE_NAME), L"wall north");
    EXPECT_EQ(u->getQuery(L"a"), L"1");
    EXPECT_EQ(u->getQuery(L"empty"), L"");
    EXPECT_EQ(u->getQuery(L"missing"), L"");
    EXPECT_EQ(mdrx::URIUtils::removeQuery(u)->wstring(), L"memory:/tex");
}

TEST(URI, CompositeUrisNestAndRoundTrip) {
    // The path is encoded first because brackets enclose a nested URI and a percent sign starts an
    // escape. getPath gives the plain text back.
    auto fbxFile = mdrx::URIUtils::createFileURI(mdrx::URIUtils::percentEncode(L"/data/[set] 100%/house.fbx"));
    ASSERT_TRUE(fbxFile->isValid());
    EXPECT_EQ(fbxFile->getPath(), L"/data/[set] 100%/house.fbx");
    // The result has the form `fbx:[file URI]/path`, with the nested URI kept whole between the
    // brackets.
    auto inner = mdrx::URIUtils::createCompositeURI(fbxFile, L"fbx", mdrx::URIUtils::percentEncode(L"/tex/a b.png"));
    ASSERT_TRUE(inner->isValid());
    EXPECT_EQ(inner->getScheme(), L"fbx");
    EXPECT_EQ(inner->getPath(), L"/tex/a b.png");
    ASSERT_TRUE(inner->getNestedURI());
    EXPECT_EQ(inner->getNestedURI()->wstring(), fbxFile->wstring());
    EXPECT_TRUE(inner->getNestedURI()->isFilePath());

    // Nesting a composite URI again keeps both levels intact.
    auto outer = mdrx::URIUtils::createCompositeURI(inner, L"zip", L"/x.bin");
    ASSERT_TRUE(outer->isValid());
    EXPECT_EQ(outer->getNestedURI()->wstring(), inner->wstring());
    EXPECT_EQ(outer->getNestedURI()->getNestedURI()->wstring(), fbxFile->wstring());

    // Only the composite's own path changes; the nested `.fbx` file keeps its extension.
    auto replaced = mdrx::URIUtils::replaceExtension(inner, L".jpg");
    EXPECT_EQ(replaced->getPath(), L"/tex/a b.jpg");
    EXPECT_EQ(replaced->getNestedURI()->wstring(), fbxFile->wstring());
}

TEST(URIUtils, PercentEncodingRoundTrips) {
    std::wstring const text = L"/a b/\u00e9\u20ac%?#[]";
    std::wstring enc = mdrx::URIUtils::percentEncode(text);
    // Characters outside ASCII are encoded as their UTF-8 bytes: U+00E9 gives two escapes and
    // U+20AC three. Slashes stay, so the path keeps its segments.
    EXPECT_EQ(enc, L"/a%20b/%C3%A9%E2%82%AC%25%3F%23%5B%5D");
    EXPECT_EQ(mdrx::URIUtils::percentDecode(enc), text);
    // A percent sign with no hex digits after it is kept, not dropped or refused.
    EXPECT_EQ(mdrx::URIUtils::percentDecode(L"100%"), L"100%");
}

TEST(DefaultNamePreparator, LegalizeAndUniquify) {
    mdrx::DefaultNamePreparator p(L"_", L"_");
    std::wstring name = L"a/b:c\td";
    p.legalize(name, mdrx::NamePreparator::ENTITY_FILENAME);
    EXPECT_EQ(name, L"a_b_c_d");
    name = L"a/b:c\td";
    // What is legal depends on the kind of entity: a mesh name may hold the slash and the colon
    // that a file name loses, but not the tab.
    p.legalize(name, mdrx::NamePreparator::ENTITY_MESH);
    EXPECT_EQ(name, L"a/b:c_d");

    // Names are unique within one namespace, so `wall` is still free in `other` after `ns` has
    // used it.
    auto ns = p.newNamespace();
    auto other = p.newNamespace();
    EXPECT_EQ(p.uniquified(L"wall", 3, ns), L"wall");
    EXPECT_EQ(p.uniquified(L"wall", 3, ns), L"wall_1");
    // `wall_1` was handed out by the counter of `wall`, so asking for it now is a clash. It gets a
    // counter of its own, and the next `wall` still goes on to `wall_2`.
    EXPECT_EQ(p.uniquified(L"wall_1", 3, ns), L"wall_1_1");
    EXPECT_EQ(p.uniquified(L"wall", 3, ns), L"wall_2");
    EXPECT_EQ(p.uniquified(L"wall", 3, other), L"wall");
    EXPECT_EQ(p.uniquified(L"tex.png", 5, ns), L"tex.png");
    // For this kind of entity the counter goes in front of the extension, so the file type
    // survives.
    EXPECT_EQ(p.uniquified(L"tex.png", 5, ns), L"tex_1.png");
    p.setDelimiter(L"-");
    EXPECT_EQ(p.uniquified(L"wall", 3, ns), L"wall-3"); // the counter goes on with the new delimiter
}

TEST(DefaultNamePreparator, LargeNameSpacesKeepEveryNameAndCounter) {
    mdrx::DefaultNamePreparator p(L"_", L"_");
    auto ns = p.newNamespace();
    // Enough names for the space to grow many times; names that differ in one character, the
    // empty name and names already taken by a later counter value.
    EXPECT_EQ(p.uniquified(L"b_3", 3, ns), L"b_3");
    // The empty name is treated like the others: free once, then counted from 1.
    EXPECT_EQ(p.uniquified(L"", 3, ns), L"");
    EXPECT_EQ(p.uniquified(L"", 3, ns), L"_1");
    for (int i = 0; i < 5000; ++i) {
        std::wstring const n = L"n" + std::to_wstring(i);
        ASSERT_EQ(p.uniquified(n, 3, ns), n);
    }
    for (int i = 1; i <= 2000; ++i) {
        // `b_3` was taken at the start, so the counter has to step over it: i = 2 gives `b_2`, i =
        // 3 gives `b_4` and i = 2000 gives `b_2001`.
        std::wstring const want = i < 3 ? L"b_" + std::to_wstring(i) : L"b_" + std::to_wstring(i + 1);
        // The first request for plain `b` returns it unchanged; counting starts with the second.
        if (i == 1) {
            ASSERT_EQ(p.uniquified(L"b", 3, ns), L"b");
        }
        ASSERT_EQ(p.uniquified(L"b", 3, ns), want) << i;
    }
    // Samples 11 of the 5000 names, from `n0` to `n4990`. Each must still be known as taken, with
    // its own counter at 1.
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ(p.uniquified(L"n" + std::to_wstring(i), 3, ns), L"n" + std::to_wstring(i) + L"_1");
    EXPECT_EQ(p.uniquified(L"b_3", 3, ns), L"b_3_1");
}

TEST(AttributeMap, TypedGettersReportStatus) {
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMapBuilder> b(mdr::AttributeMapBuilder::create());
    double const v[] = {1.5, 2.5};
    b->setInt(L"n", 4);
    b->setFloatArray(L"v", v, 2);
    b->setString(L"s", L"text");
    b->setInt(L"n", 5); // replaces, keeps its place
    mdrx::MDRUtils::ObjectPtr<mdr::AttributeMap const> m(b->createAttributeMap());

    mdr::Status st = mdr::STATUS_OK;
    EXPECT_EQ(m->getInt(L"n", &st), 5);
    EXPECT_EQ(st, mdr::STATUS_OK);
    // A getter of the wrong type reports through the status and does not throw.
    m->getBool(L"n", &st);
    EXPECT_NE(st, mdr::STATUS_OK);
    EXPECT_EQ(m->getString(L"missing", &st), nullptr);
    EXPECT_NE(st, mdr::STATUS_OK);
    size_t count = 0;
    double const* got = m->getFloatArray(L"v", &count, &st);
    // Stops here on a wrong count, since the next line reads the second element.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(got[1], 2.5);
    size_t nkeys = 0;
    wchar_t const* const* keys = m->getKeys(&nkeys);
    // Setting `n` twice leaves one key, so there are three, and `n` is still the first.
    ASSERT_EQ(nkeys, 3u);
    EXPECT_EQ(std::wstring(keys[0]), L"n");
    EXPECT_EQ(m->getType(L"s"), mdr::Attributable::PT_STRING);
}

TEST(StringEnum, InitFromItemsAndLookups) {
    mdrx::StringEnum::PodItem const items[] = {{0, L"TEXT", L"Text"}, {1, L"BINARY", L"Binary"}};
    mdrx::StringEnum e(2);
    e.init(items);
    EXPECT_EQ(e.size(), 2u);
    EXPECT_EQ(e.getIdByValue(L"BINARY"), 1);
    // Lookups go by the value and mind its case: `Binary` is the label of item 1, not its value,
    // so it is not found and gives -1.
    EXPECT_EQ(e.getIdByValue(L"Binary"), -1);
    EXPECT_EQ(e.getValueById(0), L"TEXT");
    EXPECT_STREQ(e.getCValueById(1), L"BINARY");
    EXPECT_EQ(e.getCValueById(7), nullptr);
    EXPECT_EQ(e.getLabelById(1), L"Binary");
}

// Collects log lines in memory for the length of one test. The handler captures `this`, so it must
// be taken out before the fixture is destroyed; TearDown does so by putting back the one SetUp
// replaced.
class Log : public ::testing::Test {
protected:
    void SetUp() override {
        previous = mdrx::setLogHandler([this](mdr::LogLevel l, std::string const& t) { lines.emplace_back(l, t); });
    }
    void TearDown() override { mdrx::setLogHandler(previous); }
    std::vector<std::pair<mdr::LogLevel, std::string>> lines;
    mdrx::LogHandler previous;
};

TEST_F(Log, FormatsAreFilledWhenTheFormatterEnds) {
    {
        // The formatter writes its line when it is destroyed. The inner block sets that moment:
        // `lines` is still empty after the last argument and filled at the closing brace.
        mdrx::LogFwd<true, mdr::LOG_WARNING, mdrx::LogFormatter> f("%s: %d of %ls");
        f % "mesh" % 3 % std::wstring(L"caf\u00e9");
        EXPECT_TRUE(lines.empty());
    }
    // These formatters are temporaries that end with their own statement, so the lines arrive in
    // the order of the statements.
    mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("%1% then %2%") % std::string("a") % 2ul;
    mdrx::LogFwd<true, mdr::LOG_INFO, mdrx::LogFormatter>(L"wide %s") % "narrow";
    // A wrong number of arguments does not throw: a missing one leaves its place empty and a
    // surplus one is ignored.
    mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("too few %s %s") % "one";
    mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("too many %s") % "one" % "two";
    mdrx::LogFwd<true, mdr::LOG_ERROR, mdrx::LogFormatter>("failed: ", std::runtime_error("disk full"));
    // With `false` as first template argument nothing is logged, so seven formatters leave six
    // lines.
    mdrx::LogFwd<false, mdr::LOG_ERROR, mdrx::LogFormatter>("never %s") % "shown";
    ASSERT_EQ(lines.size(), 6u);
    // Wide arguments reach the handler as UTF-8, here two bytes for the last letter.
    EXPECT_EQ(lines[0], std::make_pair(mdr::LOG_WARNING, std::string("mesh: 3 of caf\xC3\xA9")));
    EXPECT_EQ(lines[1].second, "a then 2");
    EXPECT_EQ(lines[2].second, "wide narrow");
    EXPECT_EQ(lines[3].second, "too few one ");
    EXPECT_EQ(lines[4].second, "too many one");
    EXPECT_EQ(lines[5].second, "failed: disk full");
}

} // namespace
