/*
 * Fetches an XML document over HTTP and passes its attributes on to the ad service and the
 * promotion component. Start calls seturl, which builds the address from a JSON settings file and,
 * when the network is reachable, sends the request. The WaitForRequest coroutine then resumes with
 * the answer, parses it into the shared xmlObj and calls getIDs, which applies each IDs record in
 * turn. When the request fails, the service gets its without-net setup instead.
 */
#include "ads/Reader.h"

#include <pugixml.hpp>

#include "ads/AdsLocalConfig.h"
#include "ads/AdsSequence.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/services/Application.h"
#include "platform/services/DataFiles.h"
#include "platform/services/Reachability.h"
#include "platform/services/Xml.h"
#include "promo/Promo_Image.h"

namespace game {
namespace {
// xmlObj is static and outlives any one Reader, so an engine reset has to drop it here or the next
// run would start with the previous document.
[[maybe_unused]] const bool kResetHooked = [] {
    engine::Engine::AddHook(
        engine::Phase::Reset, 0, [] { Reader::xmlObj.reset(); }, "Reader");
    return true;
}();

struct RemoteSettings {
    std::string baseAddress;
    std::string packageId;
    engine::HttpLimits limits;
};

// An absent key counts as success and leaves `out` untouched, so the caller's default stays. Zero
// is refused, while 600 is accepted.
bool ReadSeconds(const nlohmann::json& doc, const char* key, double& out, std::string* error) {
    if (!doc.contains(key)) return true;
    const auto& v = doc[key];
    if (!v.is_number() || v.get<double>() <= 0.0 || v.get<double>() > 600.0) {
        *error = std::string(key) + " must be a number of seconds above 0 and at most 600";
        return false;
    }
    out = v.get<double>();
    return true;
}

// A broken settings file leaves the game offline rather than guessing an address.
bool LoadSettings(const std::string& name, RemoteSettings& out, std::string* error) {
    nlohmann::json doc;
    if (!engine::content::IsSafeContentName(name)) {
        *error = "not a plain content name";
        return false;
    }
    if (!engine::content::ReadJsonFile(engine::Paths::ContentDir() / (name + ".json"), doc, error))
        return false;
    if (!doc.is_object()) {
        *error = "expected an object";
        return false;
    }
    // Types are checked before the reads below because value() throws when a key is present with
    // another type; the default only covers an absent key.
    for (const char* key : {"baseAddress", "packageId"})
        if (doc.contains(key) && !doc[key].is_string()) {
            *error = std::string(key) + " must be a string";
            return false;
        }
    out.baseAddress = doc.value("baseAddress", "");
    out.packageId = doc.value("packageId", "");
    // Starts from the limits now in force, so the file needs to name only those it changes.
    out.limits = engine::Http::Limits();
    if (!ReadSeconds(doc, "connectTimeout", out.limits.connectSeconds, error) ||
        !ReadSeconds(doc, "totalTimeout", out.limits.totalSeconds, error))
        return false;
    if (doc.contains("maxRedirects")) {
        const auto& v = doc["maxRedirects"];
        if (!v.is_number_integer() || v.get<long>() < 0 || v.get<long>() > 5) {
            *error = "maxRedirects must be a whole number from 0 to 5";
            return false;
        }
        out.limits.maxRedirects = v.get<long>();
    }
    return true;
}

// A missing attribute is the failure that ends a block.
std::optional<std::vector<std::string>> ListOf(const pugi::xml_node& record, const char* name) {
    const pugi::xml_attribute a = record.attribute(name);
    if (!a) return std::nullopt;
    return SplitAdList(a.value());
}
}  // namespace

// Returns an empty string on failure, with the reason in `error` when one is given. Trailing
// slashes are stripped first, so a base ending in "//" still joins the path with a single slash.
// The finished address is checked as a whole, after the identifier has passed its own check.
std::string AdDocumentAddress(std::string base, const std::string& packageId, std::string* error) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    // The identifier becomes part of the path: a plain name only, no '/', '?' or '%'.
    if (packageId.find('/') != std::string::npos || !engine::DataFiles::IsSafeName(packageId)) {
        if (error) *error = "package identifier \"" + packageId.substr(0, 64) + "\" is not a plain name";
        return "";
    }
    std::string address = base + "/AdsXML/ZID/" + packageId + ".xml";
    if (const std::string why = engine::Application::CheckURL(address); !why.empty()) {
        if (error) *error = "base address \"" + base.substr(0, 128) + "\": " + why;
        return "";
    }
    return address;
}

void Reader::Reflect(engine::TypeInfo<Reader>& t) {
    t.field("settings", &Reader::settings)
        .field("url", &Reader::url)
        .field("Adids", &Reader::Adids)
        .op("seturl", &Reader::seturl)
        .op("getIDs", &Reader::getIDs);
}

void Reader::Start() {
    seturl();
    Adids.assign(15, "");
}

void Reader::seturl() {
    RemoteSettings s;
    std::string error;
    if (!LoadSettings(settings, s, &error)) {
        engine::Log::Error("Reader: " + settings + ".json: " + error);
        // LoadSettings can fail after filling some fields, so they are all cleared. The limits are
        // applied only when the whole file was accepted.
        s = {};
    } else {
        engine::Http::SetLimits(s.limits);
    }
    // Replaces only the base, even when the settings failed to load; the package identifier still
    // comes from the file.
    if (baseAddressOverride) s.baseAddress = *baseAddressOverride;
    url.clear();
    if (!s.baseAddress.empty()) {
        url = AdDocumentAddress(s.baseAddress, s.packageId, &error);
        if (url.empty()) engine::Log::Error("Reader: " + error);
    }
    // No usable address is the same as no network: nothing is configured for the run.
    if (!url.empty() && engine::Reachability::Current() != engine::NetworkReachability::NotReachable) {
        SendRequest();
        AdsSequence::Internet_Available = true;
    } else {
        engine::Log::Info("Internet Not Available...");
        AdsSequence::Internet_Available = false;
    }
}

void Reader::SendRequest() {
    request_ = engine::Http::Get(this, url, engine::Http::kDocumentBytes);
    StartSequence(WaitForRequest());
}

engine::Sequence Reader::WaitForRequest() {
    const engine::RequestStatus status = co_await request_;
    // A dropped request ends here without the fallback setup that other failures get.
    if (status == engine::RequestStatus::Dropped) co_return;
    if (status != engine::RequestStatus::Done) {
        engine::Log::Info("Error");
        engine::Log::Warning("ad document: " + (request_.error().empty() ? "no answer" : request_.error()));
        if (auto* ads = AdsSequence::instance.get()) {
            ads->InspectorInterstitialAdsInit_Withoutnet();
            ads->InspectorRewardAdsInit_Withoutnet();
            ads->InspectorNativeAdsInit_Withoutnet();
            ads->AdsIdsInit_withoutNet();
        }
        co_return;
    }
    // The text is copied out before request_ is cleared on the next line, since the response
    // belongs to the request.
    const std::string text = request_.value()->text();
    request_ = {};
    engine::Log::Debug("ad document: " + text.substr(0, 512));
    std::string error;
    auto doc = engine::ParseXml(text, &error);
    if (!doc) {
        engine::Log::Warning("ad document is not well-formed XML: " + error);
        co_return;
    }
    // Replaced only after a successful parse, so a malformed answer leaves an earlier document in
    // place.
    xmlObj = std::move(doc);
    getIDs();
}

void Reader::ApplyPromo(const pugi::xml_node& record) {
    auto stores = ListOf(record, "storeLink");
    auto images = ListOf(record, "imgLinks");
    auto* promo = Promo_Image::ins.get();
    // Both lists are needed, so links are never passed on without their images.
    if (!stores || !images || !promo) return;
    promo->PromoLinks(*stores, *images);
}

// Works through the attributes in a fixed order and stops at the first missing one, keeping what
// was already applied. A record without OnFailure, for example, sets placements 0 and 1 and leaves
// the rest, identifiers included. An attribute that is present but empty doesn't stop it; it gives
// a list with one empty name.
void Reader::ApplyAds(const pugi::xml_node& record) {
    auto* ads = AdsSequence::instance.get();
    if (!ads) return;
    static constexpr std::pair<const char*, int> kInterstitials[] = {
        {"MainMenu", 0}, {"OnSuccess", 1}, {"OnFailure", 2}, {"LoadingScene1", 4}};
    for (const auto& [attribute, placement] : kInterstitials) {
        auto list = ListOf(record, attribute);
        if (!list) return;
        ads->InspectorInterstitialAdsInit(*list, placement);
    }
    auto rewarded = ListOf(record, "onReward");
    if (!rewarded) return;
    ads->InspectorRewardAdsInit(*rewarded, AdsSequence::kRewardedPlacement);
    auto native = ListOf(record, "onNative");
    if (!native) return;
    ads->InspectorNativeAdsInit(*native, AdsSequence::kRewardedPlacement);
    // The order matters: an attribute's position here is its index in the identifier list, so
    // ApplovinID lands in ids[4]. Entries 6 to 14 stay empty.
    static constexpr const char* kIds[] = {"AdmobInterstitialAdUnitID",
                                           "AdmobRewardedVideoAdUnitID",
                                           "AdmobBannerAdUnitID",
                                           "AdmobNativeAdUnitID",
                                           "ApplovinID",
                                           "VeldtadsAppID"};
    std::vector<std::string> ids(15, "");
    for (std::size_t i = 0; i < std::size(kIds); ++i) {
        const pugi::xml_attribute a = record.attribute(kIds[i]);
        if (!a) return;
        ids[i] = a.value();
    }
    // Reached only when all six attributes exist, so neither Adids nor the service sees a partly
    // filled list.
    Adids = ids;
    ads->AdsIdsInit(Adids);
}

void Reader::getIDs() {
    // Also registered as an op, so it can be called before a document has arrived.
    if (!xmlObj) return;
    const pugi::xml_node root = xmlObj->document_element();
    int records = 0;
    for (const pugi::xml_node record : root.children("IDs")) {
        (void)record;
        ++records;
    }
    engine::Log::Info("ad document: " + std::to_string(records) + " IDs record" + (records == 1 ? "" : "s"));
    // The promotion part goes first and on its own, so a record lacking its links can still
    // configure ads, and the reverse. With several records, each is applied over the ones before
    // it.
    for (const pugi::xml_node record : root.children("IDs")) {
        ApplyPromo(record);
        ApplyAds(record);
    }
}

ENGINE_COMPONENT(Reader);

}  // namespace game
