#pragma once

namespace mdrx {
class ExtensionFactory;
namespace detail {

// The host's adaptor of "file" URIs: "com.talo.mdr.codecs.FileStreamAdaptor".
ExtensionFactory* fileStreamAdaptorFactory();

} // namespace detail
} // namespace mdrx
