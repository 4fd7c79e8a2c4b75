// The resources layer's part of the root's start-up. The client's start code
// calls it once before the start scene loads; every root that wakes then runs
// these steps (RootSteps.h):
//   wake-up                  "Resources.HttpOpen": the HTTP tool's switch on
//                            "Resources.Archives": the resource manager
//                            (GameCenter::mResManager) with the archive manager
//                            on the root's object; its Init is the caller's
//   after the first frame    "Resources.Cipher": the root's RC5 cipher, keyed
//                            with the app key, and the value encodings over it
// A cipher that cannot be keyed (no key file, a bad key) is logged as an error
// without the key; the root keeps the unkeyed cipher and the value encodings
// stay off, so they fail as without a cipher.
#pragma once

namespace TesselFrameWork {

void InstallResourcesIntoRoot();

}  // namespace TesselFrameWork
