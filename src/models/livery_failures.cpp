/*
 * Collects what went wrong while liveries were matched and turns it into log text. A refusal by
 * the simulator adds a title and a model line to two lists, and the title list doubles as the
 * counter that ends in error 81. The title lookup and the reports read the same globals, so a
 * report shows the state at the moment it is called.
 */
#include "models/livery_failures.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/config_params.h"
#include "base/errors.h"
#include "base/log.h"
#include "base/message_line.h"
#include "models/ac_profile.h"

namespace zeb {

std::vector<std::string> failedTitles;
std::vector<std::string> failedModels;
std::set<std::string> unmatchedAc;
std::array<std::int32_t, 6> matchStepCounts{};

namespace {

constexpr std::size_t lf_maxFailedTitles = 20;
constexpr char lf_simName[] = "MSFS";
constexpr std::int64_t lf_summaryWidth = 100;
constexpr char lf_summaryTitle[] = "live traffic livery matching summary";

std::vector<std::string>& lf_indentLines(const std::vector<std::string>& texts, std::vector<std::string>& out) {
    for (const std::string& text : texts)
        out.push_back("  " + text);
    return out;
}

}  // namespace

// Both lists are filled before the limit is checked, so the refusal that raises the error is
// recorded too.
void AcProfile::liveryNotCreated() const {
    gf_showMessage(fmt::format("{} \"{}\" could not be created by your Sim!", callsign, liveryTitle), true);
    failedTitles.emplace_back(liveryTitle);
    failedModels.push_back(type + " " + opr);
    // With 19 entries this returns; the 20th goes on to throw, as does each later one. A title
    // refused twice counts twice.
    if (failedTitles.size() < lf_maxFailedTitles)
        return;
    const std::string text = fmt::format("there are too many liveries that could not be created by {}!", lf_simName);
    gf_log(fmt::format("\n{}Error 81, {}\n", "===> ", text));
    throw UserErrorException(81, fmt::format("{}, see Log.txt", text));
}

bool gf_isFailedTitle(TitleView title) {
    return std::find(failedTitles.begin(), failedTitles.end(), title) != failedTitles.end();
}

std::vector<std::string> gf_failedModelLines() {
    std::sort(failedModels.begin(), failedModels.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it. From here on
    // failedModels no longer runs parallel to failedTitles.
    failedModels.erase(std::unique(failedModels.begin(), failedModels.end()), failedModels.end());
    std::vector<std::string> lines;
    // The helper returns a reference to the local lines; returning by value copies it, so nothing
    // dangles.
    return lf_indentLines(failedModels, lines);
}

void gf_logUnmatchedAc() {
    if (unmatchedAc.empty() || !LOG.value)
        return;
    gf_log("\nNo match found for: ");
    for (const std::string& text : unmatchedAc)
        gf_log(text);
    gf_log("");
}

void gf_logMatchingSummary() {
    // The title has 36 characters, so 64 are left for stars and blanks.
    const std::string title = lf_summaryTitle;
    // 31 stars, the title set in with a blank each side, 31 stars: 100 characters.
    gf_log(gf_bannerLine(lf_summaryWidth - static_cast<std::int64_t>(title.size()), 0, true, false, title));
    gf_log("Matches at step: ");
    for (std::size_t step = 0; step < matchStepCounts.size(); ++step)
        gf_log(fmt::format("  {}: {}", step + 1, matchStepCounts[step]));
    const std::vector<std::string> lines = gf_failedModelLines();
    if (!lines.empty()) {
        gf_log(fmt::format("\nCould not be created by {}:", lf_simName));
        for (const std::string& line : lines)
            gf_log(line);
    }
    gf_log(gf_bannerLine(lf_summaryWidth, 0, false, true, ""));
}

}  // namespace zeb
