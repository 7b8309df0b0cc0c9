// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program does before its main window opens and after it has closed.
#include <functional>
#include <string>

namespace tavix {

class COemLogo;

// The usage on stdout, in the language of the settings; the exit code of --help.
int ShowUsage();
// The unknown argument and the usage on stderr; the exit code of a usage error.
int RejectArgument(const std::string& argument);

// The settings file and the firmware folder the environment names must be usable: a
// name that is not is shown in a message (and on stderr), and the program ends at
// once, without writing its settings. False then.
bool CheckNamedPaths();

// Takes the firmware folder the environment names, if any.
void TakeFirmwareDirectoryFromEnvironment();

// Takes the firmware folder from the environment, loads the OEM logo (before the
// language is known, so its messages are German), reads the settings and asks about
// a running Portix product. False when the user chose to end the program at once.
bool InitInstance(COemLogo& logo);

// Writes the settings; false (with the reason on stderr) when that failed.
bool ExitInstance();

// The program's run from the named paths' check to the written settings, with the
// main window in between: its exit code (2 when a named path or the support records
// refused, else 0, or 1 when the settings were not written).
int RunProgram(const std::function<void(COemLogo& logo)>& runWindow);

}  // namespace tavix
