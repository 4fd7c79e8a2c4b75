// The digests and the root's RC5 cipher as the core's value encodings use them
// (TesselTool::SetCrypto). The root installs it once its cipher is keyed:
//   TesselTool::SetCrypto(MakeValueCrypto(*mCEncrypt));
#pragma once

#include <memory>

#include "core/settings/IValueCrypto.h"
#include "resources/crypto/CEncrypt.h"

namespace TesselFrameWork {

// Keeps its own copy of the keyed cipher (the key table is a few words), so the
// result does not depend on the root object's lifetime. None for an unkeyed cipher.
std::shared_ptr<const IValueCrypto> MakeValueCrypto(const CEncrypt& keyedCipher);

}  // namespace TesselFrameWork
