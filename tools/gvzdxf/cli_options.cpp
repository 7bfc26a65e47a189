// Option parsing and the usage texts.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gvzdxf/Cli.h"

namespace {

// Holds the usage texts and the small parsers that option handling is built from. TakeOption picks
// an option and its value out of the argument list, ParseSize checks a WxH value, and UsageError
// prints a message with the matching text from kHelp and gives back the exit status for it.
// Nothing is kept between calls; results go out through the pointers passed in.
struct CommandHelp {
  const char* name;
  const char* text;
};

// The limits and defaults are spelled out by hand, so a change to a check, such as the 1 to 64 of
// --jobs in ParseCommandLine, has to be made here too.
const CommandHelp kHelp[] = {
    {"",
     "usage: gvzdxf COMMAND [OPTIONS] FILE...\n"
     "\n"
     "commands:\n"
     "  info     identify DXF files, load them and summarise what they hold\n"
     "  convert  load DXF files and save them again as AC1006 drawings\n"
     "  render   draw a DXF file as an SVG picture\n"
     "  dump     print the loaded image and every record as JSON\n"
     "\n"
     "  gvzdxf COMMAND --help   the options of a command\n"
     "  gvzdxf --version        the version\n"
     "\n"
     "Exit status: 0 success, 1 a file failed, 2 wrong usage.\n"
     "Ctrl-C stops a load or save cleanly; no partial output file is left.\n"},
    {"info",
     "usage: gvzdxf info [--size WxH] FILE...\n"
     "\n"
     "Identifies each file, loads it and prints its records by kind, the extents, the\n"
     "device size, the records with parameter memory and the load time.\n"
     "\n"
     "  --size WxH   view size in pixels the image is fitted into (default 800x600)\n"},
    {"convert",
     "usage: gvzdxf convert [--size WxH] IN OUT\n"
     "       gvzdxf convert --out-dir DIR [--jobs N] [--size WxH] IN...\n"
     "\n"
     "Loads each drawing and saves it as an AC1006 DXF file. With --out-dir each output\n"
     "keeps its input's file name; the directory is made when it is missing.\n"
     "\n"
     "  --out-dir DIR  write the outputs into DIR\n"
     "  --jobs N       convert N files at once (1 to 64, default 1)\n"
     "  --size WxH     view size in pixels of the image (default 800x600)\n"},
    {"render",
     "usage: gvzdxf render [--size WxH] [--background COLOUR] IN OUT.svg\n"
     "\n"
     "Loads the drawing and draws its image as an SVG picture of the image's device size.\n"
     "\n"
     "  --size WxH           size in pixels the drawing is fitted into (default 800x600)\n"
     "  --background COLOUR  #rrggbb, a name (white, black, grey, ...) or none; by\n"
     "                       default white, or a colour on which every record shows\n"},
    {"dump",
     "usage: gvzdxf dump [--size WxH] IN\n"
     "\n"
     "Loads the drawing and prints the image header and every record as JSON, one record\n"
     "a line, with no addresses or times in it, so that two loads can be diffed.\n"
     "\n"
     "  --size WxH   view size in pixels of the image (default 800x600)\n"},
};

}  // namespace

bool PrintCommandHelp(const std::string& command, HelpStream stream) {
  for (const CommandHelp& help : kHelp) {
    if (command == help.name) {
      std::fputs(help.text, stream == kHelpOnStdout ? stdout : stderr);
      return true;
    }
  }
  return false;
}

// Splits at the first x of either case: 1024x768 gives 1024 and 768, while 10x20x30 fails because
// its second part, 20x30, is not all digits. *width is already set when only the height is bad, so
// use neither after false.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  auto parse = [](const std::string& s, int32_t* out) {
    // At most five digits keep value within 99999, so it cannot overflow before the range check.
    if (s.empty() || s.size() > 5) return false;
    int32_t value = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 32767) return false;
    *out = value;
    return true;
  };
  return parse(text.substr(0, x), width) && parse(text.substr(x + 1), height);
}

// True means the name matched, not that a value came: with *missing set, *i has not moved and
// *value is untouched, so test *missing first. Otherwise *i has passed what was used, two
// arguments for "--size 800x600" and one for "--size=800x600".
bool TakeOption(const std::vector<std::string>& args, size_t* i, const char* name,
                std::string* value, bool* missing) {
  const std::string& arg = args[*i];
  size_t n = std::strlen(name);
  if (arg.compare(0, n, name) != 0) return false;
  if (arg.size() == n) {
    if (*i + 1 >= args.size()) {
      *missing = true;
      return true;
    }
    *value = args[*i + 1];
    *i += 2;
    return true;
  }
  // A longer name that merely starts like this one, such as --sizes for --size, is no match.
  if (arg[n] != '=') return false;
  *value = arg.substr(n + 1);
  *i += 1;
  return true;
}

int UsageError(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "gvzdxf: %s\n\n", message.c_str());
  PrintCommandHelp(command, kHelpOnStderr);
  return kExitUsage;
}
