#include "mls/transcript_hash.h"

#include "mls/crypto.h"

namespace tavik::mls::transcript_hash {

Bytes confirmed(ByteView interimBefore, const AuthenticatedContent& commit) {
    if (commit.content.contentType() != ContentType::Commit) {
        throw MlsError(MlsFault::Invalid, "only commits enter the transcript hash");
    }
    TlsWriter w;
    w.raw(interimBefore);
    w.u16(static_cast<std::uint16_t>(commit.wireFormat));
    commit.content.encode(w);
    w.opaque(commit.auth.signature);
    return crypto::sha256(w.bytes());
}

Bytes interim(ByteView confirmedHash, ByteView confirmationTag) {
    TlsWriter w;
    w.raw(confirmedHash);
    w.opaque(confirmationTag);
    return crypto::sha256(w.bytes());
}

}  // namespace tavik::mls::transcript_hash
