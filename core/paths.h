// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths of files beside the program.
#include <string>

namespace tavix {

// The folder that holds the running program (from /proc/self/exe), or the folder a
// test set with SetProgramDirectory.
std::string ProgramDirectory();
// The running program's own file (for a command a user is told to run on it).
std::string ProgramPath();
void SetProgramDirectory(const std::string& dir);

// A name with a path separator ('\' or '/') loses its first character and is taken
// whole as a path relative to the program's folder ("\res\unknown.bmp" is res/unknown.bmp
// there); any other name contributes only its file name.
std::string ProgramFilePath(const std::string& name);

// useBsDirectory == 1: the -BS= folder of the command line, else BS/ beside the
// program; otherwise the program's folder. Only the name's file name is used.
std::string FirmwareFilePath(const std::string& name, int useBsDirectory);

bool FileExists(const std::string& path);

// A 32-bit program on a 64-bit system: never the case for this build.
bool IsWow64();

// The last component of a name written with '\' or '/' separators.
std::string FileNamePart(const std::string& name);

}  // namespace tavix
