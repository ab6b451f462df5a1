// Texts as the player reads them: the game's Japanese breaks only where
// Japanese may break and stays inside its frame; a label's ink sits in the
// middle of its button.
#include "render/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/line_breaks.h"
#include "help_ads/hints.h"
#include "hosts/common/session.h"
#include "render/renderer.h"

namespace torii {
namespace {

class Texts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { scene_ = loadOrThrow(TORII_SOURCE_DIR "/content/temple"); }
    static void TearDownTestSuite() { scene_.reset(); }

    static const ObjectDesc& object(std::string_view name) {
        for (const ObjectDesc& o : scene_->objects)
            if (o.name == name) return o;
        throw std::runtime_error("no object " + std::string(name));
    }

    // A drawing surface's ink rows: the first and one past the last with any.
    static std::pair<int, int> inkRows(cairo_surface_t* s) {
        cairo_surface_flush(s);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s), first = -1, last = -1;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                         y * cairo_image_surface_get_stride(s));
            if (std::any_of(row, row + w, [](std::uint32_t p) { return (p >> 24) > 0x80; })) {
                if (first < 0) first = y;
                last = y + 1;
            }
        }
        return {first, last};
    }

    static inline std::shared_ptr<const SceneDesc> scene_;
};

// The text of each line of a layout, word joiners left out.
std::vector<std::string> linesOf(PangoLayout* layout) {
    std::vector<std::string> out;
    std::string_view all = pango_layout_get_text(layout);
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        std::string text(all.substr(line->start_index, line->length)), plain;
        for (std::size_t i = 0; i < text.size();)
            if (text.compare(i, 3, "\u2060") == 0)
                i += 3;
            else
                plain += text[i++];
        out.push_back(plain);
    }
    return out;
}

std::size_t codePoints(std::string_view s) {
    return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
}

TEST_F(Texts, HintsAnswersAndTheOfferBreakOnlyWhereJapaneseMayAndStayInTheirFrame) {
    struct Box {
        const char* object;
        std::vector<std::string> texts;
    };
    const auto& ja = scene_->languages.front().texts;  // the others' fit is EveryTextFitsItsBoxInEveryLanguage's
    std::vector<Box> boxes = {{"HintAText", {ja.at(object("HintAText").text->key)}}, {"text", {}}, {"textA", {}}};
    for (std::size_t s = 0; s < std::size(help_ads::table::kHintStages); ++s) {
        boxes[1].texts.emplace_back(ja.at(help_ads::hintKey(s)));
        boxes[2].texts.emplace_back(ja.at(help_ads::answerKey(s)));
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    bool offerSeen = false;
    for (const Box& box : boxes) {
        const ObjectDesc& o = object(box.object);
        for (const std::string& text : box.texts) {
            SCOPED_TRACE(std::string(box.object) + ": " + text);
            ASSERT_EQ(text.find('\n'), std::string::npos);  // one paragraph: every line but the first is a break
            TextStyle style;
            style.size = o.text->size;
            style.width = o.w;
            style.bold = o.text->bold;
            PangoLayout* layout = layOutText(cr, text, style);
            std::vector<std::string> lines = linesOf(layout);
            std::vector<bool> breaks = lineBreaksBefore(text);
            std::size_t at = 0;  // code points of the text before the line
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (k > 0) {
                    EXPECT_TRUE(breaks.at(at)) << "a line begins with " << lines[k];
                }
                at += codePoints(lines[k]);
            }
            EXPECT_EQ(at, codePoints(text));
            if (text.find("ヒント") != std::string::npos)
                offerSeen |= std::any_of(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.find("ヒント") != std::string::npos; });
            PangoRectangle ink, logical;
            pango_layout_get_pixel_extents(layout, &ink, &logical);
            EXPECT_LE(logical.height, o.h) << lines.size() << " lines";
            EXPECT_LE(ink.x + ink.width, o.w);
            EXPECT_GE(ink.x, 0);
            g_object_unref(layout);
        }
    }
    EXPECT_TRUE(offerSeen);  // the offer says "ヒント" on one line
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The texts the help puts in its boxes, with every box's own, in every
// language, where the renderer puts their ink.
TEST_F(Texts, EveryTextFitsItsBoxInEveryLanguage) {
    std::vector<std::pair<std::string, std::string>> help;
    for (std::size_t s = 0; s < std::size(help_ads::table::kHintStages); ++s) {
        help.emplace_back("text", help_ads::hintKey(s));
        help.emplace_back("textA", help_ads::answerKey(s));
    }
    ASSERT_GE(scene_->languages.size(), 2u);
    for (const Problem& p : overflowingTexts(*scene_, help)) ADD_FAILURE() << p.text();
}

TEST_F(Texts, ATextTooLongForItsBoxIsNamedWithItsLanguage) {
    SceneDesc scene = *scene_;
    for (Language& l : scene.languages)
        if (l.code == "en") l.texts["ui.MenuHintLabel"] = "A hint for the puzzle that is in front of you now";
    std::vector<Problem> problems = overflowingTexts(scene);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("object 'MenuHintLabel': the en text of 'ui.MenuHintLabel' does not fit"),
              std::string::npos)
        << problems[0].message;
}

TEST(TextLayout, AWordWiderThanItsBoxStillBreaksInsideIt) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    TextStyle style;
    style.size = 60;
    style.width = 200;
    PangoLayout* layout = layOutText(cr, "マジックハンドマジックハンド", style);
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    EXPECT_GT(pango_layout_get_line_count(layout), 1);
    EXPECT_LE(ink.x + ink.width, 200);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A label is a text that fills the box of the button or plate it is on.
TEST_F(Texts, EveryLabelSitsInTheMiddleOfItsButton) {
    Renderer renderer(*scene_);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < scene_->objects.size(); ++i) {
        const ObjectDesc& o = scene_->objects[i];
        if (!o.text || o.text->key.empty() || o.parent < 0) continue;
        const ObjectDesc& button = scene_->objects[o.parent];
        if (o.x != 0 || o.y != 0 || o.w != button.w || o.h != button.h) continue;
        labels.push_back(o.name);
        for (const Language& l : scene_->languages) {
            const std::string& text = l.texts.at(o.text->key);
            SCOPED_TRACE(o.name + " (" + l.code + ": " + text + ")");
            int w = static_cast<int>(o.w), h = static_cast<int>(o.h);
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(s);
            DrawItem item{static_cast<int>(i), 0, 0, o.w, o.h, -1, Colour{1, 1, 1, 1}, false, &*o.text, &text};
            renderer.draw(cr, {item}, 0, 0, 1);
            auto [top, bottom] = inkRows(s);
            ASSERT_GE(top, 0);
            // The font's ascent and descent are centred, and the ink of kana and
            // kanji lies a little low in that (Noto's ascent is the taller): its
            // middle within a tenth of the font's size of the box's middle.
            double inkMiddle = (top + bottom) / 2.0;
            EXPECT_NEAR(inkMiddle, h / 2.0, 0.1 * o.text->size)
                << "ink from " << top << " to " << bottom << " of " << h;
            cairo_destroy(cr);
            cairo_surface_destroy(s);
        }
    }
    for (const char* name : {"MenuSoundLabel", "MenuHintLabel", "MenuHomeLabel", "SuccesText", "CongraText"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << name;
}

}  // namespace
}  // namespace torii
