// A program's usage text turned into its --help string and its manual page.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Options.h"
#include "tools/usage/Usage.h"

namespace {

// Shared by three tests, which look for exact fragments of what it becomes, so a change here must
// be matched there. Each option is a case of its own: text beside its term, text continued on a
// second line, a term so long that its text starts below it, and a text that begins with a dot.
const char* const kText = R"(usage: demo [options] FILE

A demo of the usage text.

It reads FILE and
writes nothing.

options:
  --help             show this text
  --size WxH         the size, for example
                     720x1280 (see -h)
  --a-very-long-option N
                     its text on the next line
  --flag             .starts with a dot

environment:
  DEMO_HOME          where the demo lives
Lines at column 0 in a section are a paragraph.

controls:
  Ctrl + drag        pinch and turn
)";

// The first field must be the program named in the text's usage line, or ToMan refuses the text.
usage::ManPage Page() {
    return {"demo", 6, "Demo 1.0", "Games"};
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions returning void.
// After a failure the caller still gets whatever is in out.
std::string Man(const std::string& text) {
    std::string out, error;
    EXPECT_TRUE(usage::ToMan(text, Page(), out, &error)) << error;
    return out;
}

TEST(UsageText, RoffEscapes) {
    // Input and wanted output, both with C++ escapes on top of roff's. Hyphens are escaped only in
    // words that start as options, and a dot or quote that opens the text gets a zero-width \& so
    // that roff doesn't read the line as a request.
    const std::pair<const char*, const char*> cases[] = {
        {"--data DIR", "\\-\\-data DIR"},
        {"free-form card table", "free-form card table"},  // a word's hyphen stays a hyphen
        {"(also -h) [--x]", "(also \\-h) [\\-\\-x]"},
        {"see --hosts-per-address N, a keep-alive",
         "see \\-\\-hosts\\-per\\-address N, a keep-alive"},
        {"C:\\path", "C:\\epath"},
        {".starts with a dot", "\\&.starts with a dot"},
        {"'quoted", "\\&'quoted"},
        {"", ""},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(usage::RoffEscape(in), want) << in;
}

TEST(UsageText, ManPageHasHeaderNameSynopsisAndDescription) {
    const std::string m = Man(kText);
    EXPECT_NE(m.find(".TH DEMO 6 \"\" \"Demo 1.0\" \"Games\"\n"), std::string::npos) << m;
    // The summary sentence, lower-cased and without its full stop.
    EXPECT_NE(m.find(".SH NAME\ndemo \\- a demo of the usage text\n"), std::string::npos) << m;
    EXPECT_NE(m.find(".SH SYNOPSIS\n.B demo\n[options] FILE\n"), std::string::npos) << m;
    // Running on into the next heading proves that the description ends here and that no section
    // text leaks into it.
    EXPECT_NE(m.find(".SH DESCRIPTION\nIt reads FILE and\nwrites nothing.\n.SH OPTIONS\n"),
              std::string::npos)
        << m;
}

TEST(UsageText, EntriesKeepTheirTermsAndWholeTexts) {
    const std::string m = Man(kText);
    // Each fragment ends with its line break, so a text that is cut short or joined to the next
    // line fails.
    const char* const entries[] = {
        ".TP\n\\fB\\-\\-help\\fR\nshow this text\n",
        ".TP\n\\fB\\-\\-size\\fR \\fIWxH\\fR\nthe size, for example\n720x1280 (see \\-h)\n",
        ".TP\n\\fB\\-\\-a\\-very\\-long\\-option\\fR \\fIN\\fR\nits text on the next line\n",
        ".TP\n\\fB\\-\\-flag\\fR\n\\&.starts with a dot\n",
        // A section's own text after an entry is a paragraph of its own.
        (".SH ENVIRONMENT\n.TP\n\\fBDEMO_HOME\\fR\nwhere the demo lives\n"
         ".PP\nLines at column 0 in a section are a paragraph.\n"),
        // A term that is no option is bold as a whole.
        ".SH CONTROLS\n.TP\n\\fBCtrl + drag\\fR\npinch and turn\n",
    };
    for (const char* e : entries) EXPECT_NE(m.find(e), std::string::npos) << e << "\nin:\n" << m;
}

TEST(UsageText, RefusesTextsWithoutTheirUsageLineOrSummary) {
    // The second member is a word the error must contain. The name demonstration starts with demo,
    // so comparing only a prefix would wrongly accept that text.
    const std::pair<const char*, const char*> cases[] = {
        {"no usage line\n\nA summary.\n", "first line"},
        {"usage: demonstration\n\nA summary.\n", "first line"},  // another program's text
        {"usage: demo\n\noptions:\n  --x  y\n", "summary"},
        {"usage: demo\n", "summary"},
    };
    for (const auto& [text, why] : cases) {
        // Fresh strings for each case, so an earlier message can't satisfy a later check.
        std::string out, error;
        EXPECT_FALSE(usage::ToMan(text, Page(), out, &error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

TEST(UsageText, CppHoldsTheTextUnchangedAndRefusesItsOwnDelimiter) {
    std::string cpp, error;
    ASSERT_TRUE(usage::ToCpp(kText, "DemoUsage", cpp, &error)) << error;
    // The text must follow the opening parenthesis directly: a line break added there would become
    // part of the string.
    EXPECT_NE(cpp.find("const char* const DemoUsage = R\"tavlio_usage(" + std::string(kText) +
                       ")tavlio_usage\";"),
              std::string::npos)
        << cpp;
    // This text contains the sequence that closes the raw string, so the rest would spill into the
    // generated code.
    EXPECT_FALSE(usage::ToCpp("usage: x\n)tavlio_usage\" oops\n", "X", cpp, &error));
    EXPECT_NE(error.find("end its string early"), std::string::npos) << error;
}

// The app prints its usage text exactly as written, the text its manual page is made from.
TEST(UsageText, AppPrintsItsUsageFile) {
    // Binary mode keeps line endings as they are, so the comparison is byte for byte.
    std::ifstream in(std::string(TAVLIO_SOURCE_DIR) + "/app/usage.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_EQ(std::string(AppUsage), s.str());
}

}  // namespace
