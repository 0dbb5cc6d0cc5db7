#pragma once

#include "mdr/AttributeMap.h"
#include "mdrx/Geometry.h"
#include "mdrx/MDRUtils.h"

#include <memory>
#include <string>

namespace mdrx {

// A start shape of a generate run: its name, its attributes and its own geometry
// (in world coordinates).
class InitialShape {
public:
    // Takes over the attribute map (released with destroy()); it may be null.
    InitialShape(std::wstring name, mdr::AttributeMap const* attributes, std::shared_ptr<Geometry> geometry);
    ~InitialShape();

    wchar_t const* getName() const { return mName.c_str(); }
    mdr::AttributeMap const* getAttributeMap() const { return mAttributes.get(); }
    std::shared_ptr<Geometry> const& getGeometry() const { return mGeometry; }

private:
    std::wstring mName;
    MDRUtils::ObjectPtr<mdr::AttributeMap const> mAttributes;
    std::shared_ptr<Geometry> mGeometry;
};

} // namespace mdrx
