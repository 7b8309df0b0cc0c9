// SPDX-License-Identifier: GPL-3.0-or-later
// The port chooser the window opens for PPI boot off marks every COM port with its
// state, in the user's language, and does not offer a port the program must leave
// alone: a console from the console list the test writes, a port a second process
// holds with a plain open, a live and a stale lock file, a udev mark and a COM number
// whose device is not there.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <csignal>

#include "app/main_window.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "tests/app/qt_environment.h"
#include "tests/app/serial_window_test.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "transport/channel.h"
#include "transport/port_survey.h"

namespace tavix {
namespace {

std::string DeviceNumbers(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
}

// A PID that no process has: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

struct SMark {
  int entry;  // COM number, the chooser's entry
  std::string german;
  std::string english;
  bool offered;
};

class PortMarksWindowTest : public testing::TSerialWindowTest<> {
 protected:
  PortMarksWindowTest() : TSerialWindowTest({{2, 0x110}}) {}
  void SetUp() override {
    TSerialWindowTest::SetUp();
    saved_ = DefaultPortEnvironment();
  }
  void TearDown() override {
    SetDefaultPortEnvironment(saved_);
    TSerialWindowTest::TearDown();
  }

  // Each wanted entry's tooltip and whether it can be chosen, in the chooser as the
  // window opens it; Cancel closes it.
  std::vector<std::pair<std::string, bool>> MarksShown(CMainDlg& window, const std::vector<SMark>& wanted) {
    std::vector<std::pair<std::string, bool>> shown;
    testing::WhenModal("tavix::CPortChooserDlg", [&](QWidget* dialog) {
      auto* chooser = dialog->findChild<QComboBox*>("ports");
      auto* model = qobject_cast<QStandardItemModel*>(chooser->model());
      for (const SMark& want : wanted) {
        const QStandardItem* item = model->item(want.entry);
        shown.emplace_back(item->toolTip().toStdString(), item->isEnabled());
      }
      QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    window.OnPpiBootOff();
    return shown;
  }

  testing::CTempDir places;

 private:
  PortEnvironment saved_;
};

TEST_F(PortMarksWindowTest, TheChooserMarksEachTakenPortAndDoesNotOfferIt) {
  sim::CSimCable& console = AddCable(0, 2, 0x105);
  sim::CSimCable& held = AddCable(1, 2, 0x105);
  sim::CSimCable& locked = AddCable(2, 2, 0x105);
  sim::CSimCable& stale = AddCable(3, 2, 0x105);
  sim::CSimCable& ignored = AddCable(4, 2, 0x105);
  const std::string missing = places.File("ttyUSB7");
  MapPort(5, missing);
  sim::CSimCable& free = AddCable(6, 2, 0x105);

  PortEnvironment environment = DefaultPortEnvironment();
  environment.places.consoles = places.Write(
      "consoles", console.DevicePath().substr(5) + "       -W- (EC p a)    " + DeviceNumbers(console.DevicePath()) + "\n");
  environment.places.lockDir = places.Path() + "/lock";
  places.Write("lock/" + UucpLockPath("", locked.DevicePath()).substr(1), "         1\n");
  places.Write("lock/" + UucpLockPath("", stale.DevicePath()).substr(1), std::to_string(DeadPid()) + "\n");
  environment.places.udevData = places.Path() + "/udev";
  places.Write("udev/c" + DeviceNumbers(ignored.DevicePath()), "E:ID_TAVIX_IGNORE=1\n");
  SetDefaultPortEnvironment(environment);
  testing::CChildProcess holder("sh");
  ASSERT_TRUE(holder.Start({"-c", "exec 3<>\"$0\"; echo holding >&2; exec sleep 60", held.DevicePath()}));
  ASSERT_TRUE(holder.WaitForStderr("holding", std::chrono::seconds(20)));
  const std::string holderPid = std::to_string(CPortSurvey::Take(environment.places).StatusOf(held.DevicePath()).pid);
  ASSERT_NE(holderPid, "0");

  auto tip = [](const sim::CSimCable& cable, const std::string& state) { return cable.DevicePath() + ": " + state; };
  const std::vector<SMark> wanted{
      {1, tip(console, "Systemkonsole"), tip(console, "console"), false},
      {2, tip(held, "belegt von PID " + holderPid + " (sleep)"), tip(held, "in use by PID " + holderPid + " (sleep)"),
       false},
      {3, tip(locked, "gesperrt (Sperrdatei von PID 1)"), tip(locked, "locked (lock file of PID 1)"), false},
      {4, tip(stale, "frei"), tip(stale, "free"), true},
      {5, tip(ignored, "von udev ausgenommen"), tip(ignored, "ignored by udev"), false},
      {6, missing + ": kein Gerät", missing + ": no device", true},
      {7, tip(free, "frei"), tip(free, "free"), true},
  };
  auto expected = [&](bool english) {
    std::vector<std::pair<std::string, bool>> marks;
    for (const SMark& want : wanted) marks.emplace_back(english ? want.english : want.german, want.offered);
    return marks;
  };

  CMainDlg window;
  EXPECT_EQ(MarksShown(window, wanted), expected(false));
  TheApp().SetLanguageOffset(kLanguageEnglish);
  EXPECT_EQ(MarksShown(window, wanted), expected(true));

  // Marking the ports opened none of them.
  for (const auto& cable : cables) {
    const sim::CableStats stats = cable->Stats();
    EXPECT_EQ(stats.framesReceived + stats.repliesSent + stats.repliesUnanswered + stats.loaderFrames, 0)
        << cable->DevicePath();
  }
  holder.Signal(SIGKILL);
  holder.Finish();
}

}  // namespace
}  // namespace tavix
