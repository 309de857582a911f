#include "core/store/migrations.h"
namespace tavik {
const std::vector<Migration>& migrations() { static const std::vector<Migration> list; return list; }
}
