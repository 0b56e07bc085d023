// Every text the game shows exists in every language: the terms of every scene (loaded
// through the engine, inactive parts included) and prefab, the terms the code sets at run
// time, and the numbered terms the quest controller builds. A failure lists what is
// missing, file by file, so a translator can fill it in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/services/Localization.h"
#include "platform/services/Localize.h"
#include "platform/services/PlayerSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"
#include "support/World.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// term -> where it is used
using Terms = std::map<std::string, std::set<std::string>>;

// A missing or malformed file makes parse throw, which fails the test that asked for it.
json Read(const fs::path& f) {
    std::ifstream in(f);
    return json::parse(in);
}

// Every value under "terms" must be a string; another type, or no "terms" object, throws during
// the conversion.
std::map<std::string, std::string> Language(const std::string& code) {
    return Read(engine::Paths::ContentDir() / "i18n" / (code + ".json"))["terms"]
        .get<std::map<std::string, std::string>>();
}

// Fields whose text values are terms: Localize's term, hints, care steps, house-ad cards.
void WalkContent(const json& j, const std::string& where, Terms& out) {
    static const std::set<std::string> kFields = {"term", "instruction", "instructions", "title", "tagline"};
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (kFields.count(it.key())) {
                if (it->is_string() && !it->get<std::string>().empty())
                    out[it->get<std::string>()].insert(where);
                if (it->is_array())
                    for (const auto& v : *it)
                        if (v.is_string() && !v.get<std::string>().empty())
                            out[v.get<std::string>()].insert(where);
            }
            // The walk goes on into the value even after taking its own text, because an array
            // under a known field can also hold objects with terms of their own.
            WalkContent(*it, where, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) WalkContent(v, where, out);
    }
}

// The literal terms the code looks up: Localization::Get("..."), SetTerm("..."),
// SetInstructionTerm("..."), and the settings panel's rows and messages.
void WalkCode(Terms& out) {
    // The sources are expected in a "src" directory beside the content directory.
    const fs::path src = engine::Paths::ContentDir().parent_path() / "src";
    // The capture runs from the opening parenthesis to the first semicolon, so a choice between
    // two texts yields both: label(on ? "A" : "B"); gives A and B. Matching goes line by line, so
    // a literal is found only on the same line as its call.
    const std::regex call(
        R"((?:Localization::Get|SetTerm|SetInstructionTerm|stepper|toggle|label)\(([^;]*))");
    const std::regex message(R"(message_ = ([^;]*);)");
    // An escaped quote is consumed as a pair and does not end the literal; the group leaves out
    // the surrounding quotes.
    const std::regex literal(R"lit("((?:[^"\\]|\\.)*)")lit");
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        // Only .cpp files outside the platform directories are searched, so a term looked up in a
        // header is not collected here.
        if (e.path().extension() != ".cpp" || e.path().string().find("/platform/") != std::string::npos)
            continue;
        std::ifstream in(e.path());
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            for (const std::regex* r : {&call, &message}) {
                for (std::sregex_iterator m(line.begin(), line.end(), *r), end; m != end; ++m) {
                    const std::string arg = (*m)[1];
                    for (std::sregex_iterator l(arg.begin(), arg.end(), literal); l != end; ++l) {
                        const std::string term = (*l)[1];
                        // The position counts from the start of arg and includes the opening
                        // quote, so after points just past the closing one.
                        const auto at = static_cast<std::size_t>(l->position());
                        const auto after = at + static_cast<std::size_t>(l->length());
                        // "DM" + n and the like are built; the numbered ones are listed below.
                        const auto next = arg.find_first_not_of(' ', after);
                        // A literal at the very start has nothing before it, and at - 1 would wrap
                        // round to a huge index.
                        const auto prev = at == 0 ? std::string::npos : arg.find_last_not_of(' ', at - 1);
                        // A plus sign on either side marks a piece of a longer term. For "DM" +
                        // std::to_string(i) the next character is '+', so "DM" is skipped; for
                        // Get("Settings") it is ')', so "Settings" is kept.
                        const bool built = (next != std::string::npos && arg[next] == '+') ||
                                           (prev != std::string::npos && arg[prev] == '+');
                        if (!term.empty() && !built)
                            out[term].insert(e.path().filename().string() + ":" + std::to_string(n));
                    }
                }
            }
        }
    }
}

std::vector<std::string> Scenes() {
    std::vector<std::string> out;
    const fs::path root = engine::Paths::ContentDir() / "scenes";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".json" || e.path().filename() == "build.json") continue;
        // The name keeps its subdirectory and loses its extension, which is the form LoadScene
        // takes: scenes/a/b.json becomes a/b.
        std::string name = fs::relative(e.path(), root).replace_extension().string();
        out.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes every run load the scenes, and report
    // them, in the same order.
    std::sort(out.begin(), out.end());
    return out;
}

// An empty result means that nothing is missing. Only the key is looked up here; a term with an
// empty text is caught by the test below.
std::string Missing(const Terms& terms, const std::map<std::string, std::string>& lang) {
    std::ostringstream s;
    for (const auto& [term, where] : terms) {
        if (lang.count(term)) continue;
        s << "  \"" << term << "\" (used in";
        for (const auto& w : where) s << " " << w;
        s << ")\n";
    }
    return s.str();
}

}  // namespace

TEST(Terms, EveryLanguageHoldsTheSameTerms) {
    // English is the reference, and both directions are compared: a gap in the translation and a
    // leftover term that English no longer has. Gaps are gathered into one string per direction,
    // so a single run lists them all.
    const auto en = Language("en");
    for (const auto& l : engine::Localization::Languages()) {
        SCOPED_TRACE(l.code);
        const auto other = Language(l.code);
        std::string onlyEn, onlyOther;
        for (const auto& [k, v] : en)
            if (!other.count(k)) onlyEn += "  \"" + k + "\": \"" + v + "\"\n";
        for (const auto& [k, v] : other)
            if (!en.count(k)) onlyOther += "  \"" + k + "\"\n";
        EXPECT_TRUE(onlyEn.empty()) << "content/i18n/" << l.code << ".json lacks these English terms:\n"
                                    << onlyEn;
        EXPECT_TRUE(onlyOther.empty()) << "content/i18n/" << l.code << ".json has terms English lacks:\n"
                                       << onlyOther;
        for (const auto& [k, v] : other) EXPECT_FALSE(v.empty()) << l.code << ": \"" << k << "\" has no text";
    }
    // With fewer than two languages the loop above would pass without comparing a translation.
    EXPECT_GE(engine::Localization::Languages().size(), 2u);
}

TEST(Terms, EveryTermTheGameShowsHasATextInEveryLanguage) {
    Terms terms;
    const fs::path content = engine::Paths::ContentDir();
    // Prefabs are only read as JSON, not instantiated, so their terms come from the known fields
    // alone.
    for (const auto& e : fs::recursive_directory_iterator(content / "prefabs"))
        if (e.path().extension() == ".json")
            WalkContent(Read(e.path()), fs::relative(e.path(), content).string(), terms);
    WalkCode(terms);
    // Every action needs a name on the controls page, such as "Action_Jump"; a new action
    // therefore needs a new term in each language.
    for (const auto& a : engine::PlayerSettings::Actions())
        terms["Action_" + a.name].insert("the controls page");

    const auto scenes = Scenes();
    // Guards against a wrong or empty directory, with which the loop below would check nothing and
    // still pass.
    ASSERT_GT(scenes.size(), 10u);
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        wktest::World w;
        ASSERT_TRUE(w.LoadScene(scene));
        // Two frames let start-up code run, so terms it sets are collected as well as those in the
        // file.
        w.Step(2);
        const std::string where = "scenes/" + scene;
        // The file is read too, since fields such as hints and titles are not held by a Localize
        // component.
        WalkContent(Read(content / "scenes" / (scene + ".json")), where, terms);
        for (auto* l : engine::Scene::Active().FindObjectsOfType<engine::Localize>(true))
            if (!l->term.empty()) terms[l->term].insert(where);
        // The numbered instructions of the quest controller.
        for (auto* qm : engine::Scene::Active().FindObjectsOfType<game::QuestManager>(true)) {
            // The numbers start at 0, so a controller with two quests needs "Level 0 Ins" and
            // "Level 1 Ins". Adding a quest, a basic instruction or a daily mission calls for a
            // new term in every language.
            for (std::size_t i = 0; i < qm->Quest.size(); ++i)
                terms["Level " + std::to_string(i) + " Ins"].insert(where);
            for (std::size_t i = 0; i < qm->BasicInstructions.size(); ++i)
                terms["B_Ins" + std::to_string(i)].insert(where);
            for (std::size_t i = 0; i < qm->DailyMission.size(); ++i)
                terms["DM" + std::to_string(i)].insert(where);
            // The quest tray names the target through its "Target_" term.
            for (const auto& q : qm->Quest)
                if (!q.TargetName.empty()) terms["Target_" + q.TargetName].insert(where);
            for (const auto& m : qm->DailyMission)
                if (!m.TargetName.empty()) terms["Target_" + m.TargetName].insert(where);
        }
    }
    // The languages are checked after all the scenes, so each one gets a single complete list.
    for (const auto& l : engine::Localization::Languages()) {
        const std::string missing = Missing(terms, Language(l.code));
        EXPECT_TRUE(missing.empty()) << "content/i18n/" << l.code << ".json has no text for:\n" << missing;
    }
}

TEST(Terms, ChoosingGermanChangesTheShownTextsAtOnceAndIsKept) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("MainMenu"));
    w.Step(2);
    // Returns the text of the first matching Localize on an active object that also has a Text;
    // the placeholder at the end makes a failed comparison readable.
    auto shown = [&](const std::string& term) {
        for (auto* l : engine::Scene::Active().FindObjectsOfType<engine::Localize>())
            if (l->term == term)
                if (auto* t = l->GetComponent<engine::Text>()) return t->text;
        return std::string("<not shown>");
    };
    EXPECT_EQ(shown("Collections"), "Collections");
    ASSERT_TRUE(engine::Localization::SetLanguage("de"));
    // No step comes between the switch and this check: texts already on screen must change within
    // SetLanguage.
    EXPECT_EQ(shown("Collections"), "Sammlungen");
    EXPECT_EQ(engine::Localization::Get("Settings"), "Einstellungen");  // what the settings panel draws
    // The next scene speaks German from its first frame.
    ASSERT_TRUE(w.LoadScene("Loading"));
    w.Step();
    EXPECT_EQ(shown("Loading"), "Wird geladen …");
    // Back to English first, so that the German found below can only come from the button.
    ASSERT_TRUE(engine::Localization::SetLanguage("en"));
    // The language panel of the first start offers German too.
    ASSERT_TRUE(w.LoadScene("MainMenu"));
    w.Step();
    // The root and the panel are activated by hand because this test does not go through the
    // menu's buttons.
    w.Find("SelectionRoot")->SetActive(true);
    w.Find("SelectionRoot/LanguagePnl")->SetActive(true);
    auto* german = w.Get<engine::Button>("SelectionRoot/LanguagePnl/Deutsch");
    ASSERT_NE(german, nullptr);
    ASSERT_TRUE(german->Click());
    EXPECT_EQ(engine::Localization::CurrentLanguage(), "de");
    EXPECT_EQ(shown("Worlds"), "Welten");
    // The language is static and outlives this world, so it is put back for the tests that follow.
    engine::Localization::SetLanguage("en");
}
