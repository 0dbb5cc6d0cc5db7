#pragma once

// A container format of the host's tests (".mdrt"), with a decoder, a resolve-map provider and a
// stream adaptor for its "mdrt" URIs that treat names and URIs exactly as the FBX plug-in does:
// the provider keys each embedded file by its name with '/' separators and gives it the URI
// mdrt:[FILE]/NAME ('/' put in front of a name that lacks one), and the adaptor looks the
// URI's path up among the embedded names byte for byte.
//
// Text lines, in any order:
//   MDRT                  first line
//   mesh NAME             starts a mesh; v x y z adds a vertex, f i j k ... a face
//   material NAME         the current mesh's material
//   embedded NAME         a colour map of that material: an embedded file (anchored embedded key)
//   path PATH             a colour map of that material: a path beside the asset (anchored relative key)
//   warn TEXT             a warning line of the decode
//   dumpmap               a warning line "map KEY -> URI" per entry of the decoder's resolve map
//   fail TEXT             the decode throws std::runtime_error(TEXT)
//   blob N NAME           N bytes follow on the next line: the embedded file NAME

#include "mdrx/Extension.h"

#include <atomic>
#include <vector>

namespace testcontainer {

// The decoder, provider and adaptor factories, made once.
std::vector<mdrx::ExtensionFactory*> const& factories();
// Streams the adaptor has made in this library.
std::atomic<int>& streamsOpened();

} // namespace testcontainer
