/*
 * Drives the window layer without a display and checks the text, commands, messages and pixels
 * that come out. Clicks and keys are queued, so a test sends input, calls pumpUntilIdle and then
 * looks at the controls or at what the handlers recorded; painting happens in that pump too, and
 * snapshot gives the pixels to compare. The fixture's window, controls and recording fields are
 * built anew for each test. The tests further down build their own canvas or window to check
 * clipping, partial repaints, PNG files and changes made from several threads.
 */
#include "platform/ui/window.h"

#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/region_repaint.h"
#include "support/test_folder.h"

namespace zeb::ui {
namespace {

constexpr Colour black{0, 0, 0};
constexpr Colour lightBlue{153, 204, 255};
constexpr Colour lime{50, 205, 50};
constexpr Colour yellow{255, 255, 0};

constexpr ControlId boxId = 0x8001;
constexpr ControlId buttonId = 0x8002;
constexpr ControlId editId = 0x8003;
constexpr ControlId otherEditId = 0x8004;

// A headless 880 x 516 window with a light-blue band, a check box, a button and two edit
// fields; it records the commands and the keys its first edit field's hook saw.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.caption = u"Test window";
        options.rect = Rect::fromSize(400, 20, 880, 516);
        options.display = DisplayMode::Headless;
        window = Window::create(options);
        ASSERT_TRUE(window);
        // Counts paints and keeps the last clip, so a test can tell both whether a repaint took
        // place and how large an area it covered.
        window->setPaintHandler([this](Canvas& c) {
            ++paints;
            lastClip = c.clip();
            // A braced Rect holds left, top, right and bottom, so this band is 392 - 112 = 280 px
            // high, while fromSize takes a position and a size.
            c.fillRect(Rect{0, 112, 880, 392}, lightBlue);
        });
        window->setCommandHandler([this](ControlId id) { commands.push_back(id); });
        box = window->createCheckBox(boxId, Rect::fromSize(5, 121, 12, 12));
        button = window->createButton(buttonId, Rect::fromSize(323, 257, 70, 20), u"Unblock");
        edit = window->createEdit(editId, Rect::fromSize(217, 231, 60, 16));
        otherEdit = window->createEdit(otherEditId, Rect::fromSize(455, 231, 50, 16));
        ASSERT_TRUE(box && button && edit && otherEdit);
        // Returning true keeps the key from the field. Here that happens for Enter while
        // consumeEnter is set; the other keys are recorded and passed on.
        edit->setKeyHook([this](const KeyPress& k) {
            hookKeys.push_back(k);
            return k.key == Key::Enter && consumeEnter;
        });
        // Runs what building the window queued, the first paint included, so that tests start from
        // an idle queue.
        EXPECT_FALSE(window->pumpUntilIdle());
    }

    std::unique_ptr<Window> window;
    Control* box = nullptr;
    Control* button = nullptr;
    Control* edit = nullptr;
    Control* otherEdit = nullptr;
    std::vector<ControlId> commands;
    std::vector<KeyPress> hookKeys;
    bool consumeEnter = true;
    int paints = 0;
    Rect lastClip;
};

TEST_F(WindowTest, ClicksReachTheCommandHandlerOnlyForEnabledBoxesAndButtons) {
    ASSERT_TRUE(window->clickControl(boxId));
    ASSERT_TRUE(window->clickControl(buttonId));
    window->click(Point{600, 60});  // the window's own area: no control
    window->clickControl(editId);   // an edit field takes the focus, gives no command
    window->pumpUntilIdle();
    EXPECT_EQ(commands, (std::vector<ControlId>{boxId, buttonId}));
    // The mark changes only when the program sets it.
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    EXPECT_TRUE(window->isChecked(boxId));

    commands.clear();
    window->setEnabled(buttonId, false);
    box->setEnabled(false);
    window->clickControl(buttonId);
    window->clickControl(boxId);
    window->pumpUntilIdle();
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(button->isEnabled());

    window->setEnabled(buttonId, true);
    window->clickControl(buttonId);
    window->pumpUntilIdle();
    EXPECT_EQ(commands, (std::vector<ControlId>{buttonId}));
}

TEST_F(WindowTest, UnknownIdsAreRefusedAndIdsAreUnique) {
    EXPECT_EQ(window->createEdit(editId, Rect::fromSize(0, 0, 10, 10)), nullptr);
    EXPECT_EQ(window->control(0x9999), nullptr);
    EXPECT_FALSE(window->setText(0x9999, u"x"));
    EXPECT_FALSE(window->setChecked(0x9999, true));
    EXPECT_FALSE(window->clickControl(0x9999));
    EXPECT_EQ(window->text(0x9999), u"");
    EXPECT_FALSE(window->setFocus(boxId));  // only edit fields take the focus
}

TEST_F(WindowTest, TypingEditsTheFocusedFieldAndTheHookSeesEnterFirst) {
    window->typeText(u"lost");  // no field has the focus yet
    window->clickControl(editId);
    // The field goes 12x, 12 after Backspace, then -12, because Home moved the caret to the front
    // before the minus sign. End puts it back behind the 2, where the 5 typed later lands.
    window->typeText(u"12x");
    window->pressKey(Key::Backspace);
    window->pressKey(Key::Home);
    window->typeText(u"-");
    window->pressKey(Key::End);
    window->pressKey(Key::Enter);
    window->pumpUntilIdle();
    EXPECT_EQ(window->focus(), editId);
    EXPECT_EQ(edit->text(), u"-12");
    ASSERT_FALSE(hookKeys.empty());
    EXPECT_EQ(hookKeys.size(), 8u);  // nothing of what was typed before the focus
    EXPECT_EQ(hookKeys.back().key, Key::Enter);
    EXPECT_EQ(hookKeys.back().character, 13);

    // A hook that passes Enter on leaves the text as it is; other fields have no hook.
    consumeEnter = false;
    // The \r counts as an Enter press. The hook now passes it on, and the field must not take it
    // in as a character.
    window->typeText(u"5\r");
    window->clickControl(otherEditId);
    window->typeText(u"ab");
    window->pumpUntilIdle();
    EXPECT_EQ(edit->text(), u"-125");
    EXPECT_EQ(otherEdit->text(), u"ab");

    // A click puts the caret at the nearest character boundary.
    const int y = edit->rect().centre().y;
    const int textLeft = edit->rect().left + 2;
    // One pixel into the first glyph is nearest to the front, so + gives +-125. The next click
    // lands just behind the 1 and makes +-1025; the last is past the end of the text, so ! is
    // appended.
    window->click(Point{textLeft + 1, y});
    window->typeText(u"+");
    window->click(Point{textLeft + gf_textWidth(u"+-1") + 1, y});
    window->typeText(u"0");
    window->click(Point{edit->rect().right - 2, y});
    window->typeText(u"!");
    window->pumpUntilIdle();
    EXPECT_EQ(edit->text(), u"+-1025!");

    // A disabled field ignores typing; the program still sets its text.
    otherEdit->setEnabled(false);
    window->typeText(u"cd");
    otherEdit->setText(u"40");
    window->pumpUntilIdle();
    EXPECT_EQ(otherEdit->text(), u"40");
}

TEST_F(WindowTest, TheHookCanRewriteItsFieldOnEnter) {
    // Takes the place of the hook set in SetUp, so hookKeys stays empty here. The hook changes the
    // text of the very field whose key is being handled.
    edit->setKeyHook([this](const KeyPress& k) {
        if (k.key != Key::Enter)
            return false;
        edit->setText(u"[" + edit->text() + u"]");
        return true;
    });
    window->setFocus(editId);
    // 7 makes the text 7, Enter wraps it to [7], and 8 follows the bracket, which shows that
    // setText leaves the caret at the end.
    window->typeText(u"7\r8");
    window->pumpUntilIdle();
    EXPECT_EQ(edit->text(), u"[7]8");
}

TEST_F(WindowTest, MessagesRunInOrderAndTheLoopReturnsTheQuitCode) {
    std::vector<std::pair<unsigned, std::intptr_t>> seen;
    window->setMessageHandler([&](unsigned code, std::uintptr_t a, std::intptr_t b) {
        seen.emplace_back(code, b);
        if (code == appMessageBase + 2)
            window->postQuit(static_cast<int>(a));
    });
    // A close request is logged as {0, 0} in the same list, so its place between the two posted
    // messages can be checked.
    window->setCloseHandler([&] { seen.emplace_back(0, 0); });
    std::thread other([&] {
        window->post(appMessageBase + 1, 0, -5);
        window->requestClose();
        window->post(appMessageBase + 2, 7, 0);
    });
    EXPECT_EQ(window->runMessageLoop(), 7);
    other.join();
    EXPECT_EQ(seen, (std::vector<std::pair<unsigned, std::intptr_t>>{
                        {appMessageBase + 1, -5}, {0, 0}, {appMessageBase + 2, 0}}));

    // Messages posted after a quit stay queued for the next pump.
    seen.clear();
    window->postQuit(0);
    window->post(appMessageBase + 3);
    // The pump stops at the quit and hands back its code, so the message behind it has not reached
    // the handler yet; the next pump delivers it.
    EXPECT_EQ(window->pumpUntilIdle(), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(window->pumpUntilIdle());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back().first, appMessageBase + 3);
}

TEST_F(WindowTest, PaintingErasesTheInvalidAreaAndDrawsControlsOverIt) {
    Image image = window->snapshot();
    EXPECT_EQ(image.width(), 880);
    EXPECT_EQ(image.height(), 516);
    EXPECT_EQ(image.pixel(600, 50), black);                // background colour
    EXPECT_EQ(image.pixel(600, 200), lightBlue);           // the paint handler's band
    EXPECT_EQ(image.pixel(5, 121), (Colour{51, 51, 51}));  // the box's frame
    EXPECT_EQ(image.pixel(10, 126), (Colour{255, 255, 255}));

    // Invalidation repaints only its area, merged, and only once the queue is idle.
    paints = 0;
    // The three areas join to -50, -50 to 40, 25, and the window's edge cuts that to 0, 0 to 40,
    // 25. The clip is one bounding rectangle, so the gap between the first two is painted too.
    window->invalidate(Rect{10, 10, 20, 20});
    window->invalidate(Rect{30, 15, 40, 25});
    window->invalidate(Rect{-50, -50, 5, 5});
    window->pumpUntilIdle();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(lastClip, (Rect{0, 0, 40, 25}));

    // Setting a state a control already has paints nothing.
    paints = 0;
    box->setChecked(false);
    button->setEnabled(true);
    edit->setText(u"");
    window->pumpUntilIdle();
    EXPECT_EQ(paints, 0);

    // A check mark set from another thread shows after the next paint.
    std::thread([&] { box->setChecked(true); }).join();
    window->pumpUntilIdle();
    Image checked = window->snapshot();
    int changed = 0;
    for (int y = 121; y < 133; ++y)
        for (int x = 5; x < 17; ++x)
            changed += checked.pixel(x, y) != image.pixel(x, y);
    EXPECT_GT(changed, 6);
    EXPECT_EQ(lastClip, box->rect());
}

TEST(CanvasTest, FillsLinesAndTextStayInsideTheClip) {
    ASSERT_TRUE(gf_fontAvailable());
    Image image(100, 60, lime);
    Canvas canvas(image, Rect{0, 0, 50, 60});
    // Of columns 40 to 99 the clip lets 40 to 49 through, since right edges are exclusive.
    canvas.fillRect(Rect{40, 0, 100, 10}, black);
    EXPECT_EQ(image.pixel(45, 5), black);
    EXPECT_EQ(image.pixel(55, 5), lime);  // outside the clip

    const std::array<Point, 3> points{Point{0, 20}, Point{10, 20}, Point{10, 30}};
    canvas.polyline(points, black);
    for (int x = 0; x <= 10; ++x)
        EXPECT_EQ(image.pixel(x, 20), black) << x;
    EXPECT_EQ(image.pixel(10, 29), black);
    EXPECT_EQ(image.pixel(10, 30), lime);  // the last point is not drawn
    EXPECT_EQ(image.pixel(0, 21), lime);   // one pixel wide

    // Text: yellow glyph pixels on the untouched (transparent) background, nothing beyond the clip.
    const int end = canvas.drawText(Point{2, 35}, u"Wide text beyond", yellow);
    // The returned x is where the whole text ends, without regard to the clip; being past 50, it
    // proves that some of the text had to be cut.
    EXPECT_EQ(end, 2 + gf_textWidth(u"Wide text beyond"));
    EXPECT_GT(end, 50);
    int yellowPixels = 0, other = 0;
    for (int y = 35; y < 35 + gf_textLineHeight(); ++y)
        for (int x = 0; x < 100; ++x) {
            const Colour c = image.pixel(x, y);
            if (c == yellow)
                ++yellowPixels;
            // A yellow pixel right of the clip counts in both totals, so text leaking past column
            // 49 fails the test.
            if (c != lime && x >= 50)
                ++other;
        }
    EXPECT_GT(yellowPixels, 20);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(image.pixel(1, 34), lime);  // above the line box
}

TEST(CanvasTest, TextMetricsFitTheWindowRows) {
    EXPECT_GE(gf_textLineHeight(), 14);
    EXPECT_LE(gf_textLineHeight(), 18);  // rows are 28 px apart, edit fields 16 px high
    EXPECT_GT(gf_textWidth(u"Scan for liveries"), 80);
    EXPECT_LT(gf_textWidth(u"Scan for liveries"), 140);
    // A lone surrogate is drawn as the replacement character.
    EXPECT_EQ(gf_textWidth(std::u16string(1, char16_t{0xD800})), gf_textWidth(u"\uFFFD"));
}

// A scene for repaints of parts of a window: texts across a band's edge, beyond the window's
// edges and inside a box, glyphs beyond ASCII, lines in every direction and the three controls.
std::unique_ptr<Window> lf_sceneWindow(const std::function<bool()>& blank) {
    WindowOptions options;
    options.rect = Rect::fromSize(0, 0, 300, 200);
    options.display = DisplayMode::Headless;
    auto window = Window::create(options);
    // blank is copied into the handler, because the handler runs after this function has returned.
    // The caller's lambda may still refer to a variable of its own, which lets a test switch the
    // picture between paints.
    window->setPaintHandler([blank](Canvas& c) {
        if (blank()) {
            c.fillRect(c.clip(), Colour{255, 0, 255});
            return;
        }
        c.fillRect(Rect{0, 100, 300, 200}, lightBlue);
        c.drawText(Point{-3, -4}, u"Top edge gj\u00C5 \u00FF", yellow);
        c.drawText(Point{10, 30}, u"Wide \u00C5\u00C9 jg \u4E2D \u2603 \xD800 beyond the right edge", lime);
        c.drawText(Point{10, 60}, u"Boxed text", Colour{255, 0, 0}, Rect{20, 63, 70, 72});
        c.drawText(Point{150, 92}, u"Over the edge", lime);
        const Point points[] = {{5, 80}, {60, 95}, {120, 82}, {120, 70}, {100, 70}, {140, 99}, {290, 75}};
        c.polyline(points, Colour{255, 255, 255});
        c.line(Point{200, 90}, Point{150, 90}, Colour{255, 0, 0});
        c.line(Point{210, 99}, Point{210, 60}, Colour{255, 0, 0});
        c.frameRect(Rect{220, 60, 260, 90}, Colour{0, 0, 255});
    });
    window->createCheckBox(boxId, Rect::fromSize(5, 121, 12, 12), true);
    window->createButton(buttonId, Rect::fromSize(30, 120, 70, 20), u"Unblock \u00C5");
    window->createEdit(editId, Rect::fromSize(110, 121, 60, 16))->setText(u"a text longer than its field");
    window->setFocus(editId);
    window->pumpUntilIdle();
    return window;
}

TEST(RegionRepaintTest, ARepaintedAreaShowsWhatAFullRepaintShowsThere) {
    ASSERT_TRUE(gf_fontAvailable());
    const Image full = lf_sceneWindow([] { return false; })->snapshot();
    bool blank = true;
    auto window = lf_sceneWindow([&blank] { return blank; });
    // Most of these cut through something: 209 to 211 takes a two-pixel slice of the upright line
    // at x = 210, 99 to 101 straddles the band's edge at y = 100, and 219, 59 crosses the frame's
    // corner at 220, 60. The first covers the whole window and the second a single pixel.
    const Rect areas[] = {
        Rect{0, 0, 300, 200},   Rect{0, 0, 1, 1},       Rect{12, 33, 40, 40},     Rect{0, 0, 300, 3},
        Rect{25, 60, 50, 70},   Rect{50, 75, 130, 100}, Rect{150, 89, 205, 91},   Rect{209, 70, 211, 80},
        Rect{219, 59, 240, 61}, Rect{8, 125, 14, 130},  Rect{40, 125, 70, 135},   Rect{120, 118, 150, 140},
        Rect{0, 99, 300, 101},  Rect{280, 30, 300, 50}, Rect{150, 100, 200, 110},
    };
    for (const Rect& area : areas) {
        SCOPED_TRACE(testing::Message() << "area " << area.left << ", " << area.top << " to " << area.right << ", "
                                        << area.bottom);
        // Each round starts from a magenta background, so nothing from the round before can pass
        // for a correct repaint. The flag is read when painting, which is why the queue is drained
        // before it is switched.
        blank = true;
        window->invalidateAll();
        window->pumpUntilIdle();
        const Image before = window->snapshot();
        blank = false;
        window->invalidate(area);
        window->pumpUntilIdle();
        EXPECT_TRUE(dvtn_test::repaintedArea(window->snapshot(), full, before, area));
    }
}

class PngTest : public dvtn_test::FolderTest {};

TEST_F(PngTest, ASnapshotWrittenAsPngReadsBackTheSame) {
    WindowOptions options;
    options.rect = Rect::fromSize(0, 0, 120, 40);
    options.display = DisplayMode::Headless;
    auto window = Window::create(options);
    ASSERT_TRUE(window);
    window->createButton(1, Rect{10, 10, 110, 30}, u"Re-read");
    window->pumpUntilIdle();
    std::string error;
    ASSERT_TRUE(window->writePng("shot.png", &error)) << error;
    const Image back = gf_readPng("shot.png", &error);
    EXPECT_EQ(back, window->snapshot()) << error;
    // The folder does not exist, so writing fails with a message; below, reading a file that is
    // not there gives an empty image, with no error string passed.
    EXPECT_FALSE(gf_writePng(back, "missing/dir/shot.png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(gf_readPng("nothing.png").empty());
}

TEST(WindowThreads, ControlsChangeFromOtherThreadsWhileTheGuiThreadRuns) {
    WindowOptions options;
    options.rect = Rect::fromSize(0, 0, 300, 100);
    options.display = DisplayMode::Headless;
    auto window = Window::create(options);
    ASSERT_TRUE(window);
    Control* edit = window->createEdit(10, Rect{0, 0, 100, 16});
    Control* box = window->createCheckBox(11, Rect{0, 30, 12, 42});
    // The mark doesn't follow a click by itself, so the handler toggles it; it calls back into the
    // window while other threads use it.
    window->setCommandHandler([&](ControlId id) { window->setChecked(id, !window->isChecked(id)); });
    edit->setKeyHook([](const KeyPress&) { return false; });
    window->setFocus(10);

    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Lengths run from 0 to 6, so the empty text is written too, and each thread uses
                // its own letter: a, b or c.
                edit->setText(std::u16string(static_cast<size_t>(i % 7), u'a' + t));
                box->setEnabled(i % 2 == 0);
                window->setCaption(u"caption");
                window->invalidate(Rect{0, 0, 300, 100});
                (void)window->snapshot();
            }
        });
    // Waiting for the writers first makes these the last program changes. It matters for the box:
    // i ends at 299, which is odd, so each writer leaves it disabled.
    std::thread quitter([&] {
        for (auto& w : writers)
            w.join();
        window->setEnabled(11, true);
        window->setText(10, u"done");
        window->postQuit(3);
    });
    // The GUI thread clicks and types while the others write.
    std::thread input([&] {
        for (int i = 0; i < 100 && !stop; ++i) {
            window->clickControl(11);
            window->typeText(u"z");
        }
    });
    EXPECT_EQ(window->runMessageLoop(), 3);
    stop = true;
    input.join();
    quitter.join();
    // Handles the input still queued behind the quit. Any z that arrives after done is appended,
    // so just the first four characters are compared.
    window->pumpUntilIdle();
    EXPECT_EQ(edit->text().substr(0, 4), u"done");
    EXPECT_TRUE(box->isEnabled());
}

}  // namespace
}  // namespace zeb::ui
