/*
 * Parses text into a shared pugixml document, or gives nullptr and a reason when parsing fails or
 * there is no root element.
 */
#include "platform/services/Xml.h"

namespace engine {

std::shared_ptr<pugi::xml_document> ParseXml(std::string_view text, std::string* error) {
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer copies the text, so the document may outlive it.
    const pugi::xml_parse_result result =
        doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        if (error) *error = std::string(result.description()) + " at byte " + std::to_string(result.offset);
        return nullptr;
    }
    if (!doc->document_element()) {
        if (error) *error = "no root element";
        return nullptr;
    }
    return doc;
}

}  // namespace engine
