// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/help_files.h"

#include <QFile>

#include "core/paths.h"

namespace tavix {

// Picks the help page for a language by probing two folders relative to ProgramDirectory() in
// order; the fallback is returned unchecked, so the path may name no file.
QString HelpFilePath(bool english) {
  const QString name = english ? QStringLiteral("TAVIXE.html") : QStringLiteral("TAVIXD.html");
  const QString dir = QString::fromStdString(ProgramDirectory());
  const QString candidates[] = {dir + QStringLiteral("help/") + name,
                                dir + QStringLiteral("../share/tavix/help/") + name};
  for (const QString& path : candidates) {
    if (QFile::exists(path)) return path;
  }
  return candidates[0];
}

}  // namespace tavix
