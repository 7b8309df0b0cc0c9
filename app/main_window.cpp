#include "app/main_window.h"

#include "core/texts.h"

namespace tavix {

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(LoadText(1100)));
  resize(760, 460);
}

}  // namespace tavix
