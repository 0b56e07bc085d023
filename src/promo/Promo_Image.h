#pragma once
// The cross-promotion pop-up: the maker's other games, one picture each. The ad document
// lists their store pages and pictures; the pictures are downloaded at every start and the
// first one saved for each position is kept (as PNG, in the data folder's "promo" folder,
// under a name the game builds: "Promo_<position>.png"). When a banner panel opens, one
// entry the player has not tapped yet is shown at random; a tap opens its store page in the
// browser and retires the entry for good.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Image.h"

namespace game {

class Promo_Image : public engine::Behaviour {
  public:
    static inline engine::Ref<Promo_Image> ins;
    // More entries than this in one record are not taken (each costs a download per start).
    static constexpr std::size_t kMaxEntries = 32;

    engine::Ref<engine::Image> promoImage;
    std::vector<std::string> store_Ids;
    std::vector<std::string> img_Links;
    int random_No = 0;
    int clicked = 0;

    void Start() override;
    void OnDestroy() override;

    void PromoLinks(const std::vector<std::string>& storeIds, const std::vector<std::string>& imgLinks);
    void showPopUp();
    void destroyPopUp();
    void playLink(const std::string& link);

    // The pictures of the last links are still being fetched or saved.
    [[nodiscard]] bool downloading() const noexcept { return downloads_.Running(); }

    // The data-folder file of position n.
    static std::string ImageFileName(int n);

    static void Reflect(engine::TypeInfo<Promo_Image>& t);

  private:
    engine::Sequence DownloadImages();
    // Sprite name of a saved picture, decoded once per run; "" when there is none.
    std::string LoadImageFile(const std::string& name);

    std::map<std::string, std::string> sprites_;
    engine::SequenceHandle downloads_;
};

}  // namespace game
