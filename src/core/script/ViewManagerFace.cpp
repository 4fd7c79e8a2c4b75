#include "core/script/ViewManagerFace.h"

#include "core/root/NetServices.h"

namespace TesselFrameWork {

float ViewManagerFace::DefaultCircleDuration() {
    NetServices* net = NetServices::Installed();
    return net ? net->CircleDuration() : 15.0f;
}

}  // namespace TesselFrameWork
