#pragma once

#include "mls/bytes.h"
#include "mls/framed_content.h"

// The running hashes over the commits of a group (RFC 9420 section 8.2).
namespace tavik::mls::transcript_hash {

// Hash(interim_before || ConfirmedTranscriptHashInput) for a commit.
Bytes confirmed(ByteView interimBefore, const AuthenticatedContent& commit);
// Hash(confirmed || InterimTranscriptHashInput).
Bytes interim(ByteView confirmedHash, ByteView confirmationTag);

}  // namespace tavik::mls::transcript_hash
