// The command-line tools on hostile command lines: missing, empty, huge and special files,
// a full disk as output, and numbers at and beyond their edges. Every run ends within seconds and
// in little memory, with exit status 1 and a one-line reason, or plays its game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/common/qeToolNumber.h"

namespace {

namespace fs = std::filesystem;

// The sanitizers' shadow memory and checks come on top of the tools' own memory and time.
#if defined(__SANITIZE_ADDRESS__)
#define PLO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor without __has_feature could not
// parse the call, even behind a defined() in the same condition.
#define PLO_SANITIZED 1
#endif
#endif
#ifdef PLO_SANITIZED
constexpr long kMaxMemoryKb = 400 * 1024;
constexpr auto kMaxTime     = std::chrono::seconds(60);
#else
// In the unit of ru_maxrss, which Linux gives in kilobytes: 100 * 1024 is 100 MB. That is half the
// size of the fixture's huge file, so a tool that read the file whole would exceed it.
constexpr long kMaxMemoryKb = 100 * 1024;
constexpr auto kMaxTime     = std::chrono::seconds(10);
#endif

// A file that cannot be opened reads as an empty string, since an iterator on a failed stream
// equals the end iterator at once.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run that hits the time limit is killed, so it has exitCode -1 as a crash has; timedOut tells
// the two apart. The out and err strings are filled only when run chose the capture files itself.
struct ToolRun {
    int         exitCode    = -1; // -1 when killed or signalled
    bool        timedOut    = false;
    long        maxMemoryKb = 0;
    std::string out, err;
};

// Runs the program with the arguments, its standard output into a file of the folder (or the
// given path), its standard error likewise, and measures it. A file size limit stands for a disk
// that fills after so many bytes.
ToolRun run(const std::vector<std::string>& argv, const fs::path& folder, const std::string& stdoutPath = "",
            const std::string& stderrPath = "", rlim_t fileSizeLimit = RLIM_INFINITY)
{
    // Every run into the same folder reuses these two names and truncates them, so the text is
    // read back before run returns.
    const fs::path outPath = stdoutPath.empty() ? folder / "stdout.txt" : fs::path(stdoutPath);
    const fs::path errPath = stderrPath.empty() ? folder / "stderr.txt" : fs::path(stderrPath);
    // The child never returns from the branch below: it either becomes the tool or leaves through
    // _exit, which skips the exit handlers and stream buffers copied from the test program.
    const pid_t    pid     = ::fork();
    if (pid == 0) {
        // Both settings are made in the child, so the test program keeps its own. They outlast
        // execv: resource limits are inherited, and an ignored signal stays ignored in the new
        // program.
        if (fileSizeLimit != RLIM_INFINITY) {
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG, as on a full disk
            // The hard limit is lowered with the soft one, so that an ordinary process cannot
            // raise it again.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The size limit counts per file and holds for these captures too, so a tool's message
        // must fit in it; the smallest limit used below is 1000 bytes.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // execv takes pointers to non-const characters but does not change the strings, hence the
        // cast. The strings belong to argv, which lives until the exec.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the list by this null pointer. If it fails, the child ends with
        // 127, which differs from the 0 or 1 that the first test expects.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ToolRun       r;
    int           status = 0;
    struct rusage usage {};
    const auto    start = std::chrono::steady_clock::now();
    // With WNOHANG, wait4 answers 0 while the child runs and reaps it once it has ended. Its usage
    // is that of this child alone, whereas RUSAGE_CHILDREN would give the largest peak of all
    // children so far.
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        // SIGKILL cannot be caught or ignored, so the blocking wait after it does end. That wait
        // reaps the child and fills status and usage for the lines after the loop.
        if (std::chrono::steady_clock::now() - start > kMaxTime) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            r.timedOut = true;
            break;
        }
        // The pause keeps the polling from taking processor time from the tool, at the price of
        // noticing its end about 5 ms late.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.exitCode    = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxMemoryKb = usage.ru_maxrss;
    // A path given by the caller is not read back: it may be /dev/full, which yields zero bytes
    // without end when read.
    if (stdoutPath.empty())
        r.out = readFile(outPath);
    if (stderrPath.empty())
        r.err = readFile(errPath);
    return r;
}

// One hostile command line. An empty reason means the tool plays its game: exit 0 and a summary.
struct Case {
    const char*              tool; // "qerun", "plobot" or "rulec"
    std::vector<std::string> args;
    // Looked for anywhere in the standard error, so a row may hold just the telling part and leave
    // out the folder's changing path.
    const char*              reason;
    const char*              stdoutPath = "";
};

// One hostile command line of the asset makers: it fails, with the reason (when its standard
// error can show one) on one line, and leaves nothing in the output folder.
struct MakerCase {
    const char*              tool; // "qvrmake", "soundgen", "artgen", "rulec", "qerun" or "plobot"
    std::vector<std::string> args;
    std::string              reason; // empty: the standard error is the full disk itself
    rlim_t                   fileLimit = RLIM_INFINITY;
};

// Any name not listed answers artgen's path, so a new tool needs a branch of its own before the
// last one.
std::string toolPath(const std::string& tool)
{
    return tool == "qerun"      ? PLO_QERUN
           : tool == "plobot"   ? PLO_PLOBOT
           : tool == "rulec"    ? PLO_RULEC
           : tool == "qvrmake"  ? PLO_QVRMAKE
           : tool == "soundgen" ? PLO_SOUNDGEN
                                : PLO_ARTGEN;
}

// The folder and its input files are made once and shared by the tests of the suite. A test must
// leave them as they are and put its own output under other names.
class ToolCommandLine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        cFolder = fs::temp_directory_path() / ("tool-lines-" + std::to_string(::getpid()));
        fs::create_directories(cFolder / "folder");
        // The temporary stream creates the file and closes it at the end of the statement, leaving
        // it with no bytes.
        std::ofstream(cFolder / "empty");
        // Sparse: 200 MB that take no disk, and that no tool may read.
        fs::resize_file((std::ofstream(cFolder / "huge"), cFolder / "huge"), 200u << 20);
        ::mkfifo((cFolder / "fifo").c_str(), 0644);
        std::string nested;
        for (int k = 0; k < 1000000; ++k)
            nested += "a {\n";
        std::ofstream(cFolder / "nested.rules") << nested;
        // A mode source cut in half: it parses, but it is no game.
        const std::string mode =
            readFile(std::string(PLO_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_rulesource/marathon.rules");
        // The search runs backwards from the middle to a closing brace alone on its line, and the
        // 3 keeps that brace and its newlines. With 1000 characters and a match at 480, the first
        // 483 remain, ending after a whole block.
        std::ofstream(cFolder / "cut.rules") << mode.substr(0, mode.rfind("\n}\n", mode.size() / 2) + 3);
    }
    static void TearDownTestSuite() { fs::remove_all(cFolder); }

    // Only builds the name and creates nothing, so a test can also ask for a file that must not
    // exist, such as "missing".
    static std::string path(const char* name) { return (cFolder / name).string(); }
    static fs::path    cFolder;
};

fs::path ToolCommandLine::cFolder;

const std::string kMarathon = std::string(PLO_RUN_DIR) + "/rsrc/QPF/QPF_m.gvr";
const std::string kSprint   = std::string(PLO_RUN_DIR) + "/rsrc/QPF/QPF_s.gvr";

// Each row goes one of two ways. An empty reason demands exit status 0 and a summary; any other
// demands status 1, that reason on a single line, and no output file.
TEST_F(ToolCommandLine, HostileLinesEndCleanly)
{
    // Nothing creates "missing" or "out.gvr". The fifo has no writer, so a tool that opened it for
    // plain reading would block until the time limit; it must look at the file's type first.
    const std::string missing = path("missing"), empty = path("empty"), folder = path("folder"),
                      huge = path("huge"), fifo = path("fifo"), out = path("out.gvr");
    // The number rows come in pairs around an edge: 4294967295 is 2^32 - 1 and passes, one more is
    // refused; the same holds for 65535 and 65536. 18446744073709551616 is 2^64, which a 64-bit
    // value cannot hold.
    const Case cases[] = {
        // Files that are not there or not rule files.
        {"qerun", {missing}, "missing: No such file or directory"},
        {"qerun", {empty}, "empty is empty"},
        {"qerun", {folder}, "folder is a directory"},
        {"qerun", {"/dev/zero"}, "/dev/zero is not a regular file"},
        {"qerun", {fifo}, "fifo is not a regular file"},
        {"qerun", {huge}, "huge is larger than 16777216 bytes"},
        {"qerun", {kMarathon, "--keys", "/dev/zero"}, "/dev/zero is not a regular file"},
        {"qerun", {kMarathon, "--replay", folder}, "folder is a directory"},
        {"plobot", {missing}, "missing: No such file or directory"},
        {"plobot", {empty}, "empty is empty"},
        {"plobot", {folder}, "folder is a directory"},
        {"plobot", {"/dev/zero"}, "/dev/zero is not a regular file"},
        {"plobot", {huge}, "huge is larger than 16777216 bytes"},
        {"rulec", {missing, out}, "missing: No such file or directory"},
        {"rulec", {empty, out}, "empty: error: the source is empty"},
        {"rulec", {folder, out}, "folder is a directory"},
        {"rulec", {"/dev/zero", out}, "/dev/zero is not a regular file"},
        {"rulec", {huge, out}, "huge is larger than 16777216 bytes"},
        {"rulec", {kMarathon, out}, "QPF_m.gvr:1: error: not a rule source: it holds the byte 0x8E"},
        {"rulec", {path("nested.rules"), out}, "nested.rules:65: error: blocks nest deeper than 64"},
        {"rulec",
         {path("cut.rules"), out},
         "error: not a game mode: it has no game, phase generation, phase falling"},
        // A full disk as output.
        {"qerun", {kMarathon, "--record", "/dev/full"}, "cannot write /dev/full: No space left on device"},
        {"qerun", {kMarathon}, "cannot write the standard output: No space left on device", "/dev/full"},
        {"plobot",
         {kSprint, "--limit", "2000", "--keys", "/dev/full"},
         "cannot write /dev/full: No space left on device"},
        {"rulec",
         {std::string(PLO_SOURCE_DIR) + "/assets/rules/sprint.rules", "/dev/full"},
         "cannot write /dev/full: No space left on device"},
        // Numbers at their edges, and in every form that is not a plain decimal.
        {"qerun", {kMarathon, "--random-keys", "1", "--limit", "4294967295"}, ""},
        {"qerun", {kMarathon, "--random-keys", "4294967295", "--limit", "4294967295", "--seed", "65535"}, ""},
        {"qerun",
         {kMarathon, "--limit", "4294967296"},
         "--limit takes a decimal number from 0 to 4294967295"},
        {"qerun", {kMarathon, "--level", "999999", "--random-keys", "2", "--seed", "0"}, ""},
        {"qerun", {kMarathon, "--level", "1000000"}, "--level takes a decimal number from 0 to 999999"},
        {"qerun", {kMarathon, "--level", "2147483647"}, "--level takes a decimal number from 0 to 999999"},
        {"qerun",
         {kMarathon, "--seed", "65536"},
         "--seed takes a decimal number from 0 to 65535, not '65536'"},
        {"qerun", {kMarathon, "--seed", "010"}, "not '010'"},
        {"qerun", {kMarathon, "--seed", "0x10"}, "not '0x10'"},
        {"qerun", {kMarathon, "--seed", "-1"}, "not '-1'"},
        {"qerun", {kMarathon, "--seed", "+5"}, "not '+5'"},
        {"qerun", {kMarathon, "--seed", " 5"}, "not ' 5'"},
        {"qerun", {kMarathon, "--seed", "5 "}, "not '5 '"},
        {"qerun", {kMarathon, "--seed", ""}, "not ''"},
        {"qerun", {kMarathon, "--seed"}, "--seed takes a decimal number from 0 to 65535"},
        {"qerun",
         {kMarathon, "--random-keys", "18446744073709551616"},
         "--random-keys takes a decimal number"},
        {"plobot", {kSprint, "--limit", "4294967295", "--seed", "65535"}, ""},
        {"plobot", {kSprint, "--seed", "0", "--limit", "0"}, ""},
        {"plobot",
         {kSprint, "--seed", "65536"},
         "--seed takes a decimal number from 0 to 65535, not '65536'"},
        {"plobot", {kSprint, "--seed", "010"}, "not '010'"},
        {"plobot", {kSprint, "--seed", " 5"}, "not ' 5'"},
        {"plobot", {kSprint, "--seed", "-0"}, "not '-0'"},
        {"plobot", {kSprint, "--limit", "0x10"}, "not '0x10'"},
        {"plobot", {kSprint, "--limit", "4294967296"}, "--limit takes a decimal number from 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {toolPath(c.tool)};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The quotes make empty and padded arguments visible in a failure's trace: '' and ' 5'
        // would otherwise be lost.
        std::string line = c.tool;
        for (const std::string& a : c.args)
            line += " '" + a + "'";
        SCOPED_TRACE(line);
        const ToolRun r = run(argv, cFolder, c.stdoutPath);
        EXPECT_FALSE(r.timedOut);
        EXPECT_LT(r.maxMemoryKb, kMaxMemoryKb);
        // The summary must stand at the very start of the output: rfind with position 0 can match
        // nowhere else. The continue then skips the checks meant for failures.
        if (*c.reason == '\0') {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(r.out.rfind("won score ", 0) == 0 || r.out.rfind("lost score ", 0) == 0 ||
                        r.out.rfind("running score ", 0) == 0)
                << r.out;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1);
        // This check also supports the next one. With an empty standard error, find gives npos and
        // size() - 1 wraps round to the same value, so the single-line check alone would pass.
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // One line: the reason alone, no usage text, no echo of the input.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // Checked within the loop, so that the trace names the command line that left the file.
        EXPECT_FALSE(fs::exists(out)) << "rulec left an output behind";
    }
}

// Here the tools get valid inputs beside one bad one, or run out of room while writing. What
// counts besides the message is that the output folder is empty afterwards, even if an earlier
// file had been written whole.
TEST_F(ToolCommandLine, AssetMakersFailCleanlyAndLeaveNoOutput)
{
    const std::string outDir = path("made"), emptyDir = path("emptydir"), huge = path("huge"),
                      fifo = path("fifo"), folder = path("folder");
    fs::create_directories(cFolder / "emptydir");
    // A file named as the marathon's but holding sprint's rules would record a game that
    // replays differently; so would sprint's rules given for marathon.
    const std::string music   = std::string(PLO_SOURCE_DIR) + "/assets/music";
    const std::string sound   = std::string(PLO_SOURCE_DIR) + "/assets/sound";
    const std::string rules   = std::string(PLO_SOURCE_DIR) + "/assets/rules/sprint.rules";
    // The number after qvrmake's rule file selects the mode: 0 expects marathon's file, 2
    // sprint's. "File too large" is the system's text for EFBIG, which run's size limit causes.
    // The last two rows have no reason, so their standard error goes to /dev/full.
    const MakerCase   cases[] = {
          {"qvrmake", {"/dev/zero", "0", outDir}, "/dev/zero is not a regular file"},
          {"qvrmake", {fifo, "0", outDir}, "fifo is not a regular file"},
          {"qvrmake", {folder, "0", outDir}, "folder is a directory"},
          {"qvrmake", {huge, "0", outDir}, "huge is larger than 16777216 bytes"},
          {"qvrmake", {kSprint, "0", outDir}, "QPF_s.gvr is not the rule file of marathon (QPF_m.gvr)"},
          {"qvrmake", {kMarathon, "2", outDir}, "QPF_m.gvr is not the rule file of sprint (QPF_s.gvr)"},
          {"qvrmake", {kMarathon, "0", path("no-such-folder")}, "No such file or directory"},
          // The disk fills after 100,000 bytes: the first file fits, the second does not.
          {"qvrmake", {kMarathon, "0", outDir}, "File too large", 100000},
          {"soundgen",
           {"--sound", sound, "--music", music, "--out", outDir, "--threads", "100000"},
           "--threads takes a decimal number from 1 to 64, not '100000'"},
          {"soundgen", {"--sound", sound, "--music", music, "--out", outDir, "--threads", "0"}, "from 1 to 64"},
          {"soundgen",
           {"--sound", sound, "--music", music, "--out", outDir, "--threads", "-1"},
           "from 1 to 64"},
          {"soundgen",
           {"--sound", path("missing"), "--music", music, "--out", outDir},
           "cannot read the folder " + path("missing") + ": No such file or directory"},
          {"soundgen",
           {"--sound", sound, "--music", "/dev/zero", "--out", outDir},
           "cannot read the folder /dev/zero: Not a directory"},
          {"soundgen",
           {"--sound", emptyDir, "--music", music, "--out", outDir},
           "no .sfx or .voice descriptions in"},
          {"soundgen", {"--sound", sound, "--music", emptyDir, "--out", outDir}, "no .music descriptions in"},
          {"soundgen",
           {"--sound", sound, "--music", music, "--out", outDir, "--only", "SFX_SpecialPlomir"},
           "File too large",
           1000},
          {"artgen", {emptyDir, outDir}, "emptydir: no .art descriptions"},
          {"artgen", {path("missing"), outDir}, "missing: No such file or directory"},
          {"rulec",
           {rules, path("made/out.gvr"), "--qpf", "/dev/full"},
           "cannot write /dev/full: No space left on device"},
          {"rulec", {rules, path("made/out.gvr"), "--qpf", path("made/out.qpf")}, "File too large", 3000},
          {"qerun", {kMarathon, "--random-keys", "1", "--limit", "1000", "--time"}, ""},
          {"plobot", {kSprint, "--limit", "1000", "--time"}, ""},
    };
    for (const MakerCase& c : cases) {
        std::string line = c.tool;
        for (const std::string& a : c.args)
            line += " '" + a + "'";
        SCOPED_TRACE(line);
        // Each row starts with an empty folder, so a leftover cannot be blamed on the next row. On
        // the first round there is nothing to remove, which remove_all accepts.
        fs::remove_all(outDir);
        fs::create_directories(outDir);
        std::vector<std::string> argv = {toolPath(c.tool)};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // With the standard error sent to /dev/full, r.err stays empty, and the text checks below
        // are skipped for that row.
        const ToolRun r = run(argv, cFolder, "", c.reason.empty() ? "/dev/full" : "", c.fileLimit);
        EXPECT_FALSE(r.timedOut);
        EXPECT_LT(r.maxMemoryKb, kMaxMemoryKb);
        EXPECT_GT(r.exitCode, 0); // a failure, not a signal
        if (!c.reason.empty()) {
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            // The first newline must be the last character: in "no\n" it is at 2 and the size is
            // 3. A second line would put the first newline earlier.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        }
        // The message names one leftover entry. It asks is_empty again because the iterator of an
        // empty folder is the end iterator, which must not be dereferenced.
        EXPECT_TRUE(fs::is_empty(outDir))
            << (fs::is_empty(outDir) ? "" : fs::directory_iterator(outDir)->path().string());
    }
}

// Pins down parse: the whole text must be a plain decimal without leading zeros and lie within
// both bounds, and a refusal leaves the caller's value untouched.
TEST(qeToolNumber, OnlyPlainDecimalsWithinTheRange)
{
    struct Row {
        const char* text;
        bool        ok;
        uint64_t    value;
    };
    const Row rows[] = {
        {"0", true, 0},
        {"65535", true, 65535},
        {"65536", false, 0},
        {"00", false, 0},
        {"010", false, 0},
        {"0x1", false, 0},
        {"1e3", false, 0},
        {"", false, 0},
        {"18446744073709551615", false, 0},
        {"18446744073709551616", false, 0},
        {"99999999999999999999", false, 0},
        {"١", false, 0}, // an Arabic-Indic one is no digit here
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // A marker that no row expects. It must survive a refusal, and a parse that answers true
        // without storing anything would show it too.
        uint64_t value = 12345;
        EXPECT_EQ(qeToolNumber::parse(r.text, 0, 65535, value), r.ok);
        EXPECT_EQ(value, r.ok ? r.value : 12345u);
    }
    // With the full range, only the overflow check can refuse 2^64: a sum that wrapped round would
    // become 0, which lies within the bounds.
    uint64_t value = 0;
    EXPECT_TRUE(qeToolNumber::parse("18446744073709551615", 0, UINT64_MAX, value));
    EXPECT_EQ(value, UINT64_MAX);
    EXPECT_FALSE(qeToolNumber::parse("18446744073709551616", 0, UINT64_MAX, value));
    // The lower bound counts as well: 4 is a plain decimal, but below 5.
    EXPECT_FALSE(qeToolNumber::parse("4", 5, 9, value));
    // The refused text is made fit for one terminal line: the escape byte becomes '?', and after
    // 24 characters, here ending in "tex", the rest is replaced by three dots.
    EXPECT_EQ(qeToolNumber::refusal("--seed", "\x1b[2J and a very long text after it", 0, 9),
              "--seed takes a decimal number from 0 to 9, not '?[2J and a very long tex...'");
}

} // namespace
