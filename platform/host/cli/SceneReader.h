#pragma once

#include "mdrx/GenerateContext.h"

#include <string>

namespace mdrhost {

// Fills a generate context from a JSON scene description (format in the host's README).
// Throws std::runtime_error naming the file and the place of the first problem.
void readScene(std::string const& path, mdrx::GenerateContext& context);

// The built-in city: n start shapes on a grid, each a building with textured walls,
// windows cut as holes and a roof, plus two instances of reused tree assets per lot.
void buildSyntheticCity(size_t n, mdrx::GenerateContext& context);

} // namespace mdrhost
