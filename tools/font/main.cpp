// velmo-font: makes, shows and checks the bitmap font files that velmo3 draws its title with.
#include <charconv>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_line.h"
#include "font_builder.h"
#include "process_start.h"
#include "font_inspect.h"
#include "record_file.h"
#include "source_font.h"
#include "title_time.h"
#include "quoting.h"

namespace velmo_font {

using velmo::Quoted;
namespace {

// For a UsageError alone; every other exception that main catches ends with kFailureStatus.
constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

// Printed on standard error after a usage error, whereas kHelp goes to standard output on request.
constexpr const char* kUsage =
    "usage: velmo-font make [--from builtin|FONT.bdf|FONT.psf[.gz]] [--space N] [--gap N] OUTPUT.qbf\n"
    "       velmo-font show FONT.qbf [CODE...]   (a code: 65, 0x41 or A)\n"
    "       velmo-font check FONT.qbf\n";

// The limits quoted here (20 problems, 1 s, the 16-bit ranges, codes 33 to 126) are set separately
// in the code, so a change there needs one here.
constexpr const char* kHelp =
    "Usage: velmo-font make [--from SOURCE] [--space N] [--gap N] OUTPUT.qbf\n"
    "       velmo-font show FONT.qbf [CODE...]\n"
    "       velmo-font check FONT.qbf\n"
    "       velmo-font --help | --version\n"
    "Makes, shows and checks the bitmap font files that velmo3 draws its title with.\n"
    "\n"
    "Commands:\n"
    "  make OUTPUT.qbf  write a font file from a bitmap font, under a temporary name renamed\n"
    "                   when complete; the codes of 33 to 126 the source lacks are named\n"
    "  show FONT.qbf    print the header and each glyph with data, or each CODE named (65,\n"
    "                   0x41 or A), as rows of # and ., read as velmo3 reads them\n"
    "  check FONT.qbf   list the file's problems (at most 20, then how many more), and time\n"
    "                   velmo3's title drawn with it on the reference PC (over 1 s is one)\n"
    "\n"
    "Options of make:\n"
    "  --from SOURCE    the font to make the file from: builtin (the display's 8x16 font, the\n"
    "                   default and the font shipped), or a BDF or PSF font (.psf or .psf.gz)\n"
    "  --space N        spaceAdvance, the pixels the pen moves for codes 0 to 32: -32768 to\n"
    "                   32767; default half the source's advance of its space, at least 1\n"
    "  --gap N          glyphGap, the pixels after every drawn glyph: -32768 to 32767;\n"
    "                   default 1\n"
    "\n"
    "Exit status: 0 done; 1 a font or file that cannot be read, used or written (the reason on\n"
    "standard error; check's problems on standard output); 2 a command line that cannot be used.\n"
    "See velmo-font(1).\n";

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& text) : std::runtime_error(text) {}
};

// The whole text must be one number that fits an int. Empty text, trailing characters, a leading
// plus sign and overflow all give nullopt; a minus sign is accepted.
std::optional<int> ParseInteger(const std::string& text, int base = 10) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Holds the value to what a record can store, so the Record check in BuildFontRecords cannot fail
// on a value given here.
int ParseMetric(const std::string& option, const std::string& text) {
  const auto value = ParseInteger(text);
  if (!value || *value < -32768 || *value > 32767) throw UsageError(option + " needs a 16-bit number, not " + Quoted(text));
  return *value;
}

// A single character other than a digit stands for its own byte, so "A" is 65. A lone digit is
// read as a number: "7" is code 7, and the character 7 has to be asked for as 55 or 0x37.
int ParseCode(const std::string& text) {
  std::optional<int> code;
  if (text.size() == 1 && (text[0] < '0' || text[0] > '9')) {
    // Without the cast, a byte above 127 would turn negative where char is signed and be refused
    // below.
    code = static_cast<unsigned char>(text[0]);
  } else if (text.rfind("0x", 0) == 0) {
    // A bare "0x" leaves empty text, which ParseInteger refuses.
    code = ParseInteger(text.substr(2), 16);
  } else {
    code = ParseInteger(text);
  }
  if (!code || *code < 0 || *code > kLastCode) throw UsageError(Quoted(text) + " is not a character code 0 to 255");
  return *code;
}

// One line per run of printable codes the source has no glyph for: "code 66", "codes 67 to 126".
void SayMissingGlyphs(const SourceFont& font) {
  // Codes above 126 are not reported. If 66 and 68 to 70 are missing, this prints one line for
  // "code 66" and one for "codes 68 to 70".
  for (int code = kFirstGlyphCode; code <= kLastAsciiCode; ++code) {
    if (font.glyphs.count(code) != 0) continue;
    int last = code;
    while (last < kLastAsciiCode && font.glyphs.count(last + 1) == 0) ++last;
    std::cerr << "velmo-font: no glyph for " << (last == code ? "code " + std::to_string(code) :
                                                 "codes " + std::to_string(code) + " to " + std::to_string(last))
              << ", left empty\n";
    // The loop's increment then moves on to the first code after the run.
    code = last;
  }
}

// Settles the whole command line before it reads a font, so a usage error touches no file. When an
// option is repeated, its last value counts.
int Make(const std::vector<std::string>& arguments) {
  std::string from = "builtin";
  std::optional<int> space, gap;
  std::optional<std::string> output;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The next argument is taken as the value whatever it starts with, which lets "--gap -1" work.
    const bool hasValue = i + 1 < arguments.size();
    if ((argument == "--from" || argument == "--space" || argument == "--gap") && !hasValue) {
      throw UsageError(argument + " needs a value");
    }
    if (argument == "--from") {
      from = arguments[++i];
    } else if (argument == "--space") {
      space = ParseMetric(argument, arguments[++i]);
    } else if (argument == "--gap") {
      gap = ParseMetric(argument, arguments[++i]);
    } else if (argument.rfind("--", 0) == 0 || output) {
      // Also reached by a second output name. An argument with a single dash counts as a file
      // name.
      throw UsageError("unexpected " + Quoted(argument));
    } else {
      output = argument;
    }
  }
  if (!output) throw UsageError("make needs an output file");
  // The word builtin always means the built-in font; a file of that name can be given as
  // ./builtin.
  const SourceFont font = from == "builtin" ? BuiltinFont() : LoadSourceFont(from);
  for (const std::string& note : font.notes) std::cerr << "velmo-font: " << note << '\n';
  SayMissingGlyphs(font);
  FontMetrics metrics = DefaultMetrics(font);
  // An explicit 0 is kept, because value_or falls back only when the option was absent. With a
  // cell 8 wide the default is 4.
  metrics.spaceAdvance = space.value_or(metrics.spaceAdvance);
  metrics.glyphGap = gap.value_or(metrics.glyphGap);
  // The records are complete before the write begins, so glyphs that need too many records throw
  // before the output is touched.
  WriteFileAtomically(*output, EncodeRecords(BuildFontRecords(font, metrics)));
  return 0;
}

// Codes are parsed before the file is loaded, so a bad code ends with status 2 even when the file
// cannot be read.
int Show(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw UsageError("show needs a font file");
  std::vector<int> codes;
  for (std::size_t i = 1; i < arguments.size(); ++i) codes.push_back(ParseCode(arguments[i]));
  const RecordFile file = RecordFile::Load(arguments[0]);
  // An empty list asks for every code with data. The failure status covers a font whose glyphs
  // cannot be drawn, with columnWords below 1.
  return ShowFont(file, codes, std::cout) ? 0 : kFailureStatus;
}

// Problems past these many are counted, not listed: a file of random bytes has hundreds.
constexpr std::size_t kProblemsListed = 20;
// A title that takes longer keeps velmo3's screen blank and its keyboard unread that long.
constexpr double kSlowestTitleSeconds = 1.0;

// Three decimals below 10 s and one from there on: 0.1234 gives "0.123 s", 12.34 gives "12.3 s".
std::string Seconds(double seconds) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(seconds < 10 ? 3 : 1) << seconds << " s";
  return text.str();
}

// Draws the title first and puts its problem at the head of the list, so the cut at
// kProblemsListed cannot hide it. Problems are this command's result and go to standard output.
int Check(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) throw UsageError("check needs one font file");
  const std::string& name = arguments[0];
  const RecordFile file = RecordFile::Load(name);
  std::vector<std::string> problems;
  const TitleDrawing title = DrawTitle(file.Bytes());
  const std::string titleDrawn = std::string("velmo3's title \"") + kTitleText + "\" ";
  if (title.error) {
    problems.push_back(titleDrawn + "ends velmo3 with \"" + *title.error + "\" after " + Seconds(title.seconds) +
                       " of drawing on the reference PC");
  } else if (title.seconds > kSlowestTitleSeconds) {
    // Only for a title that was drawn to its end; one that failed is reported above with its
    // error, however long it took. Exactly 1 s still passes.
    problems.push_back(titleDrawn + "takes " + Seconds(title.seconds) + " to draw on the reference PC (over 1 s, while velmo3 shows nothing and reads no key)");
  }
  const auto found = FindProblems(file);
  problems.insert(problems.end(), found.begin(), found.end());
  for (std::size_t i = 0; i < problems.size() && i < kProblemsListed; ++i) std::cout << name << ": " << problems[i] << '\n';
  // With 25 problems, 20 are listed and this line says "and 5 more problems, 25 in all".
  if (problems.size() > kProblemsListed) {
    std::cout << name << ": and " << problems.size() - kProblemsListed << " more problems, " << problems.size()
              << " in all\n";
  }
  if (!problems.empty()) return kFailureStatus;
  // The header is quoted only after FindProblems has found nothing wrong with the file.
  std::cout << name << ": well formed, codes 33 to " << ReadHeader(file).highestCode << ", " << file.RecordCount()
            << " records\n"
            << name << ": " << titleDrawn << "draws in " << Seconds(title.seconds) << " on the reference PC\n";
  return 0;
}

// Help and the version go to standard output, whose failure is the command's.
int Print(const std::string& text) {
  // The flush makes a failed write, such as one to a full disk, show in the stream's state now,
  // while the exit status can still report it.
  std::cout << text << std::flush;
  if (std::cout) return 0;
  std::cerr << "velmo-font: standard output could not be written\n";
  return kFailureStatus;
}

// Picks the command and returns the process's exit status; a command line it cannot use leaves as
// a UsageError for main.
int Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) throw UsageError("no command");
  for (const std::string& argument : arguments) {
    // Wins wherever it stands, so "make --help" prints the help and makes nothing.
    if (argument == "--help") return Print(kHelp);
  }
  const std::string& command = arguments[0];
  // Only when it stands alone; with anything after it, it ends up as an unknown command.
  if (command == "--version" && arguments.size() == 1) return Print(std::string("velmo-font ") + velmo::BuildVersion() + "\n");
  // The check for an empty list above is what makes begin() + 1 valid here.
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "make") return Make(rest);
  if (command == "show") return Show(rest);
  if (command == "check") return Check(rest);
  if (command == "help") return Print(kHelp);
  throw UsageError("unknown command " + Quoted(command));
}

}  // namespace
}  // namespace velmo_font

int main(int argc, char** argv) {
  velmo::PrepareProcess();
  try {
    return velmo_font::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const velmo_font::UsageError& error) {
    // This handler has to come before the one for std::exception, which would also match a
    // UsageError and end with status 1 and no usage text.
    std::cerr << "velmo-font: " << error.what() << '\n' << velmo_font::kUsage;
    return velmo_font::kUsageStatus;
  } catch (const std::exception& error) {  // a ToolError, or any other failure
    std::cerr << "velmo-font: " << error.what() << '\n';
    return velmo_font::kFailureStatus;
  }
}
