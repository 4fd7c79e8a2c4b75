// The resources layer's services for the language pack (download through the
// download manager without prompts, MD5 side file, unzip marker, unpacking),
// installed into the language manager, which becomes the start-up's pack
// fetcher. Called by InstallResourcesIntoRoot.
#pragma once

namespace TesselFrameWork {

void InstallLanguagePacks();
// The resource server's base (AppConfig::GetResourceServerUrl) is the root
// download manager's base of highest weight, fed by "CDN_HOSTS".
void InstallContentHosts();

}  // namespace TesselFrameWork
