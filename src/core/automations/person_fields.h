#pragma once
// Custom fields on a person: answers an automation's question step saved by
// name, one value per person and field, in `person_fields`. Written through
// the change log on the automation exchange's store and clock.
#include <string>
#include <string_view>

namespace tavik {

class PersonFields {
public:
    PersonFields() = delete;

    // The stored key of a field name: lower case, only letters, digits and
    // "_" kept ("Lead Score" is "leadscore", "budget_2025!" is "budget_2025").
    static std::string key(std::string_view field);
    // Stores the value (as given, even empty) under the field's key; false
    // when the key or the person is empty or the write did not commit.
    static bool set(const std::string& person, const std::string& field, const std::string& value);
};

}  // namespace tavik
