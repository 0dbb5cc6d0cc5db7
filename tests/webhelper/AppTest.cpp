/*
 * Checks reference counting, scheme registration and the render process handler of the two CEF
 * application classes, Renderer and Unknown. The typed tests run once for each class, so both are
 * held to the same counting contract. Counting is watched through raw pointers and a subclass that
 * reports its own destruction, while the other tests hold the object in a scoped_refptr and leave
 * its deletion to that.
 */
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Renderer.h"
#include "Unknown.h"

namespace {

// Tells the test when the last Release has deleted the object.
template <class App> class Probe : public App {
public:
    explicit Probe(bool& deleted) : deleted_(deleted) {}

protected:
    ~Probe() override { deleted_ = true; }

private:
    // The flag must outlive the object, since the destructor writes through this reference.
    bool& deleted_;
};

class RecordingRegistrar : public CefSchemeRegistrar {
public:
    bool AddCustomScheme(const CefString& scheme_name, int options) override {
        calls.emplace_back(scheme_name.ToString(), options);
        return false; // the applications do not depend on the answer
    }
    std::vector<std::pair<std::string, int>> calls;
};

template <class App> class AppTest : public testing::Test {};
using Apps = testing::Types<vorel::Renderer, vorel::Unknown>;
TYPED_TEST_SUITE(AppTest, Apps);

TYPED_TEST(AppTest, CountsReferencesFromZero) {
    bool deleted = false;
    // A raw pointer takes no reference, so the count can be seen at zero; a scoped_refptr would
    // already have raised it to one.
    TypeParam* app = new Probe<TypeParam>(deleted);
    EXPECT_FALSE(app->HasAtLeastOneRef());
    EXPECT_FALSE(app->HasOneRef());

    app->AddRef();
    EXPECT_TRUE(app->HasOneRef());
    EXPECT_TRUE(app->HasAtLeastOneRef());
    app->AddRef();
    EXPECT_FALSE(app->HasOneRef());
    EXPECT_TRUE(app->HasAtLeastOneRef());

    EXPECT_FALSE(app->Release());
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(app->HasOneRef());
    EXPECT_TRUE(app->Release());
    EXPECT_TRUE(deleted);
}

// Four threads each add and drop 20000 references while the test holds one of its own, so the
// count moves between 1 and 5 and must end at 1. A lost update would leave a wrong count or delete
// the object early.
TYPED_TEST(AppTest, CountsReferencesAcrossThreads) {
    bool deleted = false;
    TypeParam* app = new Probe<TypeParam>(deleted);
    app->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([app] {
            for (int i = 0; i < 20000; ++i) {
                app->AddRef();
                app->Release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(app->HasOneRef());
    EXPECT_TRUE(app->Release());
    EXPECT_TRUE(deleted);
}

TYPED_TEST(AppTest, RegistersHttpsAsStandardAndSecure) {
    const scoped_refptr<CefApp> app(new TypeParam());
    RecordingRegistrar registrar;
    app->OnRegisterCustomSchemes(&registrar);
    ASSERT_EQ(registrar.calls.size(), 1u);
    EXPECT_EQ(registrar.calls[0].first, "https");
    // The literal pins the numeric value, 1 | 8 = 9; the next check ties it to the named options.
    EXPECT_EQ(registrar.calls[0].second, 9);
    EXPECT_EQ(registrar.calls[0].second, CEF_SCHEME_OPTION_STANDARD | CEF_SCHEME_OPTION_SECURE);
}

TEST(RendererApp, IsItsOwnRenderProcessHandler) {
    const scoped_refptr<vorel::Renderer> renderer(new vorel::Renderer());
    {
        // This second reference to the same object makes the count 2 until the block ends, which
        // is why the count is checked both inside and after it.
        const scoped_refptr<CefRenderProcessHandler> handler = renderer->GetRenderProcessHandler();
        EXPECT_EQ(handler.get(), static_cast<CefRenderProcessHandler*>(renderer.get()));
        EXPECT_FALSE(renderer->HasOneRef());
    }
    EXPECT_TRUE(renderer->HasOneRef());
}

TEST(UnknownApp, HasNoRenderProcessHandler) {
    const scoped_refptr<CefApp> app(new vorel::Unknown());
    EXPECT_EQ(app->GetRenderProcessHandler(), nullptr);
    EXPECT_TRUE(app->HasOneRef());
}

} // namespace
