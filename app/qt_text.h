// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts of the string table and the fixed texts as Qt strings.
#include <QString>

#include "core/texts.h"

namespace tavix {

// Text of a base id in the program's current language.
inline QString Txt(int baseId) { return QString::fromStdString(LoadText(baseId)); }

// A fixed (untranslated) text.
inline QString Fixed(const char* text) { return QString::fromUtf8(text); }

inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace tavix
