// SPDX-License-Identifier: GPL-3.0-or-later
// params get and params set: the parameter dialog's pages from a terminal. set reads
// every page it changes and checks every value as the page would before anything is
// written, then saves in the dialog's order; a page that fails does not stop the others.
#include <algorithm>
#include <memory>

#include "cable/kind_profiles.h"
#include "cli/backup_guard.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/json_writer.h"
#include "cli/params_request.h"
#include "cli/service_device.h"
#include "core/tavix_app.h"
#include "core/texts.h"
#include "generated/text_ids.h"
#include "param/page_models.h"
#include "session/settings_safeguard.h"
#include "session/modem_queries.h"
#include "session/param_page_session.h"
#include "session/settings_read_back.h"

namespace tavix::cli {
namespace {

bool HasParamPages(int kind) { return ProfileOf(kind).paramPages; }

// The device for a params command; 0, or the reported failure's exit code.
int FindParamsDevice(const CliContext& context, ServiceDevice* found) {
  if (int failed = FindServiceDevice(context, found)) return failed;
  if (!HasParamPages(found->device->GetKind())) {
    return FailServiceCommand(context, kExitFailed, found->Say(text_ids::kNoParamPages));
  }
  return kExitSuccess;
}

// "... page %s of %s on %s (%s) ...".
std::string SayPage(int textId, const IPageModel& model, const ServiceDevice& found) {
  return FormatText(LoadText(textId), std::string(model.Name()).c_str(), found.device->GetKindName().c_str(),
                    found.resolved.comName.c_str(), found.resolved.path.c_str());
}

// "%s on %s (%s) ... page %s".
std::string SayDevicePage(int textId, const std::string& page, const ServiceDevice& found) {
  return FormatText(LoadText(textId), found.device->GetKindName().c_str(), found.resolved.comName.c_str(),
                    found.resolved.path.c_str(), page.c_str());
}

std::string NameOf(ParameterArea area, const SPageContext& context) {
  std::unique_ptr<IPageModel> model = MakePageModel(area, context);
  return model ? std::string(model->Name()) : std::string();
}

// The page loaded into model; 0, or the exit code after its failure line: 3 when the
// port did not open, 1 when the page could not be read.
int LoadForCommand(const ServiceDevice& found, IPageModel& model, std::string* failure) {
  switch (LoadPageOf(found.device->Record().port, model)) {
    case PageExchange::kDone: return kExitSuccess;
    case PageExchange::kNotOpened:
      *failure = FormatText(LoadText(text_ids::kNoDeviceAnswers), found.resolved.comName.c_str(),
                            found.resolved.path.c_str());
      return kExitNothing;
    case PageExchange::kRefused: *failure = SayPage(text_ids::kParamsPageProtected, model, found); return kExitFailed;
    case PageExchange::kSendFailed:
    case PageExchange::kReceiveFailed: break;
  }
  *failure = SayPage(text_ids::kParamsPageNotRead, model, found);
  return kExitFailed;
}

void WriteFields(CJsonWriter& json, const IPageModel& model, bool showSecrets) {
  json.BeginObject();
  for (const SPageField& field : model.Fields()) {
    if (field.secret && !showSecrets) continue;
    json.Member(field.key, field.value);
  }
  json.EndObject();
}

}  // namespace

int RunParamsGet(const CliContext& context) {
  ParamsProblem problem;
  const std::optional<std::vector<ParameterArea>> pages = ParsePageNames(context.options.settings, &problem);
  if (!pages) return Fail(context, kExitUsage, problem.message);
  ServiceDevice found;
  if (int failed = FindParamsDevice(context, &found)) return failed;
  const SPageContext pageContext = PageContextOfDevice(*found.device);
  const bool named = !context.options.settings.empty();
  for (ParameterArea area : *pages) {
    if (named && !PageShown(area, pageContext)) {
      return Fail(context, kExitFailed, SayDevicePage(text_ids::kParamsPageNotShown, NameOf(area, pageContext), found));
    }
  }

  CJsonWriter json;
  json.BeginObject();
  int exitCode = kExitSuccess;
  std::vector<std::string> failures;
  for (ParameterArea area : *pages) {
    std::unique_ptr<IPageModel> model = MakePageModel(area, pageContext);
    if (!model || !PageShown(area, pageContext)) continue;
    std::string failure;
    const int loaded = LoadForCommand(found, *model, &failure);
    if (loaded == kExitNothing) return Fail(context, loaded, failure);
    json.Key(model->Name());
    if (loaded != kExitSuccess) {
      json.Null();
      failures.push_back(failure);
      exitCode = loaded;
      continue;
    }
    WriteFields(json, *model, context.options.showSecrets);
  }
  json.EndObject();
  PrintResult(json.Text());
  for (const std::string& failure : failures) Note(context, failure);
  return exitCode;
}

namespace {

// The one shape of params set's result: the pages saved, the pages that failed and,
// when one did, what went wrong.
std::string SetResultJson(const std::vector<std::string>& saved, const std::vector<std::string>& failed,
                          const std::string& error) {
  CJsonWriter json;
  json.BeginObject().Member("result", error.empty() ? "ok" : "failed");
  for (const auto& [key, names] : {std::pair{"saved", &saved}, std::pair{"failed", &failed}}) {
    json.Key(key).BeginArray();
    for (const std::string& name : *names) json.String(name);
    json.EndArray();
  }
  if (!error.empty()) json.Member("error", FailureDetail(error));
  return json.EndObject().Text();
}

// A failure before anything was saved: the page it concerns is the one that failed.
int FailParamsSet(const CliContext& context, int exitCode, const std::string& message, std::string_view page) {
  if (context.options.json) PrintResult(SetResultJson({}, {std::string(page)}, message));
  return Fail(context, exitCode, message);
}

// Saves the page and reads it back: the adapter answers a frame it threw away as if it
// had stored it. Empty when the page holds what was sent; otherwise the failure.
std::string SaveAndReadBack(const ServiceDevice& found, const IPageModel& model, const SPageContext& pageContext) {
  const CPortInfo& port = found.device->Record().port;
  if (SavePageOf(port, model) != PageExchange::kDone) return SayPage(text_ids::kParamsPageNotSaved, model, found);
  const SReadBack back = ReadBackPage(port, model, pageContext);
  if (!back.read) return SayPage(text_ids::kReadBackPageNotRead, model, found);
  if (back.Same()) return {};
  return FormatText(LoadText(text_ids::kReadBackPageDiffers), std::string(model.Name()).c_str(),
                    found.device->GetKindName().c_str(), found.resolved.comName.c_str(), found.resolved.path.c_str(),
                    JoinNames(back.differ).c_str());
}

}  // namespace

int RunParamsSet(const CliContext& context) {
  ParamsProblem problem;
  const std::optional<std::vector<ParamValue>> values =
      context.options.settingsFile ? ReadParamFile(*context.options.settingsFile, &problem)
                                   : ParseParamWords(context.options.settings, &problem);
  if (!values) return Fail(context, kExitUsage, problem.message);
  ServiceDevice found;
  if (int failed = FindParamsDevice(context, &found)) return failed;
  const SPageContext pageContext = PageContextOfDevice(*found.device);

  // Every page concerned, loaded and changed, before anything is written.
  std::vector<std::unique_ptr<IPageModel>> models;
  for (ParameterArea area : PageOrder()) {
    const bool concerned =
        std::any_of(values->begin(), values->end(), [area](const ParamValue& v) { return v.area == area; });
    if (!concerned) continue;
    std::unique_ptr<IPageModel> model = MakePageModel(area, pageContext);
    if (!model) continue;
    if (!PageSaved(area, pageContext)) {
      return FailParamsSet(context, kExitUsage, SayPage(text_ids::kParamsPageNotSaveable, *model, found), model->Name());
    }
    std::string failure;
    if (int failed = LoadForCommand(found, *model, &failure)) return FailParamsSet(context, failed, failure, model->Name());
    // A value the page already shows changes nothing: a file from params get may carry
    // every field, also those the page only shows or that follow from others.
    const std::vector<SPageField> shown = model->Fields();
    for (const ParamValue& value : *values) {
      if (value.area != area) continue;
      const bool unchanged = std::any_of(shown.begin(), shown.end(), [&value](const SPageField& field) {
        return field.key == value.field && field.value == value.value;
      });
      if (unchanged) continue;
      if (std::optional<SFieldRefusal> refused = model->SetField(value.field, value.value)) {
        const std::string where = std::string(model->Name()) + "." + value.field + ": ";
        return FailParamsSet(context, kExitUsage, where + refused->message, model->Name());
      }
    }
    models.push_back(std::move(model));
  }

  SBackupScope scope;
  for (const std::unique_ptr<IPageModel>& model : models) scope.pages.push_back(model->Area());
  if (int failed = BackUpFirst(context, *found.device, found.resolved, pageContext, scope)) return failed;

  std::vector<std::string> saved;
  std::vector<std::string> failed;
  std::string failures;
  for (const std::unique_ptr<IPageModel>& model : models) {
    const std::string failure = SaveAndReadBack(found, *model, pageContext);
    (failure.empty() ? saved : failed).push_back(std::string(model->Name()));
    if (failure.empty()) continue;
    failures += (failures.empty() ? "" : "; ") + failure;
    Note(context, failure);
  }
  if (context.options.json) {
    PrintResult(SetResultJson(saved, failed, failures));
  } else {
    std::string list;
    for (const std::string& name : saved) list += (list.empty() ? "" : ", ") + name;
    PrintResult(FormatText(LoadText(text_ids::kParamsSaved), list.c_str()));
  }
  return failed.empty() ? kExitSuccess : kExitFailed;
}

}  // namespace tavix::cli
