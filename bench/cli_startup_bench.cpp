// velmora-cli as scripts run it, one process per command, against the qrencode
// command-line tool on the same machine in the same run: start-up alone
// (--version, encode) and a plain 1024-pixel PNG (export, against
// `qrencode -o` at the module scale that gives about 1024 pixels).
//
// Each iteration runs every command once, in a different order each time, so
// that a change in the machine's load hits all of them alike. Counters: the
// median wall time of each command in milliseconds, and its ratio to the
// median of `qrencode -V`.

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const std::string cliPath = VELMORA_CLI_PATH;
const std::string qrencodePath = "/usr/bin/qrencode";
const std::string url = "https://velmora.example/menu?table=12";

struct Command {
    const char *counter;
    std::vector<std::string> arguments;
};

/// Runs one command with its output discarded; its wall time in
/// milliseconds, or a negative number when it failed.
double runMilliseconds(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

void BM_CliProcesses(benchmark::State &state)
{
    if (access(qrencodePath.c_str(), X_OK) != 0) {
        state.SkipWithError("the qrencode tool is not installed");
        return;
    }
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Version 3 at M: 29 modules and 4 of quiet zone a side, 28 pixels each.
    const std::vector<Command> commands{
        {"qrencode_V_ms", {qrencodePath, "-V"}},
        {"qrencode_png_ms", {qrencodePath, "-o", folder + "/q.png", "-s", "28", url}},
        {"velmora_version_ms", {cliPath, "--version"}},
        {"velmora_encode_ms", {cliPath, "encode", "--kind", "link", "--field", "url=" + url}},
        {"velmora_export_png_ms",
         {cliPath, "export", "--kind", "link", "--field", "url=" + url, "--format", "png", "--output",
          folder + "/v.png"}},
    };
    std::vector<std::vector<double>> times(commands.size());
    std::vector<std::size_t> order(commands.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 shuffle(16);
    for (auto _ : state) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (std::size_t k : order) {
            const double ms = runMilliseconds(commands[k].arguments);
            if (ms < 0) {
                state.SkipWithError("a command failed");
                return;
            }
            times[k].push_back(ms);
        }
    }
    const double baseline = median(times[0]);
    for (std::size_t k = 0; k < commands.size(); ++k) {
        const std::string name = commands[k].counter;
        state.counters[name] = median(times[k]);
        if (k > 0)
            state.counters[name.substr(0, name.size() - 3) + "_per_qrencode_V"] = median(times[k]) / baseline;
    }
    state.counters["export_per_qrencode_png"] = median(times[4]) / median(times[1]);
}
BENCHMARK(BM_CliProcesses)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
