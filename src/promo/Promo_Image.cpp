/*
 * Fetches promotional pictures, shows one at random and opens the address that belongs to it.
 * PromoLinks takes both lists, saves them and starts DownloadImages, which handles one image at a
 * time and records each finished file's name in SavedProgress. showPopUp draws an entry, loads its
 * file through LoadImageFile and leaves the index in random_No, which playLink then uses to open
 * the address and mark the entry clicked. That index links the two lists, the file names and the
 * saved keys, so it must mean the same entry in all of them.
 */
#include "promo/Promo_Image.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Application.h"
#include "platform/services/DataFiles.h"
#include "platform/services/Http.h"
#include "platform/services/Images.h"
#include "platform/services/Worker.h"
#include "platform/store/SavedProgress.h"

namespace game {
namespace {
// Key("imgLink", 2) gives "imgLink2".
std::string Key(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

// Downloaded bytes -> a PNG file in the data folder, off the frame thread.
engine::Request<bool> SaveAsPng(const engine::Object* asker, std::vector<std::uint8_t> bytes,
                                std::string name) {
    auto [request, resolver] = engine::MakeRequest<bool>(asker, engine::Timeout::WallClock(60.f));
    // The job owns the bytes and the name by move and touches no component, so it does not depend
    // on the caller's variables while it runs on the worker.
    engine::Worker::Run([bytes = std::move(bytes), name = std::move(name), resolver = resolver] {
        engine::RgbaImage image;
        std::vector<std::uint8_t> png;
        std::string error;
        // The chain stops at the first step that fails, so `error` holds that step's message.
        // Decoding and encoding again means the file is a PNG whatever format was downloaded.
        if (!engine::DecodeImage(bytes.data(), bytes.size(), image, &error) ||
            !engine::EncodePng(image, png, &error) || !engine::DataFiles::Write(name, png, &error))
            return resolver.Fail(error);
        resolver.Resolve(true);
    });
    return request;
}
}  // namespace

void Promo_Image::Reflect(engine::TypeInfo<Promo_Image>& t) {
    t.field("promoImage", &Promo_Image::promoImage)
        .field("store_Ids", &Promo_Image::store_Ids)
        .field("img_Links", &Promo_Image::img_Links)
        .field("random_No", &Promo_Image::random_No)
        .field("clicked", &Promo_Image::clicked)
        .op("showPopUp", &Promo_Image::showPopUp)
        .op("destroyPopUp", &Promo_Image::destroyPopUp)
        .op("playLink", &Promo_Image::playLink);
}

std::string Promo_Image::ImageFileName(int n) {
    return "promo/Promo_" + std::to_string(n) + ".png";
}

void Promo_Image::Start() {
    ins = this;
    destroyPopUp();
}

void Promo_Image::OnDestroy() {
    // Clears the shared reference only if it still points here, so a newer instance that has taken
    // over in Start keeps its place.
    if (ins.get() == this) ins.reset();
}

void Promo_Image::PromoLinks(const std::vector<std::string>& storeIds,
                             const std::vector<std::string>& imgLinks) {
    // Entries are paired by index, so lists of different length cannot be matched. Returning here
    // leaves the earlier links and their downloads as they were.
    if (storeIds.size() != imgLinks.size()) {
        engine::Log::Warning("promotion: " + std::to_string(storeIds.size()) + " store addresses but " +
                             std::to_string(imgLinks.size()) + " images; the record's promotion is skipped");
        return;
    }
    const std::size_t count = std::min(storeIds.size(), kMaxEntries);
    if (count < storeIds.size())
        engine::Log::Warning("promotion: only the first " + std::to_string(kMaxEntries) +
                             " entries are used");
    store_Ids.assign(storeIds.begin(), storeIds.begin() + static_cast<std::ptrdiff_t>(count));
    img_Links.assign(imgLinks.begin(), imgLinks.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        engine::SavedProgress::SetString(Key("storeLink", static_cast<int>(i)), store_Ids[i]);
        engine::SavedProgress::SetString(Key("imgLink", static_cast<int>(i)), img_Links[i]);
    }
    engine::Log::Info("image ");
    // A later record's links replace the earlier ones, downloads included.
    StopAllSequences();
    downloads_ = StartSequence(DownloadImages());
}

engine::Sequence Promo_Image::DownloadImages() {
    // A copy, so the loop does not rely on img_Links staying unchanged while it waits for a
    // download.
    const std::vector<std::string> links = img_Links;
    for (std::size_t n = 0; n < links.size(); ++n) {
        const int i = static_cast<int>(n);
        auto download = engine::Http::Get(this, links[n], engine::Http::kImageBytes);
        if (co_await download != engine::RequestStatus::Done) {
            engine::Log::Warning("promotion image " + std::to_string(i) + ": " + download.error());
            // A failed image is only skipped; the remaining ones are still tried.
            continue;
        }
        if (!engine::SavedProgress::GetString(Key("ImageName_", i)).empty()) continue;
        const std::string name = ImageFileName(i);
        auto saved = SaveAsPng(this, std::move(download.value()->body), name);
        if (co_await saved != engine::RequestStatus::Done) {
            engine::Log::Warning("promotion image " + std::to_string(i) + ": " + saved.error());
            continue;
        }
        // The key only once the file is whole: a crash in between saves it again next start.
        engine::SavedProgress::SetString(Key("ImageName_", i), name);
        engine::Log::Info(name);
    }
}

std::string Promo_Image::LoadImageFile(const std::string& name) {
    // Each file is decoded once and then found here by name. Failures are not remembered, so a
    // file that finishes downloading later is picked up by the next call.
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    engine::Bytes bytes;
    engine::RgbaImage image;
    std::string error;
    // A name from an edited store that is not one of ours reads as no file.
    if (!engine::DataFiles::Exists(name)) return "";
    // The stored PNG may be larger than the download it came from, so the read limit is four times
    // the download limit.
    if (!engine::DataFiles::Read(name, bytes, engine::Http::kImageBytes * 4, &error) ||
        !engine::DecodeImage(bytes.data(), bytes.size(), image, &error)) {
        engine::Log::Warning("promotion image " + name + ": " + error);
        return "";
    }
    return sprites_[name] = engine::RuntimeTextures::Put(name, std::move(image));
}

void Promo_Image::showPopUp() {
    engine::Log::Info("In");
    const int count = static_cast<int>(img_Links.size());
    if (count == 0) return;
    for (;;) {
        const int r = engine::Random::Range(0, count);
        // Stored before the click test, because playLink reads it later to know which entry is on
        // show.
        random_No = r;
        if (engine::SavedProgress::GetInt(Key("Imageclick_", r)) != 1) {
            engine::Log::Info("Not Clicked");
            const std::string sprite = LoadImageFile(engine::SavedProgress::GetString(Key("ImageName_", r)));
            auto* image = promoImage.get();
            // An entry whose picture cannot be loaded ends the call without trying another one.
            if (sprite.empty() || !image) return;
            image->sprite.name = sprite;
            image->gameObject()->SetActive(true);
            return;
        }
        engine::Log::Info("Clicked");
        // Draws can hit the same clicked entry again, so counting them is what ends the loop once
        // every entry has been clicked. With 3 entries and `clicked` at 0, the third such draw
        // returns.
        if (++clicked >= count) return;
    }
}

void Promo_Image::destroyPopUp() {
    if (auto* image = promoImage.get()) image->gameObject()->SetActive(false);
}

void Promo_Image::playLink(const std::string&) {
    // The index can be out of range if it was set through reflection or if a later PromoLinks call
    // shortened the list.
    if (random_No < 0 || random_No >= static_cast<int>(store_Ids.size())) return;
    engine::Application::OpenURL(store_Ids[static_cast<std::size_t>(random_No)]);
    // The value 1 is what showPopUp tests for, so this entry is passed over from now on.
    engine::SavedProgress::SetInt(Key("Imageclick_", random_No), 1);
    destroyPopUp();
}

ENGINE_COMPONENT(Promo_Image);

}  // namespace game
