// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli update end to end: the service password, the confirmations, the refusals
// before anything is burnt, and an update whose device stops answering.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>

#include "core/service_password.h"
#include "sim/fwgen/fwgen.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"
#include "tests/cli/json_document.h"
#include "tests/cli/update_outcome.h"

namespace tavix::testing {
namespace {

// Runs the command line program against simulated cables and checks its exit code, its output and
// what reached the device. A test fills a CCliRig with cables and settings, calls WriteSettings,
// and only then starts the program: through RunCli when the whole input is known beforehand, or
// through CCliProcess when the test has to act while the program runs. The cable's counters tell
// how far a run got: framesReceived shows whether the device was talked to, restarts whether it
// was sent into its loader. The service-password test at the end uses the mode 5 question as its
// sign that a password was accepted.
constexpr char kTestPassword[] = "test-secret";

// The service password of the rig's settings: kTestPassword.
void UseTestPassword(CCliRig& rig) {
  // A fixed salt makes the stored entry the same in each run.
  const std::array<std::uint8_t, 16> salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  rig.AddSetting(std::string(settings_keys::kServicePassword) + "=" + MakeServicePasswordEntry(kTestPassword, salt));
}

// A wrong password ends with exit code 1, a password that could not be read at all with 2.
TEST(CliUpdate, WrongServicePasswordEndsBeforeAnythingIsSent) {
  CCliRig rig;
  UseTestPassword(rig);
  // The last argument is the COM port, here COM3. Versions are written in hexadecimal digits, so
  // 0x105 is shown as 1.05.
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();
  const std::string wrongFile = rig.Dir().Write("wrong", "not-the-password\n");
  // The right password with a blank behind it. Only the line end may be dropped, so this one has
  // to count as wrong.
  const std::string rightWithBlank = rig.Dir().Write("blank", std::string(kTestPassword) + " \n");

  struct Case {
    const char* what;
    std::vector<std::string> extra;
    std::string stdinText;
    int exitCode;
    // Searched for as a part of the last error line, so an entry may leave out the beginning.
    std::string lastLine;
  } cases[] = {
      {"file", {"--password-file", wrongFile}, "", 1, "tavix-cli: update: wrong service password; nothing was sent"},
      {"file: the line is taken as it is", {"--password-file", rightWithBlank}, "", 1, "wrong service password"},
      {"typed", {}, "not-the-password\n", 1, "tavix-cli: update: wrong service password; nothing was sent"},
      {"nothing to read it from", {}, "", 2,
       "tavix-cli: update: no terminal and no --password-file to read the service password from; nothing was sent"},
      {"missing file", {"--password-file", rig.Dir().File("missing")}, "", 2,
       "cannot read the password file " + rig.Dir().File("missing") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--json", "update", "--port", "COM3", "--mode", "5"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    CliResult r = RunCli(rig.Args(args), c.stdinText);
    EXPECT_EQ(r.exitCode, c.exitCode);
    // Nothing was identified, so there is no outcome to print: only the error.
    std::optional<Json> doc = ParseJson(r.out);
    ASSERT_TRUE(doc.has_value()) << r.out;
    EXPECT_EQ(Keys(*doc), std::vector<std::string>{"error"});
    // The JSON error is the last error line without the program and command in front, so adding
    // them back must give that line.
    EXPECT_EQ("tavix-cli: update: " + doc->value("error", std::string()), r.LastErrLine());
    EXPECT_NE(r.LastErrLine().find(c.lastLine), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not-the-password"), std::string::npos) << "the password is never shown";
    EXPECT_EQ(r.err.find(kTestPassword), std::string::npos) << "the password is never shown";
    // Without a password file the program prompts, even if the input then turns out to be empty.
    // The position 0 in rfind makes this a "starts with" check.
    if (c.extra.empty()) {
      EXPECT_EQ(r.err.rfind("Password, please: \n", 0), 0u) << r.err;
    }
  }
  // All cases share this one cable, so a single look after the loop covers every run.
  const sim::CableStats stats = cable.Stats();
  EXPECT_EQ(stats.framesReceived, 0) << "not even the version query went out";
  EXPECT_EQ(stats.restarts, 0);
}

// The typed password on a real terminal: not echoed, and the echo is back afterwards.
TEST(CliUpdate, PasswordTypedOnATerminalIsNotEchoed) {
  CCliRig rig;
  UseTestPassword(rig);
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();

  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test itself.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  // The slave side can be opened only after grantpt and unlockpt.
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_lflag & ECHO) << "a fresh terminal echoes";

  CCliProcess process;
  ASSERT_TRUE(process.Start(rig.Args({"update", "--port", "COM3", "--mode", "5"}), "", slave));
  // Text written before the prompt could still be echoed, because the program may not have
  // switched the echo off yet.
  ASSERT_TRUE(process.WaitForStderr("Password, please: "));
  // Not the stored password, so the run ends at the password check and needs no further answer.
  const std::string typed = "typed-on-the-terminal\n";
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  CliResult r = process.Finish();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.LastErrLine(), "tavix-cli: update: wrong service password; nothing was sent");

  // Whatever the terminal echoed would wait on the master side now.
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  std::string echoed;
  char buffer[256];
  // The test still holds the slave side open, so the read would wait for ever once the buffer is
  // empty. In non-blocking mode it returns -1 instead and ends the loop.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) echoed.append(buffer, static_cast<std::size_t>(n));
  EXPECT_EQ(echoed.find("typed-on-the-terminal"), std::string::npos) << echoed;
  termios after{};
  // The echo flag belongs to the terminal and not to one descriptor, so the test sees here what
  // the program left behind.
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO) << "the echo is switched on again";
  EXPECT_EQ(cable.Stats().framesReceived, 0);
  ::close(slave);
  ::close(master);
}

// Mode 4 asks only its question, mode 5 asks for the password first. Input that ends without an
// answer counts as no.
TEST(CliUpdate, ModesFourAndFiveAskFirstAndNoMeansNothingIsBurnt) {
  CCliRig rig;
  UseTestPassword(rig);
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();
  const std::string passwordFile = rig.Dir().Write("password", std::string(kTestPassword) + "\n");
  // The question depends on the mode: this one belongs to mode 4, the next one to mode 5.
  const std::string defaultsQuestion =
      "TAVIX: Do you really want to bootstrap the device, including the Default-Configuration ? [Yes/No] ";
  const std::string bootstrapQuestion =
      "TAVIX: Do you really want to bootstrap the device, including NO-Loader and Configuration ? [Yes/No] ";

  struct Case {
    const char* what;
    std::vector<std::string> extra;
    // Read line by line: in the last case the first line answers the password prompt and the
    // second one the question.
    std::string stdinText;
    std::string question;
  } cases[] = {
      {"mode 4, no", {"--mode", "4"}, "n\n", defaultsQuestion},
      {"mode 4, input ends", {"--mode", "4"}, "", defaultsQuestion},
      {"mode 5, password from a file, no", {"--mode", "5", "--password-file", passwordFile}, "nein\n", bootstrapQuestion},
      {"mode 5, password and answer typed", {"--mode", "5"}, std::string(kTestPassword) + "\nno\n", bootstrapQuestion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--json", "update", "--port", "COM3"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    CliResult r = RunCli(rig.Args(args), c.stdinText);
    EXPECT_EQ(r.exitCode, 1);
    // Both versions are known although nothing was burnt, because the device and the firmware
    // folder are looked at before the question is asked.
    ExpectOutcome(r, "failed", "1.05", "1.10");
    // Piped input is not echoed, so the line end after the question has to come from the program.
    EXPECT_NE(r.err.find(c.question + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.LastErrLine(), "tavix-cli: update: update of Heron or Ibis on COM3 (" + cable.DevicePath() + ") cancelled");
  }
  EXPECT_GT(cable.Stats().framesReceived, 0) << "the device was identified";
  EXPECT_EQ(cable.Stats().restarts, 0) << "but never restarted into its loader";
}

// Each case has a cable and a port of its own, so the counters checked at the end of a case belong
// to that case alone.
TEST(CliUpdate, RefusalsComeBeforeTheDeviceIsRestarted) {
  CCliRig rig;
  sim::CSimCable& upToDate = rig.AddCable(sim::CableOf(3, 0x105), 1);
  // Older than the 2.06 in the firmware folder, so the version is no obstacle and the refusal has
  // to come from mode 4.
  sim::CSimCable& finch = rig.AddCable(sim::CableOf(1, 0x205), 2);
  sim::CableConfig unknownConfig = sim::CableOf(2, 0x100);
  // The hardware type alone makes this device unknown; its version is still read and reported as
  // 1.00.
  unknownConfig.hardwareType = 0x00;
  sim::CSimCable& unknown = rig.AddCable(unknownConfig, 3);
  sim::CSimCable& heron = rig.AddCable(sim::CableOf(2, 0x105), 4);
  rig.WriteSettings();

  // A firmware folder whose Heron image fails its check value.
  fwgen::SFolderOptions broken;
  broken.outDir = rig.Dir().File("broken");
  // Version 1.10 is newer than the 1.05 on the cable, so an intact image would have been a valid
  // update.
  broken.kinds = {{2, 0x110}};
  std::string error;
  ASSERT_TRUE(fwgen::WriteFirmwareFolder(broken, &error)) << error;
  {
    const std::string image = broken.outDir + "/" + fwgen::MainFileName(2, 0x110);
    int fd = ::open(image.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char byte = 0;
    ASSERT_EQ(::pread(fd, &byte, 1, 0x100), 1);
    // Flipping one bit changes the byte whatever its value was, and the file keeps its length, so
    // the size cannot give the damage away.
    byte = static_cast<char>(byte ^ 0x01);
    ASSERT_EQ(::pwrite(fd, &byte, 1, 0x100), 1);
    ::close(fd);
  }

  struct Case {
    const char* what;
    std::vector<std::string> args;
    sim::CSimCable* cable;
    const char* from;
    // The version the update would lead to, or "not found" when the folder offers nothing usable
    // for the device.
    const char* to;
    std::string lastLine;
  } cases[] = {
      {"up to date", {"update", "--port", "COM1"}, &upToDate, "1.05", "1.05",
       "Osprey on COM1 (" + upToDate.DevicePath() +
           ") runs 1.05 and the firmware folder holds 1.05, no newer version; -UPD updates anyway"},
      {"kind 1 has no factory defaults", {"update", "--port", "COM2", "--mode", "4", "--yes"}, &finch, "2.05", "2.06",
       "Finch Cable has no update with factory defaults"},
      {"unknown device", {"-UPD", "update", "--port", "COM3"}, &unknown, "1.00", "not found",
       "unknown device on COM3 (" + unknown.DevicePath() + ") cannot be updated over this port"},
      {"broken firmware file, even with -UPD",
       {"--firmware-dir", broken.outDir, "-UPD", "update", "--port", "COM4"}, &heron, "1.05", "not found",
       "no usable firmware for Heron or Ibis in the firmware folder " + broken.outDir + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    // A copy is changed here, since the table is const in this loop; --json goes in front of the
    // command.
    args.insert(args.begin(), "--json");
    CliResult r = RunCli(rig.Args(args));
    EXPECT_EQ(r.exitCode, 1);
    ExpectOutcome(r, "failed", c.from, c.to);
    // Exactly one line: neither a question nor any progress was printed before the refusal.
    EXPECT_EQ(r.ErrLines().size(), 1u) << r.err;
    EXPECT_NE(r.LastErrLine().find(c.lastLine), std::string::npos) << r.err;
    // The refusal rests on what the device answered, so frames must have arrived, but no restart
    // may have followed.
    EXPECT_GT(c.cable->Stats().framesReceived, 0);
    EXPECT_EQ(c.cable->Stats().restarts, 0);
  }
}

// The update of a blue device whose cable goes silent once it is held in its loader:
// the update fails with exit code 1 and the device stays in its loader, from where
// the next update starts again.
TEST(CliUpdate, DeviceThatStopsAnsweringMidUpdateFailsAndStaysInItsLoader) {
  // No service password is set up, because mode 4 does not ask for one.
  CCliRig rig;
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();

  CCliProcess process;
  ASSERT_TRUE(process.Start(rig.Args({"--json", "update", "--port", "COM3", "--mode", "4", "--yes"})));
  // The cable may fall silent only after the loader is held. Earlier, the update would fail at
  // another step and the error line below would not match.
  ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::BootLoaderHeld, std::chrono::seconds(120)));
  cable.Faults().SetSilent(true);
  CliResult r = process.Finish();

  EXPECT_EQ(r.exitCode, 1);
  ExpectOutcome(r, "failed", "1.05", "1.10");
  EXPECT_NE(r.err.find("Default-Configuration ? [Yes/No] Yes\n"), std::string::npos) << "--yes answers the question";
  EXPECT_NE(r.err.find("\n0.0 % starting Update, please wait\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.LastErrLine(), "tavix-cli: update: update of Heron or Ibis on COM3 (" + cable.DevicePath() +
                             ") failed: the stub or the RAM loader did not reach the device at address 0xF80200 "
                             "(no answer)")
      << "where and why it stopped";
  // The one restart is the one into the loader; the failed update does not try to restart the
  // device again.
  EXPECT_EQ(cable.Stats().restarts, 1);
  EXPECT_EQ(cable.Mode(), sim::DeviceModeId::BootLoaderHeld);
}

// A port whose device node goes away during the update (a USB cable pulled, and with it
// its /dev/serial/by-id link): the line names that as the cause. The cable is reached
// through such a link, and the link and the cable go away together.
TEST(CliUpdate, APortThatGoesAwayMidUpdateIsNamedAsTheCause) {
  CCliRig rig;
  // No port number here: COM3 is tied to the link by MapPort below, not to the cable's own path.
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105));
  const std::string link = rig.Dir().File("by-id-cable");
  ASSERT_EQ(::symlink(cable.DevicePath().c_str(), link.c_str()), 0);
  rig.MapPort(3, link);
  rig.WriteSettings();

  CCliProcess process;
  ASSERT_TRUE(process.Start(rig.Args({"--json", "update", "--port", "COM3", "--mode", "4", "--yes"})));
  ASSERT_TRUE(cable.WaitForMode(sim::DeviceModeId::BootLoaderHeld, std::chrono::seconds(120)));
  // The link goes first, so that the path is already missing when the stopped cable makes an
  // exchange fail.
  ASSERT_EQ(::unlink(link.c_str()), 0);
  cable.Stop();
  CliResult r = process.Finish();

  EXPECT_EQ(r.exitCode, 1);
  ExpectOutcome(r, "failed", "1.05", "1.10");
  const std::string line = r.LastErrLine();
  // Only the beginning and the end of the line are fixed. The text between them depends on the
  // step at which the port was lost.
  EXPECT_EQ(line.rfind("tavix-cli: update: update of Heron or Ibis on COM3 (" + link + ") failed: ", 0), 0u) << line;
  const std::string cause = " (the port is gone)";
  // The sizes are unsigned, so a line shorter than the cause would make the subtraction below wrap
  // around.
  ASSERT_GE(line.size(), cause.size());
  EXPECT_EQ(line.substr(line.size() - cause.size()), cause) << line;
}

}  // namespace
}  // namespace tavix::testing

namespace tavix::testing {
namespace {

// service-password set: the new password from a file or typed twice on a terminal,
// stored as its salted hash only, and the one the Bootstrap asks for from then on.
TEST(CliServicePassword, SetFromAFileOrTypedTwiceAndTheBootstrapTakesIt) {
  CCliRig rig;
  UseTestPassword(rig);
  sim::CSimCable& cable = rig.AddCable(sim::CableOf(2, 0x105), 3);
  rig.WriteSettings();
  const std::string bootstrapQuestion =
      "TAVIX: Do you really want to bootstrap the device, including NO-Loader and Configuration ? [Yes/No] ";
  // True if the password was accepted, since the question comes only after the password check. The
  // answer is no, so the device is left alone.
  auto bootstrapAsks = [&](const std::string& password) {
    const std::string file = rig.Dir().Write("typed-now", password + "\n");
    CliResult r = RunCli(rig.Args({"update", "--port", "COM3", "--mode", "5", "--password-file", file}), "no\n");
    return r.err.find(bootstrapQuestion) != std::string::npos;
  };
  auto settingsText = [&] { return ReadWholeFile(rig.SettingsPath()); };
  // Shows that the old password works at first; otherwise its refusal further down would prove
  // nothing.
  ASSERT_TRUE(bootstrapAsks(kTestPassword));

  const std::string newFile = rig.Dir().Write("new-password", "Neu-Wartung 7\n");
  CliResult set = RunCli(rig.Args({"--json", "service-password", "set", "--password-file", newFile}));
  EXPECT_EQ(set.exitCode, 0) << set.err;
  // Compared as parsed JSON, so spacing and the order of the keys do not matter.
  EXPECT_EQ(ParseJson(set.out), Json::parse(R"({"result": "ok", "settings": ")" + rig.SettingsPath() + R"("})"));
  // Only the beginning is compared, as the rest depends on the salt.
  EXPECT_NE(settingsText().find("SERVICEPASSWORD=pbkdf2-sha256:20000:"), std::string::npos) << settingsText();
  EXPECT_EQ(settingsText().find("Neu-Wartung"), std::string::npos) << "only the hash is stored";
  EXPECT_NE(settingsText().find("LANGUAGE=2000"), std::string::npos) << "the other settings stay";
  EXPECT_TRUE(bootstrapAsks("Neu-Wartung 7"));
  EXPECT_FALSE(bootstrapAsks(kTestPassword));

  // Typed on a terminal: twice, without echo; two different entries change nothing.
  struct Case {
    std::string typed;
    int exitCode;
    // The cases build on each other: the failed first one must leave the password from the file in
    // force, and the second one replaces it.
    std::string newPassword;  // the password afterwards
  } const cases[] = {{"erst\nzweit\n", 1, "Neu-Wartung 7"}, {"Dritte-3\nDritte-3\n", 0, "Dritte-3"}};
  for (const Case& c : cases) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    CCliProcess process;
    ASSERT_TRUE(process.Start(rig.Args({"service-password", "set"}), "", slave));
    ASSERT_TRUE(process.WaitForStderr("New service password: "));
    // Splits after the first line end: "erst\nzweit\n" gives "erst\n" here and "zweit\n" for the
    // second prompt.
    const std::string first = c.typed.substr(0, c.typed.find('\n') + 1);
    ASSERT_EQ(::write(master, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    // The second entry waits for its own prompt, for the same reason as the first: the echo has to
    // be off before anything is typed.
    ASSERT_TRUE(process.WaitForStderr("Repeat the service password: "));
    const std::string second = c.typed.substr(first.size());
    ASSERT_EQ(::write(master, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    CliResult r = process.Finish();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    std::string echoed;
    char buffer[256];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) echoed.append(buffer, static_cast<std::size_t>(n));
    // Searched without its line end, because a terminal may turn that into other characters.
    EXPECT_EQ(echoed.find(first.substr(0, first.size() - 1)), std::string::npos) << echoed;
    EXPECT_EQ(r.err.find(first.substr(0, first.size() - 1)), std::string::npos) << r.err;
    ::close(slave);
    ::close(master);
    // Checks the password by using it, so a changed entry that no longer matches would be noticed
    // too.
    EXPECT_TRUE(bootstrapAsks(c.newPassword)) << c.newPassword;
  }

  // Refused before anything is stored.
  const std::string before = settingsText();
  // A lone line end: once it is dropped, an empty password is left.
  const std::string empty = rig.Dir().Write("empty-password", "\n");
  struct Refusal {
    std::vector<std::string> args;
    std::string line;
  } const refusals[] = {
      {{"service-password", "set"},
       "tavix-cli: service-password set: the new service password is typed twice on a terminal; without one, give "
       "--password-file FILE"},
      {{"service-password", "set", "--password-file", empty},
       "tavix-cli: service-password set: an empty service password is not stored"},
      {{"service-password"}, "tavix-cli: service-password: service-password needs set"},
  };
  for (const Refusal& c : refusals) {
    CliResult r = RunCli(rig.Args(c.args));
    // Exit code 2 stands for a call that cannot be carried out as given, unlike the 1 for two
    // entries that differ.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.LastErrLine(), c.line);
  }
  EXPECT_EQ(settingsText(), before);
  EXPECT_EQ(cable.Stats().restarts, 0) << "every bootstrap above was answered no";
}

}  // namespace
}  // namespace tavix::testing
