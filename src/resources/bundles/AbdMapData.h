// The archive manifest ("output.txt", "server_output.txt"): the content's
// groups, each group's archives and each archive's assets, with the MD5 of the
// stored file (the damage check), its size, its dependencies and the resource
// version that produced it. These are the file records, written and read as
// JSON by member name (JsonUtilityTool); AbdMapManifest.h has the run-time form.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "resources/json/JsonField.h"

namespace TesselFrameWork::TesselAssetBundle {

enum class ELoadTime : int32_t { Login = 0, EnterUI = 1, EnterGame = 2 };
enum class EReleaseTime : int32_t { Immediately = 0, Permanent = 1, Sequencer = 2, Specify = 3 };
enum class EResType : int32_t {
    prefab = 0,
    constData = 1,
    materal = 2,
    textrue = 3,
    scence = 4,
    lua = 5,
    shader = 6
};

struct AbdMbrData {
    std::string m_strName;
    int32_t m_eumType = 0;  // EResType
    float m_size = 0;       // MB the loaded asset accounts for

    static constexpr auto JsonFields() {
        return std::make_tuple(JsonField("m_strName", &AbdMbrData::m_strName),
                               JsonField("m_eumType", &AbdMbrData::m_eumType),
                               JsonField("m_size", &AbdMbrData::m_size));
    }
};

struct AbdData {
    std::string m_strABName;
    std::string m_strABMD5;
    std::string m_damageMD5;  // MD5 of the stored file
    std::vector<AbdMbrData> lisABMembersData;
    int32_t m_loadTime = 0;     // ELoadTime
    int32_t m_releaseTime = 0;  // EReleaseTime
    std::vector<std::string> m_lisDependOnABs;
    std::vector<std::string> m_lisByDependOnABs;
    std::string m_strABPath;  // installed copy; empty for an archive served from the package
    int64_t m_size = 0;       // bytes
    bool isSceneAB = false;
    std::string m_resVersion;

    // Empty path: sound (served from the package). Missing file: damaged.
    // Otherwise the file's MD5 (its length goes to m_size) against m_damageMD5, ignoring case.
    bool IsDamage();

    static constexpr auto JsonFields() {
        return std::make_tuple(
            JsonField("m_strABName", &AbdData::m_strABName), JsonField("m_strABMD5", &AbdData::m_strABMD5),
            JsonField("m_damageMD5", &AbdData::m_damageMD5),
            JsonField("lisABMembersData", &AbdData::lisABMembersData),
            JsonField("m_loadTime", &AbdData::m_loadTime),
            JsonField("m_releaseTime", &AbdData::m_releaseTime),
            JsonField("m_lisDependOnABs", &AbdData::m_lisDependOnABs),
            JsonField("m_lisByDependOnABs", &AbdData::m_lisByDependOnABs),
            JsonField("m_strABPath", &AbdData::m_strABPath), JsonField("m_size", &AbdData::m_size),
            JsonField("isSceneAB", &AbdData::isSceneAB), JsonField("m_resVersion", &AbdData::m_resVersion));
    }
};

struct AbdGroupData {
    std::string m_strGroupName;
    std::vector<AbdData> lisAbDatas;

    static constexpr auto JsonFields() {
        return std::make_tuple(JsonField("m_strGroupName", &AbdGroupData::m_strGroupName),
                               JsonField("lisAbDatas", &AbdGroupData::lisAbDatas));
    }
};

struct AbdMapData {
    std::string m_strVersion = "1.0.0";
    std::vector<AbdGroupData> lisGroupDatas;

    static constexpr auto JsonFields() {
        return std::make_tuple(JsonField("m_strVersion", &AbdMapData::m_strVersion),
                               JsonField("lisGroupDatas", &AbdMapData::lisGroupDatas));
    }
};

}  // namespace TesselFrameWork::TesselAssetBundle
