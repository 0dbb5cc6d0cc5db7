// Decodes on several threads at once, and decodes whose texture resolution comes back into the
// plug-in's stream adaptor on the decoding thread while that thread holds the FBX lock.

#include "PluginSupport.h"

#include <atomic>
#include <thread>

namespace {

using namespace e2e;

// Holds plain copies of what a decode produced, one entry per mesh, so results of different
// threads can be compared by value.
struct Summary {
    std::vector<std::vector<double>> vertices;
    std::vector<size_t> colorMaps;
    std::wstring warnings;
    bool operator==(Summary const& o) const {
        return vertices == o.vertices && colorMaps == o.colorMaps && warnings == o.warnings;
    }
};

Summary summarize(Imported const& r) {
    Summary s;
    s.warnings = r.warnings;
    for (auto const& m : r.geometry->getMeshes()) {
        s.vertices.push_back(m->getVertexCoords());
        size_t maps = 0;
        // Null and invalid textures are not counted, so a map that failed to resolve shows up as a
        // smaller number.
        for (auto const& material : m->getMaterials())
            for (auto const& t : material->getColorMaps())
                maps += t && t->isValid() ? 1 : 0;
        s.colorMaps.push_back(maps);
    }
    return s;
}

class Concurrency : public ::testing::Test {
protected:
    static void SetUpTestSuite() { harness::loadPlugin(); }
};

TEST_F(Concurrency, ADecodeReadsAnEmbeddedTextureThroughTheAdaptorOnItsOwnThread) {
    Imported r = importKey(fileKey(fixturePath("blender_embedded.fbx")));
    ASSERT_EQ(r.geometry->getMeshes().size(), 1u);
    auto const& maps = r.geometry->getMeshes()[0]->getMaterials().at(0)->getColorMaps();
    ASSERT_EQ(maps.size(), 1u);
    ASSERT_TRUE(maps[0]);
    // This scheme shows that the texture came out of the embedded data and not from a file on
    // disk.
    EXPECT_EQ(maps[0]->getURI()->getScheme(), L"fbx");
    EXPECT_EQ(r.warnings, L"");
}

TEST_F(Concurrency, TwoThreadsDecodingAtOnceGetWhatOneThreadGets) {
    std::vector<std::wstring> const keys = {fileKey(fixturePath("blender_embedded.fbx")),
                                            fileKey(fixturePath("blender_basic.fbx")),
                                            fileKey(fixturePath("assimp_ascii.fbx"))};
    // Filled before any thread starts, and only read by the threads afterwards.
    std::vector<Summary> reference;
    for (auto const& k : keys)
        reference.push_back(summarize(importKey(k, false)));

    // Both threads write these, hence atomics; the assertions wait until the threads have ended.
    std::atomic<int> mismatches{0};
    std::atomic<int> failures{0};
    auto work = [&](size_t first) {
        for (int round = 0; round < 4; ++round) {
            for (size_t i = 0; i < keys.size(); ++i) {
                // The offset keeps the threads on different files at the same step: one goes 0, 1,
                // 2 and the other 1, 2, 0.
                size_t const k = (first + i) % keys.size();
                try {
                    if (!(summarize(importKey(keys[k], false)) == reference[k]))
                        ++mismatches;
                } catch (...) {
                    // An exception that left the thread function would terminate the whole
                    // program, so it is counted instead.
                    ++failures;
                }
            }
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    // The lambda refers to locals of this test, so both threads must end before those go out of
    // scope.
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    // Guards against an empty comparison: the reference itself must hold one mesh with one valid
    // texture.
    EXPECT_EQ(reference[0].colorMaps, std::vector<size_t>{1});
}

} // namespace
