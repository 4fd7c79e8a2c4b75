/*
 * Builds a condition from its kind alone, pairing a placeholder name with an initial value whose
 * variant alternative matches that kind.
 */
#include "core/fsm/FSMTypes.h"

namespace TesselFrameWork {

FSMCondition::FSMCondition(EumFSMConditionType type) : e_valueType(type) {
    switch (type) {
        case EumFSMConditionType::Int:
            s_name = "New Int";
            o_defalVal = int32_t{0};
            break;
        case EumFSMConditionType::Float:
            s_name = "New Float";
            o_defalVal = 0.0f;
            break;
        case EumFSMConditionType::Bool:
            s_name = "New Bool";
            o_defalVal = false;
            break;
        case EumFSMConditionType::String:
            s_name = "New String";
            o_defalVal = std::string();
            break;
        default:
            // A number outside the enum stays in e_valueType and shows in the name: kind 7 gives
            // "New 7".
            s_name = "New " + std::to_string(static_cast<int32_t>(type));
            o_defalVal = false;
            break;
    }
}

}  // namespace TesselFrameWork
