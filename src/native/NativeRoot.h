// The native bridge's part of the root's start-up: at wake-up the receiver
// objects of native messages (named as the native layer addresses them), and
// after the first end of frame the bridge's start (initGame) and the native
// facts the start-up reads (free storage, server area, versions, network).
// Installing also makes the bridge's script channel the sender of ScriptNotice.
#pragma once

namespace TesselFrameWork {

void InstallNativeIntoRoot();

}  // namespace TesselFrameWork
