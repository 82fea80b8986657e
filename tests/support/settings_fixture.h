/*
 * Prepares the settings folder and the log for each test, and lets a test write parameters.xml as
 * raw text and read it back as parsed elements. Reading goes to the file each time, so it shows
 * what is on disk now.
 */
#pragma once
// A test folder with the settings folder in place and Log.txt open, and readers for what the
// settings code wrote.
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "base/log.h"
#include "base/parameters_xml.h"
#include "support/test_folder.h"

namespace dvtn_test {

// hasValue tells an element without a value attribute from one whose value is empty; both have an
// empty value string.
struct ParamElement {
    std::string name;
    std::string value;
    bool hasValue = false;
    friend bool operator==(const ParamElement&, const ParamElement&) = default;
};

class SettingsTest : public FolderTest {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.appData() / "Dorvantine");
        zeb::gf_openLog();
    }
    // TearDown runs before the fixture's members are destroyed, so the log is closed before its
    // folder is removed.
    void TearDown() override { zeb::gf_closeLog(); }

    std::filesystem::path paramsFile() const { return folder.appData() / "Dorvantine" / "parameters.xml"; }
    void writeParams(const std::string& body) const {
        folder.write(paramsFile().lexically_relative(folder.path()), body);
    }
    // <parameters> with the given elements inside.
    void writeParamElements(const std::string& inner) const {
        writeParams("<?xml version=\"1.0\"?>\n<parameters>\n" + inner + "</parameters>\n");
    }
    std::string logText() const { return TestFolder::read(folder.path() / "Log.txt"); }
    // The "parameter" elements of the first top-level "parameters" element, in file order.
    std::vector<ParamElement> elements() const {
        pugi::xml_document doc;
        // A load failure marks the test as failed but does not stop it; ASSERT_TRUE cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(doc.load_file(paramsFile().c_str()));
        std::vector<ParamElement> out;
        for (pugi::xml_node e : doc.child("parameters").children("parameter")) {
            pugi::xml_attribute v = e.attribute("value");
            out.push_back({e.attribute("name").value(), v.value(), static_cast<bool>(v)});
        }
        return out;
    }
    // With duplicate names the first element wins. An element without a value attribute gives an
    // empty string, not "<missing>".
    std::string valueInFile(const std::string& name) const {
        for (const ParamElement& e : elements())
            if (e.name == name)
                return e.value;
        return "<missing>";
    }
    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
            ++n;
        return n;
    }
};

}  // namespace dvtn_test
