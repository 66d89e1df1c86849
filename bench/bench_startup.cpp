// Start-up and peak memory of vorla_wifi side by side with a minimal Qt Quick window of the
// same Qt, with either scene graph. Every configuration is started once per round, in
// turn, so that the load of the machine falls on all of them alike. The time is taken from
// the start of the process to the scene graph's own report of its first rendered frame
// (the render loop's timing line, written to standard error as the frame is swapped), the
// memory is the process's peak resident set, read by wait4 after it is ended at that frame.
//
//   bench_startup RUNS PROGRAM MINIMAL_WINDOW [EARLIER_PROGRAM]
// An earlier build of the program, when given, runs in the same rounds: its rows compare
// it with this one.
#include "bench_table.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
struct Config {
    const char* label;
    int program; // 0 = the program, 1 = the minimal window
    // The scene graph: "" leaves the choice to the program, or names the backend.
    const char* backend;
};

struct Launch {
    double startMs = 0;
    double peakMb = 0;
};

// The environment of the child: ours, without any scene graph choice, plus the given one.
std::vector<std::string> childEnvironment(const char* backend) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("QT_QUICK_BACKEND=", 0) == 0 || entry.rfind("QSG_RHI_BACKEND=", 0) == 0 ||
            entry.rfind("QT_LOGGING_RULES=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.emplace_back("QT_LOGGING_RULES=qt.scenegraph.time.renderloop.debug=true");
    if (std::strcmp(backend, "software") == 0)
        env.emplace_back("QT_QUICK_BACKEND=software");
    else if (std::strcmp(backend, "opengl") == 0)
        env.emplace_back("QSG_RHI_BACKEND=opengl");
    return env;
}

std::optional<Launch> launch(const char* program, const char* backend) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = childEnvironment(backend);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};

    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }

    // Blocking reads: the time is taken the moment the line arrives.
    std::optional<Launch> result;
    QByteArray pending;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        pending.append(chunk, n);
        if (pending.contains("rame rendered")) {
            const auto at = std::chrono::steady_clock::now();
            result = Launch{std::chrono::duration<double, std::milli>(at - started).count(), 0};
            break;
        }
    }
    kill(pid, SIGTERM);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (result)
        result->peakMb = usage.ru_maxrss / 1024.0;
    else
        std::fprintf(stderr, "bench_startup: %s drew no frame:\n%s\n", program,
                     pending.right(2000).constData());
    return result;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 5) {
        std::fputs("usage: bench_startup RUNS PROGRAM MINIMAL_WINDOW [EARLIER_PROGRAM]\n", stderr);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const char* programs[] = {argv[2], argv[3], argc == 5 ? argv[4] : nullptr};
    const Config configs[] = {
        {"program, as shipped", 0, ""},       {"minimal, Qt's default", 1, ""},
        {"program, OpenGL", 0, "opengl"},     {"minimal, OpenGL", 1, "opengl"},
        {"program, software", 0, "software"}, {"minimal, software", 1, "software"},
        {"earlier, OpenGL", 2, "opengl"},     {"earlier, software", 2, "software"},
    };
    const int configCount = argc == 5 ? 8 : 6;
    QList<double> start[8];
    QList<double> memory[8];

    // One warm-up round fills the file cache for all of them.
    for (int i = 0; i < configCount; ++i)
        launch(programs[configs[i].program], configs[i].backend);
    for (int round = 0; round < runs; ++round) {
        for (int i = 0; i < configCount; ++i) {
            const std::optional<Launch> one =
                launch(programs[configs[i].program], configs[i].backend);
            if (!one)
                return 1;
            start[i].append(one->startMs);
            memory[i].append(one->peakMb);
        }
    }

    BenchTable table;
    const auto row = [&](const char* figure, QList<double>* series, int program, int reference,
                         const char* unit, const char* target) {
        table.addRatio(QString::fromUtf8(figure), Sample(series[program]),
                       Sample(series[reference]), QString::fromUtf8(unit),
                       QString::fromUtf8(target), series == memory ? 1 : 0);
    };
    row("start to first frame, as shipped", start, 0, 1, "ms", "≤ 1.10×");
    row("peak memory, as shipped", memory, 0, 1, "MB", "≤ 1.05×");
    row("start, OpenGL scene graph", start, 2, 3, "ms", "≤ 1.10×");
    row("peak memory, OpenGL scene graph", memory, 2, 3, "MB", "≤ 1.05×");
    row("start, software scene graph", start, 4, 5, "ms", "≤ 1.10×");
    row("peak memory, software scene graph", memory, 4, 5, "MB", "≤ 1.05×");
    row("start: software / OpenGL (program)", start, 4, 2, "ms", "");
    row("peak memory: software / OpenGL (program)", memory, 4, 2, "MB", "");
    if (configCount == 8) {
        row("start, OpenGL: this build / earlier", start, 2, 6, "ms", "");
        row("start, software: this build / earlier", start, 4, 7, "ms", "");
        row("peak memory, OpenGL: this build / earlier", memory, 2, 6, "MB", "");
        row("peak memory, software: this build / earlier", memory, 4, 7, "MB", "");
    }
    table.print(
        QStringLiteral("Start-up (%1 alternating runs each; reference = minimal Qt Quick window)")
            .arg(runs));
    return 0;
}
