#pragma once
// What the program does before its main window opens and after it has closed.
namespace tavix {

class COemLogo;

// The environment variable that names another firmware folder than "BS" beside the
// program (a technician's own folder, the demo's generated one).
inline constexpr char kFirmwareDirVariable[] = "TAVIX_FIRMWARE_DIR";
void TakeFirmwareDirectoryFromEnvironment();

// Takes the firmware folder from the environment, loads the OEM logo (before the
// language is known, so its messages are German), reads the settings and asks about
// a running Portix product. False when the user chose to end the program at once.
bool InitInstance(COemLogo& logo);

// Writes the settings; false (with the reason on stderr) when that failed.
bool ExitInstance();

}  // namespace tavix
