// parameters.xml as the user's settings folder holds it, hand-edited or damaged: the start-up's
// read takes every setting within its limits, and leaves a file that the next start reads to
// the very same settings.
#include "base/parameters_xml.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/config_params.h"
#include "support/fuzz_support.h"

using dvtn_fuzz::check;

namespace {

// Every loaded setting as "name=value".
std::vector<std::string> lf_values(const zeb::ParameterLoadLists& lists) {
    std::vector<std::string> v;
    for (const zeb::BoolParameter* p : lists.plainSwitches)
        v.push_back(p->name + (p->value ? "=true" : "=false"));
    for (const zeb::GuiBoolParameter* p : lists.checkBoxes)
        v.push_back(p->name + (p->value ? "=true" : "=false"));
    auto number = [&](const zeb::NumParameter<int>& p) {
        const int n = p.value.load();
        check(n >= p.minValue && n <= p.maxValue, "a number setting outside its limits");
        v.push_back(p.name + "=" + std::to_string(n));
    };
    for (const zeb::NumParameter<int>* p : lists.plainNumbers)
        number(*p);
    for (const zeb::GuiNumParameter<int>* p : lists.editNumbers)
        number(*p);
    for (const zeb::StringParameter* p : lists.texts)
        v.push_back(p->name + "=" + p->getValue());
    for (const zeb::GuiStringParameter* p : lists.editTexts)
        v.push_back(p->name + "=" + p->getValue());
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const dvtn_fuzz::InWorkFolder inWorkFolder;
    static const zeb::ParameterLoadLists lists = zeb::gf_parameterLoadLists();
    std::filesystem::remove(zeb::gf_badParametersFile());
    dvtn_fuzz::writeInput(zeb::gf_parametersFile(), dvtn_fuzz::asText(data, size));
    zeb::gf_readParameters();
    const std::vector<std::string> first = lf_values(lists);
    zeb::gf_readParameters();
    const std::vector<std::string> second = lf_values(lists);
    for (std::size_t i = 0; i < first.size(); ++i)
        check(first[i] == second[i], "the file written at a start reads back as " + second[i] + ", not " + first[i]);
    return 0;
}
