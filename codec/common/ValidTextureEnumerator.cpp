#include "ValidTextureEnumerator.h"

namespace common {

bool ValidTextureEnumerator::next() {
    ++index; // from the initial value this wraps to 0
    while (index < textures->size()) {
        auto const& t = (*textures)[index];
        if (t && t->isValid())
            return true;
        ++index;
    }
    return false;
}

} // namespace common
