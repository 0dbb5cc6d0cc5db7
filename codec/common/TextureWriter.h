#pragma once

#include "mdr/Callbacks.h"
#include "mdrx/NamePreparator.h"
#include "mdrx/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace common {

// Identifiers of the host's texture encoders.
struct TextureEncoderBase {
    struct IDs {
        static std::wstring const PNG;
        static std::wstring const JPG;
        static std::wstring const TIF;
        static std::wstring const DXT;
        static std::wstring const RAW;
    };
};

// Writes runtime textures as image files through the host's texture encoders.
class TextureWriter {
public:
    enum class Format : uint8_t { AUTO = 0, JPG = 1, PNG = 2, TIF = 3, DXT = 4 };

    // Answers the file name the texture was written under, relative to the callbacks' root.
    static std::wstring writeTexture(std::shared_ptr<mdrx::Texture> const& texture,
                                     mdr::SimpleOutputCallbacks* callbacks, mdrx::NamePreparator& namePreparator,
                                     std::shared_ptr<mdrx::NamePreparator::NamespaceInfo> const& nameSpace,
                                     std::wstring const& prefix, mdr::SimpleOutputCallbacks::OpenMode openMode,
                                     Format const& format);
};

} // namespace common
