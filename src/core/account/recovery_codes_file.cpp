#include "core/account/recovery_codes_file.h"

#include "core/account/native_security_model.h"
#include "core/platform/atomic_file.h"

#include <openssl/crypto.h>

namespace tavik {

std::string saveRecoveryCodes(const std::filesystem::path& path, const std::vector<std::string>& codes) {
    std::string text = NativeSecurityModel::shareText(codes);
    auto error = writeFileAtomically(path, text, 0600);
    OPENSSL_cleanse(text.data(), text.size());
    return error;
}

}  // namespace tavik
