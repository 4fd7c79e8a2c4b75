// XML file operations for the scripts. Paths are full paths used as given.
// Saved documents are written whole and atomically. No operation throws,
// except ReadAll, whose errors pass to the caller.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TesselFrameWork {

// An element as it was appended.
struct XmlElementRecord {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
};

class XmlTool {
  public:
    // An existing file: true at once. Otherwise a document with the
    // declaration (version "1.0", encoding "utf-8", standalone "yes") and an
    // empty root element nodeName is saved there.
    static bool LoadXML(const std::string& filePath, const std::string& nodeName);
    // Appends an element with the attributes in the given order and the inner
    // text nodeValue to the root element; none for a missing or unreadable file.
    static std::optional<XmlElementRecord> AppendNode(
        const std::string& filePath, const std::string& nodeName,
        const std::vector<std::pair<std::string, std::string>>& keyValue, const std::string& nodeValue);
    // Appends an element with one attribute to the first element named
    // FatherNode anywhere in the document.
    static bool AppendNodeToNode(const std::string& filePath, const std::string& nodeName,
                                 const std::string& nodeID, const std::string& nodeIDValue,
                                 const std::string& nodeText, const std::string& FatherNode);
    // The inner text of the first element named nodeName; "" when none.
    static std::string ReadNodeFromXML(const std::string& filePath, const std::string& nodeName);
    // The document's text, node by node, without separators; "" for a missing
    // file. Throws std::runtime_error for an unreadable document.
    static std::string ReadAll(const std::string& filePath);
};

}  // namespace TesselFrameWork
