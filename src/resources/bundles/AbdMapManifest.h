// The run-time form of the archive manifest: groups, archives and members keyed
// by name, built once from the file form and extended at run time when
// downloaded web archives are registered. A document that repeats a group, an
// archive within a group or a member within an archive keeps the first and
// logs a warning for each repeat. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resources/bundles/AbdMapData.h"

namespace TesselFrameWork::TesselAssetBundle {

struct AbdManifest {
    ELoadTime m_loadTime = ELoadTime::Login;
    EReleaseTime m_releaseTime = EReleaseTime::Immediately;
    std::string m_strABName;
    std::map<std::string, AbdMbrData> lisABMembersData;
    std::vector<std::string> m_lisDependOnABs;
    std::vector<std::string> m_lisByDependOnABs;
    std::string m_strABPath;  // filled with the resolved load path
    std::string m_damageMD5;
    float m_size = 0;  // MB
    bool isEncrpty;    // the stored file is scrambled

    AbdManifest();

    // Empty path: sound. Missing file or empty digest: damaged. Else the digests differ (ignoring case).
    bool IsSandBoxDamage() const;
    // The digest of `path` against m_damageMD5; a missing file is damaged.
    bool IsDamage(const std::string& path) const;
};

struct AbdGroupManifest {
    std::string m_strGroupName;
    std::map<std::string, std::shared_ptr<AbdManifest>> lisAbDatas;
};

struct AbdMapManifest {
    std::string m_strVersion = "1.0.0";
    std::map<std::string, AbdGroupManifest> lisGroupDatas;

    // The archive record of group/archive, or null.
    AbdManifest* Find(const std::string& group, const std::string& archive) const;

    static std::unique_ptr<AbdMapManifest> GetMapManifest(const AbdMapData* data);
    static void InsertMapMainfest(AbdMapManifest& map, const std::string& groupName,
                                  const std::string& abName, const std::string& name, const std::string& path,
                                  const std::string& md5, int64_t size);
    static void InsertAbdMbrData(AbdMapManifest& map, const std::string& groupName, const std::string& abName,
                                 const std::string& name, int64_t size);
};

// Bytes to MB as the manifest counts them.
inline float BytesToMB(int64_t bytes) {
    return static_cast<float>(static_cast<double>(bytes) * (1.0 / 1048576.0));
}

}  // namespace TesselFrameWork::TesselAssetBundle
