/*
 * Holds start shapes together with the generators that produce their leaves, and walks through the
 * leaves of one of them. A generator runs when a LeafIterator is created, not when its shape is
 * added; the iterator then owns the result and hands out one leaf per call. Bad indices and
 * recorded generation failures surface as StatusException.
 */
#include "mdrx/GenerateContext.h"
#include "mdrx/InitialShape.h"
#include "mdrx/LeafIterator.h"
#include "mdrx/Shape.h"
#include "mdrx/StatusException.h"

namespace mdrx {

InitialShape::InitialShape(std::wstring name, mdr::AttributeMap const* attributes, std::shared_ptr<Geometry> geometry)
    : mName(std::move(name)), mAttributes(attributes), mGeometry(std::move(geometry)) {}

InitialShape::~InitialShape() = default;

Shape::Shape(std::wstring name, uint32_t id, size_t initialShapeIndex, std::shared_ptr<Geometry> geometry,
             std::vector<std::shared_ptr<Material>> materials, std::vector<double> transformation)
    : mName(std::move(name)), mID(id), mInitialShapeIndex(initialShapeIndex), mGeometry(std::move(geometry)),
      mMaterials(std::move(materials)), mTransformation(std::move(transformation)) {
    // Tests the member because the parameter has already been moved from.
    if (mTransformation.size() != 16)
        throw StatusException(mdr::STATUS_INVALID_ARGUMENT, "a shape transformation takes 16 values");
}

Shape::~Shape() = default;

std::vector<double> Shape::identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

GenerateContext::GenerateContext() : mCache(mdr::Cache::create()) {}
GenerateContext::~GenerateContext() = default;

size_t GenerateContext::addInitialShape(std::shared_ptr<InitialShape> shape, Generator generator) {
    mShapes.push_back(Entry{std::move(shape), std::move(generator)});
    return mShapes.size() - 1;
}

InitialShape const* GenerateContext::getInitialShape(size_t index) const {
    if (index >= mShapes.size())
        throw StatusException(mdr::STATUS_NO_INITIAL_SHAPE, "no start shape " + std::to_string(index));
    return mShapes[index].shape.get();
}

// The first call is made for its range check, which throws on a bad index. A shape without a
// generator gives a default Generation.
GenerateContext::Generation GenerateContext::generate(size_t index) const {
    getInitialShape(index);
    Entry const& e = mShapes[index];
    return e.generator ? e.generator() : Generation();
}

std::shared_ptr<LeafIterator> LeafIterator::create(GenerateContext& context, size_t initialShapeIndex) {
    return std::make_shared<LeafIterator>(context.generate(initialShapeIndex));
}

LeafIterator::LeafIterator(GenerateContext::Generation generation) : mGeneration(std::move(generation)) {}

// Failure is tested before the end: with failAfter 2, the call made at position 2 throws even if
// just two leaves exist. The position does not advance on a throw, so later calls throw again.
std::shared_ptr<Shape> LeafIterator::getNext() {
    if (mNext == mGeneration.failAfter)
        throw StatusException(mGeneration.failureStatus, mGeneration.failureMessage);
    if (mNext >= mGeneration.leaves.size())
        return nullptr;
    return mGeneration.leaves[mNext++];
}

} // namespace mdrx
