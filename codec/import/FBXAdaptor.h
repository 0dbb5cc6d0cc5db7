#pragma once

#include "mdrx/StreamAdaptor.h"

#include <string>

// Opens files embedded in FBX files through "fbx" URIs.
class FBXAdaptor : public mdrx::StreamAdaptor {
public:
    static std::wstring const ID;
    static std::wstring const NAME;
    static std::wstring const DESCRIPTION;

    ~FBXAdaptor() override;
    std::istream* createStream(std::shared_ptr<mdrx::URI> uri) const override;
    void destroyStream(std::istream* stream) const override;
};
