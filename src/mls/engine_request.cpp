#include "mls/engine_request.h"

#include <array>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace tavik::mls {
namespace {

using json = nlohmann::json;

// Nesting beyond this is refused rather than followed: no request needs more
// than five levels, and unbounded nesting in an ignored value would only
// cost memory.
constexpr std::size_t kMaxDepth = 128;

struct SchemeName {
    const char* name;
    std::uint16_t code;
};
constexpr std::array<SchemeName, 5> kSchemes{{
    {"ECDSA_SECP256R1_SHA256", 0x0403},
    {"ECDSA_SECP384R1_SHA384", 0x0503},
    {"ECDSA_SECP521R1_SHA512", 0x0603},
    {"ED25519", 0x0807},
    {"ED448", 0x0808},
}};

// Where the next value goes.
enum class Slot : std::uint8_t {
    Invalid,
    Ignored,
    Op,
    State,
    Identity,
    Group,
    Data,
    Aad,
    Peers,
    Version,
    StateIdentity,
    Signer,
    Storage,
    SignerPrivate,
    SignerPublic,
    SignatureScheme,
    Record,
    RecordKey,
    RecordValue,
    Byte,
    PeerKey,
};

enum class Role : std::uint8_t {
    TopObject,
    TopArray,
    State,
    Signer,
    Storage,
    Record,
    ByteList,
    Peers,
    IgnoredObject,
    IgnoredArray
};

enum class ByteTarget : std::uint8_t { SignerPrivate, SignerPublic, RecordKey, RecordValue };

// Required members, as bits.
constexpr unsigned kStateVersion = 1, kStateIdentity = 2, kStateSigner = 4, kStateStorage = 8;
constexpr unsigned kSignerPrivate = 1, kSignerPublic = 2, kSignerScheme = 4;

struct Frame {
    Role role = Role::IgnoredArray;
    Slot next = Slot::Invalid;  // objects: the slot of the current key
    std::size_t count = 0;      // arrays: elements so far
    unsigned seen = 0;          // objects: required members met
    ByteTarget target = ByteTarget::SignerPrivate;
    std::set<std::string> keys;  // objects other than "peers"
};

Slot topSlot(std::string_view key) {
    if (key == "op") return Slot::Op;
    if (key == "state") return Slot::State;
    if (key == "identity") return Slot::Identity;
    if (key == "group") return Slot::Group;
    if (key == "data") return Slot::Data;
    if (key == "aad") return Slot::Aad;
    if (key == "peers") return Slot::Peers;
    return Slot::Ignored;
}

Slot topSlot(std::size_t index) {
    static constexpr std::array<Slot, 7> order{Slot::Op,   Slot::State, Slot::Identity, Slot::Group,
                                               Slot::Data, Slot::Aad,   Slot::Peers};
    return index < order.size() ? order[index] : Slot::Invalid;
}

Slot stateSlot(std::string_view key) {
    if (key == "version") return Slot::Version;
    if (key == "identity") return Slot::StateIdentity;
    if (key == "signer") return Slot::Signer;
    if (key == "storage") return Slot::Storage;
    return Slot::Ignored;
}

Slot signerSlot(std::string_view key) {
    if (key == "private") return Slot::SignerPrivate;
    if (key == "public") return Slot::SignerPublic;
    if (key == "signature_scheme") return Slot::SignatureScheme;
    return Slot::Ignored;
}

// Builds the request straight from the parser's events, so every value is
// type-checked where it lands and nothing else is kept.
class RequestReader {
public:
    explicit RequestReader(EngineRequest& out) : out_(out) {}

    bool complete() const { return done_; }

    bool null() {
        Slot slot = nextSlot();
        if (slot == Slot::Ignored) return true;
        // "state": null stands for no state.
        return slot == Slot::State;
    }
    bool boolean(bool) { return nextSlot() == Slot::Ignored; }
    bool number_integer(json::number_integer_t value) {
        Slot slot = nextSlot();
        if (slot == Slot::Ignored) return true;
        // Negative numbers arrive here; "-0" is zero.
        if (value == 0) return unsignedValue(slot, 0);
        return false;
    }
    bool number_unsigned(json::number_unsigned_t value) {
        Slot slot = nextSlot();
        if (slot == Slot::Ignored) return true;
        return unsignedValue(slot, value);
    }
    bool number_float(json::number_float_t, const std::string&) { return nextSlot() == Slot::Ignored; }
    bool binary(json::binary_t&) { return false; }

    bool string(std::string& value) {
        switch (nextSlot()) {
            case Slot::Ignored:
                return true;
            case Slot::Op:
                out_.op = std::move(value);
                return true;
            case Slot::Identity:
                out_.identity = std::move(value);
                return true;
            case Slot::Group:
                out_.group = std::move(value);
                return true;
            case Slot::Data:
                out_.data = std::move(value);
                return true;
            case Slot::Aad:
                out_.aad = std::move(value);
                return true;
            case Slot::StateIdentity:
                out_.state->identity = std::move(value);
                top().seen |= kStateIdentity;
                return true;
            case Slot::SignatureScheme: {
                std::optional<std::uint16_t> scheme = signatureSchemeFromName(value);
                if (!scheme) return false;
                out_.state->signatureScheme = *scheme;
                top().seen |= kSignerScheme;
                return true;
            }
            case Slot::PeerKey:
                out_.peers.emplace(std::move(peerKey_), std::move(value));
                return true;
            default:
                return false;
        }
    }

    bool start_object(std::size_t) {
        if (frames_.size() >= kMaxDepth) return false;
        Slot slot = nextSlot();
        switch (slot) {
            case Slot::Invalid:
                if (!frames_.empty() || done_) return false;
                push(Role::TopObject);  // the request itself
                return true;
            case Slot::Ignored:
                push(Role::IgnoredObject);
                return true;
            case Slot::State:
                out_.state.emplace();
                push(Role::State);
                return true;
            case Slot::Signer:
                top().seen |= kStateSigner;
                push(Role::Signer);
                return true;
            case Slot::Peers:
                push(Role::Peers);
                return true;
            default:
                return false;
        }
    }

    bool start_array(std::size_t) {
        if (frames_.size() >= kMaxDepth) return false;
        Slot slot = nextSlot();
        switch (slot) {
            case Slot::Invalid:
                if (!frames_.empty() || done_) return false;
                push(Role::TopArray);
                return true;
            case Slot::Ignored:
                push(Role::IgnoredArray);
                return true;
            case Slot::Storage:
                top().seen |= kStateStorage;
                push(Role::Storage);
                return true;
            case Slot::Record:
                recordKey_.clear();
                recordValue_.clear();
                push(Role::Record);
                return true;
            case Slot::SignerPrivate:
                top().seen |= kSignerPrivate;
                pushBytes(ByteTarget::SignerPrivate);
                return true;
            case Slot::SignerPublic:
                top().seen |= kSignerPublic;
                pushBytes(ByteTarget::SignerPublic);
                return true;
            case Slot::RecordKey:
                pushBytes(ByteTarget::RecordKey);
                return true;
            case Slot::RecordValue:
                pushBytes(ByteTarget::RecordValue);
                return true;
            default:
                return false;
        }
    }

    bool key(std::string& name) {
        Frame& frame = top();
        if (frame.role == Role::Peers) {
            if (out_.peers.count(name) != 0) return false;
            peerKey_ = std::move(name);
            frame.next = Slot::PeerKey;
            return true;
        }
        if (!frame.keys.insert(name).second) return false;
        switch (frame.role) {
            case Role::TopObject:
                frame.next = topSlot(name);
                break;
            case Role::State:
                frame.next = stateSlot(name);
                break;
            case Role::Signer:
                frame.next = signerSlot(name);
                break;
            default:
                frame.next = Slot::Ignored;
                break;
        }
        return true;
    }

    bool end_object() {
        Frame& frame = top();
        bool ok = true;
        if (frame.role == Role::State)
            ok = frame.seen == (kStateVersion | kStateIdentity | kStateSigner | kStateStorage);
        if (frame.role == Role::Signer) ok = frame.seen == (kSignerPrivate | kSignerPublic | kSignerScheme);
        if (frame.role == Role::TopObject) ok = frame.keys.count("op") != 0;
        pop();
        return ok;
    }

    bool end_array() {
        Frame& frame = top();
        bool ok = true;
        if (frame.role == Role::TopArray) ok = frame.count >= 1;
        if (frame.role == Role::Record) {
            ok = frame.count == 2;
            if (ok) out_.state->storage[std::move(recordKey_)] = std::move(recordValue_);
        }
        pop();
        return ok;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    Frame& top() { return frames_.back(); }

    void push(Role role) {
        Frame frame;
        frame.role = role;
        frames_.push_back(std::move(frame));
    }
    void pushBytes(ByteTarget target) {
        Frame frame;
        frame.role = Role::ByteList;
        frame.target = target;
        frames_.push_back(std::move(frame));
        bytes(target).clear();
    }
    void pop() {
        frames_.pop_back();
        if (frames_.empty()) done_ = true;
    }

    Bytes& bytes(ByteTarget target) {
        switch (target) {
            case ByteTarget::SignerPrivate:
                return out_.state->signerPrivate;
            case ByteTarget::SignerPublic:
                return out_.state->signerPublic;
            case ByteTarget::RecordKey:
                return recordKey_;
            case ByteTarget::RecordValue:
                break;
        }
        return recordValue_;
    }

    // The slot of the value that starts now, advancing array positions.
    Slot nextSlot() {
        if (frames_.empty()) return Slot::Invalid;
        Frame& frame = top();
        switch (frame.role) {
            case Role::TopObject:
            case Role::State:
            case Role::Signer:
            case Role::Peers:
            case Role::IgnoredObject:
                return frame.next;
            case Role::TopArray:
                return topSlot(frame.count++);
            case Role::Storage:
                ++frame.count;
                return Slot::Record;
            case Role::Record: {
                std::size_t index = frame.count++;
                return index == 0 ? Slot::RecordKey : index == 1 ? Slot::RecordValue : Slot::Invalid;
            }
            case Role::ByteList:
                ++frame.count;
                return Slot::Byte;
            case Role::IgnoredArray:
                return Slot::Ignored;
        }
        return Slot::Invalid;
    }

    bool unsignedValue(Slot slot, std::uint64_t value) {
        if (value > 255) return false;
        if (slot == Slot::Byte) {
            bytes(top().target).push_back(static_cast<std::uint8_t>(value));
            return true;
        }
        if (slot == Slot::Version) {
            out_.state->version = static_cast<int>(value);
            top().seen |= kStateVersion;
            return true;
        }
        return false;
    }

    EngineRequest& out_;
    std::vector<Frame> frames_;
    bool done_ = false;
    std::string peerKey_;
    Bytes recordKey_;
    Bytes recordValue_;
};

}  // namespace

EngineRequest::~EngineRequest() { wipeMemory(data.data(), data.size()); }

std::optional<EngineRequest> parseEngineRequest(std::string_view text) {
    // A byte order mark is not whitespace, though the parser would skip it.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        return std::nullopt;
    }
    EngineRequest request;
    RequestReader reader(request);
    bool parsed = false;
    try {
        parsed =
            json::sax_parse(text.data(), text.data() + text.size(), &reader, json::input_format_t::json, true, false);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed || !reader.complete()) return std::nullopt;
    return request;
}

std::optional<std::uint16_t> signatureSchemeFromName(std::string_view name) {
    for (const SchemeName& s : kSchemes) {
        if (name == s.name) return s.code;
    }
    return std::nullopt;
}

const char* signatureSchemeName(std::uint16_t scheme) {
    for (const SchemeName& s : kSchemes) {
        if (scheme == s.code) return s.name;
    }
    return nullptr;
}

}  // namespace tavik::mls
