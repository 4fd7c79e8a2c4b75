// The resources layer's services for the language pack (download through the
// download manager without prompts, MD5 side file, unzip marker, unpacking),
// installed into the language manager, which becomes the start-up's pack
// fetcher. Called by InstallResourcesIntoRoot.
#pragma once

namespace TesselFrameWork {

class DownLoaderMgr;

void InstallLanguagePacks();
// The resource server's base (AppConfig::GetResourceServerUrl) is the root
// download manager's base of highest weight, fed by "CDN_HOSTS".
void InstallContentHosts();
// The download manager on the root's object, added when there is none (the
// live one, or null, without a root).
DownLoaderMgr* DownloadsOfRoot();

}  // namespace TesselFrameWork
