// tint: recolour frames as the game's tint command would, and save.
#include "app/cli/cli_commands.h"
#include "app/cli/cli_common.h"

namespace cli {

int RunTint(const std::vector<wxString>&, const CliConsole& console) {
  return FileError(console, "tint", "not available yet");
}

}  // namespace cli
