#pragma once
// The two letters drawn in an avatar that has no picture.
#include <QString>

namespace tavik {

class Initials {
public:
    // First letters of the first two space-separated words, upper-cased;
    // `empty` when the name has no words.
    static QString two(const QString& name, const QString& empty);
    // Initials of an Instagram handle: the first letters of its first two
    // parts (split at "_", "." and spaces, "@" removed), or its first two
    // characters when it has fewer parts.
    static QString handle(const QString& handle);
};

}  // namespace tavik
