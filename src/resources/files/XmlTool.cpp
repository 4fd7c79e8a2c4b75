#include "resources/files/XmlTool.h"

#include <pugixml.hpp>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/util/AtomicFile.h"
#include "platform/log/Logger.h"

namespace TesselFrameWork {

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool Load(pugi::xml_document& doc, const std::string& path) {
    pugi::xml_parse_result result =
        doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration);
    if (!result)
        Engine::Logger::Instance().Error(path + ": " + result.description());
    return static_cast<bool>(result);
}

bool Save(const pugi::xml_document& doc, const std::string& path) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string error;
    if (!AtomicFile::Write(path, out.str(), false, &error)) {
        Engine::Logger::Instance().Error(error);
        return false;
    }
    return true;
}

// The element's text content: all text below it, in document order.
std::string InnerText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            text += InnerText(child);
        }
    }
    return text;
}

}  // namespace

bool XmlTool::LoadXML(const std::string& filePath, const std::string& nodeName) {
    if (Exists(filePath))
        return true;
    try {
        pugi::xml_document doc;
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        decl.append_attribute("standalone") = "yes";
        if (nodeName.empty() || !doc.append_child(nodeName.c_str()))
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
    if (!Exists(filePath) || nodeName.empty())
        return std::nullopt;
    pugi::xml_document doc;
    if (!Load(doc, filePath))
        return std::nullopt;
    pugi::xml_node root = doc.document_element();
    if (!root)
        return std::nullopt;
    pugi::xml_node element = root.append_child(nodeName.c_str());
    for (const auto& [key, value] : keyValue)
        element.append_attribute(key.c_str()) = value.c_str();
    if (!nodeValue.empty())
        element.append_child(pugi::node_pcdata).set_value(nodeValue.c_str());
    if (!Save(doc, filePath))
        return std::nullopt;
    return XmlElementRecord{nodeName, keyValue, nodeValue};
}

bool XmlTool::AppendNodeToNode(const std::string& filePath, const std::string& nodeName,
                               const std::string& nodeID, const std::string& nodeIDValue,
                               const std::string& nodeText, const std::string& FatherNode) {
    if (!Exists(filePath) || nodeName.empty() || FatherNode.empty())
        return false;
    pugi::xml_document doc;
    if (!Load(doc, filePath))
        return false;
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
    pugi::xml_parse_result result = doc.load_file(filePath.c_str());
    if (!result)
        throw std::runtime_error(filePath + ": " + result.description());
    return InnerText(doc);
}

}  // namespace TesselFrameWork
