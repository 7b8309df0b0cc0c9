#pragma once
#include <QDialog>

namespace tavix {

class CMainDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CMainDlg(QWidget* parent = nullptr);
};

}  // namespace tavix
