#include "looks/LooksResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must name the resource outside any namespace.
static void initLooksResources()
{
    Q_INIT_RESOURCE(looks);
}

namespace glimpsehold::LooksResources {

void ensureLoaded()
{
    static const bool loaded = (initLooksResources(), true);
    Q_UNUSED(loaded);
}

} // namespace glimpsehold::LooksResources
