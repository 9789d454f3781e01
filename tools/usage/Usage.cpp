#include "tools/usage/Usage.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace usage {

namespace {

constexpr const char* kDelimiter = "tavlio_usage";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

size_t Indent(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

// "options:" at column 0: a lower-case title (letters and spaces) and a colon.
bool IsSectionTitle(const std::string& line) {
    if (line.size() < 2 || line.back() != ':' || !std::islower(static_cast<unsigned char>(line[0])))
        return false;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!std::islower(c) && c != ' ') return false;
    }
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// An option's name in bold and what follows it (its argument) in italics; any other term (a
// key, a variable, a file) in bold as a whole.
std::string TermMarkup(const std::string& term) {
    if (term.empty() || term[0] != '-')
        return std::string("\\fB").append(RoffEscape(term)).append("\\fR");
    std::string out;
    std::istringstream words(term);
    bool first = true;
    for (std::string w; words >> w; first = false) {
        if (!first) out += ' ';
        out += (first ? "\\fB" : "\\fI") + RoffEscape(w) + "\\fR";
    }
    return out;
}

// A text line as roff: escaped, and never starting with a space (which roff would keep).
std::string TextLine(const std::string& line) {
    return RoffEscape(Trim(line));
}

}  // namespace

std::string RoffEscape(const std::string& text) {
    std::string out;
    // Inside a word that starts with a dash (an option such as --hosts-per-address) every dash
    // prints as ASCII hyphen-minus, so that the option can be copied; elsewhere a hyphen
    // (free-form) stays a typographic one.
    bool option = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool wordStart =
            i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '[';
        if (c == '-' && wordStart) option = true;
        if (c == ' ' || c == ')' || c == ']' || c == ',') option = false;
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && option)
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

bool ToCpp(const std::string& text, const std::string& symbol, std::string& out,
           std::string* error) {
    const std::string close = std::string(")") + kDelimiter + "\"";
    if (text.find(close) != std::string::npos) {
        if (error) *error = "the text holds " + close + ", which would end its string early";
        return false;
    }
    out = "// Made from the program's usage text at build time; edit that text instead.\n";
    out += "extern const char* const " + symbol + ";\n";
    out += "const char* const " + symbol + " = R\"" + kDelimiter + "(" + text + close + ";\n";
    return true;
}

bool ToMan(const std::string& text, const ManPage& page, std::string& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const std::vector<std::string> lines = Lines(text);
    const std::string lead = "usage: " + page.name;
    if (lines.empty() || lines[0].rfind(lead, 0) != 0 ||
        (lines[0].size() > lead.size() && lines[0][lead.size()] != ' '))
        return fail("the first line must be \"" + lead + " ...\"");
    const std::string synopsis = Trim(lines[0].substr(lead.size()));

    size_t i = 1;
    while (i < lines.size() && lines[i].empty()) ++i;
    std::string summary;
    for (; i < lines.size() && !lines[i].empty() && !IsSectionTitle(lines[i]); ++i) {
        if (!summary.empty()) summary += ' ';
        summary += Trim(lines[i]);
    }
    if (summary.empty()) return fail("the usage line must be followed by a one-sentence summary");
    if (summary.back() == '.') summary.pop_back();
    summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));

    std::ostringstream m;
    m << ".\\\" Made from the program's usage text at build time; edit that text instead.\n";
    m << ".TH " << Upper(page.name) << ' ' << page.section << " \"\" \"" << page.source << "\" \""
      << page.manual << "\"\n";
    m << ".nh\n.ad l\n";  // no hyphenation, ragged right: option names stay whole
    m << ".SH NAME\n" << RoffEscape(page.name) << " \\- " << RoffEscape(summary) << '\n';
    m << ".SH SYNOPSIS\n.B " << RoffEscape(page.name) << '\n';
    if (!synopsis.empty()) m << RoffEscape(synopsis) << '\n';

    // Description paragraphs up to the first section, then the sections and their entries.
    bool inDescription = false, inEntry = false, paragraphOpen = false;
    size_t entryIndent = 0;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) {
            paragraphOpen = false;
            inEntry = false;
            continue;
        }
        if (IsSectionTitle(line)) {
            m << ".SH " << Upper(line.substr(0, line.size() - 1)) << '\n';
            inDescription = true;  // a section's own lines at column 0 are paragraphs too
            inEntry = paragraphOpen = false;
            continue;
        }
        const size_t indent = Indent(line);
        if (indent == 0) {
            if (!inDescription) {
                m << ".SH DESCRIPTION\n";
                inDescription = true;
            } else if (!paragraphOpen) {
                m << ".PP\n";
            }
            paragraphOpen = true;
            inEntry = false;
            m << TextLine(line) << '\n';
            continue;
        }
        if (inEntry && indent > entryIndent) {
            m << TextLine(line) << '\n';  // continues the entry's text
            continue;
        }
        // A new entry: the term ends at the first run of two spaces.
        const std::string body = line.substr(indent);
        const size_t gap = body.find("  ");
        const std::string term = body.substr(0, gap);
        m << ".TP\n" << TermMarkup(term) << '\n';
        if (gap != std::string::npos) m << TextLine(body.substr(gap)) << '\n';
        inEntry = true;
        paragraphOpen = false;
        entryIndent = indent;
    }
    out = m.str();
    return true;
}

}  // namespace usage
