// A long session run in-process: hundreds of edits, evaluations, output
// passes, saves, optimisations and feed-array edits, on a small ray grid. The
// heap in use is noted when the dialogue asks for chosen lines; it must not
// grow from one repetition of the same commands to the next. Leaks are left
// to LeakSanitizer in the sanitized build.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVREL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KAVREL_TEST_ASAN 1
#endif

#ifdef KAVREL_TEST_ASAN
// From the sanitizer runtime (GCC ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <cstddef>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "run/program.h"
#include "support/temporary_directory.h"

namespace {

// Bytes of heap the program holds right now.
std::size_t heap_in_use() {
#ifdef KAVREL_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Console input served line by line; the heap in use is noted whenever the
// dialogue asks for one of the probed lines.
class ProbedInput : public std::streambuf {
 public:
  ProbedInput(std::vector<std::string> lines, std::set<std::size_t> probes)
      : lines_(std::move(lines)), probes_(std::move(probes)) {}
  const std::vector<std::size_t>& samples() const { return samples_; }

 protected:
  int_type underflow() override {
    if (next_ >= lines_.size()) return traits_type::eof();
    if (probes_.count(next_) != 0) samples_.push_back(heap_in_use());
    current_ = lines_[next_++] + '\n';
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    return traits_type::to_int_type(current_.front());
  }

 private:
  std::vector<std::string> lines_;
  std::set<std::size_t> probes_;
  std::vector<std::size_t> samples_;
  std::string current_;
  std::size_t next_ = 0;
};

// Console output that keeps nothing but the number of lines holding each of
// a few texts, so that the output itself does not fill the heap.
class CountedOutput : public std::streambuf {
 public:
  explicit CountedOutput(std::vector<std::string> texts)
      : texts_(std::move(texts)), counts_(texts_.size()) {}
  int count(std::size_t text) const { return counts_[text]; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (c == '\n') {
      for (std::size_t k = 0; k < texts_.size(); ++k) {
        if (line_.find(texts_[k]) != std::string::npos) ++counts_[k];
      }
      line_.clear();
    } else {
      line_ += traits_type::to_char_type(c);
    }
    return c;
  }

 private:
  std::vector<std::string> texts_;
  std::vector<int> counts_;
  std::string line_;
};

// Commands of the single-feed and feed-array dialogue, each line answered
// the same way every time it is repeated. Every evaluation in feed-array
// mode reads the feed-array dialogue's lines: one edit, one refused edit,
// then ENTER; or ENTER alone.
const std::vector<std::string> kRoutine = {"21 0.011",
                                           "",
                                           "22 -0.02",
                                           "520,0.01,0.02,0.01,0.1,-0.1",
                                           "423 0.1 0.2 4 6",
                                           "",
                                           "21",
                                           "21,",
                                           "125 9",
                                           "a",
                                           "m 7",
                                           "m",
                                           "p 20",
                                           "$",
                                           "$ 111",
                                           "g",
                                           "g11",
                                           "c",
                                           "?",
                                           "30 4.02",
                                           "",
                                           "a 1 2,.5",
                                           "x 9 9 1",
                                           "",  // a 2 x 2 feed array, one entry edited
                                           "g",
                                           "",  // the output pass evaluates it again
                                           "30 4",
                                           "",
                                           "x"};
// The same with the minimisation and the offset optimisation, which evaluate
// on the optimisation ray grid and so take longer.
const std::vector<std::string> kOptimisations = {"-22,140,0.05", "o", ""};

constexpr int kRepetitions = 12;
// Heap that may differ between two visits of the same point of the dialogue:
// far less than one retained record per command would add up to.
constexpr std::size_t kHeapMargin = 8 * 1024;

// Runs in a fresh directory of its own: the dialogue writes the defaults' files.
class LongDialogue : public testsupport::InTemporaryDirectory {};

void append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
  to.insert(to.end(), lines.begin(), lines.end());
}

TEST_F(LongDialogue, RunsToQuitWithoutTheHeapGrowing) {
  // Defaults at the setup prompt, a small grid, one warm-up pass of
  // everything; then the routine again and again, the heap noted after the
  // warm-up and before "q".
  std::vector<std::string> lines = {"", "30 4", "31 6", "32 6", ""};
  append(lines, kRoutine);
  append(lines, kOptimisations);
  const std::size_t after_warm_up = lines.size();
  for (int i = 0; i < kRepetitions; ++i) append(lines, kRoutine);
  append(lines, kOptimisations);
  const std::size_t before_quit = lines.size();
  lines.push_back("q");

  ProbedInput input(lines, {after_warm_up, before_quit});
  std::istream in(&input);
  // The console drops the first character of every record.
  CountedOutput shown({"Accepted: a  1  2 0.500", " See files  ===>  ",
                       " Minimized Aber,Sp,A&S,Tot[%], and Sq[deg]: "});
  std::ostream out(&shown);
  std::ostringstream err;
  ASSERT_EQ(run::run_program("", in, out, err), 0) << err.str();

  // The routine stayed in step with the dialogue all along: the first feed
  // edits were typed while the array was defined, and were taken as names.
  EXPECT_EQ(shown.count(0), kRepetitions);
  EXPECT_EQ(shown.count(1), 3 * (kRepetitions + 1));
  EXPECT_EQ(shown.count(2), 2);

  ASSERT_EQ(input.samples().size(), 2u);
  const std::size_t warm = input.samples()[0];
  const std::size_t last = input.samples()[1];
  EXPECT_LE(last, warm + kHeapMargin)
      << "heap after the warm-up " << warm << " bytes, before q " << last << " bytes";
}

}  // namespace
