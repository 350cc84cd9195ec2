// SPDX-License-Identifier: Apache-2.0
// Names with control characters are printed quoted, so that a newline cannot
// split a message and an escape sequence cannot reach the terminal.
#include "quoted_name.h"

#include <filesystem>
#include <string>

#include "forms.h"
#include "gtest/gtest.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;

TEST(QuotedName, ControlCharactersAreQuotedOtherNamesKept) {
  const struct {
    const char* kind;
    std::string name, printed;
  } cases[] = {
      {"plain", "form 1.png", "form 1.png"},
      {"not UTF-8", "caf\xe9.png", "caf\xe9.png"},
      {"newline", "a\nb.png", "$'a\\nb.png'"},
      {"escape sequence", "\x1b[31mred.png", "$'\\e[31mred.png'"},
      {"tab and quote", "it's\t.png", "$'it\\'s\\t.png'"},
      {"other control", std::string("x\x01y\x7f.png"), "$'x\\001y\\177.png'"},
      {"backslash", "a\\b\n", "$'a\\\\b\\n'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedName(c.name), c.printed) << c.kind;
  }
}

// The tool's message about a file with a newline in its name is one line.
TEST(QuotedName, ToolMessageStaysOneLine) {
  const std::string dir = testing::FreshFolder("quoted_name");
  testing::WriteBytes(dir + "/bad\nname.png", {'n', 'o', 't'});
  EXPECT_EQ(testing::RunTool(dir, "remove \"$(printf 'bad\\nname.png')\" -o out.png -q"), 1);
  const std::string errors = testing::ReadText(dir + "/err.txt");
  EXPECT_NE(errors.find("ostrel: $'bad\\nname.png': "), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  EXPECT_FALSE(fs::exists(dir + "/out.png"));
}

}  // namespace
}  // namespace ostrel::cli
