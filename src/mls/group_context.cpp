#include "mls/group_context.h"

namespace tavik::mls {

void GroupContext::encode(TlsWriter& w) const {
    w.u16(version);
    w.u16(cipherSuite);
    w.opaque(groupId);
    w.u64(epoch);
    w.opaque(treeHash);
    w.opaque(confirmedTranscriptHash);
    encodeExtensions(w, extensions);
}

GroupContext GroupContext::decode(TlsReader& r) {
    GroupContext c;
    c.version = r.u16();
    c.cipherSuite = r.u16();
    c.groupId = r.opaque();
    c.epoch = r.u64();
    c.treeHash = r.opaque();
    c.confirmedTranscriptHash = r.opaque();
    c.extensions = decodeExtensions(r);
    return c;
}

}  // namespace tavik::mls
