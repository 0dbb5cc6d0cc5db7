#pragma once

#include "mdr/Cache.h"
#include "mdr/Status.h"
#include "mdrx/InitialShape.h"
#include "mdrx/MDRUtils.h"
#include "mdrx/Shape.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {

// The start shapes of a generate run, how each one generates, and the run's cache.
class GenerateContext {
public:
    // What generating one start shape gives: its leaves, and optionally a failure after
    // `failAfter` leaves (StatusException with the status and message).
    struct Generation {
        static constexpr size_t NO_FAILURE = std::numeric_limits<size_t>::max();
        std::vector<std::shared_ptr<Shape>> leaves;
        size_t failAfter = NO_FAILURE;
        mdr::Status failureStatus = mdr::STATUS_UNSPECIFIED_ERROR;
        std::string failureMessage;
    };
    // Called each time the start shape's leaves are iterated.
    using Generator = std::function<Generation()>;

    GenerateContext();
    GenerateContext(GenerateContext const&) = delete;
    GenerateContext& operator=(GenerateContext const&) = delete;
    ~GenerateContext();

    // Answers the start shape's index.
    size_t addInitialShape(std::shared_ptr<InitialShape> shape, Generator generator);
    size_t getInitialShapeCount() const { return mShapes.size(); }
    // Throws StatusException 3 for an index out of range.
    InitialShape const* getInitialShape(size_t index) const;
    Generation generate(size_t index) const;
    mdr::Cache* getCache() const { return mCache.get(); }

private:
    struct Entry {
        std::shared_ptr<InitialShape> shape;
        Generator generator;
    };
    MDRUtils::ObjectPtr<mdr::Cache> mCache;
    std::vector<Entry> mShapes;
};

} // namespace mdrx
