// The content packer: turns a content folder into a packaged directory
// (docs/archives.md). Each folder <Group>/<Archive>/ becomes the archive
// "Android/<Group>/<Archive>", listed in the manifest "Android/output.txt"
// with its MD5, size, members and dependencies; "config/" is copied as it is,
// and the packaged web resources in "WebRes/" are copied to the package root
// and listed in the packaged-resource table. Bad input (repeated asset names,
// unknown or cyclic dependencies, malformed archive settings) is refused with
// a message naming it; nothing is written then.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TesselPack {

struct Options {
    std::filesystem::path content;
    std::filesystem::path out;
    std::string version;  // empty: the app's own version
};

struct Result {
    std::string error;  // empty on success
    int archives = 0;
    bool ok() const { return error.empty(); }
};

Result Pack(const Options& options);

// A newer resource version for the content host, as the hot update fetches
// it: the content with its overlay "Updates/<version>/" (same layout, files
// that replace or join the content's) is packed at `version`; every archive
// whose file differs from the packaged one of `package` is written as
// "<out>/Android-<version>/<Group>/<Archive>-<version>" with its manifest
// entry at that version, the others keep the packaged entry's version; the
// manifest is "<out>/Android-<version>/output-<version>.txt" and
// "<out>/updates.json" names the version and the manifest's MD5.
struct UpdateOptions {
    std::filesystem::path content;
    std::filesystem::path package;  // the packaged directory of the same content
    std::filesystem::path out;
    std::string version;
};

struct UpdateResult {
    std::string error;
    std::string manifestMd5;
    std::vector<std::string> changed;  // "Group/Archive"
    bool ok() const { return error.empty(); }
};

UpdateResult PackUpdate(const UpdateOptions& options);

// The command line: tessel-pack --content DIR --out DIR [--version X.Y.Z]
// [--update PACKAGE] (with --update: PackUpdate against that packaged directory).
// 0 on success, 1 when packing fails, 2 for a usage error.
int Main(int argc, char** argv);

}  // namespace TesselPack
