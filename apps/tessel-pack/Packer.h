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

// The command line: tessel-pack --content DIR --out DIR [--version X.Y.Z].
// 0 on success, 1 when packing fails, 2 for a usage error.
int Main(int argc, char** argv);

}  // namespace TesselPack
