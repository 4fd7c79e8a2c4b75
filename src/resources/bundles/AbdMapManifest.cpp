/*
 * Hashes stored archives to tell whether they are damaged, and turns the manifest's file records
 * into tables looked up by group and archive name. Both damage checks go through FileDigest, which
 * gives an empty string when no digest can be had, and compare in lower case. GetMapManifest
 * copies the file form into shared records and keeps no link to its source. The insert functions
 * later add to the same tables, leaving an entry that already exists as it is.
 */
#include "resources/bundles/AbdMapManifest.h"

#include <algorithm>
#include <cctype>

#include "platform/log/Logger.h"
#include "platform/text/AsciiCase.h"
#include "resources/crypto/MD5Tool.h"
#include "resources/crypto/SimpleEnctypt.h"

namespace TesselFrameWork::TesselAssetBundle {

namespace {

// The stored file's digest in lower case; empty when the file is missing or unreadable.
std::string FileDigest(const std::string& path, int64_t& size) {
    size = 0;
    const HashResult digest = MD5Tool::ComputeMD5(std::filesystem::path(path), size);
    return digest.ok() ? Engine::AsciiLower(digest.value) : std::string();
}

}  // namespace

// Besides answering, this overwrites m_size with the length the hashing reported, whether or not
// the digest matches. An empty path or a missing file returns earlier and leaves m_size alone.
bool AbdData::IsDamage() {
    if (m_strABPath.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::exists(m_strABPath, ec))
        return true;
    int64_t size = 0;
    const std::string digest = FileDigest(m_strABPath, size);
    m_size = size;
    return Engine::AsciiLower(m_damageMD5) != digest;
}

AbdManifest::AbdManifest() : isEncrpty(SimpleEnctypt::OPEN_ENCTYPT) {}

bool AbdManifest::IsSandBoxDamage() const {
    if (m_strABPath.empty())
        return false;
    return IsDamage(m_strABPath);
}

// The empty test comes first: a file that cannot be hashed yields an empty digest, which would
// otherwise equal a record whose m_damageMD5 is empty and pass as sound.
bool AbdManifest::IsDamage(const std::string& path) const {
    int64_t size = 0;
    const std::string digest = FileDigest(path, size);
    return digest.empty() || Engine::AsciiLower(m_damageMD5) != digest;
}

// The record stays owned by the table's shared pointer, so the raw pointer is good for as long as
// the table keeps that entry. Changes made through it are seen by every later lookup of that
// archive.
AbdManifest* AbdMapManifest::Find(const std::string& group, const std::string& archive) const {
    auto g = lisGroupDatas.find(group);
    if (g == lisGroupDatas.end())
        return nullptr;
    auto a = g->second.lisAbDatas.find(archive);
    return a == g->second.lisAbDatas.end() ? nullptr : a->second.get();
}

// Null comes back for null input only. A document without groups still gives a usable, empty table
// carrying its version string.
std::unique_ptr<AbdMapManifest> AbdMapManifest::GetMapManifest(const AbdMapData* data) {
    if (!data)
        return nullptr;
    auto map = std::make_unique<AbdMapManifest>();
    map->m_strVersion = data->m_strVersion;
    auto& log = Engine::Logger::Instance();
    for (const auto& group : data->lisGroupDatas) {
        if (map->lisGroupDatas.count(group.m_strGroupName)) {
            log.Warning("manifest: the group \"" + group.m_strGroupName +
                        "\" appears twice; the first is kept");
            // The repeated group is dropped whole: an archive listed only under the second
            // occurrence is not merged into the first and will not be found.
            continue;
        }
        AbdGroupManifest runtime;
        runtime.m_strGroupName = group.m_strGroupName;
        for (const auto& ab : group.lisAbDatas) {
            if (runtime.lisAbDatas.count(ab.m_strABName)) {
                log.Warning("manifest: the archive \"" + group.m_strGroupName + "." + ab.m_strABName +
                            "\" appears twice; the first is kept");
                continue;
            }
            // isEncrpty keeps the value its constructor took from SimpleEnctypt::OPEN_ENCTYPT,
            // because the file record has no field for it.
            auto record = std::make_shared<AbdManifest>();
            record->m_strABName = ab.m_strABName;
            record->m_strABPath = ab.m_strABPath;
            // The stored integers are cast without a range check, so a number outside the enum
            // survives as that number.
            record->m_loadTime = static_cast<ELoadTime>(ab.m_loadTime);
            record->m_releaseTime = static_cast<EReleaseTime>(ab.m_releaseTime);
            record->m_lisByDependOnABs = ab.m_lisByDependOnABs;
            record->m_lisDependOnABs = ab.m_lisDependOnABs;
            record->m_damageMD5 = ab.m_damageMD5;
            // The file form counts bytes and the run-time form MB: 5242880 bytes times 1/1048576
            // gives 5.0.
            record->m_size = BytesToMB(ab.m_size);
            for (const auto& member : ab.lisABMembersData) {
                // emplace leaves an existing entry untouched and reports false in second, which is
                // how the first asset of a name wins.
                if (!record->lisABMembersData.emplace(member.m_strName, member).second)
                    log.Warning("manifest: the asset \"" + member.m_strName + "\" of \"" +
                                group.m_strGroupName + "." + ab.m_strABName +
                                "\" appears twice; the first is kept");
            }
            runtime.lisAbDatas.emplace(ab.m_strABName, std::move(record));
        }
        map->lisGroupDatas.emplace(group.m_strGroupName, std::move(runtime));
    }
    return map;
}

// Registers an archive holding a single asset, creating the group when it is new. If the archive
// is already listed, the call returns without updating its path, digest or size.
void AbdMapManifest::InsertMapMainfest(AbdMapManifest& map, const std::string& groupName,
                                       const std::string& abName, const std::string& name,
                                       const std::string& path, const std::string& md5, int64_t size) {
    auto& group = map.lisGroupDatas[groupName];
    group.m_strGroupName = groupName;
    if (group.lisAbDatas.count(abName))
        return;
    auto record = std::make_shared<AbdManifest>();
    record->m_size = BytesToMB(size);
    record->m_loadTime = ELoadTime::EnterGame;
    record->m_releaseTime = EReleaseTime::Immediately;
    record->m_strABName = abName;
    record->m_strABPath = path;
    record->m_damageMD5 = md5;
    // Overrides the constructor's default, so the loaders open this file directly instead of
    // descrambling it first.
    record->isEncrpty = false;
    AbdMbrData member;
    member.m_strName = name;
    member.m_eumType = 0;
    // The one asset accounts for the whole archive, so both carry the same MB figure.
    member.m_size = record->m_size;
    record->lisABMembersData.emplace(name, member);
    group.lisAbDatas.emplace(abName, std::move(record));
}

// Adds an asset to an archive that is already listed; an unlisted archive or a known asset name
// makes the call do nothing. A size of zero or less falls back on the archive's own size.
void AbdMapManifest::InsertAbdMbrData(AbdMapManifest& map, const std::string& groupName,
                                      const std::string& abName, const std::string& name, int64_t size) {
    AbdManifest* record = map.Find(groupName, abName);
    if (!record || record->lisABMembersData.count(name))
        return;
    AbdMbrData member;
    member.m_strName = name;
    member.m_size = size > 0 ? static_cast<float>(size) : record->m_size;
    record->lisABMembersData.emplace(name, member);
}

}  // namespace TesselFrameWork::TesselAssetBundle
