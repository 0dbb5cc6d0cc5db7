#pragma once

namespace mdrx {

// Base of runtime content (geometries, materials, textures) handed between host and codecs.
class Content {
public:
    virtual ~Content();
};

} // namespace mdrx
