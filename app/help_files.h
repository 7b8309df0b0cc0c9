// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The HTML help of the program, one page per language, beside the program in help/
// or, when installed, in share/tavix/help/.
#include <QString>

namespace tavix {

// German or English help page; the file in the first place where it exists, else
// the place beside the program.
QString HelpFilePath(bool english);

}  // namespace tavix
