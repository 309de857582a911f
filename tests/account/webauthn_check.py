#!/usr/bin/python3
"""An independent WebAuthn relying party for the passkey tests: Debian's
python3-fido2 (fido2.server.Fido2Server) makes the options and checks the
registration and assertion results the program's software authenticator
produced. Every command takes the relying-party id and one JSON argument and
prints one JSON object; a failed check exits non-zero with the reason.

  register-begin <rp> '{}'                                  -> {"options", "state"}
  register-complete <rp> '{"state", "credential"}'          -> {"credentialData", "counter", "flags"}
  authenticate-begin <rp> '{"credentialData"}'              -> {"options", "state"}
  authenticate-complete <rp> '{"state", "credentialData", "credential"}' -> {"counter", "flags"}
"""
import json
import sys

from fido2.client import ClientData
from fido2.ctap2 import AttestationObject, AttestedCredentialData, AuthenticatorData
from fido2.server import Fido2Server
from fido2.utils import websafe_decode, websafe_encode
from fido2.webauthn import PublicKeyCredentialRpEntity


def plain(value):
    if isinstance(value, bytes):
        return websafe_encode(value)
    raise TypeError(type(value))


def out(value):
    print(json.dumps(value, default=plain))


def main():
    command, rp_id, given = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
    server = Fido2Server(PublicKeyCredentialRpEntity(rp_id, "Tavik"))
    if command == "register-begin":
        options, state = server.register_begin(
            {"id": b"user-handle-1", "name": "coach@example.com", "displayName": "Coach"},
            user_verification="required",
        )
        out({"options": dict(options["publicKey"]), "state": state})
    elif command == "register-complete":
        response = given["credential"]["response"]
        auth_data = server.register_complete(
            given["state"],
            ClientData(websafe_decode(response["clientDataJSON"])),
            AttestationObject(websafe_decode(response["attestationObject"])),
        )
        if websafe_encode(auth_data.credential_data.credential_id) != given["credential"]["id"]:
            raise ValueError("credential id differs from the attested one")
        out({"credentialData": bytes(auth_data.credential_data), "counter": auth_data.counter,
             "flags": auth_data.flags})
    elif command == "authenticate-begin":
        credential = AttestedCredentialData(websafe_decode(given["credentialData"]))
        options, state = server.authenticate_begin([credential], user_verification="required")
        out({"options": dict(options["publicKey"]), "state": state})
    elif command == "authenticate-complete":
        credential = AttestedCredentialData(websafe_decode(given["credentialData"]))
        response = given["credential"]["response"]
        auth_data = AuthenticatorData(websafe_decode(response["authenticatorData"]))
        server.authenticate_complete(
            given["state"],
            [credential],
            websafe_decode(given["credential"]["rawId"]),
            ClientData(websafe_decode(response["clientDataJSON"])),
            auth_data,
            websafe_decode(response["signature"]),
        )
        if websafe_decode(response["userHandle"]) != b"user-handle-1":
            raise ValueError("user handle differs from the registered one")
        out({"counter": auth_data.counter, "flags": auth_data.flags})
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # the reason goes to the test's output
        print(repr(error), file=sys.stderr)
        sys.exit(1)
