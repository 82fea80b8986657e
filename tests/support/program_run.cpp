#include "support/program_run.h"

#include <filesystem>

#include <fmt/format.h>
#include <netinet/in.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dvtn_test {

// Binding to port 0 lets the system choose a free port, and getsockname reads the choice back. The
// socket is closed again so that the program can bind the port itself; nothing reserves it in
// between.
int freeLoopbackPort(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

ProgramRun::ProgramRun(const TestFolder& f) : folder(f) {
    const fs::path source = sourceDir();
    fs::create_directories(folder.path() / "docs");
    fs::create_directories(folder.path() / "input");
    // Without overwrite_existing the copy would throw when the folder already holds the table, as
    // with a second run object on the same folder.
    fs::copy_file(source / "data/input/airports_msfs.xml", folder.path() / "input/airports_msfs.xml",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(folder.path() / "sim/Community");
    fs::create_directories(folder.path() / "sim/Official");
    // One AI livery, so the start-up's livery scan finds something and goes on.
    folder.write(folder.path() / "sim/Community/user-aitraffic/SimObjects/Airplanes/B738/aircraft.cfg",
                 "[General]\nicao_type_designator=B738\n[fltsim.0]\ntitle=Boeing 737-800 KLM\n"
                 "icao_airline=KLM\natc_id=PH-BXA\n");
    fs::create_directories(folder.appData() / "InsideSystems");
    weatherPort = freeLoopbackPort(SOCK_DGRAM);
    trafficPort = freeLoopbackPort(SOCK_DGRAM);
    tcpPort = freeLoopbackPort(SOCK_STREAM);
    server = "file://" + (source / "data/server/").string();
    stderrFile = folder.path() / "stderr.txt";
}

// The file is empty, so only its presence can count.
void ProgramRun::rtOnThisPc() const {
    folder.write(folder.appData() / "InsideSystems/RealTraffic.jar", "");
}

// The extra text is spliced in raw behind the "community" member, so it must be empty or begin
// with a comma, as in: , "x": 1
void ProgramRun::scenario(const std::string& extra) const {
    folder.write("sim_scenario.json", "{\"generation\": 2020, \"community\": \"sim/Community\"" + extra +
                                          ", \"user\": {\"lat\": 50.0459, \"lon\": 8.5697, \"onGround\": true}}");
}

bool ProgramRun::start(const std::map<std::string, std::string>& environment, const std::string& moreParameters) {
    writeParameters(moreParameters);
    return launch(environment);
}

// The extra parameters land unchanged before the closing tag, so they must be whole XML elements.
void ProgramRun::writeParameters(const std::string& moreParameters) const {
    folder.write(folder.appData() / "Dorvantine/parameters.xml",
                 fmt::format("<?xml version=\"1.0\"?>\n<parameters>\n"
                             "<parameter name=\"DOWNLOAD_SERVER\" value=\"{}\"/>\n"
                             "<parameter name=\"MSFS_INSTALL_PATH\" value=\"{}\"/>\n"
                             "<parameter name=\"PORT_NUMBER\" value=\"{}\"/>\n{}</parameters>\n",
                             server, (folder.path() / "sim").string(), tcpPort, moreParameters));
}

bool ProgramRun::launch(const std::map<std::string, std::string>& environment) {
    std::map<std::string, std::string> env = {{"DVTN_DISPLAY", "headless"},
                                              {"DVTN_READER_PORTS", fmt::format("{},{}", weatherPort, trafficPort)}};
    // Assignment through [] lets a test's entry replace a default of the same name, such as
    // DVTN_DISPLAY.
    for (const auto& [k, v] : environment)
        env[k] = v;
    return program.start(programPath(), {}, env, stderrFile);
}

bool ProgramRun::startStandIn(const std::vector<std::string>& extra) {
    // An empty path selects the sample file.
    const fs::path traffic = standInTraffic.empty() ? sourceDir() / "data/sample_traffic.txt" : standInTraffic;
    std::vector<std::string> args = {"--traffic",
                                     traffic.string(),
                                     "--quiet",
                                     "--tcp-port",
                                     std::to_string(tcpPort),
                                     "--weather-port",
                                     std::to_string(weatherPort),
                                     "--traffic-port",
                                     std::to_string(trafficPort)};
    if (standInLoops)
        args.push_back("--loop");
    args.insert(args.end(), extra.begin(), extra.end());
    // Two parent_path calls drop the executable's name and its folder: /b/app/prog leads to
    // /b/tools/rtstandin/rtstandin.
    return standIn.start(programPath().parent_path().parent_path() / "tools/rtstandin/rtstandin", args, {},
                         folder.path() / "standin.txt");
}

bool ProgramRun::logHas(const std::string& text) {
    return logCount(text) > 0;
}

// Reads the whole log afresh on each call, relative to the working directory, which the test
// folder has taken over. A log that cannot be read counts as 0.
int ProgramRun::logCount(const std::string& text) {
    const std::string log = TestFolder::read("Log.txt");
    int n = 0;
    // The search resumes one character after each hit, so overlapping hits count: "aa" is found
    // twice in "aaa".
    for (auto p = log.find(text); p != std::string::npos; p = log.find(text, p + 1))
        ++n;
    return n;
}

// Counts from the start of the log, not from this call. To wait for a second occurrence, pass
// times = 2; with 1, an earlier line satisfies it at once.
bool ProgramRun::waitForLog(const std::string& text, std::chrono::seconds timeout, int times) {
    return waitUntil([&] { return logCount(text) >= times; }, timeout);
}

}  // namespace dvtn_test
