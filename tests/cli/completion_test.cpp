// SPDX-License-Identifier: Apache-2.0
// Shell completion names every option of each command and every value of
// the options that take one from a list: the options are read from the
// tool's own --help, the bash completion is run, the zsh one read.
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

using testing::ReadText;
using testing::RunShell;
using testing::RunTool;

struct HelpOption {
  std::vector<std::string> names;   // "-o", "--output"
  std::vector<std::string> values;  // the list it takes its value from; empty if none
};

// The options of `ostrel COMMAND --help`, as CLI11 lists them:
// "  -j,--jobs INT:INT in [1 - 1024]", "  --mode TEXT:{classic,enhanced}".
std::vector<HelpOption> OptionsOf(const std::string& command) {
  const std::string dir = testing::FreshFolder("help-" + command);
  EXPECT_EQ(RunTool(dir, command + " --help"), 0);
  std::istringstream help(ReadText(dir + "/out.txt"));
  const std::regex line(R"(^  ((?:-[-A-Za-z0-9]+,?)+)(?: [A-Z]+(?::\{([^}]*)\})?)?)");
  std::vector<HelpOption> options;
  for (std::string text; std::getline(help, text);) {
    std::smatch match;
    if (!std::regex_search(text, match, line)) continue;
    HelpOption option;
    std::stringstream names(match[1].str()), values(match[2].str());
    for (std::string name; std::getline(names, name, ',');) option.names.push_back(name);
    for (std::string value; std::getline(values, value, ',');) option.values.push_back(value);
    options.push_back(option);
  }
  return options;
}

// What the bash completion offers for `words` (the last is being completed).
std::set<std::string> BashOffers(const std::string& words) {
  const std::string dir = testing::FreshFolder("bash");
  const std::string script = "source '" OSTREL_COMPLETION_DIR
                             "/ostrel.bash'\n"
                             "COMP_WORDS=(ostrel " +
                             words +
                             ")\n"
                             "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                             "_ostrel\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  testing::WriteBytes(dir + "/complete.sh",
                      std::vector<std::uint8_t>(script.begin(), script.end()));
  EXPECT_EQ(RunShell(dir, "bash complete.sh"), 0) << ReadText(dir + "/err.txt");
  std::istringstream out(ReadText(dir + "/out.txt"));
  std::set<std::string> offers;
  for (std::string word; std::getline(out, word);) {
    if (!word.empty()) offers.insert(word);
  }
  return offers;
}

TEST(Completion, NamesEveryOptionAndValue) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
  const std::string zsh = ReadText(OSTREL_COMPLETION_DIR "/_ostrel");
  std::map<std::string, std::vector<HelpOption>> commands = {{"remove", OptionsOf("remove")},
                                                             {"detect", OptionsOf("detect")}};
  ASSERT_GT(commands["remove"].size(), 20u);
  for (const auto& [command, options] : commands) {
    SCOPED_TRACE(command);
    const std::set<std::string> offered = BashOffers(command + " -");
    std::set<std::string> names;
    for (const HelpOption& option : options) {
      for (const std::string& name : option.names) {
        names.insert(name);
        EXPECT_TRUE(offered.count(name)) << "bash does not offer " << name;
        // zsh: '--mode[...]', '(-j --jobs)'{-j,--jobs}'[...]'
        EXPECT_TRUE(std::regex_search(zsh, std::regex("[{,')]" + name + "[[},]")))
            << "zsh does not name " << name;
      }
      if (option.values.empty()) continue;
      const std::string& name = option.names.back();
      const std::set<std::string> values(option.values.begin(), option.values.end());
      EXPECT_EQ(BashOffers(command + " " + name + " ''"), values) << name;
      // zsh: "--mode[...]:mode:(enhanced classic)"
      const std::size_t at = zsh.find("'" + name + "[");
      ASSERT_NE(at, std::string::npos) << name;
      const std::string spec = zsh.substr(at, zsh.find('\n', at) - at);
      for (const std::string& value : option.values) {
        EXPECT_TRUE(std::regex_search(spec, std::regex("[( ]" + value + "[ )]")))
            << "zsh does not offer " << name << " " << value;
      }
    }
    // Nothing else: no option of the other command, none the tool lacks.
    for (const std::string& word : offered) {
      EXPECT_TRUE(names.count(word)) << "bash offers " << word << " that " << command << " lacks";
    }
  }
}

}  // namespace
}  // namespace ostrel::cli
