// OpenDocument against a stand-in xdg-open, first on PATH, that records each
// run: its arguments one per line, its program path and its session.
#include "platform/OpenDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct OpenerRun {
  std::string program;
  std::vector<std::string> arguments;
  pid_t session = 0;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HasChildren() {
  return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

// Everything written to this process's stdout and stderr while it lives.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& file) : file_(file) {
    std::fflush(nullptr);
    savedOut_ = dup(STDOUT_FILENO);
    savedErr_ = dup(STDERR_FILENO);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~ConsoleCapture() { Stop(); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string Stop() {
    if (savedOut_ >= 0) {
      std::fflush(nullptr);
      dup2(savedOut_, STDOUT_FILENO);
      dup2(savedErr_, STDERR_FILENO);
      close(savedOut_);
      close(savedErr_);
      savedOut_ = savedErr_ = -1;
    }
    return ReadFile(file_);
  }

 private:
  std::string file_;
  int savedOut_ = -1;
  int savedErr_ = -1;
};

class OpenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    savedDirectory_ = fs::current_path();
    fs::create_directory(root_ / "records");
    bin_ = root_ / "bin";
    WriteOpener(bin_);
    setenv("PATH", bin_.c_str(), 1);
  }

  void TearDown() override {
    fs::current_path(savedDirectory_);
    setenv("PATH", savedPath_.c_str(), 1);
  }

  // A stand-in opener in `dir`, which first runs `before` (shell lines) and
  // talks on both streams, which must reach nobody.
  void WriteOpener(const std::string& dir, const std::string& before = "") {
    fs::create_directories(dir);
    const std::string records = root_ / "records";
    const std::string opener = dir + "/xdg-open";
    WriteFile(opener, "#!/bin/sh\n"
                      "echo 'opener on stdout'\n"
                      "echo 'opener on stderr' >&2\n" +
                          before +
                          "read -r stat < /proc/$$/stat\n"
                          "run='" + records + "'/$$\n"
                          "printf '%s\\n' \"$0\" > \"$run.program\"\n"
                          "printf '%s\\n' \"$@\" > \"$run.tmp\"\n"
                          "set -- $stat\n"
                          "printf '%s\\n' \"$6\" > \"$run.session\"\n"
                          "/bin/mv \"$run.tmp\" \"$run.arguments\"\n");
    fs::permissions(opener, fs::perms::owner_all);
  }

  // The opener's runs, once `count` have been recorded or 3 s have passed.
  std::vector<OpenerRun> WaitForRuns(std::size_t count) {
    const auto giveUp = Clock::now() + std::chrono::seconds(3);
    for (;;) {
      std::vector<OpenerRun> runs;
      for (const auto& entry : fs::directory_iterator(root_ / "records")) {
        if (entry.path().extension() != ".arguments") continue;
        fs::path stem = entry.path();
        OpenerRun run;
        run.arguments = Lines(ReadFile(stem.string()));
        run.program = ReadFile(stem.replace_extension(".program").string());
        if (!run.program.empty()) run.program.pop_back();
        run.session = static_cast<pid_t>(std::atoi(ReadFile(stem.replace_extension(".session").string()).c_str()));
        runs.push_back(run);
      }
      if (runs.size() >= count || Clock::now() >= giveUp) return runs;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Every file named "pwned" under the test's directory: proof that a shell ran.
  std::vector<std::string> ShellTraces() const {
    std::vector<std::string> traces;
    for (const auto& entry : fs::recursive_directory_iterator(root_.Path())) {
      if (entry.path().filename() == "pwned") traces.push_back(entry.path().string());
    }
    return traces;
  }

  void ClearRuns() {
    fs::remove_all(root_ / "records");
    fs::create_directory(root_ / "records");
  }

  TempDir root_;
  std::string bin_;

 private:
  std::string savedPath_;
  fs::path savedDirectory_;
};

TEST_F(OpenDocumentTest, PassesTheAbsolutePathAsTheOneArgumentWithoutAShell) {
  struct Case {
    const char* directory;
    bool absolute;  // pass the absolute path rather than "Help.txt" from its directory
  };
  const Case cases[] = {
      {"plain", false},
      {"a b;'\"$(touch pwned)", false},
      {"`touch pwned` & | > x", false},
      {"Справка * ? [a]", false},
      {"$(touch pwned);x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    ClearRuns();
    const fs::path directory = root_.Path() / c.directory;
    fs::create_directory(directory);
    const std::string document = (directory / "Help.txt").string();
    WriteFile(document, "help");
    fs::current_path(c.absolute ? root_.Path() : directory);

    ConsoleCapture console(root_ / "console.txt");
    const auto start = Clock::now();
    const bool started = OpenDocument(c.absolute ? document : "Help.txt");
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const std::vector<OpenerRun> runs = WaitForRuns(1);
    const std::string output = console.Stop();

    EXPECT_TRUE(started);
    std::printf("[  timing  ] OpenDocument returned in %.3f ms\n", elapsed);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, std::vector<std::string>{document});
    EXPECT_NE(runs[0].session, getsid(0)) << "the opener shares the caller's session";
    EXPECT_FALSE(HasChildren()) << "a child of ours is left to reap";
    EXPECT_EQ(output, "") << "the opener's output reached the caller's console";
    EXPECT_EQ(ShellTraces(), std::vector<std::string>{});
  }
}

TEST_F(OpenDocumentTest, TheCallerDoesNotWaitForTheOpener) {
  const std::string gate = root_ / "gate";
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  // The opener stops until the test opens the gate for writing.
  WriteOpener(bin_, ": < '" + gate + "'\n");
  WriteFile(root_ / "Help.txt", "help");

  EXPECT_TRUE(OpenDocument(root_ / "Help.txt"));
  // Returned while the opener still waits: nothing is recorded, and the
  // opener, still alive, is not our child.
  EXPECT_TRUE(WaitForRuns(0).empty());
  EXPECT_FALSE(HasChildren());

  int writer = -1;
  const auto giveUp = Clock::now() + std::chrono::seconds(3);
  while ((writer = open(gate.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && Clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(writer, 0) << "the opener never reached its gate";
  close(writer);
  ASSERT_EQ(WaitForRuns(1).size(), 1u);
}

TEST_F(OpenDocumentTest, StartsNothingForWhatIsNotADocument) {
  fs::current_path(root_.Path());
  fs::create_directory(root_ / "folder");
  fs::create_symlink(root_ / "gone.txt", root_ / "dangling.txt");
  for (const char* name : {"missing.txt", "", "folder", "dangling.txt", "/nonexistent/Help.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(OpenDocument(name));
  }
  EXPECT_FALSE(HasChildren());
  // A real document after them: if any of the above had started the opener,
  // forked earlier, its run would be recorded by now as well.
  WriteFile(root_ / "Help.txt", "help");
  EXPECT_TRUE(OpenDocument("Help.txt"));
  const std::vector<OpenerRun> runs = WaitForRuns(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].arguments, std::vector<std::string>{root_ / "Help.txt"});
}

// PATH entries that hold no usable opener. The current directory is bin/,
// whose stand-in the relative and the empty entry would reach, were they searched.
class OpenerOnPathTest : public OpenDocumentTest {
 protected:
  void SetUp() override {
    OpenDocumentTest::SetUp();
    fs::current_path(bin_);
    WriteFile(document_, "help");
    fs::create_directory(root_ / "empty");
    fs::create_directories(root_ / "folder/xdg-open");
    fs::create_directory(root_ / "plain");
    WriteFile(root_ / "plain/xdg-open", "#!/bin/sh\n");
    fs::permissions(root_ / "plain/xdg-open", fs::perms::owner_read | fs::perms::owner_write);
    unusable_ = root_ / "empty" + ":" + (root_ / "folder") + ":" + (root_ / "plain") + ":.::";
  }

  const std::string document_ = root_ / "Help.txt";
  std::string unusable_;
};

TEST_F(OpenerOnPathTest, WithoutAnOpenerNothingHappens) {
  for (const std::string& path : {std::string(), root_ / "empty", unusable_}) {
    SCOPED_TRACE("PATH=" + path);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(OpenDocument(document_));
    EXPECT_FALSE(HasChildren());
  }
  // As for missing documents: a run started above would be recorded by the
  // time this one is.
  setenv("PATH", bin_.c_str(), 1);
  EXPECT_TRUE(OpenDocument(document_));
  EXPECT_EQ(WaitForRuns(1).size(), 1u);
}

TEST_F(OpenerOnPathTest, RunsTheFirstExecutableOpenerOnPath) {
  const std::string second = root_ / "second";
  WriteOpener(second);
  setenv("PATH", (unusable_ + ":" + second + ":" + bin_).c_str(), 1);
  EXPECT_TRUE(OpenDocument(document_));
  const std::vector<OpenerRun> runs = WaitForRuns(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].program, second + "/xdg-open");
  EXPECT_EQ(runs[0].arguments, std::vector<std::string>{document_});
}

TEST(AbsolutePath, TakesRelativeNamesFromTheCurrentDirectory) {
  const std::string here = fs::current_path().string();
  EXPECT_EQ(AbsolutePath("Help.txt"), here + "/Help.txt");
  EXPECT_EQ(AbsolutePath("doc/Help.txt"), here + "/doc/Help.txt");
  EXPECT_EQ(AbsolutePath("/usr/share/doc/Help.txt"), "/usr/share/doc/Help.txt");
  EXPECT_EQ(AbsolutePath(""), "");
}

}  // namespace
