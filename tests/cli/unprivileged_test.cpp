// SPDX-License-Identifier: GPL-3.0-or-later
// tavix-cli run by a user without rights, as on a machine where the technician is not
// in the group of the serial ports: the program is started as nobody through setpriv.
// The tests run as root in CI; without root or setpriv they are skipped.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/cli/cli_process.h"
#include "tests/cli/cli_rig.h"

namespace tavix::testing {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr char kSetpriv[] = "/usr/bin/setpriv";

bool CanRunAsNobody() { return ::geteuid() == 0 && ::access(kSetpriv, X_OK) == 0; }

CliResult RunAsNobody(const std::vector<std::string>& args, const std::optional<std::string>& config = std::nullopt,
                      const std::optional<std::string>& firmware = std::nullopt) {
  CCliProcess process;
  process.SetLauncher({kSetpriv, "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNogroup),
                       "--clear-groups"});
  process.SetEnvironment("TAVIX_CONFIG", config);
  process.SetEnvironment("TAVIX_FIRMWARE_DIR", firmware);
  if (!process.Start(args)) return {};
  return process.Finish();
}

// The rig's folder is the test's own (mode 0700): nobody may read what the test wants read.
void OpenToEveryone(const CCliRig& rig) { ASSERT_EQ(::chmod(rig.Dir().Path().c_str(), 0755), 0); }

void SetOwnerAndMode(const std::string& path, gid_t group, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), 0, group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

gid_t GroupId(const char* name) {
  const group* entry = ::getgrnam(name);
  return entry ? entry->gr_gid : static_cast<gid_t>(-1);
}

sim::CableConfig Cable(int kind) {
  sim::CableConfig config;
  config.kind = kind;
  config.version = 0x105;
  return config;
}

// A search used to say only "no device found" when every port was closed to the user.
TEST(CliUnprivileged, ASearchSaysOnceHowManyPortsItMayNotOpenAndWhichGroupMay) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and " << kSetpriv;
  const gid_t dialout = GroupId("dialout");
  if (dialout == static_cast<gid_t>(-1)) GTEST_SKIP() << "no group dialout";
  CCliRig rig;
  OpenToEveryone(rig);
  sim::CSimCable& groupOnly = rig.AddCable(Cable(2));
  sim::CSimCable& ownerOnly = rig.AddCable(Cable(3));
  sim::CSimCable& everyone = rig.AddCable(Cable(7));
  SetOwnerAndMode(groupOnly.DevicePath(), dialout, 0660);
  SetOwnerAndMode(ownerOnly.DevicePath(), 0, 0600);
  SetOwnerAndMode(everyone.DevicePath(), 0, 0666);
  const auto settings = [&](const std::string& name, const std::vector<const sim::CSimCable*>& cables) {
    std::string text = "[SearchPath]\nLAN=0\nUSB=0\nSERIAL=1\n[Settings]\nLANGUAGE=2000\n[SerialPorts]\n";
    int com = 1;
    for (const sim::CSimCable* cable : cables) text += "COM" + std::to_string(com++) + "=" + cable->DevicePath() + "\n";
    return rig.Dir().Write(name, text);
  };

  struct Case {
    std::string settings;
    int exitCode;
    std::vector<std::string> lines;
  } cases[] = {
      {settings("group.ini", {&groupOnly}), 3,
       {"tavix-cli: search: no permission to open 1 of the serial ports; membership in the group dialout grants it",
        "tavix-cli: search: no device found"}},
      {settings("owner.ini", {&ownerOnly}), 3,
       {"tavix-cli: search: no permission to open 1 of the serial ports", "tavix-cli: search: no device found"}},
      {settings("all.ini", {&groupOnly, &everyone, &ownerOnly}), 0,
       {"tavix-cli: search: no permission to open 2 of the serial ports; membership in the group dialout grants it"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    CliResult r = RunAsNobody({"--config", c.settings, "--json", "search"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::vector<std::string> lines;
    for (const std::string& line : r.ErrLines()) {
      if (line.rfind("tavix-cli: ", 0) == 0) lines.push_back(line);  // without the progress lines
    }
    EXPECT_EQ(lines, c.lines);
  }
  // The one port open to everyone was found.
  CliResult all = RunAsNobody({"--config", rig.Dir().File("all.ini"), "search"});
  EXPECT_NE(all.out.find(everyone.DevicePath()), std::string::npos) << all.out;
}

// Folders and files that exist but that the user may not read: exit code 2 with the
// reason, where an unreadable firmware folder used to give "not found" and exit code 0.
TEST(CliUnprivileged, AFolderOrFileTheUserMayNotReadIsRefused) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and " << kSetpriv;
  CCliRig rig;
  OpenToEveryone(rig);
  const std::string readable = rig.Dir().Write("readable.ini", "[Settings]\nLANGUAGE=2000\n");
  const std::string secret = rig.Dir().Write("secret.ini", "[Settings]\nLANGUAGE=2000\n");
  SetOwnerAndMode(secret, 0, 0600);
  const std::string closedFolder = rig.Dir().File("closed");
  const std::string listOnly = rig.Dir().File("list-only");
  for (const std::string& folder : {closedFolder, listOnly}) ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  SetOwnerAndMode(closedFolder, 0, 0700);
  SetOwnerAndMode(listOnly, 0, 0744);  // its names may be read, its files not

  const std::optional<std::string> unset;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> config;
    std::optional<std::string> firmware;
    std::string line;
  } cases[] = {
      {"--firmware-dir", {"--config", readable, "--firmware-dir", closedFolder, "ports"}, unset, unset,
       "tavix-cli: ports: the firmware folder " + closedFolder + " cannot be used: Permission denied"},
      {"TAVIX_FIRMWARE_DIR", {"--config", readable, "ports"}, unset, listOnly,
       "tavix-cli: ports: the firmware folder " + listOnly + " named by TAVIX_FIRMWARE_DIR cannot be used: "
       "Permission denied"},
      {"--config", {"--lang", "en", "--config", secret, "ports"}, unset, unset,
       "tavix-cli: ports: cannot read the settings file " + secret + ": Permission denied"},
      {"TAVIX_CONFIG", {"--lang", "en", "ports"}, secret, unset,
       "tavix-cli: ports: cannot read the settings file " + secret + " named by TAVIX_CONFIG: Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliResult r = RunAsNobody(c.args, c.config, c.firmware);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.ErrLines(), std::vector<std::string>{c.line});
  }
  // The same folders are fine for root: the refusals above are the user's rights.
  CliResult root = RunCli({"--config", readable, "--firmware-dir", closedFolder, "ports"});
  EXPECT_EQ(root.exitCode, 0) << root.err;
}

}  // namespace
}  // namespace tavix::testing
