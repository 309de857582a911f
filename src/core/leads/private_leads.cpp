#include "core/leads/private_leads.h"

#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<PrivateLeads::Presenter>& privacyPresenter() {
    static Locked<PrivateLeads::Presenter> presenter;
    return presenter;
}

}  // namespace

void PrivateLeads::installPresenter(Presenter presenter) { privacyPresenter().set(std::move(presenter)); }

}  // namespace tavik
