/*
 * Creates, extends and reads XML files with pugixml. Each operation loads its file afresh, so no
 * document state lives between calls. The appending operations check names first, then load,
 * refuse documents that declare entities, change the tree in memory and save it whole; a failure
 * before the save leaves the file as it was. The reading ones gather text with an iterative walk,
 * and a depth bound is checked after each parse.
 */
#include "resources/files/XmlTool.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/util/AtomicFile.h"
#include "platform/log/Logger.h"
#include "platform/text/Utf8.h"

namespace TesselFrameWork {

namespace {

// Deepest element nesting any operation accepts (the walks are iterative; the
// bound keeps saved files and memory in proportion to the input).
constexpr int kMaxDepth = 256;
// Deeper documents are saved without indentation, which would grow with the
// square of the depth.
constexpr int kMaxIndentedDepth = 32;

// Comments, processing instructions and the DOCTYPE stay in the tree, so a
// rewrite keeps them.
constexpr unsigned kParseOptions = pugi::parse_full;

void LogError(const std::string& text) {
    Engine::Logger::Instance().Error(text);
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The deepest element nesting below `root` (iterative).
int Depth(const pugi::xml_node& root) {
    // A step down raises depth whatever the child's type, so text counts as a level too: <a/>
    // gives 1, while <a><b/></a> and <a>x</a> both give 2. An empty document also gives 1.
    int depth = 0;
    int deepest = 0;
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling, undoing one level per step. On
        // reaching root, depth has dropped to -1, which no longer matters because the walk ends
        // there.
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return deepest + 1;
}

bool Load(pugi::xml_document& doc, const std::string& path, unsigned options = kParseOptions) {
    pugi::xml_parse_result result = doc.load_file(path.c_str(), options);
    if (!result) {
        LogError(path + ": " + result.description());
        return false;
    }
    if (Depth(doc) > kMaxDepth) {
        LogError(path + ": elements nested deeper than " + std::to_string(kMaxDepth));
        return false;
    }
    return true;
}

// Entity references are kept as text when read; rewriting such a document
// would turn them into literal text.
bool DeclaresEntities(const pugi::xml_document& doc) {
    // A DOCTYPE can only stand at the top level, so the document's direct children are enough.
    // This relies on Load's options, which keep the DOCTYPE node in the tree.
    for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype &&
            std::string_view(child.value()).find("<!ENTITY") != std::string_view::npos)
            return true;
    }
    return false;
}

bool Save(const pugi::xml_document& doc, const std::string& path) {
    std::ostringstream out;
    // The parse options drop text made only of white space, so indentation is rebuilt at each save
    // instead of piling up.
    const unsigned format = Depth(doc) > kMaxIndentedDepth ? pugi::format_raw : pugi::format_default;
    doc.save(out, "  ", format, pugi::encoding_utf8);
    std::string error;
    if (!AtomicFile::Write(path, out.str(), false, &error)) {
        LogError(error);
        return false;
    }
    return true;
}

// Takes an unsigned char because std::isalpha is undefined for negative values. Bytes from 0x80 up
// are parts of multi-byte characters and pass here; IsXmlName checks afterwards that they form
// valid UTF-8.
bool NameStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
}

// An XML name (letters, digits, "-", ".", "_", ":" and any other character
// beyond ASCII; not starting with a digit, "-" or "."), valid UTF-8.
bool IsXmlName(std::string_view name) {
    if (name.empty() || !NameStart(static_cast<unsigned char>(name[0])))
        return false;
    // "item-1" passes, "1item" has already failed on its first byte, and "a b" fails here at the
    // space.
    for (unsigned char c : name) {
        if (!NameStart(c) && !std::isdigit(c) && c != '-' && c != '.')
            return false;
    }
    return Engine::IsValidUtf8(name);
}

// pugixml writes names out without escaping them, so a bad name would yield a file that no longer
// parses. Hence the check before any tree is changed.
bool CheckName(const std::string& path, std::string_view what, const std::string& name) {
    if (IsXmlName(name))
        return true;
    LogError(path + ": \"" + name + "\" is not an XML " + std::string(what) + " name; nothing changed");
    return false;
}

// The text content below `root`: every text and CDATA node, in document order
// (iterative).
std::string InnerText(const pugi::xml_node& root) {
    // Adds nothing between the pieces: <a>x<b>y</b>z</a> gives "xyz". A document works as root
    // just as an element does.
    std::string text;
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            text += node.value();
        // Children are visited before siblings, which keeps the pieces in document order.
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return text;
}

}  // namespace

bool XmlTool::LoadXML(const std::string& filePath, const std::string& nodeName) {
    // The existing file is not parsed, so true says nothing about its content or the name of its
    // root.
    if (Exists(filePath))
        return true;
    try {
        pugi::xml_document doc;
        // The declaration has to be the first node, since XML allows nothing before it.
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        decl.append_attribute("standalone") = "yes";
        // A bad name returns before Save, so no file is created.
        if (!CheckName(filePath, "element", nodeName) || !doc.append_child(nodeName.c_str()))
            return false;
        return Save(doc, filePath);
    } catch (const std::exception& e) {
        Engine::Logger::Instance().Error(e.what());
        return false;
    }
}

std::optional<XmlElementRecord> XmlTool::AppendNode(
    const std::string& filePath, const std::string& nodeName,
    const std::vector<std::pair<std::string, std::string>>& keyValue, const std::string& nodeValue) {
    if (!Exists(filePath) || !CheckName(filePath, "element", nodeName))
        return std::nullopt;
    // All attribute names are checked before the file is even loaded, so one bad name among
    // several cannot leave a half-built element.
    for (const auto& attribute : keyValue) {
        if (!CheckName(filePath, "attribute", attribute.first))
            return std::nullopt;
    }
    pugi::xml_document doc;
    if (!Load(doc, filePath))
        return std::nullopt;
    if (DeclaresEntities(doc)) {
        LogError(filePath + ": its DOCTYPE declares entities; not rewritten");
        return std::nullopt;
    }
    // Skips the declaration, comments and DOCTYPE that the parse options keep beside the root
    // element.
    pugi::xml_node root = doc.document_element();
    if (!root)
        return std::nullopt;
    pugi::xml_node element = root.append_child(nodeName.c_str());
    for (const auto& [key, value] : keyValue)
        element.append_attribute(key.c_str()) = value.c_str();
    // Empty text adds no child, so the element stays empty. Other text is escaped by pugixml on
    // saving, "<" becoming "&lt;".
    if (!nodeValue.empty())
        element.append_child(pugi::node_pcdata).set_value(nodeValue.c_str());
    if (!Save(doc, filePath))
        return std::nullopt;
    // Echoes the arguments once the save has succeeded; nothing is read back from the file.
    return XmlElementRecord{nodeName, keyValue, nodeValue};
}

bool XmlTool::AppendNodeToNode(const std::string& filePath, const std::string& nodeName,
                               const std::string& nodeID, const std::string& nodeIDValue,
                               const std::string& nodeText, const std::string& FatherNode) {
    if (!Exists(filePath) || nodeName.empty() || FatherNode.empty())
        return false;
    // An empty nodeID is allowed and means an element without an attribute; nodeIDValue is then
    // ignored.
    if (!CheckName(filePath, "element", nodeName) ||
        (!nodeID.empty() && !CheckName(filePath, "attribute", nodeID)))
        return false;
    pugi::xml_document doc;
    if (!Load(doc, filePath))
        return false;
    if (DeclaresEntities(doc)) {
        LogError(filePath + ": its DOCTYPE declares entities; not rewritten");
        return false;
    }
    // Searches depth first in document order and may match the root element itself. Names are
    // compared whole, including any namespace prefix.
    pugi::xml_node father = doc.find_node(
        [&](const pugi::xml_node& n) { return n.type() == pugi::node_element && FatherNode == n.name(); });
    if (!father)
        return false;
    pugi::xml_node element = father.append_child(nodeName.c_str());
    if (!nodeID.empty())
        element.append_attribute(nodeID.c_str()) = nodeIDValue.c_str();
    if (!nodeText.empty())
        element.append_child(pugi::node_pcdata).set_value(nodeText.c_str());
    return Save(doc, filePath);
}

std::string XmlTool::ReadNodeFromXML(const std::string& filePath, const std::string& nodeName) {
    // A missing file, a failed parse, an absent element and an element without text all give "",
    // so callers cannot tell them apart.
    if (!Exists(filePath) || nodeName.empty())
        return "";
    pugi::xml_document doc;
    if (!Load(doc, filePath))
        return "";
    pugi::xml_node node = doc.find_node(
        [&](const pugi::xml_node& n) { return n.type() == pugi::node_element && nodeName == n.name(); });
    return node ? InnerText(node) : "";
}

std::string XmlTool::ReadAll(const std::string& filePath) {
    if (!Exists(filePath))
        return "";
    pugi::xml_document doc;
    // Does not go through Load, which would log the error and return false; here it has to reach
    // the caller as an exception. The depth check is therefore repeated below.
    pugi::xml_parse_result result = doc.load_file(filePath.c_str());
    if (!result)
        throw std::runtime_error(filePath + ": " + result.description());
    if (Depth(doc) > kMaxDepth)
        throw std::runtime_error(filePath + ": elements nested deeper than " + std::to_string(kMaxDepth));
    // <a><b>1</b><c>2</c></a> gives "12".
    return InnerText(doc);
}

}  // namespace TesselFrameWork
