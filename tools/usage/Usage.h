// A program's --help text, kept in one plain-text file, turned into the C++ string the program
// prints and into its manual page, so the two never drift apart.
//
// The text's shape:
//   usage: NAME ARGS...          the first line: the synopsis
//   (blank)
//   One sentence.                the first paragraph: what the program is (the manual's NAME)
//   (blank)
//   More paragraphs...           the description
//   section:                     a lower-case title at column 0 ending in ':' opens a section
//     TERM   description         an entry: two spaces, the term, two or more spaces, its text
//            more description    a deeper-indented line continues the entry
//     TERM ON ITS OWN            an entry whose text starts on the next line
#pragma once

#include <string>

namespace usage {

struct ManPage {
    std::string name;    // the program, as the manual names it
    int section = 1;     // 1 commands, 6 games, 8 daemons
    std::string source;  // the footer, e.g. "Tavlio 0.1"
    std::string manual;  // the header's centre, e.g. "Games"
};

// The C++ source that defines `const char* const SYMBOL` holding the text unchanged. Fails
// (false, the reason in error) when the text cannot be held in a raw string literal.
bool ToCpp(const std::string& text, const std::string& symbol, std::string& out,
           std::string* error);

// The manual page in roff (man macros). Fails when the text lacks its usage line or its
// one-sentence summary.
bool ToMan(const std::string& text, const ManPage& page, std::string& out, std::string* error);

// Escapes text for roff: backslashes, dashes that start an option, and a leading '.' or '\''.
std::string RoffEscape(const std::string& text);

}  // namespace usage
