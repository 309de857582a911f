#include "ui/leads/lead_help_panel.h"

namespace tavik {

LeadHelpPanel::LeadHelpPanel(std::string personId, Env env, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), model_(std::make_unique<LeadHelpModel>(std::move(personId), env_.model)) {}

LeadHelpPanel::~LeadHelpPanel() = default;

void LeadHelpPanel::show(const std::string&) {}
QString LeadHelpPanel::errorText() const { return {}; }
bool LeadHelpPanel::busyShown() const { return false; }
bool LeadHelpPanel::nobodyShown() const { return false; }
bool LeadHelpPanel::tryAgainShown() const { return false; }
std::vector<LeadHelpPanel::RowState> LeadHelpPanel::rows() const { return {}; }
void LeadHelpPanel::press(const std::string&) {}
void LeadHelpPanel::pressTryAgain() {}
void LeadHelpPanel::rebuild() {}

}  // namespace tavik
