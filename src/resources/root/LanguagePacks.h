// The resources layer's services for the language pack (download through the
// download manager without prompts, MD5 side file, unzip marker, unpacking),
// installed into the language manager, which fetches the start-up's pack
// (ResourceServices::FetchLanguagePack). Called by InstallResourcesIntoRoot.
#pragma once

#include <string>

namespace TesselFrameWork {

void InstallLanguagePacks();
// Fetches the language pack at `url` in the background (the start-up's fetch).
void FetchLanguagePack(const std::string& url, const std::string& md5);
// The resource server's base (AppConfig::GetResourceServerUrl) is the root
// download manager's base of highest weight, fed by "CDN_HOSTS".
void InstallContentHosts();

}  // namespace TesselFrameWork
