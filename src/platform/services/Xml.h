#pragma once
// XML documents from outside, read with pugixml. The parse result is always checked;
// pugixml reads no external entities and no DOCTYPE subsets, so a document cannot make
// the reader fetch or expand anything.
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace engine {

// The parsed document, or nullptr with *error (what is wrong and at which byte).
std::shared_ptr<pugi::xml_document> ParseXml(std::string_view text, std::string* error = nullptr);

}  // namespace engine
