#pragma once
// Fetches the ad document once per start and hands its parts to the advertising service
// and the cross-promotion pop-up; without it, configures the service from the identifiers
// stored by an earlier run. Lives on an object of the first scene.
//
// The document's address is the base address of a settings file (`settings`, under
// content, default "ads/remote"), or of --ads-base, + "/AdsXML/ZID/" + the package
// identifier + ".xml". Without a base address the game starts as a device without network.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"
#include "platform/services/Http.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace game {

class Reader : public engine::Behaviour {
  public:
    // Root of the last parsed document.
    static inline std::shared_ptr<const pugi::xml_document> xmlObj;
    // --ads-base: replaces the settings file's base address for the run ("" for none).
    static inline std::optional<std::string> baseAddressOverride;

    std::string settings = "ads/remote";
    std::string url;
    std::vector<std::string> Adids;

    void Start() override;

    void seturl();
    void SendRequest();
    void getIDs();
    // The document was asked for and has not been answered yet.
    [[nodiscard]] bool waiting() const noexcept { return request_.pending(); }

    static void Reflect(engine::TypeInfo<Reader>& t);

  private:
    engine::Sequence WaitForRequest();
    static void ApplyPromo(const pugi::xml_node& record);
    // Network lists, then identifiers and the network start; an attribute that is missing
    // ends the record there (what came before it stays).
    void ApplyAds(const pugi::xml_node& record);

    engine::Request<engine::HttpResponse> request_;
};

// The document's address from a base address and a package identifier; "" with *error
// when either is not usable (a base that is not http(s), a package id that is not a plain name).
std::string AdDocumentAddress(std::string base, const std::string& packageId, std::string* error = nullptr);

}  // namespace game
