// Registers the camera effect shaders and components with the template
// loader, with the fields and links layouts set: "CameraPostPipeline"
// (ClearMat, keepRect), "CameraRenderFade" (fadeOutCamera), "Nebrix" and
// "NebrixFast" (blurMaterial and the blur settings), "CameraShakeEffect"
// (m_ExtraObject and the shake settings) and "CameraUtility". The client
// calls it with the other installs.
#pragma once

namespace TesselFrameWork {

void RegisterCameraComponents();

}  // namespace TesselFrameWork
