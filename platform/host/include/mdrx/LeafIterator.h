#pragma once

#include "mdrx/GenerateContext.h"
#include "mdrx/Shape.h"

#include <cstddef>
#include <memory>

namespace mdrx {

// Walks the leaves that one start shape generates.
class LeafIterator {
public:
    static std::shared_ptr<LeafIterator> create(GenerateContext& context, size_t initialShapeIndex);
    explicit LeafIterator(GenerateContext::Generation generation);

    // The next leaf, or empty when there is none; throws where the generation fails.
    std::shared_ptr<Shape> getNext();

private:
    GenerateContext::Generation mGeneration;
    size_t mNext = 0;
};

} // namespace mdrx
