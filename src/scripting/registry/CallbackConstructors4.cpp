/*
 * Returns the constructor entries of rows 82 to 108 from a static table that outlives the span.
 */
#include "scripting/registry/CallbackConstructors.h"
#include "scripting/registry/CallbackTypeHeaders.h"

namespace TesselFrameWork {

std::span<const CallbackConstructor> CallbackConstructors4() {
    static const CallbackConstructor table[] = {TESSEL_CALLBACK_TYPES_4(TESSEL_CALLBACK_CONSTRUCTOR)};
    return table;
}

}  // namespace TesselFrameWork
