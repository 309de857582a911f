#include "core/messaging/receipt_connection.h"

#include <utility>

namespace tavik {
namespace {

struct ConnectionSeam {
    ReceiptConnection::Reader reader;
    Subscribers<> listeners;
};

ConnectionSeam& seam() {
    static ConnectionSeam s;
    return s;
}

}  // namespace

void ReceiptConnection::install(Reader reader) {
    seam().reader = std::move(reader);
    changed();
}

ReceiptConnection::Status ReceiptConnection::current() {
    const auto& reader = seam().reader;
    return reader ? reader() : Status{};
}

void ReceiptConnection::changed() { seam().listeners.notify(); }

Subscription ReceiptConnection::observe(std::function<void()> changed) {
    return seam().listeners.add(std::move(changed));
}

}  // namespace tavik
