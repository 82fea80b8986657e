#pragma once
// The parameter objects: every setting of the program is one global object of these classes
// (the table is in base/config_params.h). An object knows its key in parameters.xml (`name`),
// its default, its limits and its current `value`; it reads itself from a loaded parameters.xml,
// appends its default to a new document, saves its value into parameters.xml and writes itself
// to Log.txt. The window-bound kinds also carry their control in the main window.
//
// Reading and writing values, from any thread:
//   - bool and number settings: `value` is an AtomicValue<T>, which reads and writes like a plain
//     T (`if (zeb::LOG.value)`, `int n = zeb::LATERAL_RANGE.value;`, `zeb::MAX_LIVE.value = 5;`)
//     and formats with fmt ("{}"). Each read and write is one atomic operation.
//   - text settings: `value` is a GuardedText; every read returns a copy taken under the
//     object's own short lock (`std::string s = zeb::DESTINATION.value;`, `zeb::X.getValue()`,
//     `zeb::X.value.empty()`, `zeb::X.value == "EDDF"`), and assignment replaces the text under
//     that lock. Never hold a reference into a setting's text.
//   - Assigning `value` does not save. `save()` (and StringParameter::setValue) writes the
//     current value into parameters.xml; every save is a load-modify-save under one process-wide
//     lock, written to a temporary file that then replaces parameters.xml. Do not save while
//     holding the main window's messageMutex or the log's mutex (a save logs, and may show a
//     message).
//   - defaultValue, minValue and maxValue never change after construction.
//
// The objects are globals with static storage duration, created before main and never copied;
// lists of settings hold plain pointers to them. No global initialiser in another file may read
// them (the order of static initialisation across files is not defined).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "platform/ui/ui_types.h"

namespace zeb {

// A value that several threads read and write: reads and writes like a T, each access atomic.
template <class T>
class AtomicValue {
  public:
    constexpr AtomicValue(T v) noexcept : v_(v) {}
    AtomicValue(const AtomicValue&) = delete;
    AtomicValue& operator=(const AtomicValue& other) noexcept {
        v_.store(other.load());
        return *this;
    }
    AtomicValue& operator=(T v) noexcept {
        v_.store(v);
        return *this;
    }
    operator T() const noexcept { return v_.load(); }
    T load() const noexcept { return v_.load(); }
    void store(T v) noexcept { v_.store(v); }
    T exchange(T v) noexcept { return v_.exchange(v); }
    bool compareExchange(T& expected, T desired) noexcept { return v_.compare_exchange_strong(expected, desired); }

  private:
    std::atomic<T> v_;
};

template <class T>
std::ostream& operator<<(std::ostream& os, const AtomicValue<T>& v) {
    return os << v.load();
}

// A text that several threads read and write: every read is a copy taken under a short lock.
class GuardedText {
  public:
    GuardedText(std::string text) : text_(std::move(text)) {}
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText& other) { return *this = other.get(); }
    GuardedText& operator=(std::string text) {
        std::lock_guard lock(mutex_);
        text_.swap(text);
        return *this;
    }
    GuardedText& operator=(const char* text) { return *this = std::string(text); }
    GuardedText& operator=(std::string_view text) { return *this = std::string(text); }

    std::string get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    operator std::string() const { return get(); }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return text_.empty();
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return text_.size();
    }
    friend bool operator==(const GuardedText& a, std::string_view b) {
        std::lock_guard lock(a.mutex_);
        return a.text_ == b;
    }
    friend std::ostream& operator<<(std::ostream& os, const GuardedText& t) { return os << t.get(); }

  private:
    mutable std::mutex mutex_;
    std::string text_;
};

// The root of every setting.
class Parameter {
  public:
    explicit Parameter(std::string name) : name(std::move(name)) {}
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
    virtual ~Parameter() = default;

    // The key of the setting's element in parameters.xml; for a button its caption.
    const std::string name;
};

// A text setting. Its limits carry no meaning and are never read.
class StringParameter : public Parameter {
  public:
    StringParameter(std::string name, std::string defaultText);

    // A copy of the current text.
    std::string getValue() const { return value.get(); }
    // value = text, then save.
    void setValue(std::string text);
    // Writes the current value into parameters.xml (never throws).
    void save() const;
    // "name=value" as one line of Log.txt.
    void logValue() const;
    // Reads the value from a loaded parameters.xml; true when the element exists. A missing
    // element gives the default, an element without a "value" attribute the empty text.
    bool read(const pugi::xml_document& doc);
    // read() for the library-folder settings: logs only a non-empty value.
    bool readFolder(const pugi::xml_document& doc);
    // Appends the default to a new document's "parameters" element and resets value to it.
    void addDefault(pugi::xml_node parametersElement);
    // Removes the setting's element from parameters.xml; true when one was removed.
    bool removeFromFile() const;
    // True for the library-folder settings lfolder0..lfolder9.
    bool isFolder() const;

    const std::string defaultValue, minValue, maxValue;
    GuardedText value;

  private:
    bool readText(const pugi::xml_document& doc);
};

// A number setting, int or float. The float instance (MAX_FIT_FL) is shown in the window only:
// it is never read from or saved to parameters.xml.
template <class T>
class NumParameter : public Parameter {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>);

  public:
    NumParameter(std::string name, T defaultValue, T minValue, T maxValue)
        : Parameter(std::move(name)),
          defaultValue(defaultValue),
          minValue(minValue),
          maxValue(maxValue),
          value(defaultValue) {}

    // value = v limited to [minValue, maxValue]. Does not save.
    void setClamped(T v) { value = clamp(v); }
    T clamp(T v) const { return v < minValue ? minValue : (v > maxValue ? maxValue : v); }

    // Reads the value (pugixml's as_int, then clamped); logs it when log is true; true when the
    // element exists. A missing element gives the default.
    bool read(const pugi::xml_document& doc, bool log) requires std::is_same_v<T, int>;
    void addDefault(pugi::xml_node parametersElement) requires std::is_same_v<T, int>;
    void save() const requires std::is_same_v<T, int>;
    void logValue() const requires std::is_same_v<T, int>;

    const T defaultValue, minValue, maxValue;
    AtomicValue<T> value;
};

// A switch setting. Its limits are never read.
class BoolParameter : public Parameter {
  public:
    BoolParameter(std::string name, bool initial)
        : Parameter(std::move(name)), defaultValue(initial), minValue(initial), maxValue(initial), value(initial) {}

    // Reads the value (true when the text begins with 1, t, T, y or Y); logs it; true when the
    // element exists. A missing element gives the default.
    bool read(const pugi::xml_document& doc);
    void addDefault(pugi::xml_node parametersElement);
    void save() const;
    void logValue() const;

    const bool defaultValue, minValue, maxValue;
    AtomicValue<bool> value;
};

// The window part of the window-bound settings: the control's id (also the id of its command
// notifications), its row (y position in the main window's client area) and, once the main
// window has created it, the control itself. The x position and width are given when the
// control is created.
class GuiControl {
  public:
    GuiControl(std::uint16_t controlId, int row) : controlId(controlId), row(row) {}
    GuiControl(const GuiControl&) = delete;
    GuiControl& operator=(const GuiControl&) = delete;
    virtual ~GuiControl() = default;

    // Creates the edit field, width x 16 pixels at (x, row), empty and disabled, and installs
    // subclassProc as its key hook: it sees every key before the field does, and a key it does
    // not take goes on to the field. The hook it replaced is kept in previousProc.
    void createEdit(ui::Window& parent, int x, int width, ui::KeyHook subclassProc);

    // The control's text (UTF-16, as the window system takes it), enabled state: any thread,
    // never waiting for the window's thread; nothing (or an empty result) before the control
    // exists.
    void setControlText(std::u16string_view text) const;
    std::u16string controlText() const;
    void enable(bool on) const;
    bool isEnabled() const;

    const std::uint16_t controlId;
    const int row;
    // The control; null until it is created. Owned by the window.
    std::atomic<ui::Control*> hwnd{nullptr};
    // The edit field's key hook before createEdit installed its own (usually empty). Written on
    // the window's thread when the field is created, read only there.
    ui::KeyHook previousProc;
};

// A switch shown as a check box, whose mark changes only when the program sets it.
class GuiBoolParameter : public BoolParameter, public GuiControl {
  public:
    GuiBoolParameter(std::string name, bool initial, std::uint16_t controlId, int row)
        : BoolParameter(std::move(name), initial), GuiControl(controlId, row) {}

    // Creates the check box, 12 x 12 pixels at (x, row + 2), marked when value, enabled.
    void createCheckBox(ui::Window& parent, int x);
    // A command of the main window: false, doing nothing, when id is not this box's; otherwise
    // the mark flips, value follows it and is saved, and the result is true.
    bool onClick(ui::Window& parent, std::uint16_t id);
    // Sets the box's mark from value (any thread; nothing before the box exists).
    void showValue() const;
};

// A number setting shown in an edit field.
template <class T>
class GuiNumParameter : public NumParameter<T>, public GuiControl {
  public:
    GuiNumParameter(std::string name, T defaultValue, T minValue, T maxValue, std::uint16_t controlId, int row)
        : NumParameter<T>(std::move(name), defaultValue, minValue, maxValue), GuiControl(controlId, row) {}
};

// A text setting shown in an edit field.
class GuiStringParameter : public StringParameter, public GuiControl {
  public:
    GuiStringParameter(std::string name, std::string defaultText, std::uint16_t controlId, int row)
        : StringParameter(std::move(name), std::move(defaultText)), GuiControl(controlId, row) {}
};

// A push button; carries no value, its name is its caption.
class GuiButton : public Parameter, public GuiControl {
  public:
    GuiButton(std::string caption, std::uint16_t controlId, int row)
        : Parameter(std::move(caption)), GuiControl(controlId, row) {}

    // Creates the button with its name as caption, width x 20 pixels at (x, row), disabled.
    void create(ui::Window& parent, int x, int width);
};

extern template class NumParameter<int>;

}  // namespace zeb

template <class T>
struct fmt::formatter<zeb::AtomicValue<T>> : fmt::formatter<T> {
    template <class FormatContext>
    auto format(const zeb::AtomicValue<T>& v, FormatContext& ctx) const {
        return fmt::formatter<T>::format(v.load(), ctx);
    }
};

template <>
struct fmt::formatter<zeb::GuardedText> : fmt::formatter<std::string_view> {
    template <class FormatContext>
    auto format(const zeb::GuardedText& t, FormatContext& ctx) const {
        const std::string copy = t.get();
        return fmt::formatter<std::string_view>::format(copy, ctx);
    }
};
