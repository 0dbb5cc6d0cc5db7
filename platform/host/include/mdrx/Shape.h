#pragma once

#include "mdrx/Geometry.h"
#include "mdrx/Material.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mdrx {

// A generated leaf shape: a geometry placed by a transformation, one material per mesh.
// The transformation is 16 doubles, four rows of four with the translation in elements
// 12 to 14 (a point p becomes p * M as a row vector). A geometry that the run's cache
// holds under its URI is a reused asset; any other geometry is generated.
class Shape {
public:
    Shape(std::wstring name, uint32_t id, size_t initialShapeIndex, std::shared_ptr<Geometry> geometry,
          std::vector<std::shared_ptr<Material>> materials, std::vector<double> transformation = identity());
    ~Shape();

    std::wstring const& getName() const { return mName; }
    uint32_t getID() const { return mID; }
    size_t getInitialShapeIndex() const { return mInitialShapeIndex; }
    std::shared_ptr<Geometry> const& getGeometry() const { return mGeometry; }
    std::vector<std::shared_ptr<Material>> const& getMaterials() const { return mMaterials; }
    std::vector<double> const& getTransformation() const { return mTransformation; }

    static std::vector<double> identity();

private:
    std::wstring mName;
    uint32_t mID;
    size_t mInitialShapeIndex;
    std::shared_ptr<Geometry> mGeometry;
    std::vector<std::shared_ptr<Material>> mMaterials;
    std::vector<double> mTransformation;
};

} // namespace mdrx
