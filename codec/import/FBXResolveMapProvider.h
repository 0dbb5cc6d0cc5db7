#pragma once

#include "mdrx/ResolveMapProvider.h"

#include <string>

// Lists the media embedded in a binary FBX file under "fbx" URIs.
class FBXResolveMapProvider : public mdrx::ResolveMapProvider {
public:
    static std::wstring const ID;
    static std::wstring const NAME;
    static std::wstring const DESCRIPTION;

    ~FBXResolveMapProvider() override;
    mdr::ResolveMap const* createResolveMap(std::shared_ptr<mdrx::URI> uri) const override;
};
