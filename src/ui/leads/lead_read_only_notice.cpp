#include "ui/leads/lead_read_only_notice.h"

namespace tavik {

LeadReadOnlyNotice::LeadReadOnlyNotice(std::string personId, QWidget* parent)
    : QWidget(parent), personId_(std::move(personId)) {}

}  // namespace tavik
