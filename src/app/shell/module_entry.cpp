#include "engine/module_api.h"
#include "shell/app_main.h"

#include <QtGlobal>

// The entry the engine resolves in app.so.
extern "C" Q_DECL_EXPORT int ledgerbay_module_main(engine::Engine *engine)
{
    if (!engine)
        return 1;
    appMain(engine); // runs on the event loop; the task finishes on its own
    return 0;
}
