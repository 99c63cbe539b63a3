#pragma once

namespace glimpsehold::LooksResources {

/// Registers the compiled-in icons and brand mark (":/looks/…"). Safe to call
/// often; whoever reads a resource calls it first, so the static library's
/// resources are linked in.
void ensureLoaded();

} // namespace glimpsehold::LooksResources
