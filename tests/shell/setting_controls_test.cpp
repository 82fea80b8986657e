// The window-bound settings: their controls in a (headless) window, clicks on check boxes, and
// the load showing the values read.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/edit_fields.h"
#include "base/parameters_xml.h"
#include "platform/ui/window.h"
#include "support/settings_fixture.h"

namespace {

using dvtn_test::SettingsTest;
using namespace zeb;

class SettingControlsTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ui::WindowOptions options;
        options.display = ui::DisplayMode::Headless;
        window = ui::Window::create(options);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // window without checking it again.
        ASSERT_TRUE(window);
    }
    std::unique_ptr<ui::Window> window;
};

TEST_F(SettingControlsTest, ControlsAreCreatedWhereAndAsTheTableSays) {
    // The value is set before the box is created, because the box takes its first mark from it.
    LOG.value = false;
    LOG.createCheckBox(*window, 100);
    ui::Control* box = window->control(LOG.controlId);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(LOG.hwnd.load(), box);
    EXPECT_EQ(box->kind(), ui::ControlKind::CheckBox);
    // The caller chooses only the x position; the row comes from the setting, here 147 with the
    // box set 2 lower.
    EXPECT_EQ(box->rect(), ui::Rect::fromSize(100, 147 + 2, 12, 12));
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(box->isEnabled());

    REREAD_BUTTON.create(*window, 600, 70);
    ui::Control* button = window->control(32838);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->rect(), ui::Rect::fromSize(600, 341, 70, 20));
    EXPECT_EQ(button->text(), u"Re-read");
    // The button and the edit field start disabled, while the check box can be used at once.
    EXPECT_FALSE(button->isEnabled());

    bool hookSaw = false;
    // The hook holds a reference to the local hookSaw, so no key may reach this field after the
    // test body has ended.
    MAX_LIVE.createEdit(*window, 300, 40, [&](const ui::KeyPress& k) {
        hookSaw = true;
        return k.key == ui::Key::Enter;
    });
    ui::Control* edit = window->control(MAX_LIVE.controlId);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->rect(), ui::Rect::fromSize(300, 315, 40, 16));
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(MAX_LIVE.previousProc);  // a new field had no hook before
    // The field was created disabled, so it is enabled before it is given the focus that the typed
    // keys go to.
    edit->setEnabled(true);
    ASSERT_TRUE(window->setFocus(MAX_LIVE.controlId));
    window->typeText(u"12");
    window->pressKey(ui::Key::Enter);
    // The input is pumped through before the checks, so both the hook and the text have seen the
    // keys. Enter, for which the hook returns true, leaves the text at 12.
    window->pumpUntilIdle();
    EXPECT_TRUE(hookSaw);
    EXPECT_EQ(edit->text(), u"12");
}

TEST_F(SettingControlsTest, ClickFlipsTheMarkAndSavesOnlyForItsOwnBox) {
    WEEK.createCheckBox(*window, 10);
    PARK_FAKE.createCheckBox(*window, 30);
    // A click with another control's id returns false, changes nothing and writes no file. The
    // missing file is proof because nothing has been saved before this point.
    EXPECT_FALSE(WEEK.onClick(*window, PARK_FAKE.controlId));
    EXPECT_FALSE(WEEK.value);
    EXPECT_FALSE(std::filesystem::exists(paramsFile()));

    EXPECT_TRUE(WEEK.onClick(*window, WEEK.controlId));
    EXPECT_TRUE(WEEK.value);
    EXPECT_TRUE(window->isChecked(WEEK.controlId));
    EXPECT_FALSE(window->isChecked(PARK_FAKE.controlId));
    EXPECT_EQ(valueInFile("WEEK"), "true");

    // The second click returns true although the value becomes false: the result says that the
    // click belonged to this box, not what its new state is.
    EXPECT_TRUE(WEEK.onClick(*window, WEEK.controlId));
    EXPECT_FALSE(WEEK.value);
    EXPECT_EQ(valueInFile("WEEK"), "false");
}

TEST_F(SettingControlsTest, LoadShowsTheValuesInTheControls) {
    ALWAYS_ON_TOP.createCheckBox(*window, 10);
    HELICOPTERS.createCheckBox(*window, 30);
    LATERAL_RANGE.createEdit(*window, 100, 40, {});
    BLOCK_CALLSIGN.createEdit(*window, 200, 60, {});
    DESTINATION.createEdit(*window, 300, 60, {});
    MAX_FIT_FL.createEdit(*window, 400, 40, {});
    writeParamElements(R"(
        <parameter name="PROGRAM_VERSION" value="10.9.8"/>
        <parameter name="ALWAYS_ON_TOP" value="true"/>
        <parameter name="HELICOPTERS" value="false"/>
        <parameter name="LATERAL_RANGE" value="250"/>
        <parameter name="BLOCK_CALLSIGN" value="BAW12"/>
        <parameter name="DESTINATION" value="EGLL"/>
    )");
    gf_readParameters();
    // The two boxes get opposite values, so a load that marked all boxes alike would fail one of
    // the checks.
    EXPECT_TRUE(window->isChecked(ALWAYS_ON_TOP.controlId));
    EXPECT_FALSE(window->isChecked(HELICOPTERS.controlId));
    // The file says 250 but the field shows 100: what appears is the value the setting holds after
    // the load, not the text of the file.
    EXPECT_EQ(window->text(LATERAL_RANGE.controlId), u"100");
    EXPECT_EQ(window->text(BLOCK_CALLSIGN.controlId), u"BAW12");
    // DESTINATION is read with the plain texts: its field is not refreshed by the load.
    EXPECT_EQ(window->text(DESTINATION.controlId), u"");

    MAX_FIT_FL.value = 10.5f;
    gf_refreshFloatEdit(MAX_FIT_FL);
    EXPECT_EQ(window->text(MAX_FIT_FL.controlId), u"10.5");
    // A whole number is shown without a decimal part, so 24.0 gives 24 while 10.5 keeps its
    // fraction.
    MAX_FIT_FL.value = 24.0f;
    gf_refreshFloatEdit(MAX_FIT_FL);
    EXPECT_EQ(window->text(MAX_FIT_FL.controlId), u"24");
    // The load had already put EGLL into the setting, so refreshing the field is enough to show
    // it.
    gf_refreshStringEdit(DESTINATION);
    EXPECT_EQ(window->text(DESTINATION.controlId), u"EGLL");
}

}  // namespace
