#include "resources/root/ResourcesRoot.h"

#include <memory>

#include "core/root/GameCenter.h"
#include "core/root/RootSteps.h"
#include "core/settings/TesselTool.h"
#include "platform/log/Logger.h"
#include "resources/crypto/CEncrypt.h"
#include "resources/crypto/ValueCrypto.h"
#include "resources/loading/SharedLoadingState.h"

namespace TesselFrameWork {

namespace {

void OpenHttp(GameCenter&) {
    HttpToolFields::open = true;
}

void MakeCipher(GameCenter& root) {
    auto cipher = std::make_shared<CEncrypt>();
    if (auto error = cipher->SetAppKey())
        Engine::Logger::Instance().Error("GameCenter: the RC5 cipher has no key: " + *error);
    root.mCEncrypt = cipher;
    TesselTool::SetCrypto(MakeValueCrypto(*cipher));
}

}  // namespace

void InstallResourcesIntoRoot() {
    RootSteps::Install(RootStage::WakeUp, "Resources.HttpOpen", OpenHttp);
    RootSteps::Install(RootStage::AfterFirstFrameEnd, "Resources.Cipher", MakeCipher);
}

}  // namespace TesselFrameWork
