/*
 * Checks the localization service and the two components that depend on it against small language
 * files written for the test. The fixture fills a temporary content folder with two usable
 * languages and several unusable files, then points the engine at it. Tests switch languages
 * through Localization or the panel, then compare the looked-up strings, the text on scene
 * objects, the saved choice and what was logged. The selected language and the content folder are
 * shared engine state, so a simulated restart has to set the folder again before asking for a
 * term.
 */
#include "platform/services/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Scene.h"
#include "platform/services/LanguageSelector.h"
#include "platform/services/Localize.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Text.h"
#include "support/World.h"

using engine::Localization;
using engine::SavedProgress;
using nlohmann::json;

namespace {

// The search resumes one character after a hit, not after the whole needle, so overlapping matches
// count too: "aa" is found twice in "aaa".
std::size_t Count(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (auto p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

// Languages of our own, so the game's real texts can change freely.
class LocalizationTest : public ::testing::Test {
  protected:
    // The two good files differ on purpose: French lacks "Count" and "Odd". broken.json stops in
    // the middle of its object, and numbers.json is valid JSON whose term is not a string, so the
    // two must be refused for different reasons.
    void SetUp() override {
        content = wktest::MakeTempDir("wildkin-i18n");
        std::filesystem::create_directories(content / "i18n");
        Write("en.json",
              R"({"name": "English", "terms": {"Hello": "Hello", "CS_Ins_10": "Spring came late.",
                 "Count": "{1} of {2} {0}, {0}!", "Odd": "{x} {} {12345} {1"}})");
        Write("fr.json",
              R"({"name": "Français", "terms": {"Hello": "Bonjour", "CS_Ins_10": "Le printemps tardait."}})");
        Write("broken.json", R"({"name": "Broken", "terms": {"Hello": )");
        Write("numbers.json", R"({"name": "Numbers", "terms": {"Hello": 5}})");
        Write("notes.txt", "not a language");
        engine::Paths::SetContentDir(content);
    }
    void TearDown() override { std::filesystem::remove_all(content); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and can be read right after.
        std::ofstream(content / "i18n" / name) << text;
    }
    void LoadPanel() {
        // A failed ASSERT leaves only this helper, not the test that called it; the test would go
        // on with a scene that did not load.
        ASSERT_TRUE(world.Load(json::parse(R"({"objects": [
          {"name": "Line", "components": [{"type": "Text", "text": "?"}, {"type": "Localize", "term": "Hello"}]},
          {"name": "Hidden", "active": false,
           "components": [{"type": "Text"}, {"type": "Localize", "term": "Hello"}]},
          {"name": "LanguagePanel", "components": [{"type": "LanguageSelector"}]}
        ]})")));
    }
    // Needs LoadPanel first, because the component pointer is used unchecked. It also reads
    // inactive objects, which the "Hidden" checks rely on.
    std::string TextOf(const std::string& path) { return world.Get<engine::Text>(path)->text; }

    wktest::World world;
    std::filesystem::path content;
};

TEST_F(LocalizationTest, AMissingTermReadsAsItselfAndIsLoggedOncePerLanguage) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Localization::Get("CS_Ins_11"), "CS_Ins_11");
    EXPECT_EQ(Localization::Get("CS_Ins_11"), "CS_Ins_11");
    ASSERT_TRUE(Localization::SetLanguage("fr"));
    EXPECT_EQ(Localization::Get("CS_Ins_11"), "CS_Ins_11");
    std::string log = testing::internal::GetCapturedStderr();
    // Four lines of lookups but two log entries: one for the first miss in English, one for the
    // miss in French. The repeated English lookup adds none.
    EXPECT_EQ(Count(log, "\"CS_Ins_11\""), 2u) << log;
    EXPECT_EQ(Localization::Get("CS_Ins_10"), "Le printemps tardait.");
    EXPECT_FALSE(Localization::Has("CS_Ins_11"));
}

TEST_F(LocalizationTest, LocalizeWritesTheTextAtOnceAndOnEveryChange) {
    LoadPanel();
    EXPECT_EQ(TextOf("Line"), "Hello");  // on enable
    auto* loc = world.Get<engine::Localize>("Line");
    loc->SetTerm("CS_Ins_10");
    EXPECT_EQ(TextOf("Line"), "Spring came late.");  // readable straight after

    ASSERT_TRUE(Localization::SetLanguage("fr"));
    EXPECT_EQ(TextOf("Line"), "Le printemps tardait.");
    EXPECT_EQ(TextOf("Hidden"), "");  // inactive: updated when shown
    // Activating the object is what brings its text up to date. The language changed while it was
    // hidden, so it must pick up French now and not the English that was current at load.
    world.Find("Hidden")->SetActive(true);
    EXPECT_EQ(TextOf("Hidden"), "Bonjour");
}

TEST_F(LocalizationTest, TheChoiceIsSavedAndUsedAtTheNextStart) {
    ASSERT_TRUE(Localization::SetLanguage("fr"));
    EXPECT_EQ(SavedProgress::GetString(Localization::kSavedKey), "fr");
    engine::Engine::Reset();  // a new run: the service starts from the saved choice
    // Set before the first Localization call of the new run, so that the saved "fr" is looked up
    // among the test's files.
    engine::Paths::SetContentDir(content);
    EXPECT_EQ(Localization::CurrentLanguage(), "fr");
    EXPECT_EQ(Localization::Get("Hello"), "Bonjour");
}

TEST_F(LocalizationTest, ABadLanguageChangesNothing) {
    LoadPanel();
    ASSERT_TRUE(Localization::SetLanguage("fr"));
    // "../i18n/en" would lead to the real en.json if it were simply joined to the folder, so it
    // shows that the code itself is checked and not just whether a file exists. "de" is well
    // formed but has no file.
    const char* bad[] = {"broken", "numbers", "de", "../i18n/en", "", "en.json", "a/b"};
    testing::internal::CaptureStderr();
    for (const char* code : bad) {
        // A fresh string for each code, so a non-empty message must come from this call and not
        // from the one before.
        std::string err;
        EXPECT_FALSE(Localization::SetLanguage(code, &err)) << code;
        EXPECT_FALSE(err.empty()) << code;
        EXPECT_EQ(Localization::CurrentLanguage(), "fr") << code;
        EXPECT_EQ(SavedProgress::GetString(Localization::kSavedKey), "fr") << code;
        EXPECT_EQ(TextOf("Line"), "Bonjour") << code;
    }
    // Ends the capture and drops the text. GoogleTest allows one stderr capture at a time, so
    // leaving it open would break a later one.
    testing::internal::GetCapturedStderr();
}

TEST_F(LocalizationTest, AnUnusableSavedLanguageFallsBackToEnglishAndStaysSaved) {
    for (const char* saved : {"de", "../../etc/passwd", "broken"}) {
        engine::Engine::Reset();
        engine::Paths::SetContentDir(content);
        // Must come before the first lookup: the Get below is what reads the saved choice, which
        // is why the capture is opened around it.
        SavedProgress::SetString(Localization::kSavedKey, saved);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Localization::Get("Hello"), "Hello") << saved;
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Localization::CurrentLanguage(), "en") << saved;
        EXPECT_NE(log.find("saved language"), std::string::npos) << log;
        // The fallback is not written back, so the player's choice survives a run in which its
        // file could not be used.
        EXPECT_EQ(SavedProgress::GetString(Localization::kSavedKey), saved);
    }
}

TEST_F(LocalizationTest, TheLanguagePanelListsReadableLanguages) {
    testing::internal::CaptureStderr();
    auto langs = Localization::Languages();
    std::string log = testing::internal::GetCapturedStderr();
    // Only en and fr remain of the five files: the truncated one, the one with a number as a term
    // and the .txt file are left out.
    ASSERT_EQ(langs.size(), 2u);
    EXPECT_EQ(langs[0].code, "en");
    EXPECT_EQ(langs[0].name, "English");
    EXPECT_EQ(langs[1].code, "fr");
    EXPECT_EQ(langs[1].name, "Français");
    EXPECT_NE(log.find("broken.json"), std::string::npos);

    LoadPanel();
    world.Find("LanguagePanel")->SendMessage("SetLanguage", std::string("klingon"));
    EXPECT_TRUE(world.Find("LanguagePanel")->activeSelf());  // refused: stays open
    world.Find("LanguagePanel")->SendMessage("SetLanguage", std::string("fr"));
    EXPECT_EQ(Localization::CurrentLanguage(), "fr");
    EXPECT_FALSE(world.Find("LanguagePanel")->activeSelf());
    EXPECT_EQ(TextOf("Line"), "Bonjour");
}

// Uses no fixture, so none of the test languages are written here. Selecting every listed language
// proves that whatever the list offers can also be loaded.
TEST(LocalizationContent, TheGamesLanguagesLoad) {
    wktest::World world;
    auto langs = Localization::Languages();
    ASSERT_FALSE(langs.empty());
    for (const auto& l : langs) {
        std::string err;
        EXPECT_TRUE(Localization::SetLanguage(l.code, &err)) << err;
    }
    ASSERT_TRUE(Localization::SetLanguage("en"));
}

}  // namespace

// In the first row {0} is "deer" and appears twice, {1} is "1" and {2} is "3", giving "1 of 3
// deer, deer!". In the "Odd" row argument 1 exists, yet "{1" stays as it is because its brace is
// never closed. A missing term is formatted as its own name.
TEST_F(LocalizationTest, FormatPutsEachArgumentWhereTheTextSays) {
    struct Case {
        const char* term;
        std::vector<std::string> args;
        const char* shown;
    };
    const Case cases[] = {
        {"Count", {"deer", "1", "3"}, "1 of 3 deer, deer!"},
        {"Count", {"deer"}, "{1} of {2} deer, deer!"},  // a missing argument leaves its place
        {"Odd", {"a", "b"}, "{x} {} {12345} {1"},       // nothing else in braces is touched
        {"Missing", {"a"}, "Missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_EQ(Localization::Format(c.term, c.args), c.shown);
    }
}
