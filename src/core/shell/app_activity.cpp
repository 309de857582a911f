#include "core/shell/app_activity.h"

namespace tavik {

AppActivity& AppActivity::shared() {
    static AppActivity activity;
    return activity;
}

}  // namespace tavik
