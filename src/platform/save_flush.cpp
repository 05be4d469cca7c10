#include "platform/save_flush.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pellavo {

void flush_saves() {
#ifdef __EMSCRIPTEN__
    // The page copies the folder to IndexedDB (one copy at a time, another queued behind it).
    EM_ASM({
        if (Module.pellavoFlushSaves) Module.pellavoFlushSaves();
    });
#endif
}

}  // namespace pellavo
