// The parameter classes: reading from a loaded parameters.xml, adding defaults to a new one,
// saving one value and writing a value to Log.txt.
#include "base/parameters.h"

#include <fmt/format.h>

#include "base/log.h"
#include "base/parameters_xml.h"
#include "platform/os/utf_convert.h"
#include "platform/ui/window.h"

namespace zeb {

namespace {

constexpr std::string_view lf_highlight = "===> ";

// BoolParameter::read goes by the first letter, so "true" reads back as true through its t and
// "false" as false.
std::string lf_boolText(bool v) {
    return v ? "true" : "false";
}

// addDefault calls this before it resets the value, so the logged text is the value held until
// then, which may differ from the default that could not be added.
void lf_logAddFailed(const std::string& name, const std::string& currentValue) {
    gf_log(fmt::format("{}adding init xml parameter {} with {} failed!", lf_highlight, name, currentValue));
}

}  // namespace

// ---- StringParameter ----

StringParameter::StringParameter(std::string name, std::string defaultText)
    : Parameter(std::move(name)),
      defaultValue(defaultText),
      minValue(defaultText),
      maxValue(defaultText),
      value(defaultText) {}

// The assignment must come first, because save() writes whatever the value holds.
void StringParameter::setValue(std::string text) {
    value = std::move(text);
    save();
}

void StringParameter::save() const {
    // Passes a function instead of a text: the value is read when gf_saveParameter calls it, so an
    // assignment made before that moment is the one written.
    gf_saveParameter(name, [this] { return value.get(); });
}

void StringParameter::logValue() const {
    gf_log(fmt::format("{}={}", name, value.get()));
}

// Leaves logging to its two callers, which differ only in whether an empty text is logged.
bool StringParameter::readText(const pugi::xml_document& doc) {
    const pugi::xml_node element = gf_findParameterElement(doc, name);
    if (element) {
        // A missing attribute gives pugixml's empty text.
        value = std::string(element.attribute("value").value());
        return true;
    }
    value = defaultValue;
    return false;
}

bool StringParameter::read(const pugi::xml_document& doc) {
    const bool found = readText(doc);
    logValue();
    return found;
}

bool StringParameter::readFolder(const pugi::xml_document& doc) {
    const bool found = readText(doc);
    // An empty folder setting leaves no line in the log, but the result still tells whether its
    // element exists.
    if (!value.empty())
        logValue();
    return found;
}

void StringParameter::addDefault(pugi::xml_node parametersElement) {
    // A failed append is only logged; the value is reset to the default all the same.
    if (!gf_appendStringParameter(parametersElement, name, defaultValue))
        lf_logAddFailed(name, value.get());
    value = defaultValue;
    logValue();
}

bool StringParameter::removeFromFile() const {
    // Touches the file only: the value in memory stays, and a later save() still works from it.
    return gf_removeParameterElement(name);
}

bool StringParameter::isFolder() const {
    // Matches the word at any position in the name, so a new setting whose key merely contains it
    // would count as a library folder too.
    return name.find("lfolder") != std::string::npos;
}

// ---- NumParameter ----

template <class T>
bool NumParameter<T>::read(const pugi::xml_document& doc, bool log) requires std::is_same_v<T, int> {
    // With limits 1 and 40, a stored "0x64" reads as 100 and becomes 40, while "abc" reads as 0
    // and becomes 1. The default is taken as it is, without clamping.
    const pugi::xml_node element = gf_findParameterElement(doc, this->name);
    // as_int: leading blanks skipped, optional sign, decimal or 0x-hexadecimal digits up to the
    // first other character, saturated at the 32-bit limits; no attribute or no digits give 0.
    if (element)
        setClamped(element.attribute("value").as_int(0));
    else
        value = defaultValue;
    // Logs the clamped value, which can differ from the text in the file; the file itself is not
    // corrected here.
    if (log)
        logValue();
    return static_cast<bool>(element);
}

// The requires clause has to repeat the one in the class, or the definition would not match its
// declaration.
template <class T>
void NumParameter<T>::addDefault(pugi::xml_node parametersElement) requires std::is_same_v<T, int> {
    if (!gf_appendIntParameter(parametersElement, this->name, defaultValue))
        lf_logAddFailed(this->name, fmt::format("{}", value.load()));
    value = defaultValue;
    logValue();
}

template <class T>
void NumParameter<T>::save() const requires std::is_same_v<T, int> {
    // The number becomes text inside the function, so here too the value current at that moment is
    // saved.
    gf_saveParameter(this->name, [this] { return fmt::format("{}", value.load()); });
}

template <class T>
void NumParameter<T>::logValue() const requires std::is_same_v<T, int> {
    gf_log(fmt::format("{}={}", this->name, value.load()));
}

// The float instance has only the members defined in the header.
template class NumParameter<int>;

// ---- BoolParameter ----

bool BoolParameter::read(const pugi::xml_document& doc) {
    const pugi::xml_node element = gf_findParameterElement(doc, name);
    // as_bool: true when the text begins with 1, t, T, y or Y; a missing attribute is false.
    value = element ? element.attribute("value").as_bool(false) : defaultValue;
    logValue();
    return static_cast<bool>(element);
}

void BoolParameter::addDefault(pugi::xml_node parametersElement) {
    // Same order as in the other kinds: append, report a failure with the old value, then reset
    // and log.
    if (!gf_appendBoolParameter(parametersElement, name, defaultValue))
        lf_logAddFailed(name, lf_boolText(value));
    value = defaultValue;
    logValue();
}

void BoolParameter::save() const {
    gf_saveParameter(name, [this] { return lf_boolText(value); });
}

void BoolParameter::logValue() const {
    gf_log(fmt::format("{}={}", name, lf_boolText(value)));
}

// ---- GuiControl ----

void GuiControl::createEdit(ui::Window& parent, int x, int width, ui::KeyHook subclassProc) {
    // When creation fails, hwnd stays null and the methods below do nothing for this control.
    ui::Control* control = parent.createEdit(controlId, ui::Rect::fromSize(x, row, width, 16));
    if (!control)
        return;
    // The hook is installed and the field disabled before hwnd is set, because other threads may
    // use the control as soon as they find the pointer there.
    previousProc = control->setKeyHook(std::move(subclassProc));
    control->setEnabled(false);
    hwnd = control;
}

void GuiControl::setControlText(std::u16string_view text) const {
    // One load serves both the test and the call, so both work on the same pointer.
    if (ui::Control* control = hwnd.load())
        control->setText(text);
}

std::u16string GuiControl::controlText() const {
    ui::Control* control = hwnd.load();
    return control ? control->text() : std::u16string();
}

void GuiControl::enable(bool on) const {
    if (ui::Control* control = hwnd.load())
        control->setEnabled(on);
}

bool GuiControl::isEnabled() const {
    ui::Control* control = hwnd.load();
    // False means either disabled or not yet created; callers cannot tell the two apart here.
    return control && control->isEnabled();
}

// ---- GuiBoolParameter ----

void GuiBoolParameter::createCheckBox(ui::Window& parent, int x) {
    // The offset of 2 centres the box on an edit field of the same row: the box spans row + 2 to
    // row + 14, the field row to row + 16.
    ui::Control* control = parent.createCheckBox(controlId, ui::Rect::fromSize(x, row + 2, 12, 12), value);
    if (!control)
        return;
    control->setEnabled(true);
    hwnd = control;
}

bool GuiBoolParameter::onClick(ui::Window& parent, std::uint16_t id) {
    if (id != controlId)
        return false;
    // The new state comes from the mark on the screen, not from value. If the two differ, say mark
    // off and value true, the click turns the mark on and value stays true, so they agree again.
    const bool checked = !parent.isChecked(controlId);
    parent.setChecked(controlId, checked);
    value = checked;
    // Comes after the assignment, since save() writes the current value.
    save();
    return true;
}

void GuiBoolParameter::showValue() const {
    // Assigning value, or reading it from the file, does not move the mark; this call brings the
    // box in line.
    if (ui::Control* control = hwnd.load())
        control->setChecked(value);
}

// ---- GuiButton ----

void GuiButton::create(ui::Window& parent, int x, int width) {
    // The captions are plain ASCII texts of the settings table, so the conversion cannot fail.
    ui::Control* control = parent.createButton(controlId, ui::Rect::fromSize(x, row, width, 20), gf_utf8ToWide(name));
    if (!control)
        return;
    // Disabled before hwnd is set, so that an enable(true) from another thread cannot be undone by
    // this line.
    control->setEnabled(false);
    hwnd = control;
}

}  // namespace zeb
