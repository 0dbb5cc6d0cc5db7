#include "FbxExtension.h"

#include <cctype>

namespace common {

bool hasFbxExtension(mdrx::URI const& uri) {
    std::wstring ext = uri.getExtension();
    for (wchar_t& c : ext)
        if (c >= 0 && c <= 255)
            c = static_cast<wchar_t>(std::tolower(static_cast<int>(c)));
    return ext == FBX_EXTENSION;
}

} // namespace common
