/*
 * Creates the shared object on the first call and returns it thereafter.
 */
#include "shell/AppLifecycleActions.h"

namespace glimpsehold {

AppLifecycleActions &AppLifecycleActions::shared()
{
    static AppLifecycleActions actions;
    return actions;
}

} // namespace glimpsehold
