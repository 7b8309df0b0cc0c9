// tavix-cli: the core from a terminal.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/texts.h"
#include "core/tavix_app.h"

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: tavix-cli [--lang de|en] [--config FILE] COMMAND ...\n"
      "  ports    the COM table: COMn and the device path behind it\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavix;
  CTavixApp& app = TheApp();
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--config" && i + 1 < argc) {
      app.SetSettingsPath(argv[++i]);
    } else if (arg == "--lang" && i + 1 < argc) {
      std::string lang = argv[++i];
      if (lang != "de" && lang != "en") {
        std::fprintf(stderr, "tavix-cli: --lang takes de or en, not '%s'\n", lang.c_str());
        return 2;
      }
      app.SetLanguageOffset(lang == "en" ? kLanguageEnglish : kLanguageGerman);
    } else {
      break;
    }
  }
  if (i >= argc) {
    PrintUsage(stderr);
    return 2;
  }
  int languageOffset = app.LanguageOffset();
  app.ReadSettings();
  if (languageOffset != kLanguageGerman) app.SetLanguageOffset(languageOffset);

  std::string command = argv[i];
  if (command == "ports") {
    for (const auto& [index, path] : app.SerialPorts()->Entries()) {
      std::printf("COM%d\t%s\n", index + 1, path.c_str());
    }
    return 0;
  }
  std::fprintf(stderr, "tavix-cli: unknown command '%s'\n", command.c_str());
  PrintUsage(stderr);
  return 2;
}
