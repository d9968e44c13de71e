// Looking the GL entry points up through the context's loader.
#include "platform/gl/gl_api.h"

namespace platform::gl {

bool load_api(proc_loader loader, api &out, std::string &error) {
    // Filled first and copied to `out` only once every lookup succeeds, so a failure leaves the
    // caller's `out` untouched.
    api loaded;
#if defined(SALTBURST_GLES)
    (void)loader;
    (void)error;
// Linked in: each member takes the function's own address, so nothing can be missing.
#define SALTBURST_GL_LOAD(type, name) loaded.name = &::gl##name;
#else
#define SALTBURST_GL_LOAD(type, name)                         \
    loaded.name = reinterpret_cast<type>(loader("gl" #name)); \
    if (!loaded.name) {                                       \
        error = "no gl" #name;                                \
        return false;                                         \
    }
#endif
    // One lookup per list entry, in the list's order.
    SALTBURST_GL_FUNCTIONS(SALTBURST_GL_LOAD)
#undef SALTBURST_GL_LOAD
    out = loaded;
    return true;
}

}  // namespace platform::gl
