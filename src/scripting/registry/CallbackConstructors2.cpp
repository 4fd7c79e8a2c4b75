/*
 * Returns the constructor entries of rows 28 to 54 from a static table that outlives the span.
 */
#include "scripting/registry/CallbackConstructors.h"
#include "scripting/registry/CallbackTypeHeaders.h"

namespace TesselFrameWork {

std::span<const CallbackConstructor> CallbackConstructors2() {
    static const CallbackConstructor table[] = {TESSEL_CALLBACK_TYPES_2(TESSEL_CALLBACK_CONSTRUCTOR)};
    return table;
}

}  // namespace TesselFrameWork
